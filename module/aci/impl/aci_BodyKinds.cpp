/*
 * Classifies bodies by the kinds of faces and wires they hold, finds edge and vertex tolerances,
 * and places bodies with transforms. IsSheetFace is the base of the classification: the dimension
 * mask and the sheet, solid-face and plane tests build on it, and aci_GetBodyType combines the
 * mask with the wire and sheet tests. Tolerances are either read from tolerant entities or
 * calculated by the kernel. Transforms to be applied first go through aci_MakeAcisTransf, which
 * converts the interface's matrix into the kernel's form.
 */
#include "aci/impl/aci_BodyKinds.h"

#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "cax/impl/cax_Util.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// A sheet face has outside on both sides. A double-sided face with material on both sides, as
// within a solid, fails the test and counts as a solid face.
bool IsSheetFace(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE; }

}  // namespace

// --- body kinds

int aci_BodyDimensionMask(BODY* body) {
    int mask = 0;
    if (!body) return mask;
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next()) {
            // Bits: 1 solid face, 2 sheet face, 4 wire. A body with solid faces and a wire gives
            // 5.
            if (s->wire()) mask |= 4;
            for (FACE* f = s->face(); f; f = f->next()) mask |= IsSheetFace(f) ? 2 : 1;
        }
    return mask;
}

int aci_GetDimensionMask(ENTITY* entity) {
    if (!entity || entity->identity(0) != BODY_TYPE) return -1;
    return aci_BodyDimensionMask(static_cast<BODY*>(entity));
}

int aci_DimensionTypeFromMask(int mask) {
    const int bits = mask & 7;
    // Counts the kinds present: mask 5 has two bits and gives 4 (mixed), mask 4 has one and gives
    // 3 (wire). A mask of 0, from a body without faces and wires, also gives 3.
    const int set = (bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1);
    if (set > 1) return 4;
    if (bits & 1) return 1;
    if (bits & 2) return 2;
    return 3;
}

bool aci_IsSheetBody(BODY* body) {
    if (!body || !body->lump()) return false;
    for (LUMP* l = body->lump(); l; l = l->next()) {
        SHELL* s = l->shell();
        if (!s || s->wire() || !s->first_face()) return false;
        for (FACE* f = s->first_face(); f; f = f->next_face())
            if (!IsSheetFace(f)) return false;
    }
    return true;
}

bool aci_IsPointWire(COEDGE* first) {
    if (!first) return false;
    const EDGE* e = first->edge();
    if (e && e->geometry()) return false;
    // A coedge stands alone when its links are both null or both lead back to itself. A closed
    // curve links to itself too, but its edge has geometry and was turned away above.
    const bool alone = (!first->next() && !first->previous()) || (first->next() == first && first->previous() == first);
    return alone;
}

bool aci_IsWireBody(BODY* body) {
    if (!body || !body->lump()) return false;
    for (LUMP* l = body->lump(); l; l = l->next()) {
        SHELL* s = l->shell();
        // A lump whose first shell has neither face nor wire is not a wire lump.
        if (!s || s->first_face() || !s->wire()) return false;
        if (aci_IsPointWire(s->wire()->coedge())) return false;
    }
    return true;
}

bool aci_LumpHasSolidFace(LUMP* lump) {
    if (!lump) return false;
    for (SHELL* s = lump->shell(); s; s = s->next())
        for (FACE* f = s->face(); f; f = f->next())
            if (!IsSheetFace(f)) return true;
    return false;
}

bool aci_HasInternalFace(BODY* body) {
    if (!body) return false;
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->face(); f; f = f->next())
                if (aci_Face::IsSolidInside(f)) return true;
    return false;
}

