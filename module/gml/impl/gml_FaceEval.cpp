// Evaluation of one face: surface kind and parameter space, singular borders, measures,
// evaluation at parameters and positions, curvature, the surface data, isolines and seam splits.
#include <cmath>
#include <vector>

#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_Surface.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceGIInternal.h"

using gml_face::ApiFailed;

// --- surface kind and parameter space

int gml_FaceGI::Type() const {
    // The kernel calls take the address of a handle, so the methods here copy Face() into a local
    // first. The status is dropped: if the call writes nothing the type stays 0, which is neither
    // the 1 that PlaneOf asks for nor the 2 that CylinderOf asks for in the distance code.
    cax_FACE f = Face();
    int type = 0;
    cax_Face_GetSurfaceType(&f, &type);
    return type;
}

// A failed call is only reported, through ApiFailed, and does not throw; the caller then gets
// whatever the kernel left in type, which starts at 0.
int gml_FaceGI::GetSplineSurfType() const {
    cax_FACE f = Face();
    int type = 0;
    ApiFailed(cax_Surface_GetSplineSurfType(&f, &type), "GetSplineSurfType");
    return type;
}

// The kernel writes period directly, so read it only when the return value is true; nothing here
// resets it for a surface that is not periodic.
bool gml_FaceGI::ParamPeriodU(double& period) const {
    cax_FACE f = Face();
    int periodic = 0;
    cax_Face_IsParamPeriodicU(&f, &period, &periodic);
    return periodic != 0;
}

bool gml_FaceGI::ParamPeriodV(double& period) const {
    cax_FACE f = Face();
    int periodic = 0;
    cax_Face_IsParamPeriodicV(&f, &period, &periodic);
    return periodic != 0;
}

bool gml_FaceGI::ClosedInU() const {
    cax_FACE f = Face();
    int closed = 0;
    cax_Face_IsClosedInU(&f, &closed);
    return closed != 0;
}

bool gml_FaceGI::ClosedInV() const {
    cax_FACE f = Face();
    int closed = 0;
    cax_Face_IsClosedInV(&f, &closed);
    return closed != 0;
}

// HasUSeam and HasVSeam share one kernel query; the second argument picks the direction, 1 here
// and 0 for v.
bool gml_FaceGI::HasUSeam() const {
    cax_FACE f = Face();
    int seam = 0;
    ApiFailed(cax_Face_SeamInFace_CONST(&f, 1, &seam), "HasUSeam");
    return seam != 0;
}

bool gml_FaceGI::HasVSeam() const {
    cax_FACE f = Face();
    int seam = 0;
    ApiFailed(cax_Face_SeamInFace_CONST(&f, 0, &seam), "HasVSeam");
    return seam != 0;
}

// Only the overall answer is wanted, so the four border flags go into locals that are dropped.
bool gml_FaceGI::HasSingularity() const {
    bool a = false, b = false, c = false, d = false;
    return HasSingularity(&a, &b, &c, &d);
}

// Each pointer may be null when the caller does not need that border. The result is the kernel's
// own overall flag, not a combination of the four made here.
bool gml_FaceGI::HasSingularity(bool* uLow, bool* uHigh, bool* vLow, bool* vHigh) const {
    cax_FACE f = Face();
    int a = 0, b = 0, c = 0, d = 0, any = 0;
    cax_Face_HasSingularity(&f, &a, &b, &c, &d, &any);
    if (uLow) *uLow = a != 0;
    if (uHigh) *uHigh = b != 0;
    if (vLow) *vLow = c != 0;
    if (vHigh) *vHigh = d != 0;
    return any != 0;
}

bool gml_FaceGI::IsSingularInU(double u) const {
    cax_FACE f = Face();
    int singular = 0;
    cax_Face_IsSingularU(&f, u, &singular);
    return singular != 0;
}

bool gml_FaceGI::IsSingularInV(double v) const {
    cax_FACE f = Face();
    int singular = 0;
    cax_Face_IsSingularV(&f, v, &singular);
    return singular != 0;
}

// GetInteriorPoint: gml_FaceFacets.cpp.

void gml_FaceGI::VirtualTopoFtrListOwner(bool& owner, bool& other) const {
    owner = false;
    other = false;
}

// --- measures and evaluation

