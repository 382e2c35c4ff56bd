// The geometry of the model's components: material angles at a vertex, the faces joined smoothly
// across their edges (by normal and curvature), curve parameters and straight lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "aci/impl/aci_caxCoedge.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_FunctionsSupport.h"
#include "gml/impl/gml_VertexGI.h"

using namespace gml_functions;

namespace {

// The face normal at p (the face's own sense); false when there is none.
bool FaceNormal(const gml_FaceGI& face, const gsl_Point& p, gsl_Vector& normal) {
    return face.EvaluateNormal(normal, p) != 0 && normal.Normalize();
}

// The direction of the coedge leaving (or, with arriving, reaching) its end at the vertex,
// projected into the plane of the normal; the chord to a point close by when the tangent has
// no length there.
gsl_Vector Direction(const gml_CoedgeGI& c, bool arriving, const gsl_Vector& normal) {
    gsl_Point range;
    c.ParameterRange(range);
    const double t = arriving ? range.Y() : range.X();
    gsl_Vector d;
    c.EvaluateTangent(d, t);
    if (d.IsZero(1e-12)) {
        gsl_Point end, near;
        c.EvaluatePosition(end, t);
        c.EvaluatePosition(near, gml_CurveParameterFromNorm(&c, arriving ? 0.99 : 0.01));
        d = arriving ? gsl_Vector(near, end) : gsl_Vector(end, near);
    }
    d = d - normal * d.Dot(normal);
    d.Normalize();
    return d;
}

}  // namespace

// --- angles ------------------------------------------------------------------------------------

double gml_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face) {
    const gml_CoedgeGI* previous = coedge.Previous();
    if (previous) return gml_GetMaterialAngle(vertex, coedge, *previous, face);
    // The flat interface names no neighbour where the loop's neighbour is the coedge itself: a
    // closed loop of one coedge (a full circle) runs straight on; an open wire end has none.
    cax_COEDGE c = CaxCoedgeFromEntity(coedge.CaxRepresentation().entity);
    int inLoop = 0;
    const bool alone = coedge.GetFacePtr() && cax_Coedge_CountLoopCoedges(&c, &inLoop) == 0 && inLoop == 1;
    return alone ? M_PI : 0.0;
}

double gml_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_CoedgeGI& previous,
                            const gml_FaceGI& face) {
    if (&previous == &coedge) return M_PI;
    gsl_Point at;
    vertex.GetCoords(at);
    gsl_Vector normal;
    if (!FaceNormal(face, at, normal)) {
        // No normal at the vertex itself (a cone's apex, a pole): take it close by on the coedge.
        gsl_Point near;
        coedge.EvaluatePosition(near, gml_CurveParameterFromNorm(&coedge, 0.01));
        if (!FaceNormal(face, near, normal)) throw gml_NOT_FOUND;
    }
    const gsl_Vector out = Direction(coedge, false, normal);
    const gsl_Vector back = -Direction(previous, true, normal);
    // The material lies to the left of the boundary seen along the normal: the angle turns from
    // the leaving direction to the arriving one about the normal.
    return out.AngleWith(back, normal, true);
}

namespace {

// Angle from d to the arriving direction `back` turning about the normal: 0 .. material angle
// for a direction into the material.
double AngleFromArriving(const gsl_Vector& back, const gsl_Vector& normal, gsl_Vector& d) {
    d = d - normal * d.Dot(normal);
    if (d.Length() < gsl_Util::GetTolerance()) return 0.0;
    d.Normalize();
    return d.AngleWith(back, normal, true);
}

}  // namespace

double gml_GetAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face, gsl_Vector& d) {
    if (d.Length() < gsl_Util::GetTolerance()) return 0.0;
    d.Normalize();
    const gml_VertexGI* end = coedge.EndVertex();
    const gml_CoedgeGI* arriving = end && *end == vertex ? &coedge : coedge.Previous();
    if (!arriving) arriving = &coedge;
    gsl_Point at;
    vertex.GetCoords(at);
    gsl_Vector normal;
    if (!FaceNormal(face, at, normal)) {
        gsl_Point near;
        arriving->EvaluatePosition(near, gml_CurveParameterFromNorm(arriving, 0.99));
        if (!FaceNormal(face, near, normal)) throw gml_NOT_FOUND;
    }
    const gsl_Vector back = -Direction(*arriving, true, normal);
    return AngleFromArriving(back, normal, d);
}

