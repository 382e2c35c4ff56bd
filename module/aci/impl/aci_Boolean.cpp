#include "aci/impl/aci_Boolean.h"

#include <cmath>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyWalk.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_SplitCellFlag.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Vertex.h"
#include "kernel/box_cache.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/spa_values.h"
#include "kernel/geometry.h"
#include "kernel/journal.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace {

constexpr int kWireEdgeMark = 11;

bool IsBodyNumber(int n) { return n == 1 || n == 2; }

void Mark(ENTITY* e, int v0, int v1, int n) { new aci_BoolMark(e, v0, v1, n); }

void Lose(ATTRIB* a) {
    if (!a) return;
    a->unhook();
    a->lose();
}

// The body number of the entity's first body mark, 0 when it has none.
int FirstBodyNumber(const ENTITY* e, aci_BoolMark** next = nullptr) {
    aci_BoolMark* n = nullptr;
    const aci_BoolMark* m = aci_FindBodyBoolMarks(e, &n);
    if (next) *next = n;
    return m ? m->GetValue(2) : 0;
}

}  // namespace

int aci_BooleanKernelType(int type, bool regularised) {
    switch (type) {
        case 0: return regularised ? UNION : NONREG_UNION;
        case 1: return regularised ? SUBTRACTION : NONREG_SUBTRACTION;
        case 3:
        case 4: return -1;
        default: return regularised ? INTERSECTION : NONREG_INTERSECTION;
    }
}

aci_BoolMark* aci_FindBodyBoolMarks(const ENTITY* entity, aci_BoolMark** next) {
    if (next) *next = nullptr;
    aci_BoolMark* first = nullptr;
    for (aci_BoolMark* m = aci_BoolMark::First(entity); m; m = aci_BoolMark::Next(m)) {
        if (!IsBodyNumber(m->GetValue(2))) continue;
        if (!first) {
            first = m;
            if (!next) break;
        } else {
            *next = m;
            break;
        }
    }
    return first;
}

void aci_CollectPureEdges(BODY* body, ENTITY_LIST& edges) {
    for (FACE* f : aci_BodyFaces(body))
        for (COEDGE* c : aci_FaceLoopCoedges(f))
            if (aci_Coedge::IsPureSolid(c, false) || aci_Coedge::IsPureShell(c)) edges.add(c->edge());
}

const outcome& aci_MarkBodyForBoolean(outcome& result, BODY* body, int n) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        ENTITY_LIST wireVertices, faceEdges, faceVertices;
        for (SHELL* shell : aci_BodyShells(body)) {
            for (WIRE* w = shell->wire(); w; w = w->next())
                for (COEDGE* c : aci_WireCoedgeClosure(w)) {
                    EDGE* e = c->edge();
                    if (!e || !e->geometry()) continue;
                    wireVertices.add(e->start());
                    wireVertices.add(e->end());
                    Mark(e, 0, kWireEdgeMark, n);
                }
            for (FACE* f = shell->first_face(); f; f = f->next_face()) {
                Mark(f, f->sides() == DOUBLE_SIDED ? 1 : 0, f->cont() == BOTH_INSIDE ? 1 : 0, n);
                for (COEDGE* c : aci_FaceLoopCoedges(f)) faceEdges.add(c->edge());
            }
        }
        for (ENTITY* e : faceEdges) {
            faceVertices.add(static_cast<EDGE*>(e)->start());
            faceVertices.add(static_cast<EDGE*>(e)->end());
        }
        for (ENTITY* e : faceEdges) Mark(e, 0, 0, n);
        ENTITY_LIST vertices;
        vertices.add(wireVertices);
        vertices.add(faceVertices);
        for (ENTITY* v : vertices) Mark(v, 0, 0, n);
    });
    return result;
}

bool aci_RemoveNewInternalFace(BODY* body, bool* failed) {
    if (failed) *failed = false;
    for (FACE* f : aci_BodyFaces(body)) {
        const aci_BoolMark* m = aci_FindBodyBoolMarks(f, nullptr);
        if (!m) continue;
        const int s = f->sides() == DOUBLE_SIDED ? 1 : 0;
        const int c = f->cont() == BOTH_INSIDE ? 1 : 0;
        const int m0 = m->GetValue(0), m1 = m->GetValue(1);
        const bool stays = s == 0 || c == m1 || (m0 == 1 && s != 1) || (m0 == 1 && s == 1 && m1 == 0 && c == 1);
        if (stays) continue;

        std::vector<EDGE*> edges;
        for (COEDGE* co : aci_FaceLoopCoedges(f))
            if (co->partner() && co->partner() != co) edges.push_back(co->edge());
        aci_CallFrame frame;
        if (!api_remove_face(f).ok()) {
            if (failed) *failed = true;
            return true;
        }
        for (EDGE* e : edges)
            if (!e->is_deleted() && !api_clean_entity(e).ok()) break;
        return true;
    }
    return false;
}