void gml_FaceGI::GetCentroidAndNormal(gsl_Point& centroid, gsl_Vector& normal, double tol) const {
    // Both arguments are read as well as written: their present values go into the call and come
    // back unchanged in meaning if the kernel sets nothing. The display mesh is passed along and
    // may be null.
    cax_FACE f = Face();
    cax_Point c = GslToCax(centroid);
    cax_Vector n = GslToCax(normal);
    cax_Face_GetCentroid(&f, &c, &n, tol, GetDisplayMesh());
    centroid = CaxToGsl(c);
    normal = CaxToGsl(n);
}

double gml_FaceGI::GetArea(double tol) const {
    cax_ENTITY e = CaxRepresentation();
    double area = 0.0;
    cax_Entity_GetArea(&e, &area, tol);
    return area;
}

// Returns one area per input, in input order, with 0 for a null entry. Virtual faces are measured
// one at a time through GetArea, while the others are collected and measured in a single kernel
// call.
std::vector<double> gml_FaceGI::GetAreas(const std::vector<const gml_FaceGI*>& faces, double tol) {
    std::vector<double> areas(faces.size(), 0.0);
    std::vector<cax_ENTITY> kernel;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (!faces[i]) continue;
        if (faces[i]->IsVirtual()) {
            areas[i] = faces[i]->GetArea(tol);
            continue;
        }
        // The two vectors grow together, so at[k] is the input index of batch entry k. For {A,
        // null, V, B} with V virtual, the batch is {A, B} and at is {0, 3}, so found[1] lands in
        // areas[3].
        kernel.push_back(faces[i]->CaxRepresentation());
        at.push_back(i);
    }
    std::vector<double> found(kernel.size(), 0.0);
    // The batch is empty when the input holds only null or virtual faces; the kernel is then not
    // called and the copy loop does nothing.
    if (!kernel.empty()) cax_Entity_GetAreas(kernel.data(), static_cast<int>(kernel.size()), found.data(), tol);
    for (std::size_t k = 0; k < at.size(); ++k) areas[at[k]] = found[k];
    return areas;
}

void gml_FaceGI::EvaluatePositionAtUV(gsl_Point& point, double u, double v) const {
    cax_FACE f = Face();
    cax_Point p = GslToCax(point);
    cax_Face_EvalPosition(&f, &p, u, v);
    point = CaxToGsl(p);
}

// The foot is on the surface, which can reach past the face's borders; ProjectOntoFace adds the
// test for that.
void gml_FaceGI::ProjectOntoSurf(const gsl_Point& point, gsl_Point& foot) const {
    cax_FACE f = Face();
    cax_Point p = GslToCax(point);
    cax_Point q = GslToCax(foot);
    cax_Face_GetPointPerpendicular(&f, &p, &q);
    foot = CaxToGsl(q);
}

// Starts from the kernel's foot q and keeps it when the line from the point to q runs along the
// normal at q. Otherwise q is not a true perpendicular foot, and the surface is continued by its
// tangent plane at q, onto which the point is projected instead.
void gml_FaceGI::ProjectOntoExtrapulatedSurf(const gsl_Point& point, gsl_Point& foot) const {
    ProjectOntoSurf(point, foot);
    gsl_Vector normal;
    if (EvaluateNormal(normal, foot) == 0) return;   // no normal: the foot stands
    const gsl_Vector d(point, foot);   // q - p
    const double len = d.Length();
    // The point already lies on its foot; leaving here also keeps the division by len below from
    // dividing by zero.
    if (len <= 0.0) return;
    const gsl_Vector n = normal.NormalizedCopy();
    const double along = (d * (1.0 / len)).Dot(n);
    // The absolute value accepts a point on either side of the surface. The limit lets the cosine
    // fall to 0.996, about 5 degrees off the normal, before the foot is replaced.
    if (std::fabs(std::fabs(along) - 1.0) <= 0.004) return;
    // The foot of p on the tangent plane at q.
    const double s = d.Dot(n);
    // With p = (3, 0, 2), q = (1, 0, 0) and n = (0, 0, 1), d is (-2, 0, -2) and s is -2, so the
    // foot becomes (3, 0, 0). Because s is signed and d runs from p to q, the step goes towards
    // the plane from either side.
    foot = gsl_Point(point.X() + s * n.StoredX(), point.Y() + s * n.StoredY(), point.Z() + s * n.StoredZ());
}

// The foot is set whether or not it lies on the face. PointContainment presets its answer to 1, so
// a kernel call that gives no answer counts as outside here.
bool gml_FaceGI::ProjectOntoFace(const gsl_Point& point, gsl_Point& foot) const {
    ProjectOntoSurf(point, foot);
    return PointContainment(&foot) != 1;
}

