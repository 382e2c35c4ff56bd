/*
 * Reads the defining data of a face's surface: the shape of planes, cones, spheres and tori, the
 * kind of a spline, derivatives at a parameter point and the axis of revolution. The acm_Surface
 * methods work on kernel faces and fill only the outputs whose pointers are given. The cax_
 * functions open a call frame, convert the handle and turn the answer into 0 for success or 1 for
 * failure. GetRevolutionAxis reads the axis directly where the surface has one and otherwise
 * derives it from isolines. EvalSurfDerivs hands out allocated records, which its cax_ counterpart
 * copies and frees.
 */
#include "acm/impl/acm_Surface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/topology.h"
#include "app/mem/mem_Alloc.h"

namespace {

cax_Point Pt(const SPAposition& p) { return cax_Point{p.x(), p.y(), p.z()}; }
cax_Vector Vec(const SPAvector& v) { return cax_Vector{v.x(), v.y(), v.z()}; }
cax_Vector Vec(const SPAunit_vector& v) { return cax_Vector{v.x(), v.y(), v.z()}; }

// Needs a non-null face with geometry; callers test that first.
const surface& Surf(FACE* face) { return face->geometry()->equation(); }

// Null faces and faces without geometry answer false, which is what lets the methods below take a
// null face.
bool HasSurface(const FACE* face, int identity) {
    return face && face->geometry() && face->geometry()->identity() == identity;
}

cax_Vector* NewVector(const SPAvector& v) {
    auto* out = static_cast<cax_Vector*>(mem_Malloc(sizeof(cax_Vector)));
    *out = Vec(v);
    return out;
}

// Makes n + 1 allocations, the array and one block for each vector. The receiver owns them and
// must free the vectors before the array that points to them.
cax_Vector** NewRecord(const SPAvector* vectors, int n) {
    auto** record = static_cast<cax_Vector**>(mem_Malloc(sizeof(cax_Vector*) * n));
    for (int i = 0; i < n; ++i) record[i] = NewVector(vectors[i]);
    return record;
}

// The type name is compared before the cast, so any other curve, or null, gives null.
const ellipse* AsEllipse(const curve* c) {
    return c && std::strcmp(c->type_name(), "ellipse") == 0 ? static_cast<const ellipse*>(c) : nullptr;
}

// Ten isolines of constant u (constU) or v over the face: all circles with collinear centres
// and parallel normals give the first circle's centre and normal.
bool AxisFromIsolines(FACE* face, bool constU, SPAposition& point, SPAunit_vector& direction) {
    ENTITY_LIST edges;
    const outcome r = api_face_nu_nv_isolines(constU ? 10 : 0, constU ? 0 : 10, face, SPAtransf(), edges);
    if (!r.ok()) return false;
    std::vector<SPAposition> centres;
    std::vector<cax_Vector> normals;
    for (int i = 0; i < edges.iteration_count(); ++i) {
        const EDGE* e = static_cast<const EDGE*>(edges[i]);
        const ellipse* el = e->geometry() ? AsEllipse(&e->geometry()->equation()) : nullptr;
        // One isoline of another curve type is enough to rule out an axis.
        if (!el) return false;
        centres.push_back(el->centre());
        normals.push_back(Vec(el->normal()));
    }
    if (centres.size() < 10) return false;
    // The cross product of two successive steps between centres vanishes when they lie on one
    // line. Steps (0,0,1) and (0,0,2) give 0 and pass, while (1,0,0) and (0,1,0) give 1 and fail.
    // Coinciding centres pass too. Writing i + 2 on the left avoids an unsigned underflow.
    for (std::size_t i = 0; i + 2 < centres.size(); ++i)
        if (((centres[i + 1] - centres[i]) * (centres[i + 2] - centres[i + 1])).len() > 0.0001) return false;
    for (std::size_t i = 0; i + 1 < normals.size(); ++i)
        if (!cax_Vector_IsParallel(normals[i], normals[i + 1], 0.001)) return false;
    point = centres[0];
    direction = SPAunit_vector(normals[0].x, normals[0].y, normals[0].z);
    return true;
}

}  // namespace

bool acm_Surface::PlaneSurfaceData(FACE* face, cax_Point* root, cax_Vector* normal) {
    aci_DirectAccess access;
    if (!HasSurface(face, PLANE_TYPE)) return false;
    const plane& pl = static_cast<const plane&>(Surf(face));
    SPAunit_vector n = pl.normal();
    // The answer is the normal of the face, not of the bare surface, so a reversed face flips it.
    // The root point is unaffected.
    if (face->sense() == REVERSED) n = -n;
    if (root) *root = Pt(pl.root_point());
    if (normal) *normal = Vec(n);
    return true;
}

