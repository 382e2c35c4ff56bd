// The curve of one coedge: lengths and parameters, the material angle of a cell across the
// edge, the curve's data, evaluation, intersections and lines, and the facets.
#include <cmath>
#include <vector>

#include "acm/impl/acm_caxMeshGeom.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Interval.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeGIInternal.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"

using gml_coedge::ApiFailed;
using gml_coedge::CoedgeFlag;
using gml_coedge::EdgeFlag;
using gml_coedge::kOrigin;

namespace {

constexpr double kPi = M_PI;
constexpr double kTwoPi = 2.0 * M_PI;

// Hands a kernel array of new points over as a new array of new gsl_ points; frees the kernel's.
int TakePoints(cax_PointRefArray& found, gsl_Point**& points) {
    // With nothing found the result is 0 and points stays as the caller passed it, so callers must
    // go by the count. Otherwise the caller owns both the array, from mem_Malloc, and each point,
    // from new.
    const int n = found.count;
    if (n <= 0 || !found.items) return 0;
    points = static_cast<gsl_Point**>(mem_Malloc(sizeof(gsl_Point*) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) {
        // A null entry stays null in its place, so the indices and the count match the kernel's
        // array.
        points[i] = found.items[i] ? new gsl_Point(CaxToGsl(*found.items[i])) : nullptr;
        mem_Free(found.items[i]);
    }
    mem_Free(found.items);
    found.items = nullptr;
    return n;
}

// One query of a handle with one output: the output as the call left it (`init` first).
template <class Handle, class Out, class... Params, class... Args>
Out Query(Handle handle, int (*query)(Handle*, Out*, Params...), Out init, Args... args) {
    // The status of the call is dropped: a query that fails without writing returns init. Callers
    // thus choose their fallback through init, such as 0 for a length or kOrigin for a position.
    Out out = init;
    query(&handle, &out, args...);
    return out;
}

// A vector of the edge's curve; false (v untouched) when the edge has none.
bool EdgeVector(cax_EDGE edge, int (*query)(cax_EDGE*, cax_Vector*), gsl_Vector& v) {
    cax_Vector out{0, 0, 0};
    if (query(&edge, &out) != 0) return false;
    v = CaxToGsl(out);
    return true;
}

constexpr cax_Vector kZero{0, 0, 0};

// The kernel's array is flat, three values to a point, and count is the number of values. Six
// values give two points; with seven the loop stops before the incomplete third.
std::vector<gsl_Point> ToPoints(const cax_PointArray& array) {
    std::vector<gsl_Point> points;
    for (int i = 0; i + 2 < array.count; i += 3)
        points.emplace_back(array.values[i], array.values[i + 1], array.values[i + 2]);
    return points;
}

// The face normal at p, turned to point away from the cell's material side: negated when the
// face has a back cell other than the given cell.
bool CellSideNormal(const gml_FaceGI& face, const gml_CellGI& cell, const gsl_Point& p, gsl_Vector& normal,
                    bool& flipped) {
    cax_FACE f = CaxFaceFromEntity(face.CaxRepresentation().entity);
    cax_Point at = GslToCax(p);
    // When the evaluation fails, neither normal nor flipped is written, so both need a value
    // beforehand.
    cax_Vector n{0, 0, 0};
    if (cax_Face_EvalNormalAtPoint(&f, &n, &at) != 0) return false;
    normal = CaxToGsl(n);
    // With no back cell the handle stays null and the normal is kept, as on a face that bounds a
    // cell on one side only.
    cax_CELL back{nullptr};
    cax_Cell_GetCellInBack(&f, &back);
    flipped = back.cell && CaxEntity(back).entity != cell.CaxRepresentation().entity;
    if (flipped) normal = -normal;
    return true;
}

}  // namespace

// --- lengths, points and parameters --------------------------------------------------------------

double gml_CoedgeGI::EdgeLength(double a, double b) const {
    cax_COEDGE c = CaxCoedge();
    // Stays 0 when the kernel can't measure the stretch from a to b.
    double length = 0.0;
    cax_Coedge_EvalBoundedLength(&c, a, b, &length);   // the output comes last here
    return length;
}

double gml_CoedgeGI::EdgeLength() const {
    const cax_EDGE e = GetCaxEdge();
    // A coedge without an edge has length 0, and the kernel isn't asked.
    return e.edge ? Query(e, cax_Edge_GetLength, 0.0) : 0.0;
}

void gml_CoedgeGI::StartPoint(gsl_Point& p) const { p = CaxToGsl(Query(CaxCoedge(), cax_Coedge_GetStartPoint, kOrigin)); }

void gml_CoedgeGI::EndPoint(gsl_Point& p) const { p = CaxToGsl(Query(CaxCoedge(), cax_Coedge_GetEndPoint, kOrigin)); }

double gml_CoedgeGI::LengthParam(double t0, double length) const {
    cax_COEDGE c = CaxCoedge();
    // The search starts at parameter t0 and goes along the curve by the given length; 0 comes back
    // when the call fails without an output.
    double t = 0.0;
    cax_Coedge_EvalArcLengthParam(&c, t0, length, &t);
    return t;
}

// --- classification by the material angle ------------------------------------------------------

double gml_CoedgeGI::MatAngleParam(const gml_CellGI& cell, double t) const {
    // The angle needs two faces: this coedge's own, and that of the coedge which NextOnCell gives
    // for the same cell. If either is missing the result is a full turn, which GetEdgeType
    // compares with its limits like any other angle.
    const gml_FaceGI* fa = GetFacePtr();
    const gml_CoedgeGI* other = fa ? NextOnCell(cell) : nullptr;
    const gml_FaceGI* fb = other ? other->GetFacePtr() : nullptr;
    if (!fa || !fb) return kTwoPi;

    gsl_Point p;
    EvaluatePosition(p, t);
    gsl_Vector na, nb, tangent;
    bool flipA = false, flipB = false;
    CellSideNormal(*fa, cell, p, na, flipA);
    EvaluateTangent(tangent, t);
    // The tangent is turned together with the normal. Since (-t) x (-n) equals t x n, the
    // direction b below stays the same whether or not the face was flipped; turning only one of
    // them would mirror the angle.
    if (flipA) tangent = -tangent;
    CellSideNormal(*fb, cell, p, nb, flipB);

    // b is perpendicular to the edge and to na, so na and b span the plane across the edge. With
    // unit vectors, x and y are the cosine and sine of the turn from na to nb.
    gsl_Vector b = tangent.Cross(na);
    b.Normalize();
    na.Normalize();
    nb.Normalize();
    const double x = nb.Dot(na), y = nb.Dot(b);
    double angle = 0.0;
    // Values next to an axis are snapped to exact quarter turns. Without this, noise in y around 0
    // could make the angle jump between 0 and nearly a full turn.
    if (gsl_RealRelEqual(x, 0.0, 1e-8))
        angle = y > 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    else if (gsl_RealRelEqual(y, 0.0, 1e-8))
        angle = x > 0.0 ? 0.0 : kPi;
    else {
        // atan2 gives -pi to pi; the negative half is moved up, so that the angle runs from 0 to
        // below two pi.
        angle = std::atan2(y, x);
        if (angle < 0.0) angle += kTwoPi;
    }
    // Turns the angle between the normals into the angle through the material. Equal normals give
    // 0, then 3 pi, then pi: a flat edge. nb along b, as on a box edge, gives pi/2, then 5 pi/2,
    // then pi/2. Opposite normals give pi, then 2 pi, which the next line brings to 0; its margin
    // of 1e-6 catches rounding just below a full turn.
    double result = std::fabs(3.0 * kPi - angle);
    if (result > kTwoPi - 1e-6) result -= kTwoPi;
    return result;
}

int gml_CoedgeGI::GetEdgeType(const gml_CellGI& cell, double a, double b) const {
    // A seam has the same face on both sides, so it is classed with the flat edges without
    // measuring an angle.
    if (IsSeam()) return 2;
    // a and b are degrees on either side of a flat edge. With 30 for both, the limits are 150 and
    // 210 degrees: a box edge at 90 gives 0, a notch at 270 gives 1, and anything from 150 to 210
    // gives 2.
    const double low = kPi - a * kPi / 180.0, high = kPi + b * kPi / 180.0;
    auto classify = [&](double t) {
        const double angle = MatAngleParam(cell, t);
        return angle < low ? 0 : angle > high ? 1 : 2;
    };
    gsl_Point range;
    ParameterRange(range);
    const double t0 = range.X(), t1 = range.Y();
    // For type 1 a single sample at the middle of the range decides.
    if (Type() == 1) return classify((t0 + t1) / 2.0);
    int result = 2;
    bool below = false, above = false;
    for (int i = 1; i <= 8; ++i) {
        // The samples lie at 0.1 to 0.8 of the range, clear of both ends.
        const int k = classify(t0 + i * (t1 - t0) / 10.0);
        below = below || k == 0;
        above = above || k == 1;
        if (below && above) return 3;
        // The first sample sets the class and a later one replaces it only if it was 2. An edge
        // that is flat in places and below the limit elsewhere is therefore 0, while one that goes
        // both below and above returned 3 just before.
        if (i == 1 || (result == 2 && k != 2)) result = k;
    }
    return result;
}

// --- curve data ------------------------------------------------------------------------------------

bool gml_CoedgeGI::IsEdgeRevolved(gsl_Vector& axis, gsl_Point& point) const {
    cax_EDGE e = GetCaxEdge();
    cax_Vector a = GslToCax(axis);
    cax_Point p = GslToCax(point);
    int flag = 0;
    return cax_Edge_IsRevolved(&e, &a, &p, &flag) == 0 && flag != 0;
}

// The positions of the coedge's start and end vertex; false when one has no interface object.
bool gml_CoedgeGI::VertexCoords(gsl_Point& start, gsl_Point& end) const {
    const gml_VertexGI* s = StartVertex();
    const gml_VertexGI* e = EndVertex();
    if (!s || !e) return false;
    s->GetCoords(start);
    e->GetCoords(end);
    return true;
}

bool gml_CoedgeGI::IsEdgeQuasiStraight(double tol) const {
    if (Type() == 1) return true;
    gsl_Point a, b;
    if (!VertexCoords(a, b)) return false;
    // Compares the straight distance between the end vertices with the length along the curve, and
    // tol is a fraction of that length: with length 10 and tol 0.01 they may differ by 0.1. A
    // closed edge has a distance of 0 and so fails for small tolerances.
    const double length = EdgeLength();
    return gsl_RealEqual(a.GetDistance(b), length, length * tol);
}

int gml_CoedgeGI::Type() const {
    const cax_EDGE e = GetCaxEdge();
    return e.edge ? Query(e, cax_Edge_GetCurveType, 0) : 0;
}

bool gml_CoedgeGI::ArcCenter(gsl_Point& centre) const {
    cax_EDGE e = GetCaxEdge();
    cax_Point c{0, 0, 0};
    // centre is written only on success.
    if (cax_Edge_GetArcCenter(&e, &c) != 0) return false;
    centre = CaxToGsl(c);
    return true;
}

bool gml_CoedgeGI::RadiusRatio(double& ratio) const {
    // The ratio is cleared first, so a failed call doesn't leave the caller's old value in it.
    ratio = 0.0;
    cax_EDGE e = GetCaxEdge();
    return cax_Edge_GetRadiusRatio(&e, &ratio) == 0;
}

bool gml_CoedgeGI::ArcNormal(gsl_Vector& normal) const { return EdgeVector(GetCaxEdge(), cax_Edge_GetNormal, normal); }

bool gml_CoedgeGI::MajorAxis(gsl_Vector& axis) const { return EdgeVector(GetCaxEdge(), cax_Edge_GetMajorAxis, axis); }

void gml_CoedgeGI::VirtualTopoFtrListOwner(bool& single, bool& two) const {
    // This implementation answers no to both, whatever the edge.
    single = false;
    two = false;
}

// --- evaluation ------------------------------------------------------------------------------------

void gml_CoedgeGI::EvaluatePosition(gsl_Point& p, double t) const {
    p = CaxToGsl(Query(CaxCoedge(), cax_Coedge_EvalPosition, kOrigin, t));
}

void gml_CoedgeGI::EvaluatePositionNormParam(gsl_Point& p, double& t, double s) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point out{0, 0, 0};
    // The input s is the normalised parameter, and t receives the curve parameter that belongs to
    // it. GetMassProp uses this with 0.5.
    double param = 0.0;
    cax_Coedge_EvalPoint(&c, s, &out, &param);
    p = CaxToGsl(out);
    t = param;
}