// Curvature is evaluated at parameters, so the position is converted first; uv carries u in X and
// v in Y. The directions d1 and d2 pass through kernel vectors and are written back afterwards,
// while k1 and k2 are filled directly.
void gml_FaceGI::EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2, gsl_Vector& d1,
                                        gsl_Vector& d2) const {
    gsl_Point uv;
    EvaluateParameters(uv, point);
    cax_FACE f = Face();
    cax_Vector a = GslToCax(d1), b = GslToCax(d2);
    cax_Face_EvalPrincipalCurvatureVectors(&f, &k1, &k2, uv.X(), uv.Y(), &a, &b);
    d1 = CaxToGsl(a);
    d2 = CaxToGsl(b);
}

void gml_FaceGI::EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2) const {
    gsl_Point uv;
    EvaluateParameters(uv, point);
    EvalPrincipalCurvatureAtUV(uv.X(), uv.Y(), k1, k2);
}

void gml_FaceGI::EvalPrincipalCurvatureAtUV(double u, double v, double& k1, double& k2) const {
    cax_FACE f = Face();
    cax_Face_EvalPrincipalCurvature(&f, &k1, &k2, u, v);
}

// Samples the face at the points of EvalIsolines(1, ...) and averages each curvature on its own.
// The return value is the product of the two means, not the mean of the products: samples (1, 2)
// and (3, 4) give k1 = 2, k2 = 3 and a result of 6, where the products would average 7.
double gml_FaceGI::MeanPrincipalCurvatures(double& k1, double& k2) const {
    cow_List<int> counts;
    cls_xo1DArrayList<gsl_Point> points;
    EvalIsolines(1, counts, points);
    const std::size_t n = points.Count();
    if (typ_DebugFlags::GetDebugFlags(814) > 0) pnt_debugPrint << "Num isoline points: " << n;
    double s1 = 0.0, s2 = 0.0;
    for (const gsl_Point& p : points.Items()) {
        double a = 0.0, b = 0.0;
        EvalPrincipalCurvature(p, a, b);
        s1 += a;
        s2 += b;
    }
    // Without isoline points there is nothing to average: both means 0.
    k1 = n ? s1 / static_cast<double>(n) : 0.0;
    k2 = n ? s2 / static_cast<double>(n) : 0.0;
    return k1 * k2;
}

// On success first is a new array of two new vectors and, if wantSecond is set, second a new array
// of three; the caller owns the arrays and the vectors in them. On failure neither output is
// touched, and without wantSecond the second one keeps its old value, so callers should preset it.
bool gml_FaceGI::EvaluateDerivs(gsl_Vector**& first, gsl_Vector**& second, bool wantSecond, double u,
                                double v) const {
    cax_FACE f = Face();
    cax_Vector d1[2] = {};
    cax_Vector d2[3] = {};
    const int status = cax_Surface_EvalSurfDerivs(&f, d1, d2, wantSecond ? 1 : 0, u, v);
    ApiFailed(status, "EvaluateDerivs");
    if (status != 0) return false;
    first = gml_NewArray<gsl_Vector>(2);
    for (int i = 0; i < 2; ++i) first[i] = new gsl_Vector(CaxToGsl(d1[i]));
    if (wantSecond) {
        second = gml_NewArray<gsl_Vector>(3);
        for (int i = 0; i < 3; ++i) second[i] = new gsl_Vector(CaxToGsl(d2[i]));
    }
    return true;
}

// The throwing form of EvaluateNormalChkAtUV, for callers that cannot go on without a normal.
void gml_FaceGI::EvaluateNormalAtUV(gsl_Vector& normal, double u, double v) const {
    if (EvaluateNormalChkAtUV(normal, u, v) == 0) throw gml_NOT_FOUND;
}

// Returns 1 and sets normal, or returns 0 and leaves normal as the caller had it, so the result
// must be tested before normal is used.
int gml_FaceGI::EvaluateNormalChkAtUV(gsl_Vector& normal, double u, double v) const {
    cax_FACE f = Face();
    cax_Vector n{0, 0, 0};
    cax_Face_EvalNormalAtParam(&f, &n, u, v);
    const gsl_Vector g = CaxToGsl(n);
    // No normal: a zero weight, or a parameter line that collapses to a point (the apex of a
    // cone, the pole of a sphere), where the kernel only gives the limit of one approach.
    if (std::fabs(g.W()) < 1e-8 || IsSingularInU(u) || IsSingularInV(v)) return 0;
    normal = g;
    return 1;
}