const outcome& aci_FindMergeableEdges(outcome& result, BODY* body, ENTITY_LIST& out) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        ENTITY_LIST pure;
        aci_CollectPureEdges(body, pure);
        for (ENTITY* ent : pure) {
            EDGE* e = static_cast<EDGE*>(ent);
            aci_BoolMark* m2 = nullptr;
            aci_BoolMark* m1 = aci_FindBodyBoolMarks(e, &m2);
            // wire-edge marks do not count
            if (m1 && m1->GetValue(1) == kWireEdgeMark) {
                Lose(m1);
                m1 = m2;
                m2 = nullptr;
            } else if (m1 && m2 && m2->GetValue(1) == kWireEdgeMark) {
                Lose(m2);
                m2 = nullptr;
            }
            COEDGE* c = e->coedge();
            if (!c) continue;
            FACE* f1 = c->loop() ? c->loop()->face() : nullptr;
            FACE* f2 = c->partner() && c->partner()->loop() ? c->partner()->loop()->face() : nullptr;
            if (!f1 || !f2 || !aci_SameOrientedSurface(f1, f2)) continue;
            if (!m1) {
                out.add(e);
                continue;
            }
            const int d = m1->GetValue(2);
            aci_BoolMark* f1Next = nullptr;
            aci_BoolMark* f2Next = nullptr;
            const int b = FirstBodyNumber(f1, &f1Next);
            const int cnum = FirstBodyNumber(f2, &f2Next);
            if (b == 0 || cnum == 0) continue;   // a face without body mark: not mergeable
            if (b == d && cnum == d) {
                const bool other = (f1Next && f1Next->GetValue(2) != d) || (f2Next && f2Next->GetValue(2) != d);
                if (!other) continue;
            }
            ATTRIB* tag = find_leaf_attrib(e, aci_SeamTag::TypeNumber());
            if (tag && d == 1 && b == 2 && cnum == 2 && aci_BoolMark::Next(m1)) {
                Lose(tag);
                Lose(m1);
                continue;
            }
            out.add(e);
        }
    });
    return result;
}

const outcome& aci_FindRemovableVertices(outcome& result, BODY* body, ENTITY_LIST& vertices) {
    result = outcome(0);
    ENTITY_LIST pure, candidates;
    aci_CollectPureEdges(body, pure);
    for (ENTITY* e : pure) {
        candidates.add(static_cast<EDGE*>(e)->start());
        candidates.add(static_cast<EDGE*>(e)->end());
    }
    for (ENTITY* v : candidates) {
        if (!aci_FindBoolMark(v, 1) || aci_FindBoolMark(v, 2)) continue;
        ENTITY_LIST around;
        api_q_edges_around_vertex(static_cast<VERTEX*>(v), &around);
        if (around.iteration_count() <= 2) vertices.add(v);
    }
    return result;
}

const outcome& aci_MergeAfterBoolean(outcome& result, BODY* body) {
    result = aci_InModifyBracket([&](outcome& r) {
        ENTITY_LIST edges, merged, vertices;
        aci_FindMergeableEdges(r, body, edges);
        if (r.ok()) aci_Edge::MergeEdgeList(r, edges, merged, false);
        if (r.ok()) aci_FindRemovableVertices(r, body, vertices);
        if (r.ok()) aci_Vertex::MergeVertexList(r, vertices);
    });
    return result;
}

const outcome& aci_RemoveBoolMarks(outcome& result, ENTITY* entity) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        for (aci_BoolMark* m = aci_BoolMark::First(entity); m;) {
            aci_BoolMark* next = aci_BoolMark::Next(m);
            if (IsBodyNumber(m->GetValue(2))) Lose(m);
            m = next;
        }
    });
    return result;
}

const outcome& aci_RemoveBodyBoolMarks(outcome& result, BODY* body) {
    result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        ENTITY_LIST vertices;
        auto remove = [&](ENTITY* e) {
            if (r.ok()) aci_RemoveBoolMarks(r, e);
            return r.ok();
        };
        auto edge = [&](EDGE* e) {
            vertices.add(e->start());
            vertices.add(e->end());
            return remove(e);
        };
        for (SHELL* shell : aci_BodyShells(body)) {
            for (WIRE* w = shell->wire(); w; w = w->next())
                for (COEDGE* c : aci_WireCoedgeClosure(w))
                    if (c->edge() && !edge(c->edge())) return;
            for (FACE* f = shell->first_face(); f; f = f->next_face()) {
                if (!remove(f)) return;
                for (COEDGE* c : aci_FaceLoopCoedges(f))
                    if (!edge(c->edge())) return;
            }
        }
        for (ENTITY* v : vertices)
            if (!remove(v)) return;
    });
    return result;
}