bool gml_CoedgeGI::EvaluateNormParam(const gsl_Point& p, double& s) const {
    // Goes from the point to the curve parameter first, then from that to the normalised one. The
    // result is true only if the kernel also reports the parameter as inside the edge, so s must
    // not be used after false.
    const double t = EvaluateParameter(p);
    cax_EDGE e = GetCaxEdge();
    int inside = 0;
    return cax_Edge_EvalNormalizedParam(&e, t, &s, &inside) == 0 && inside != 0;
}

void gml_CoedgeGI::EvaluateMidPoint(gsl_Point& p) const { p = CaxToGsl(Query(GetCaxEdge(), cax_Edge_GetMidPoint, kOrigin)); }

bool gml_CoedgeGI::FootParam(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& t,
                             bool useGuess) const {
    cax_EDGE e = GetCaxEdge();
    cax_Point a = GslToCax(p), g = GslToCax(guess), f{0, 0, 0};
    double param = 0.0;
    // The guess takes part only when useGuess is set. foot and t are written even when the call
    // fails, so only the return value tells whether they mean anything.
    const int status = cax_Edge_EvalFootParam(&e, &a, &g, &f, &param, useGuess ? 1 : 0);
    foot = CaxToGsl(f);
    t = param;
    return status == 0;
}

