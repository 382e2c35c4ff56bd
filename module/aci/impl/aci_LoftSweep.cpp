/*
 * Prepares and checks the input of sweeps and lofts and tidies the bodies they make. Coedge lists
 * become edge lists and then single wires, which serve both as loft sections and as the start of
 * the path check. Sheet, swept-face and seam steps pass information along as attributes on the
 * topology: one call leaves a mark of a given kind and another finds or removes it. Helpers raise
 * inside a kernel bracket, and the bracket turns that into an outcome. The loft version is shared
 * state that stays until it is set again.
 */
#include "aci/impl/aci_LoftSweep.h"

#include <cstdio>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyWalk.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_SeamTag.h"
#include "cax/impl/cax_Types.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/spa_values.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// Applies to the whole process: 6.3 until aci_SetLoftApiVersion changes it, and read anew by each
// aci_Loft call.
int g_loftMajor = 6;
int g_loftMinor = 3;

// Kinds of aci_BoolMark. The number is the only thing that tells one mark from another on the same
// entity, so these must stay distinct.
constexpr int kSweptPartner = 8;
constexpr int kSweptFar = 7;
constexpr int kSweepSheetFace = 9;
constexpr int kSeamNeighbour = 12;

// Unhooks the attribute from its owner before losing it, so the owner's chain no longer leads to
// it. Null is accepted.
void Lose(ATTRIB* a) {
    if (!a) return;
    a->unhook();
    a->lose();
}

aci_SeamTag* SeamTag(const ENTITY* e) { return static_cast<aci_SeamTag*>(find_leaf_attrib(e, aci_SeamTag::TypeNumber())); }

// True only for an edge with neither tag nor neighbour mark. aci_TagSeamEdges relies on this to
// handle an edge once and so come to an end.
bool Unmarked(const EDGE* e) { return !SeamTag(e) && !aci_FindBoolMark(e, kSeamNeighbour); }

[[noreturn]] void Fail(const char* message) {
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

// The edges of the coedges of the list, in its order, each once.
ENTITY_LIST EdgesOf(ENTITY_LIST& coedges) {
    ENTITY_LIST edges;
    // The list keeps its own read position, so it is rewound before the walk with next().
    coedges.init();
    for (ENTITY* c = coedges.next(); c; c = coedges.next())
        if (EDGE* e = aci_Coedge::ToEdge(c)) edges.add(e);
    return edges;
}

// One wire body of the edges (copies): 0 none or failure, 1 one, 2 more (branched).
int SingleWire(ENTITY_LIST& edges, BODY*& wire) {
    int count = 0;
    BODY** bodies = nullptr;
    const bool ok = aci_Edge::SortAndMakeWires(edges, count, bodies, true, false, nullptr);
    // With several wires the first is still handed out, though the return value is 2. The delete
    // below frees the array and not the bodies.
    wire = ok && count > 0 ? bodies[0] : nullptr;
    delete[] bodies;
    if (!ok || count <= 0) return 0;
    return count == 1 ? 1 : 2;
}

// True when the partner is the next or the previous coedge but not both. In a loop of just two
// coedges on one edge the partner is both, so that lone edge is no spur.
bool IsSpur(const COEDGE* c) {
    const COEDGE* p = c->partner();
    if (!p) return false;
    const bool isNext = c->next() == p, isPrevious = c->previous() == p;
    return isNext != isPrevious;
}

}  // namespace

void aci_SetLoftApiVersion(int major, int minor) {
    g_loftMajor = major;
    g_loftMinor = minor;
}

void aci_GetLoftApiVersion(int* major, int* minor) {
    if (major) *major = g_loftMajor;
    if (minor) *minor = g_loftMinor;
}

int cax_Modeling_SetLoftApiVersion(int major, int minor) {
    aci_CallFrame frame;
    aci_SetLoftApiVersion(major, minor);
    return 0;
}