bool aci_GetSheetPlane(BODY* body, cax_Point* point, cax_Vector* direction, bool* noFaces) {
    if (noFaces) *noFaces = true;
    // These values stand for a body without faces: the result is then true, noFaces stays true,
    // and the plane is the origin with direction z. On a false return point and direction are not
    // written.
    SPAposition refPoint(0, 0, 0);
    SPAvector refDir(0, 0, 1);
    bool haveRef = false;
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->face(); f; f = f->next()) {
                if (noFaces) *noFaces = false;
                if (!IsSheetFace(f)) return false;
                SPAposition p;
                SPAvector n;
                const int type = aci_Face::GetSurfaceType(f);
                if (type == 5) {
                    cax_BBox box{};
                    if (!aci_Face::GetBBox(f, &box)) return false;
                    const double thin = 1000.0 * cax_Util_Get_LinTol();
                    // A type 5 face passes as flat only when its box is thin along x, y or z: with
                    // a linear tolerance of 1e-6 the limit is 0.001. Its centroid and normal then
                    // serve as the plane.
                    if (!(std::fabs(box.maxX - box.minX) < thin || std::fabs(box.maxY - box.minY) < thin ||
                          std::fabs(box.maxZ - box.minZ) < thin))
                        return false;
                    cax_Point c{};
                    cax_Vector cn{};
                    aci_Face::GetCentroid(f, &c, &cn, 1e-6);
                    p = SPAposition(c.x, c.y, c.z);
                    const double len = std::sqrt(cn.x * cn.x + cn.y * cn.y + cn.z * cn.z);
                    if (len <= 0.0) return false;
                    n = SPAvector(cn.x / len, cn.y / len, cn.z / len);
                } else if (type == 1) {
                    const plane& pl = static_cast<const plane&>(f->geometry()->equation());
                    p = pl.root_point();
                    const SPAunit_vector u = pl.normal();
                    n = SPAvector(u.x(), u.y(), u.z());
                } else {
                    return false;
                }
                if (!haveRef) {
                    refPoint = p;
                    refDir = n;
                    haveRef = true;
                    continue;
                }
                const SPAvector v = p - refPoint;
                const double bound = v.len() * SPAresnor;
                // The offset between the two points must be perpendicular to both normals. The
                // products grow with its length, so the bound is scaled by that length and acts as
                // an angular limit of SPAresnor.
                if (std::fabs(refDir % v) > bound || std::fabs(v % n) > bound) return false;
            }
    if (point) *point = cax_Point{refPoint.x(), refPoint.y(), refPoint.z()};
    if (direction) *direction = cax_Vector{refDir.x(), refDir.y(), refDir.z()};
    return true;
}

int aci_GetBodyType(ENTITY* entity) {
    if (!entity || entity->identity(0) != BODY_TYPE) return 0;
    BODY* body = static_cast<BODY*>(entity);
    // Without this first test a body of solid and sheet faces would fail both tests below and come
    // out as 1. What fits none of the tests, such as a body without lumps, is also 1.
    if (aci_DimensionTypeFromMask(aci_BodyDimensionMask(body)) == 4) return 4;
    if (aci_IsWireBody(body)) return 3;
    if (aci_IsSheetBody(body)) return 2;
    return 1;
}

// --- tolerances and gaps

bool aci_GetEntitiesAboveTolerance(ENTITY* entity, double tol, ENTITY_LIST& list, bool skipSoft) {
    ENTITY_LIST tedges;
    api_get_tedges(entity, tedges);
    for (int i = 0; i < tedges.iteration_count(); ++i) {
        EDGE* e = static_cast<EDGE*>(tedges[i]);
        if (!(e->get_tolerance() > tol)) continue;
        COEDGE* c = e->coedge();
        if (!c) continue;
        // The edge is listed through its first coedge, so the list receives coedges and vertices,
        // not edges.
        if (!skipSoft || !aci_IsSoftVirtTopo(c->edge())) list.add(c, FALSE);
    }
    ENTITY_LIST tvertices;
    api_get_tvertices(entity, tvertices);
    for (int i = 0; i < tvertices.iteration_count(); ++i) {
        VERTEX* v = static_cast<VERTEX*>(tvertices[i]);
        if (v->get_tolerance() > tol) list.add(v, FALSE);
    }
    return list.iteration_count() > 0;
}