void gml_CoedgeGI::EvaluateTangent(gsl_Vector& v, double t) const {
    v = CaxToGsl(Query(CaxCoedge(), cax_Coedge_EvalTangent, kZero, t));
}

void gml_CoedgeGI::EvaluateCurveTangent(gsl_Vector& v, double t) const {
    // The coedge's tangent is negated where its parameter doesn't increase, which gives the
    // direction of the underlying curve instead of that of the coedge.
    EvaluateTangent(v, t);
    if (!IncreasingParameter()) v = v * -1.0;
}

void gml_CoedgeGI::EvaluateCurvature(gsl_Vector& v, double t) const {
    v = CaxToGsl(Query(CaxCoedge(), cax_Coedge_EvalCurvature, kZero, t));
}

double gml_CoedgeGI::EvaluateParameter(const gsl_Point& p) const {
    cax_EDGE e = GetCaxEdge();
    cax_Point at = GslToCax(p);
    double t = 0.0;
    cax_Edge_EvalParam(&e, &at, &t);
    return t;
}

void gml_CoedgeGI::ParameterRange(gsl_Point& range) const {
    double a = 0.0, b = 0.0;
    // The range comes through the kept geometry, so repeated calls are cheap. Its start goes in X
    // and its end in Y; IsAlongStrLine sorts the two before use, so don't count on X being the
    // smaller.
    ReadParameterRange(a, b);
    range.Set(a, b, 0.0);
}