const outcome& aci_CleanUpAfterBoolean(outcome& result, BODY* body) {
    result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        bool failed = false;
        while (aci_RemoveNewInternalFace(body, &failed))
            if (failed) {
                // A face that cannot be removed would be found again and again.
                r = outcome(kernel_err::API_FAILED);
                aci_RaiseApiError();
            }
        if (!aci_IsSplitCellFlagSet()) aci_MergeAfterBoolean(r, body);
        if (!r.ok()) aci_RaiseApiError();
        aci_RemoveBodyBoolMarks(r, body);
    });
    return result;
}

// --- surfaces

namespace {

double Sign(const FACE* f) {
    const bool reversed = f->sense() == REVERSED;
    return reversed != f->geometry()->equation().reversed() ? -1.0 : 1.0;
}

double Len(const SPAvector& v) { return v.len(); }

// Reversed copies (face sense against the equation's own) count their sensed normal, their
// radius, minor radius or half-angle sine and cosine negative, as a negated equation holds them.
bool SamePlane(const plane& p1, const plane& p2, double r, double a) {
    const SPAvector n1 = p1.normal(), n2 = p2.normal();
    return Len(n1 - n2) <= r && std::fabs((p2.root_point() - p1.root_point()) % n1) < a;
}

bool SameSphere(const sphere& s1, double sign1, const sphere& s2, double sign2, double a) {
    return Len(s1.centre() - s2.centre()) <= a && std::fabs(sign1 * s1.radius() - sign2 * s2.radius()) < a;
}

bool SameTorus(const torus& t1, double sign1, const torus& t2, double sign2, double r, double a) {
    return Len(t1.centre() - t2.centre()) <= a && Len(SPAvector(t1.normal()) * SPAvector(t2.normal())) <= r &&
           std::fabs(t1.major_radius() - t2.major_radius()) <= a &&
           std::fabs(sign1 * t1.minor_radius() - sign2 * t2.minor_radius()) < a;
}

bool SameCone(const cone& c1, double sign1, const cone& c2, double sign2, double r, double a) {
    const SPAvector ax1 = c1.axis(), ax2 = c2.axis();
    const SPAvector offset = c1.base_centre() - c2.base_centre();
    const double sin1 = sign1 * c1.sine_angle(), sin2 = sign2 * c2.sine_angle();
    const double cos1 = sign1 * c1.cosine_angle(), cos2 = sign2 * c2.cosine_angle();
    if (Len(ax1 * ax2) > r) return false;
    if (Len(offset * ax1) > r) return false;
    if (std::fabs(c1.radius_ratio() - c2.radius_ratio()) > r) return false;
    if (c1.radius_ratio() < 1.0 - r) {
        const double l1 = Len(c1.major_axis()), l2 = Len(c2.major_axis());
        if (l1 <= 0.0 || l2 <= 0.0) return false;
        if (Len((c1.major_axis() / l1) * (c2.major_axis() / l2)) > r) return false;
    }
    if (std::fabs(cos1 - cos2) > r) return false;
    if ((ax1 % ax2) > 0.0 ? std::fabs(sin1 - sin2) > r : std::fabs(sin1 + sin2) > r) return false;
    if (cos1 == 0.0) return false;
    const double delta = (Len(c1.major_axis()) - Len(c2.major_axis())) - (offset % ax1) * sin1 / cos1;
    return std::fabs(delta) <= a;
}

}  // namespace

bool aci_SameOrientedSurface(const FACE* f1, const FACE* f2) {
    if (!f1 || !f2 || !f1->geometry() || !f2->geometry()) return false;
    if (f1->geometry() == f2->geometry()) return (f1->sense() == REVERSED) == (f2->sense() == REVERSED);
    if (f1->geometry()->identity(2) != f2->geometry()->identity(2)) return false;
    const surface& e1 = f1->geometry()->equation();
    const surface& e2 = f2->geometry()->equation();
    if (e1.type() != e2.type()) return false;
    const double r = SPAresnor, a = get_resabs();
    const double s1 = Sign(f1), s2 = Sign(f2);
    switch (e1.type()) {
        case plane_type: {
            plane p1(static_cast<const plane&>(e1)), p2(static_cast<const plane&>(e2));
            if (f1->sense() == REVERSED) p1.negate();
            if (f2->sense() == REVERSED) p2.negate();
            return SamePlane(p1, p2, r, a);
        }
        case sphere_type:
            return SameSphere(static_cast<const sphere&>(e1), s1, static_cast<const sphere&>(e2), s2, a);
        case torus_type:
            return SameTorus(static_cast<const torus&>(e1), s1, static_cast<const torus&>(e2), s2, r, a);
        case cone_type:
            return SameCone(static_cast<const cone&>(e1), s1, static_cast<const cone&>(e2), s2, r, a);
        case spline_type: {
            surface* c1 = e1.make_copy();
            surface* c2 = e2.make_copy();
            if (f1->sense() == REVERSED) c1->negate();
            if (f2->sense() == REVERSED) c2->negate();
            const bool same = !(*c1 != *c2);
            delete c1;
            delete c2;
            return same;
        }
        default: return false;
    }
}

