#include "aci/impl/aci_LoftSweep.h"

#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyWalk.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_SeamTag.h"
#include "cax/impl/cax_Types.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/spa_values.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_query.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

int g_loftMajor = 6;
int g_loftMinor = 3;

constexpr int kSweptPartner = 8;
constexpr int kSweptFar = 7;
constexpr int kSweepSheetFace = 9;
constexpr int kSeamNeighbour = 12;

void Lose(ATTRIB* a) {
    if (!a) return;
    a->unhook();
    a->lose();
}

aci_SeamTag* SeamTag(const ENTITY* e) { return static_cast<aci_SeamTag*>(find_leaf_attrib(e, aci_SeamTag::TypeNumber())); }

bool Unmarked(const EDGE* e) { return !SeamTag(e) && !aci_FindBoolMark(e, kSeamNeighbour); }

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
    double t = path->sense() == REVERSED ? e->end_param() : e->start_param();
    if (e->sense() == REVERSED) t = -t;
    SPAposition p;
    SPAvector tangent;
    e->geometry()->equation().eval(t, p, &tangent);
    p *= pathTransf;
    tangent *= pathTransf;
    const SPAvector d = e->sense() == path->sense() ? -tangent : tangent;

    double ux = 0, uy = 0, uz = 0;
    cax_Vector_Get_Unit_Values(direction, &ux, &uy, &uz);
    const SPAunit_vector u(ux, uy, uz);
    const SPAunit_vector y = normalise(d * u);
    const SPAtransf frameTransf = coordinate_transf(SPAposition(0, 0, 0), u, y);
    {
        aci_CallFrame frame;
        result = api_apply_transf(body, frameTransf);
    }
    if (result.ok() && point) {
        const SPAposition q = SPAposition(point->x, point->y, point->z) * frameTransf;
        aci_CallFrame frame;
        result = api_apply_transf(body, translate_transf(p - q));
    }
    return result;
}

BODY* aci_MakeMarkedSheetFromFace(FACE* face, bool dropHoles) {
    BODY* sheet = nullptr;
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        sheet = aci_Face::CopyToBody(face);
        if (!sheet) aci_RaiseApiError();
        FACE* f = sheet->lump() && sheet->lump()->shell() ? sheet->lump()->shell()->face() : nullptr;
        if (!f) aci_RaiseApiError();
        new aci_BoolMark(f, 0, 0, kSweepSheetFace);
        if (!dropHoles) return;
        LOOP* kept = nullptr;
        for (LOOP* loop = f->loop(); loop;) {
            LOOP* next = loop->next();
            logical external = FALSE;
            r = api_loop_external(loop, external);
            if (r.ok() && external) {
                kept = loop;
            } else {
                if (kept)
                    kept->set_next(next);
                else
                    f->set_loop(next);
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
        COEDGE* far = partner->next() ? partner->next()->next() : nullptr;
        if (far) new aci_BoolMark(far, 0, 0, kSweptFar);
    }
}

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

const outcome& aci_TagSeamEdges(outcome& result, BODY* body, int id) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        bool changed = true;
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
                    EDGE* other = nMarked ? p : n;
                    if (other && Unmarked(other)) new aci_BoolMark(other, 0, 0, kSeamNeighbour);
                }
            }
        }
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
                if (!tag || tag->GetFeatureId(0) != id) continue;
                if (lose) Lose(tag);
                edges.add(c->edge());
            }
    });
}