// Applies the transform, turns the profile so that its x axis lies along direction and its z axis
// faces back along the path, then moves the point onto the path start. The direction must not be
// parallel to the path there, because their cross product supplies the y axis. A step that fails
// leaves the earlier ones applied.
const outcome& aci_PlaceSweepProfile(outcome& result, const cax_Transform* transform, const cax_Point* point,
                                     BODY*& body, COEDGE* path, const cax_Vector& direction,
                                     const SPAtransf& pathTransf) {
    result = aci_ApplyTransform(body, transform);
    if (!result.ok()) return result;
    EDGE* e = path ? path->edge() : nullptr;
    if (!e || !e->geometry()) {
        result = outcome(kernel_err::NULL_ENTITY);
        return result;
    }
    // The path starts at the edge's end when its coedge is reversed, and a reversed edge runs its
    // curve with negated parameters. For edge parameters 0 to 10, a reversed coedge gives 10, or
    // -10 if the edge is reversed too.
    double t = path->sense() == REVERSED ? e->end_param() : e->start_param();
    if (e->sense() == REVERSED) t = -t;
    SPAposition p;
    SPAvector tangent;
    e->geometry()->equation().eval(t, p, &tangent);
    p *= pathTransf;
    tangent *= pathTransf;
    // Equal senses mean the path runs along the curve's tangent, so negating it makes d point
    // against the direction of travel. With unequal senses the tangent already does.
    const SPAvector d = e->sense() == path->sense() ? -tangent : tangent;

    double ux = 0, uy = 0, uz = 0;
    cax_Vector_Get_Unit_Values(direction, &ux, &uy, &uz);
    const SPAunit_vector u(ux, uy, uz);
    // For travel along +z and direction +x, d is (0, 0, -1) and y comes out as (0, -1, 0), which
    // makes the frame's z axis equal to d.
    const SPAunit_vector y = normalise(d * u);
    const SPAtransf frameTransf = coordinate_transf(SPAposition(0, 0, 0), u, y);
    {
        aci_CallFrame frame;
        result = api_apply_transf(body, frameTransf);
    }
    if (result.ok() && point) {
        // The rotation has moved the point as well, so its new place q is worked out first and the
        // shift is p - q. Without a point the profile is only turned.
        const SPAposition q = SPAposition(point->x, point->y, point->z) * frameTransf;
        aci_CallFrame frame;
        result = api_apply_transf(body, translate_transf(p - q));
    }
    return result;
}

// Copies the face into a body of its own and marks the copy, so the given face keeps its loops.
// Null comes back on failure.
BODY* aci_MakeMarkedSheetFromFace(FACE* face, bool dropHoles) {
    BODY* sheet = nullptr;
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        sheet = aci_Face::CopyToBody(face);
        if (!sheet) aci_RaiseApiError();
        FACE* f = sheet->lump() && sheet->lump()->shell() ? sheet->lump()->shell()->face() : nullptr;
        if (!f) aci_RaiseApiError();
        // The mark attaches itself to the face it is given, which then owns it.
        new aci_BoolMark(f, 0, 0, kSweepSheetFace);
        if (!dropHoles) return;
        // The last external loop passed so far. It is the one to relink when a hole after it is
        // taken out.
        LOOP* kept = nullptr;
        for (LOOP* loop = f->loop(); loop;) {
            // Read before the loop may be deleted. With outer loop A and holes B and C, A is
            // linked to C, then to null.
            LOOP* next = loop->next();
            logical external = FALSE;
            r = api_loop_external(loop, external);
            // A loop that cannot be classified is dropped like a hole.
            if (r.ok() && external) {
                kept = loop;
            } else {
                if (kept)
                    kept->set_next(next);
                else
                    f->set_loop(next);
                // Cuts the loop's own links first, so the deletion cannot reach the face or the
                // following loops through them.
                loop->set_face(nullptr);
                loop->set_next(nullptr);
                r = api_delent(loop);
                if (!r.ok()) aci_RaiseApiError();
            }
            loop = next;
        }
    });
    return result.ok() ? sheet : nullptr;
}