// Returns 0 or 1 as EvaluateNormalChkAtUV does, after turning the position into parameters.
int gml_FaceGI::EvaluateNormal(gsl_Vector& normal, const gsl_Point& point) const {
    gsl_Point uv;
    EvaluateParameters(uv, point);
    return EvaluateNormalChkAtUV(normal, uv.X(), uv.Y());
}

// The X and Y that uv holds on entry are passed to the kernel as the initial u and v, so give uv a
// defined value beforehand. Z is set to 0.
void gml_FaceGI::EvaluateParameters(gsl_Point& uv, const gsl_Point& point) const {
    cax_FACE f = Face();
    cax_Point p = GslToCax(point);
    double u = uv.X(), v = uv.Y();
    cax_Face_EvalParams(&f, &u, &v, &p);
    uv = gsl_Point(u, v, 0.0);
}

// Evaluates parameters with near as the guide, its X and Y being u and v. A multi-face is not
// searched that way: it gets the plain evaluation and the result false, so false does not mean
// that uv is unset. Otherwise the result is the kernel's flag for the search.
bool gml_FaceGI::EvaluateParametersNear(gsl_Point& uv, const gsl_Point& point, const gsl_Point& near,
                                        const double* range) const {
    if (IsMultiFace()) {
        EvaluateParameters(uv, point);
        return false;
    }
    cax_FACE f = Face();
    cax_Point p = GslToCax(point);
    double u = uv.X(), v = uv.Y();
    int local = 0;
    cax_Face_EvalParamsNear(&f, &u, &v, &p, near.X(), near.Y(), range, &local);
    uv = gsl_Point(u, v, 0.0);
    return local != 0;
}

// Prefers the stored box and asks the kernel only while that is empty. The kernel's box is
// returned without being stored, so later calls ask again until ComputeBBox or CopyBBox fills
// m_BBox.
cax_BBox gml_FaceGI::RangeBox() const {
    if (!m_BBox.IsEmpty()) return GslToCax(m_BBox);
    cax_ENTITY e = CaxRepresentation();
    // Preset with 0 against -1, an inverted box rather than a point at the origin.
    cax_BBox exact{0, 0, 0, -1, -1, -1};
    cax_Face_GetBBox(&e, &exact);
    return exact;
}

// The range is evaluated for the face within its box, whereas SurfParamRange asks for the
// surface's range and needs no box.
void gml_FaceGI::ParameterRangeUV(double& uLow, double& uHigh, double& vLow, double& vHigh) const {
    cax_FACE f = Face();
    cax_BBox box = RangeBox();
    cax_Face_EvalParamRange(&f, &box, &uLow, &uHigh, &vLow, &vHigh);
}

void gml_FaceGI::SurfParamRange(double& uLow, double& uHigh, double& vLow, double& vHigh) const {
    cax_FACE f = Face();
    cax_Face_GetSurfaceRange(&f, &uLow, &uHigh, &vLow, &vHigh);
}

bool gml_FaceGI::Aligned() const {
    cax_FACE f = Face();
    int forward = 0;
    cax_Face_GetSense(&f, &forward);
    return forward != 0;
}

// --- surface data

bool gml_FaceGI::GetConeSurfaceData(gsl_Point& centre, gsl_Vector& axis, gsl_Vector& major, double& ratio,
                                    double& sine, double& cosine) const {
    // As in the other surface data getters below, the outputs are copied back even when the call
    // fails, so only the return value tells whether they can be used. A cylinder comes through
    // here too, with a sine near 0.
    cax_FACE f = Face();
    cax_Point c = GslToCax(centre);
    cax_Vector a = GslToCax(axis), m = GslToCax(major);
    const int status = cax_Surface_ConeSurfaceData(&f, &c, &a, &m, &ratio, &sine, &cosine);
    ApiFailed(status, "GetConeSurfaceData");
    centre = CaxToGsl(c);
    axis = CaxToGsl(a);
    major = CaxToGsl(m);
    return status == 0;
}

bool gml_FaceGI::GetSphereSurfaceData(gsl_Point& centre, double& radius) const {
    cax_FACE f = Face();
    cax_Point c = GslToCax(centre);
    const int status = cax_Surface_SphereSurfaceData(&f, &c, &radius);
    ApiFailed(status, "GetSphereSurfaceData");
    centre = CaxToGsl(c);
    return status == 0;
}