// --- the Boolean

bool aci_DoBoolean(aci_BodyWrapper* tool, aci_BodyWrapper* blank, int type, bool regularised, bool mergeSeams,
                   bool cleanUp) {
    if (!tool || !blank || !tool->body || !blank->body) {
        aci_StoreAcisError(kernel_err::NULL_ENTITY);
        return false;
    }
    aci_DeleteWPJAttribs(tool->body, aci_BackPointer::TypeNumber(), true);

    const bool valid = tool->valid && blank->valid;
    const bool flag = tool->flag && blank->flag;
    const int state = (tool->state == 0 || blank->state == 0) ? 0 : (tool->state == 1 && blank->state == 1) ? 1 : 2;

    BODY* toolBody = tool->body;
    BODY* blankBody = blank->body;
    bool done = false;
    aci_KernelBracket bracket(aci_KernelBracket::ModifyNoUpdate);
    bracket.Run([&](outcome& result) {
        auto fail = [&] {
            aci_StoreAcisError(result.error_number());
            aci_RaiseApiError();
        };
        if (type != 4 && cleanUp) {
            aci_MarkBodyForBoolean(result, blankBody, 2);
            if (!result.ok()) aci_RaiseApiError();
            aci_MarkBodyForBoolean(result, toolBody, 1);
        }
        if (type == 3) {
            result = api_stitch(blankBody, toolBody, TRUE);
        } else if (type == 4) {
            result = api_imprint(toolBody, blankBody);
            if (!result.ok()) fail();
            if (!aci_DeleteBody(toolBody)) {
                result = outcome(aci_GetErrorNumber());
                fail();
            }
        } else {
            const BOOL_TYPE kernelType = static_cast<BOOL_TYPE>(aci_BooleanKernelType(type, regularised));
            result = aci_InvalidateCells(toolBody);
            if (!result.ok()) fail();
            aci_DebugSaveEntity("tool.sat", toolBody);
            aci_DebugSaveEntity("blank.sat", blankBody);
            if (aci_GetDebugFlag() < 1) {
                result = api_boolean(toolBody, blankBody, kernelType, NDBOOL_KEEP_NEITHER);
            } else {
                AcisOptions options(aci_GetAcisApiVersion());
                aci_SetSatFileHeader();
                api_set_journal_name("BOOL", &options);
                api_start_journal(&options);
                result = api_boolean(toolBody, blankBody, kernelType, NDBOOL_KEEP_NEITHER, &options);
                api_end_journal(&options);
            }
            ENTITY_BOX_CONTAINER box = get_box_container(blankBody);
            if (box.get_ver_box()) box.clear();
        }
        if (!result.ok()) fail();
        aci_DebugPrint(" Saving result before cleaning");
        aci_DebugSaveEntity("result_not_cleaned.sat", blankBody);
        if (type != 4) {
            if (cleanUp) {
                aci_CleanUpAfterBoolean(result, blankBody);
                if (!result.ok()) fail();
            }
            if (mergeSeams) {
                aci_MergeSeamTaggedEdges(result, blankBody, 0, true);
                if (!result.ok()) fail();
            }
        }
        aci_MergeRemovableVertices(blankBody);
        aci_DebugPrint("Saving result after cleaning");
        aci_DebugSaveEntity("result_cleaned.sat", blankBody);
        done = true;
    });
    if (bracket.Failed() || !done) return false;
    tool->body = nullptr;
    blank->SetValid(valid);
    blank->flag = flag;
    blank->state = state;
    return true;
}

int cax_Modeling_Boolean(cax_BODY* tool, cax_BODY* blank, int type, int regularised, int mergeSeams, int cleanUp,
                         int* valid) {
    aci_BodyWrapper toolHolder(tool ? Acis(tool) : nullptr);
    aci_BodyWrapper blankHolder(blank ? Acis(blank) : nullptr);
    bool ok = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& r) {
        ok = aci_DoBoolean(&toolHolder, &blankHolder, type, regularised != 0, mergeSeams != 0, cleanUp != 0);
        if (!ok) r = outcome(aci_GetErrorNumber() ? aci_GetErrorNumber() : kernel_err::API_FAILED);
    });
    const bool good = ok && !bracket.Failed();
    if (good) {
        if (tool) *tool = CaxBody(toolHolder.body);
        if (blank) *blank = CaxBody(blankHolder.body);
    }
    if (valid) *valid = toolHolder.valid && blankHolder.valid ? 1 : 0;
    return good ? 0 : 1;
}