bool aci_RemoveSheetFaceMark(ENTITY* entity) {
    aci_BoolMark* m = aci_FindBoolMark(entity, kSweepSheetFace);
    if (!m) return false;
    Lose(m);
    return true;
}

// Removes one mark per call, looking at the face first and then at its coedges in loop order.
// Marks that remain need further calls.
bool aci_RemoveFaceBoolMark(FACE* face, int kind) {
    if (aci_BoolMark* m = aci_FindBoolMark(face, kind)) {
        Lose(m);
        return true;
    }
    for (COEDGE* c : aci_FaceLoopCoedges(face))
        if (aci_BoolMark* m = aci_FindBoolMark(c, kind)) {
            Lose(m);
            return true;
        }
    return false;
}

// Open means that some coedge has no partner. An unmarked face answers false without a look at its
// coedges, but marked is filled in either way.
bool aci_IsOpenMarkedSheetFace(FACE* face, bool* marked) {
    const bool isMarked = aci_FindBoolMark(face, kSweepSheetFace) != nullptr;
    if (marked) *marked = isMarked;
    if (!isMarked) return false;
    for (COEDGE* c : aci_FaceLoopCoedges(face))
        if (!c->partner()) return true;
    return false;
}

void aci_MarkSweptFaceCoedges(FACE* face) {
    for (COEDGE* c : aci_FaceLoopCoedges(face)) {
        COEDGE* partner = c->partner();
        if (!partner) continue;   // a free coedge has nothing to mark
        new aci_BoolMark(partner, 0, 0, kSweptPartner);
        // Two steps on from the partner: in a four-sided neighbour this is the opposite side.
        COEDGE* far = partner->next() ? partner->next()->next() : nullptr;
        if (far) new aci_BoolMark(far, 0, 0, kSweptFar);
    }
}

// Gathers the edges first and cleans afterwards, because cleaning changes the loops being walked.
// Faces on a sphere are left out. Both coedges of a spur pass the test, but the list keeps the
// edge once.
const outcome& aci_RemoveSpurEdges(outcome& result, BODY* body) {
    ENTITY_LIST edges;
    for (FACE* f : aci_BodyFaces(body)) {
        const bool spherical = f->geometry() && f->geometry()->identity(2) == SPHERE_TYPE;
        if (spherical) continue;
        for (COEDGE* c : aci_FaceLoopCoedges(f))
            if (c->partner() && IsSpur(c)) edges.add(c->edge());
    }
    result = aci_InModifyBracket([&](outcome& r) {
        for (ENTITY* e : edges) {
            r = api_clean_entity(e);
            if (!r.ok()) return;
        }
    });
    return result;
}

// Spreads tags from edges that already carry a neighbour mark; without one nothing is tagged. In a
// loop a, b, c, d with a marked, b is tagged and c marked, then d is tagged. The mark on c carries
// the process into the next face.
const outcome& aci_TagSeamEdges(outcome& result, BODY* body, int id) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        bool changed = true;
        // A new mark may land on an edge of a face already walked, hence the repeated passes. A
        // pass counts as a change only if it tagged an edge, and a tagged edge is not taken again.
        while (changed) {
            changed = false;
            for (FACE* f : aci_BodyFaces(body)) {
                if (aci_FindBoolMark(f, kSeamNeighbour)) continue;
                for (COEDGE* c : aci_FaceLoopCoedges(f)) {
                    EDGE* e = c->edge();
                    EDGE* n = c->next() ? c->next()->edge() : nullptr;
                    EDGE* p = c->previous() ? c->previous()->edge() : nullptr;
                    const bool nMarked = n && aci_FindBoolMark(n, kSeamNeighbour);
                    const bool pMarked = p && aci_FindBoolMark(p, kSeamNeighbour);
                    if (!e || !Unmarked(e) || !(nMarked || pMarked)) continue;
                    new aci_SeamTag(e, id);
                    changed = true;
                    // Passes the mark to the side it did not come from. If both sides are marked,
                    // this picks p and nothing is added.
                    EDGE* other = nMarked ? p : n;
                    if (other && Unmarked(other)) new aci_BoolMark(other, 0, 0, kSeamNeighbour);
                }
            }
        }
        // Neighbour marks are working data and go once the tags are set. An entity can hold
        // several, hence the inner loops. The seam tags stay for aci_CollectSeamTaggedEdges.
        for (FACE* f : aci_BodyFaces(body)) {
            while (aci_BoolMark* m = aci_FindBoolMark(f, kSeamNeighbour)) Lose(m);
            for (COEDGE* c : aci_FaceLoopCoedges(f))
                while (aci_BoolMark* m = aci_FindBoolMark(c->edge(), kSeamNeighbour)) Lose(m);
        }
    });
    return result;
}