bool acm_Surface::ConeSurfaceData(FACE* face, cax_Point* centre, cax_Vector* axis, cax_Vector* major, double* ratio,
                                  double* sine, double* cosine) {
    aci_DirectAccess access;
    if (!HasSurface(face, CONE_TYPE)) return false;
    const cone& c = static_cast<const cone&>(Surf(face));
    const ellipse base = c.base();
    if (centre) *centre = Pt(base.centre());
    if (axis) *axis = Vec(base.normal());
    // The length of this vector is the major radius and the ratio scales it to the minor one:
    // length 10 with ratio 0.5 means a minor radius of 5. The face's sense is not applied here.
    if (major) *major = Vec(base.major_axis());
    if (ratio) *ratio = base.radius_ratio();
    if (sine) *sine = c.sine_angle();
    if (cosine) *cosine = c.cosine_angle();
    return true;
}

bool acm_Surface::SphereSurfaceData(FACE* face, cax_Point* centre, double* radius) {
    aci_DirectAccess access;
    if (!HasSurface(face, SPHERE_TYPE)) return false;
    const sphere& s = static_cast<const sphere&>(Surf(face));
    if (centre) *centre = Pt(s.centre());
    // The kernel marks a hollow sphere with a negative radius. Callers get the size only, so -5
    // comes out as 5.
    if (radius) *radius = std::fabs(s.radius());
    return true;
}

bool acm_Surface::TorusSurfaceData(FACE* face, cax_Point* centre, cax_Vector* axis, double* major, double* minor) {
    aci_DirectAccess access;
    if (!HasSurface(face, TORUS_TYPE)) return false;
    const torus& t = static_cast<const torus&>(Surf(face));
    if (centre) *centre = Pt(t.centre());
    if (axis) *axis = Vec(t.normal());
    // Signs are dropped from both radii: 20 and -5 are reported as 20 and 5.
    if (major) *major = std::fabs(t.major_radius());
    if (minor) *minor = std::fabs(t.minor_radius());
    return true;
}

int acm_Surface::GetSplineSurfType(FACE* face) {
    aci_DirectAccess access;
    if (!face || !face->geometry() || face->geometry()->identity() != SPLINE_TYPE) return 0;
    const char* name = Surf(face).type_name();
    static const char* const names[] = {"rotsur-spline", "rbblnsur-spline", "sumsur-spline", "sweepsur-spline"};
    // The result is the place in the table counted from 1, so sweepsur-spline gives 4.
    // GetRevolutionAxis tests these numbers, so the order of the names must not change. Splines of
    // other kinds give 0, as do faces that are not splines.
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, names[i]) == 0) return i + 1;
    return 0;
}

bool acm_Surface::EvalSurfDerivs(FACE* face, cax_Vector*** first, cax_Vector*** second, bool wantSecond, double u,
                                 double v) {
    aci_DirectAccess access;
    if (!face || !face->geometry()) return false;
    SPAposition pos;
    SPAvector d1[2], d2[3];
    // Second derivatives are evaluated only on request; they come in the order uu, uv, vv.
    Surf(face).eval(SPApar_pos(u, v), pos, d1, wantSecond ? d2 : nullptr);
    if (first) *first = NewRecord(d1, 2);
    // When second derivatives are not wanted, the caller's pointer is left untouched, so it should
    // be set to null beforehand.
    if (wantSecond && second) *second = NewRecord(d2, 3);
    return true;
}