bool gml_FaceGI::GetPlaneSurfaceData(gsl_Point& root, gsl_Vector& normal) const {
    cax_FACE f = Face();
    cax_Point r = GslToCax(root);
    cax_Vector n = GslToCax(normal);
    const int status = cax_Surface_PlaneSurfaceData(&f, &r, &n);
    ApiFailed(status, "GetPlaneSurfaceData");
    root = CaxToGsl(r);
    normal = CaxToGsl(n);
    return status == 0;
}

bool gml_FaceGI::GetTorusSurfaceData(gsl_Point& centre, gsl_Vector& axis, double& major, double& minor) const {
    cax_FACE f = Face();
    cax_Point c = GslToCax(centre);
    cax_Vector a = GslToCax(axis);
    const int status = cax_Surface_TorusSurfaceData(&f, &c, &a, &major, &minor);
    ApiFailed(status, "GetTorusSurfaceData");
    centre = CaxToGsl(c);
    axis = CaxToGsl(a);
    return status == 0;
}

// Unlike the getters above, this one leaves its outputs untouched unless it returns true. A call
// that succeeds but finds no axis also gives false, and a failure is not reported.
bool gml_FaceGI::GetRevolutionAxis(gsl_Point& point, gsl_Vector& direction, bool& anyDirection) const {
    cax_FACE f = Face();
    cax_Point p{0, 0, 0};
    cax_Vector d{0, 0, 0};
    int has = 0, any = 0;
    if (cax_Face_GetRevolutionAxis(&f, &p, &d, &has, &any) != 0 || !has) return false;
    point = CaxToGsl(p);
    direction = CaxToGsl(d);
    anyDirection = any != 0;
    return true;
}

// Copies the kernel's arrays into local containers, clears the kernel's arrays, and only then
// replaces the two outputs.
void gml_FaceGI::EvalIsolines(int n, cow_List<int>& counts, cls_xo1DArrayList<gsl_Point>& points) const {
    cax_FACE f = Face();
    cax_IntArray c{0, nullptr};
    cax_PointArray p{0, nullptr};
    cax_Face_EvalIsolines(&f, n, &c, &p);
    cow_List<int> newCounts;
    for (int i = 0; i < c.count; ++i) newCounts.Append(c.items[i]);
    std::vector<gsl_Point> newPoints;
    newPoints.reserve(static_cast<std::size_t>(p.count / 3));
    // p.count counts coordinates, not points: a count of 12 gives 4 points. The test on i + 2
    // drops an incomplete triple at the end instead of reading past the array.
    for (int i = 0; i + 2 < p.count; i += 3) newPoints.emplace_back(p.values[i], p.values[i + 1], p.values[i + 2]);
    cax_ClearIntArray(&c);
    cax_ClearPointArray(&p);
    counts = newCounts;
    points = cls_xo1DArrayList<gsl_Point>(std::move(newPoints));
}

// Returns the number of split lines and gives the first two as arrays of two points each; an
// output without a line stays null. The caller owns the arrays and the points in them.
int gml_FaceGI::GetBestSeamSplits(gsl_Point**& first, gsl_Point**& second) const {
    first = nullptr;
    second = nullptr;
    cax_FACE f = Face();
    cax_BBox box = RangeBox();
    // The slots live on the stack and the kernel fills them with pointers, so the points have to
    // be freed but the slot arrays must not be.
    void* a[2] = {nullptr, nullptr};
    void* b[2] = {nullptr, nullptr};
    cax_VoidArray va{2, a};
    cax_VoidArray vb{2, b};
    int n = 0;
    ApiFailed(cax_Face_FindBestSeamSplits_CONST(&f, &box, &va, &vb, &n), "GetBestSeamSplits");
    // Takes the two points of one line (each freed here) into a new array of new points.
    auto take = [](void* pts[2]) {
        gsl_Point** out = gml_NewArray<gsl_Point>(2);
        for (int i = 0; i < 2; ++i) {
            const auto* q = static_cast<const cax_Point*>(pts[i]);
            out[i] = q ? new gsl_Point(q->x, q->y, q->z) : nullptr;
            // The coordinates were copied just above, so the kernel's point can go; it is freed
            // with mem_Free while the copy was made with new, and the two must not be mixed up.
            mem_Free(pts[i]);
        }
        return out;
    };
    if (n >= 1) first = take(a);
    if (n >= 2) second = take(b);
    return n;
}