void aci_CollectSeamTaggedEdges(BODY* body, ENTITY_LIST& edges, int id, bool lose) {
    aci_InModifyBracketNoUpdate([&](outcome&) {
        for (FACE* f : aci_BodyFaces(body))
            for (COEDGE* c : aci_FaceLoopCoedges(f)) {
                aci_SeamTag* tag = SeamTag(c->edge());
                // Only the tag's first feature id is compared, so edges tagged under another id
                // are left alone.
                if (!tag || tag->GetFeatureId(0) != id) continue;
                if (lose) Lose(tag);
                edges.add(c->edge());
            }
    });
}

// Makes one wire per section, then tests that no two sections touch. The wires are added to bodies
// before that test, so after a false answer the caller still has to delete what the list holds.
// With n at zero or below the answer is true and nothing is added.
bool aci_BuildLoftSections(int n, ENTITY_LIST* sections, ENTITY_LIST& bodies) {
    bool answer = true;
    ENTITY_LIST made;
    const outcome built = aci_InModifyBracketNoUpdate([&](outcome&) {
        for (int i = 0; i < n; ++i) {
            ENTITY_LIST edges = EdgesOf(sections[i]);
            BODY* wire = nullptr;
            const int kind = SingleWire(edges, wire);
            if (kind == 0) {
                // Set before Fail, since Fail does not return.
                answer = false;
                Fail("Loft Section cannot be created");
            }
            if (kind == 2) {
                answer = false;
                Fail("Branched section found.\nEdges do not form a simply connected chain");
            }
            made.add(wire);
        }
    });
    if (!built.ok()) return false;
    bodies.add(made);
    if (!answer || n <= 0) return answer;

    aci_InQueryBracket([&](outcome&) {
        auto definitionFailed = [&] {
            answer = false;
            Fail("Loft section definition failed");
        };
        // Each section is tested against a body that gathers copies of all earlier ones, so four
        // sections need three tests and not six. Copies are used because combining consumes its
        // first body, and the wires themselves belong to the caller.
        BODY* accumulated = nullptr;
        if (!api_copy_body(static_cast<BODY*>(made[0]), accumulated).ok()) definitionFailed();
        for (int i = 1; i < made.count(); ++i) {
            BODY* section = static_cast<BODY*>(made[i]);
            logical touch = FALSE;
            // A test that fails counts as touching.
            if (!api_entity_entity_touch(section, accumulated, touch).ok() || touch) {
                answer = false;
                Fail("Loft sections intersect");
            }
            BODY* copy = nullptr;
            if (!api_copy_body(section, copy).ok()) definitionFailed();
            if (!api_combine_body(copy, accumulated).ok()) definitionFailed();
        }
    });
    return answer;
}