double gml_GetAngle(const gsl_Point& point, const gml_CoedgeGI& coedge, const gml_FaceGI& face, gsl_Vector& d) {
    if (d.Length() < gsl_Util::GetTolerance()) return 0.0;
    d.Normalize();
    gsl_Vector normal;
    if (!FaceNormal(face, point, normal)) throw gml_NOT_FOUND;
    gsl_Vector t;
    coedge.EvaluateTangent(t, coedge.EvaluateParameter(point));
    t = t - normal * t.Dot(normal);
    if (!t.Normalize()) return 0.0;
    return AngleFromArriving(-t, normal, d);
}

// --- faces joined smoothly ---------------------------------------------------------------------

namespace {

// The face's curvature at p: the mean of its absolute principal curvatures (primary) and the
// smaller of them (secondary).
struct Curvature {
    double primary = 0.0, secondary = 0.0;
};

Curvature CurvatureAt(const gml_FaceGI& face, const gsl_Point& p) {
    double k1 = 0.0, k2 = 0.0;
    face.EvalPrincipalCurvature(p, k1, k2);
    return {(std::fabs(k1) + std::fabs(k2)) / 2.0, std::min(std::fabs(k1), std::fabs(k2))};
}

bool Within25Percent(double a, double b) { return std::fabs(a - b) <= 0.25 * std::max(a, b); }

// With ZVR_CURV_SECONDARY set, two faces of one mean curvature but different shape (a cylinder
// and a sphere of twice its radius) no longer count as one smooth surface: the smaller principal
// curvatures must agree as well.
bool SecondaryCurvatureAsked() {
    const char* value = std::getenv("ZVR_CURV_SECONDARY");
    return value && *value;
}

// Whether g joins f across the coedge's edge in the selection by curvature.
bool JoinsSmoothly(const gml_FaceGI& f, const gml_FaceGI& g, const gml_CoedgeGI& across) {
    if (f.CommonSurface(g)) return true;
    gsl_Point mid;
    across.EvaluateMidPoint(mid);
    gsl_Vector nf, ng;
    if (!FaceNormal(f, mid, nf) || !FaceNormal(g, mid, ng)) return false;
    if (nf.AngleWith(ng) > 20.0 * M_PI / 180.0) return false;
    const Curvature a = CurvatureAt(f, mid), b = CurvatureAt(g, mid);
    if (!Within25Percent(a.primary, b.primary)) return false;
    return !SecondaryCurvatureAsked() || Within25Percent(a.secondary, b.secondary);
}

}  // namespace

void gml_GetConnectedFaces(const gml_FaceGI* face, bool, bool, double, omi_BlkBitVect& faces) {
    if (!face || face->GetGCIndex() <= 0) return;
    faces.Set(face->GetGCIndex());
    std::vector<const gml_FaceGI*> pending{face};
    while (!pending.empty()) {
        const gml_FaceGI* f = pending.back();
        pending.pop_back();
        int n = 0;
        gml_CoedgeGI** coedges = f->Coedges(n);
        for (int i = 0; i < n; ++i) {
            const gml_CoedgeGI* c = coedges[i];
            const gml_CoedgeGI* p = c->NextOnEdge();
            for (int guard = 0; p && p != c && guard < kMaxWalk; p = p->NextOnEdge(), ++guard) {
                const gml_FaceGI* g = p->GetFacePtr();
                if (!g || g == f || g->GetGCIndex() <= 0 || faces.Test(g->GetGCIndex())) continue;
                if (!JoinsSmoothly(*f, *g, *c)) continue;
                faces.Set(g->GetGCIndex());
                pending.push_back(g);
            }
        }
        mem_Free(coedges);
    }
}

// --- curves and lines --------------------------------------------------------------------------

double gml_CurveParameterFromNorm(const gml_CoedgeGI* coedge, double s) {
    if (!coedge) return 0.0;
    gsl_Point range;
    coedge->ParameterRange(range);
    return range.X() + s * (range.Y() - range.X());
}

double gml_GetDistanceToStrLine(const gsl_Vector& direction, const gsl_Point& onLine, const gsl_Point& p) {
    const gsl_Vector d = gsl_Vector(onLine, p);
    gsl_Vector u = direction;
    if (!u.Normalize()) return d.Length();
    return (d - u * d.Dot(u)).Length();
}

bool gml_AllEdgesStraight(const gml_FaceGI* face) {
    if (!face) return false;
    int n = 0;
    gml_CoedgeGI** coedges = face->Coedges(n);
    bool straight = true;
    for (int i = 0; i < n && straight; ++i) straight = coedges[i]->Type() == 1;
    mem_Free(coedges);
    return straight;
}