// Answers true even when there is no axis; hasAxis carries that result. Point and direction are
// written only when an axis was found.
bool acm_Surface::GetRevolutionAxis(FACE* face, cax_Point* point, cax_Vector* direction, bool* hasAxis,
                                    bool* anyDirection) {
    aci_DirectAccess access;
    bool has = false, any = false;
    SPAposition p(0, 0, 0);
    SPAunit_vector d(0, 0, 1);
    switch (aci_Face::GetSurfaceType(face)) {
        case 2: {
            const ellipse base = static_cast<const cone&>(Surf(face)).base();
            has = true, p = base.centre(), d = base.normal();
            break;
        }
        case 3:
            // Every line through the centre is an axis of a sphere, so x is an arbitrary choice
            // and anyDirection tells the caller so.
            has = true, any = true, p = static_cast<const sphere&>(Surf(face)).centre(), d = SPAunit_vector(1, 0, 0);
            break;
        case 4: {
            const torus& t = static_cast<const torus&>(Surf(face));
            has = true, p = t.centre(), d = t.normal();
            break;
        }
        case 5: {
            const int kind = GetSplineSurfType(face);
            const spline& sp = static_cast<const spline&>(Surf(face));
            // For these kinds the defining curve is tried first, and an ellipse gives the axis at
            // once. Any other curve, or kind 2, falls through to the isoline test.
            if (const ellipse* el = (kind == 1 || kind == 3 || kind == 4) ? AsEllipse(sp.def_curve()) : nullptr) {
                has = true, p = el->centre(), d = el->normal();
                break;
            }
            const bool periodicU = sp.periodic_u(), periodicV = sp.periodic_v();
            // Without a periodic direction the isolines are not tried and no axis is reported.
            if (!periodicU && !periodicV) break;
            aci_InQueryBracket([&](outcome&) {
                if (periodicU) has = AxisFromIsolines(face, true, p, d);
                // AxisFromIsolines writes its outputs only on success, so a failed first try
                // leaves nothing behind for the second.
                if (!has && periodicV) has = AxisFromIsolines(face, false, p, d);
            });
            break;
        }
        default: break;
    }
    if (hasAxis) *hasAxis = has;
    if (anyDirection) *anyDirection = any;
    if (has && point) *point = Pt(p);
    if (has && direction) *direction = Vec(d);
    return true;
}

namespace {
// A null handle stays null and is not passed to the conversion.
FACE* K(cax_FACE* h) { return h ? Acis(h) : nullptr; }
}  // namespace

int cax_Surface_PlaneSurfaceData(cax_FACE* face, cax_Point* root, cax_Vector* normal) {
    aci_CallFrame frame;
    return acm_Surface::PlaneSurfaceData(K(face), root, normal) ? 0 : 1;
}

int cax_Surface_SphereSurfaceData(cax_FACE* face, cax_Point* centre, double* radius) {
    aci_CallFrame frame;
    return acm_Surface::SphereSurfaceData(K(face), centre, radius) ? 0 : 1;
}

int cax_Surface_ConeSurfaceData(cax_FACE* face, cax_Point* centre, cax_Vector* axis, cax_Vector* major,
                                double* ratio, double* sine, double* cosine) {
    aci_CallFrame frame;
    return acm_Surface::ConeSurfaceData(K(face), centre, axis, major, ratio, sine, cosine) ? 0 : 1;
}

int cax_Surface_TorusSurfaceData(cax_FACE* face, cax_Point* centre, cax_Vector* axis, double* major, double* minor) {
    aci_CallFrame frame;
    return acm_Surface::TorusSurfaceData(K(face), centre, axis, major, minor) ? 0 : 1;
}

// first must have room for two vectors and second for three; either may be null. Second
// derivatives are delivered only when flag is exactly 1.
int cax_Surface_EvalSurfDerivs(cax_FACE* face, cax_Vector* first, cax_Vector* second, int flag, double u, double v) {
    aci_CallFrame frame;
    cax_Vector** d1 = nullptr;
    cax_Vector** d2 = nullptr;
    const bool want = flag == 1;
    if (!acm_Surface::EvalSurfDerivs(K(face), &d1, &d2, want, u, v)) return 1;
    for (int i = 0; i < 2; ++i) {
        if (first) first[i] = *d1[i];
        // Freed whether or not the caller took a copy, since the records belong to this function.
        mem_Free(d1[i]);
    }
    mem_Free(d1);
    if (want) {
        for (int i = 0; i < 3; ++i) {
            if (second) second[i] = *d2[i];
            mem_Free(d2[i]);
        }
        mem_Free(d2);
    }
    return 0;
}

int cax_Surface_GetSplineSurfType(cax_FACE* face, int* out) {
    aci_CallFrame frame;
    FACE* f = K(face);
    // A null face also writes 0 here, so only the return value separates it from a face whose
    // spline kind is not listed.
    if (out) *out = acm_Surface::GetSplineSurfType(f);
    return f ? 0 : 1;
}

int cax_Face_GetRevolutionAxis(cax_FACE* face, cax_Point* point, cax_Vector* direction, int* hasAxis,
                               int* anyDirection) {
    aci_CallFrame frame;
    bool has = false, any = false;
    FACE* f = K(face);
    // The null test is needed here because GetRevolutionAxis itself always answers true. On
    // failure both flags are still written, as 0.
    const bool ok = f && acm_Surface::GetRevolutionAxis(f, point, direction, &has, &any);
    if (hasAxis) *hasAxis = has ? 1 : 0;
    if (anyDirection) *anyDirection = any ? 1 : 0;
    return ok ? 0 : 1;
}