bool gml_CoedgeGI::IncreasingParameter() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsIncreasing); }

bool gml_CoedgeGI::HasPcurve() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_HasPcurve); }

void gml_CoedgeGI::PcurveParamRange(gsl_Interval& range) const {
    cax_COEDGE c = CaxCoedge();
    double a = 0.0, b = 0.0;
    cax_Coedge_GetPcurveParamRange(&c, &a, &b);
    range.Set(a, b);
}

void gml_CoedgeGI::EvalPcurvePositionUV(gsl_Point& uv, double t) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point out{0, 0, 0};
    cax_Coedge_EvalPcurvePositionUV(&c, &out, t);
    // Only the two surface parameters are passed on; Z is set to 0.
    uv.Set(out.x, out.y, 0.0);
}

bool gml_CoedgeGI::IsPeriodic() const { return EdgeFlag(GetCaxEdge(), cax_Edge_IsPeriodic); }

bool gml_CoedgeGI::IsCurvePeriodic() const { return EdgeFlag(GetCaxEdge(), cax_Edge_IsCurvePeriodic); }

bool gml_CoedgeGI::IsCurveClosed() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsCurveClosed); }

bool gml_CoedgeGI::IsSeam() const { return CoedgeFlag(CaxCoedge(), cax_Coedge_IsSeam); }

// --- intersections and lines ---------------------------------------------------------------------

int gml_CoedgeGI::CircleIntersect(const gsl_Vector& normal, const gsl_Point& centre, const gsl_Vector& radius,
                                  gsl_Point**& points) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point o = GslToCax(centre);
    cax_Vector n = GslToCax(normal), r = GslToCax(radius);
    // On failure the result is 0 and points is untouched, just as when there is no intersection.
    // The failure shows only in the debug print.
    cax_PointRefArray found{0, nullptr};
    if (cax_Coedge_EvalCircleIntersect_CONST(&c, &o, &n, &r, &found) != 0) {
        ApiFailed("CircleIntersect");
        return 0;
    }
    return TakePoints(found, points);
}

int gml_CoedgeGI::SphereIntersect(const gsl_Point& centre, double radius, gsl_Point**& points) const {
    cax_COEDGE c = CaxCoedge();
    cax_Point o = GslToCax(centre);
    cax_PointRefArray found{0, nullptr};
    if (cax_Coedge_EvalSphereIntersect_CONST(&c, &o, radius, &found) != 0) {
        ApiFailed("SphereIntersect");
        return 0;
    }
    return TakePoints(found, points);
}