bool aci_GetMaxEntityTolerance(ENTITY_LIST& list, double threshold, double* maximum, bool announce) {
    if (announce)
        if (cax_WipMilestoneFunc milestone = aci_GetWipMilestone()) milestone(15, nullptr);
    double max = 0.0;
    bool above = false;
    if (maximum) *maximum = 0.0;
    if (list.iteration_count() == 0) return false;
    const auto take = [&](double value) {
        // Strictly above: with a threshold of 0.01, values of 0.002 and 0.01 give false and a
        // maximum of 0.01.
        if (value > threshold) above = true;
        if (value > max) max = value;
    };
    list.init();
    for (ENTITY* entity = list.next(); entity; entity = list.next()) {
        ENTITY_LIST edges;
        api_get_edges(entity, edges);
        for (int i = 0; i < edges.iteration_count(); ++i) {
            double t = 0.0;
            if (api_calculate_edge_tolerance(static_cast<EDGE*>(edges[i]), t).ok()) take(t);
        }
        ENTITY_LIST vertices;
        api_get_vertices(entity, vertices);
        for (int i = 0; i < vertices.iteration_count(); ++i) {
            double t = 0.0;
            if (api_calculate_vertex_tolerance(static_cast<VERTEX*>(vertices[i]), t).ok()) take(t);
        }
    }
    if (maximum) *maximum = max;
    return above;
}

double aci_GetMaxGap(ENTITY* entity) {
    aci_CallFrame frame;
    // The linear tolerance is the floor: a body without tolerant entities, or with smaller
    // tolerances, reports exactly this.
    double gap = cax_Util_Get_LinTol();
    ENTITY_LIST tedges, tvertices;
    api_get_tedges(entity, tedges);
    for (int i = 0; i < tedges.iteration_count(); ++i)
        if (const double t = static_cast<EDGE*>(tedges[i])->get_tolerance(); t > gap) gap = t;
    api_get_tvertices(entity, tvertices);
    for (int i = 0; i < tvertices.iteration_count(); ++i)
        if (const double t = static_cast<VERTEX*>(tvertices[i])->get_tolerance(); t > gap) gap = t;
    return gap;
}

// --- transforms

void aci_MakeAcisTransf(const cax_Transform& t, SPAtransf& out) {
    // The columns of t.m become the rows of the kernel matrix, because the kernel multiplies row
    // vectors by the matrix. The flags below declare a rotation without reflection or shear at
    // scale 1, so t must be a rigid motion without mirroring.
    const SPAmatrix matrix(SPAvector(t.m[0][0], t.m[1][0], t.m[2][0]), SPAvector(t.m[0][1], t.m[1][1], t.m[2][1]),
                           SPAvector(t.m[0][2], t.m[1][2], t.m[2][2]));
    const SPAvector translation(t.m[0][3], t.m[1][3], t.m[2][3]);
    out = restore_transf(matrix, translation, 1.0, TRUE, FALSE, FALSE);
}

outcome aci_ApplyTransform(ENTITY* entity, const cax_Transform* transform) {
    return aci_InModifyBracket([&](outcome& result) {
        if (!transform) return;
        SPAtransf tr;
        aci_MakeAcisTransf(*transform, tr);
        result = api_apply_transf(entity, tr);
    });
}

bool aci_RemoveTransforms(ENTITY_LIST& bodies) {
    aci_CallFrame frame;
    bool last = true;
    for (int i = 0; i < bodies.iteration_count(); ++i) {
        ENTITY* e = bodies[i];
        // An entry that is not a body counts as a failed removal.
        last = e && e->identity(0) == BODY_TYPE && api_remove_transf(static_cast<BODY*>(e)).ok();
    }
    return last;
}

void aci_PositionBody(BODY* body, const cax_Transform& first, const cax_Transform& second) {
    aci_CallFrame frame;
    // A null transform makes the kernel work the present one into the geometry, so the body keeps
    // its place and starts with none.
    api_change_body_trans(body, nullptr, FALSE);
    // The order counts. If first turns 90 degrees about z and second shifts by 10 in x, the point
    // (1,0,0) goes to (0,1,0) and then (10,1,0); the other order would give (0,11,0).
    for (const cax_Transform* t : {&first, &second}) {
        if (cax_Transform_Is_Identity(*t)) continue;
        SPAtransf tr;
        aci_MakeAcisTransf(*t, tr);
        api_apply_transf(body, tr);
        api_change_body_trans(body, nullptr, FALSE);
    }
}