// Builds the sections, joins the path into one edge, then tests that edge for self-intersection,
// for its ends and for the sections between. The first failing test stores its message and ends
// the bracket.
bool aci_CheckValidLoftPath(int n, ENTITY_LIST* sections, ENTITY_LIST& path) {
    bool answer = true;
    aci_InQueryBracket([&](outcome& result) {
        auto fail = [&](const char* message) {
            answer = false;
            Fail(message);
        };
        ENTITY_LIST sectionBodies;
        if (!aci_BuildLoftSections(n, sections, sectionBodies)) fail("Cannot build loft sections");

        ENTITY_LIST pathEdges = EdgesOf(path);
        BODY* pathWire = nullptr;
        const int kind = SingleWire(pathEdges, pathWire);
        if (kind == 0) fail("Failed to make path");
        if (kind == 2) fail("Path is branched.\nPath must be formed of edges which make a simple connected chain");

        ENTITY_LIST wireEdges;
        api_get_edges(pathWire, wireEdges);
        std::vector<EDGE*> copies;
        for (ENTITY* e : wireEdges) {
            EDGE* copy = aci_Edge::Copy(static_cast<EDGE*>(e), false);
            if (!copy) {
                aci_StoreAcisError(result.error_number());
                fail("Failed to copy edge for path");
            }
            copies.push_back(copy);
        }
        api_delent(pathWire);
        if (copies.empty()) fail("Failed to make path");

        // Joining needs neighbours that meet smoothly. A path of one edge skips the loop and goes
        // on as its copy.
        EDGE* combined = copies[0];
        for (std::size_t i = 1; i < copies.size(); ++i) {
            EDGE* next = nullptr;
            const outcome r = api_combine_edges(combined, copies[i], next);
            if (!r.ok() || !next) {
                aci_StoreAcisError(r.error_number());
                fail("Failed to combine edges to form a valid path.\nThe edges must meet at a vertex where their "
                     "tangents are continuous");
            }
            combined = next;
        }

        check_status_list* statuses = nullptr;
        const outcome checked = api_check_edge(combined, statuses);
        // The list may be null, and the flag has to be read before the list is deleted.
        const bool selfIntersects = statuses && statuses->contains(check_self_intersects);
        delete statuses;
        if (!checked.ok() && checked.error_number() != kernel_err::EDGE_SELF_INTERSECT)
            fail("Cannot create valid path from edges.\nEdges which form the path cannot self-intersect");
        if (selfIntersects) fail("Edges which form the path cannot self-intersect");

        const SPAposition start = combined->start_pos(), end = combined->end_pos();
        ENTITY* first = sectionBodies[0];
        ENTITY* last = sectionBodies[sectionBodies.count() - 1];
        auto away = [](ENTITY* section, const SPAposition& p) { return aci_PointInBody(section, p) == 1; };
        // The path may be drawn either way round. Only if the straight order does not match is the
        // swapped one tried, and the path is refused when both fail.
        if (away(first, start) || away(last, end)) {
            if (away(first, end) || away(last, start)) fail("Path must start at the first section and end at the last section");
        }

        // The first and last sections are covered by the end test. With three sections only index
        // 1 is tested, and the message counts from one, so it names section 2.
        for (int i = 1; i + 1 < sectionBodies.count(); ++i) {
            logical touch = FALSE;
            const outcome r = api_entity_entity_touch(sectionBodies[i], combined, touch);
            if (!r.ok() || !touch) {
                char number[16];
                std::snprintf(number, sizeof number, "%d", i + 1);
                char message[128];
                std::snprintf(message, sizeof message, "%s %s %s", "The path doesnot pass through the ", number,
                              " section");
                fail(message);
            }
        }
    });
    return answer;
}

// The return value is 0 in either case; the verdict is in valid. A count of zero or below gives 0
// there without running the check.
int cax_Modeling_CheckValidLoftPath(int n, cax_ENTITY_LIST* sections, cax_ENTITY_LIST* path, int* valid) {
    aci_CallFrame frame;
    std::vector<ENTITY_LIST> lists(n > 0 ? static_cast<std::size_t>(n) : 0u);
    for (int i = 0; i < n; ++i) Acis(sections ? &sections[i] : nullptr, lists[static_cast<std::size_t>(i)]);
    ENTITY_LIST pathList;
    Acis(path, pathList);
    const bool ok = n > 0 && aci_CheckValidLoftPath(n, lists.data(), pathList);
    if (valid) *valid = ok ? 1 : 0;
    if (path) Cax(pathList, path);   // a new copy of the same items
    return 0;
}