bool gml_CoedgeGI::IsAlongStrLine(const gsl_Vector& dir, const gsl_Point& p) const {
    // An edge lies along the line if its points are within the point tolerance of it. Types other
    // than 1 and 3 are refused before anything is measured.
    const double tol = gsl_Util::GetTolerance(0);
    auto on = [&](const gsl_Point& q) { return gml_GetDistanceToStrLine(dir, p, q) <= tol; };
    const int type = Type();
    if (type != 1 && type != 3) return false;
    gsl_Point a, b;
    // Checking both end vertices first settles type 1, since a straight edge with both ends on the
    // line lies on it throughout.
    if (!VertexCoords(a, b) || !on(a) || !on(b)) return false;
    if (type == 1) return true;
    gsl_Point range;
    ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    // Type 3 can leave the line between its ends, so three inner points are checked as well. For a
    // range of 2 to 6 these are at parameters 4, 3 and 5.
    for (double f : {0.5, 0.25, 0.75}) {
        gsl_Point q;
        EvaluatePosition(q, lo + f * (hi - lo));
        if (!on(q)) return false;
    }
    return true;
}

// --- facets ------------------------------------------------------------------------------------------

void gml_CoedgeGI::GetIntervalFacets(double a, double b, double tol, cls_xo1DArrayList<gsl_Point>& points,
                                     cow_List<float>& params) const {
    cax_COEDGE c = CaxCoedge();
    cax_PointArray found{0, nullptr};
    cax_DoubleArray values{0, nullptr};
    cax_Coedge_GetFacetsAndParams(&c, a, b, tol, &found, &values);
    // The points replace what the list held, whereas the parameters below are added after those
    // already there. A caller that wants the two lists to match by index must pass an empty
    // params.
    points.Items() = ToPoints(found);
    params.Resize(params.Size() + values.count);   // room only: the parameters are appended
    for (int i = 0; i < values.count; ++i) params.Append(static_cast<float>(values.values[i]));
    cax_ClearPointArray(&found);
    cax_ClearDoubleArray(&values);
}

void gml_CoedgeGI::GetFacets(double tol, cls_xo1DArrayList<gsl_Point>& points) const {
    cax_COEDGE c = CaxCoedge();
    cax_PointArray found{0, nullptr};
    cax_Coedge_GetFacets(&c, tol, &found);
    // The list is replaced even when the call fails, and is then empty.
    points.Items() = ToPoints(found);
    cax_ClearPointArray(&found);
}

cax_DisplayMesh* gml_CoedgeGI::GetFacets(bool recompute, int index) {
    const double tol = gsl_Util::GetTolerance(5 + index);
    cax_ENTITY self = CaxRepresentation();
    int state = 0, valid = 0;
    void* held = nullptr;
    // held is the mesh that the kernel's faceting record points to. The steps below keep it and
    // this object's own mesh the same, as each knows of the mesh separately.
    cax_Face_FacetingIsValid(&self, &state, &valid, &held);
    // A wire whose record is in state 1 gets no mesh; the attempt is recorded if the record isn't
    // valid yet.
    if (state == 1 && IsWire()) {
        if (!valid) cax_Face_RecordFacetingAttempt(&self);
        return nullptr;
    }
    if (cax_DisplayMesh* mine = GetDisplayMesh()) {
        // With no mesh in the record the object's own one is out of date and goes. A different
        // mesh there means that the two have come apart, which is asserted before the object's own
        // is dropped.
        if (!held) {
            RemoveFacets();
        } else if (held != mine) {
            cax_Assert(0);
            RemoveFacets();
        }
    }
    if (cax_DisplayMesh* mine = GetDisplayMesh()) {
        // A mesh that passed the check above is reused, unless the caller asks for a new one; then
        // the old one is removed before its successor is built.
        if (!recompute) return mine;
        RemoveFacets();
    }
    cax_COEDGE c = CaxCoedge();
    cax_DisplayMesh* mesh = nullptr;
    cax_Coedge_GetWireFacets(&c, &mesh, tol);
    if (!mesh) return nullptr;
    // The record is set first. If it refuses the mesh, nothing else holds the mesh yet, so it is
    // deleted here; keeping it would make the next call find a mesh that the record doesn't know.
    if (cax_Face_SetFacetingValid(&self, mesh) != 0) {
        cax_DisplayMesh_Delete(mesh);
        return nullptr;
    }
    SetDisplayMesh(mesh);
    return mesh;
}

int gml_CoedgeGI::NumSegments() const {
    const cax_EDGE e = GetCaxEdge();
    // A coedge without an edge counts 0 segments.
    return e.edge ? Query(e, cax_Edge_CountSegment, 0) : 0;
}

bool gml_CoedgeGI::ApproxAngleBetweenFaces(const gml_CoedgeGI& other, double& angle) const {
    cax_COEDGE a = CaxCoedge(), b = other.CaxCoedge();
    return cax_Coedge_GetApproxAngleBetweenFaces(&a, &b, &angle) == 0;
}
