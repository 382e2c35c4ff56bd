#include "brp/impl/brp_HitSampling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "vtp/impl/vtp_Face.h"

namespace {

// length / spacing + 0.5 truncated, computed in doubles and bounded before it becomes an int: a
// tiny spacing must not overflow the conversion.
int RoundedRatio(double length, double spacing, int cap) {
    const double ratio = length / spacing + 0.5;
    if (!(ratio > 0.0)) return 0;   // negative, zero or NaN
    if (ratio >= static_cast<double>(cap)) return cap;
    return static_cast<int>(ratio);
}

}  // namespace

int brp_HitSampling::CoedgeSegments(double length, double spacing, int count) {
    int n = spacing == 0.0 ? count - 1 : RoundedRatio(length, spacing, kMaxCoedgeSegments);
    n = std::max(n, count - 1);
    return std::min(n, kMaxCoedgeSegments);
}

std::vector<double> brp_HitSampling::NormalisedParameters(int segments, bool clampNearOne) {
    if (segments <= 0) return {0.5};
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(segments) + 1);
    const double step = 1.0 / segments;
    for (int i = 0; i <= segments; ++i) {
        double s = i * step;
        if (clampNearOne && s > 0.9999999999999998) s = 1.0;
        out.push_back(s);
    }
    return out;
}

int brp_HitSampling::InteriorPointsFloor() { return InteriorPointsFloor(std::getenv("WPJ_INTERIOR_POINTS")); }

int brp_HitSampling::InteriorPointsFloor(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !(value >= 1.0)) return 0;   // not a number, or no whole division
    if (value >= kMaxGridDivisions) return kMaxGridDivisions;
    return static_cast<int>(value);
}

int brp_HitSampling::DrivenGridDivisions(double boxSize, double spacing, int count) {
    const int n = spacing == 0.0 ? count : RoundedRatio(boxSize, spacing, kMaxDrivenGridDivisions);
    return std::clamp(n, kMinGridDivisions, kMaxDrivenGridDivisions);
}

g3d_Point brp_HitSampling::ToViewer(const gsl_Point& p) {
    return g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()), 1.0f);
}

void brp_HitSampling::SampleCoedgePoints(const gml_CoedgeGI* coedge, double spacing, int count,
                                         const gsl_Matrix& xform, cow_List<g3d_Point>& out) {
    if (!coedge) return;
    const int segments = CoedgeSegments(spacing == 0.0 ? 0.0 : coedge->EdgeLength(), spacing, count);
    for (const double s : NormalisedParameters(segments, true)) {
        gsl_Point p;
        coedge->EvaluatePosition(p, gml_CurveParameterFromNorm(coedge, s));
        out.Append(ToViewer(xform.Transform(p)));
    }
}

namespace {

// One pass over the grid of D divisions; returns the points kept. Rows and points are walked by
// index with a bound, so a face with an empty parameter range cannot loop for ever.
// With normals, a point whose normal throws is dropped again and the normal is turned for a
// double-sided face against its surface and for reverse.
int GridPass(const gml_FaceGI* face, int divisions, const gsl_Matrix& xform, cow_List<g3d_Point>& out,
             cow_List<g3d_Vector>* normals, bool reverse) {
    const bool turn = normals && gml_FaceDoubleSided(face) && !face->Aligned();
    double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
    face->ParameterRangeUV(uLow, uHigh, vLow, vHigh);
    gsl_BBox box = face->GetBBox();
    box.Enlarge(1e-6);
    const double d = divisions;
    // Planes longer in v than in u run their rows along v.
    const bool swapped = face->Type() == 1 && (uHigh - uLow) < (vHigh - vLow);
    const double rowLow = swapped ? vLow : uLow, rowHigh = swapped ? vHigh : uHigh;
    const double colLow = swapped ? uLow : vLow, colHigh = swapped ? uHigh : vHigh;
    const double rowStep = (rowHigh - rowLow) / d;
    const double colStep = 2.0 * (colHigh - colLow) / d;
    const double rowStart = swapped ? rowLow + (rowHigh - rowLow) / (d + 1.0) : rowLow + rowStep / 4.0;
    const double colStart = swapped ? colLow + (colHigh - colLow) / (d + 1.0) : colLow + colStep / 4.0;
    const int bound = divisions + 2;
    int kept = 0;
    for (int i = 0; i < bound; ++i) {
        const double r = rowStart + i * rowStep;
        if (r > rowHigh) break;
        const double start = colStart + (i % 2 == 1 ? colStep / 2.0 : 0.0);
        for (int j = 0; j < bound; ++j) {
            const double c = start + j * colStep;
            if (c > colHigh) break;
            gsl_Point p;
            face->EvaluatePositionAtUV(p, swapped ? c : r, swapped ? r : c);
            if (!box.Contains(p) || face->PointContainment(&p) != 0) continue;
            out.Append(brp_HitSampling::ToViewer(xform.Transform(p)));
            if (normals) {
                gsl_Vector n;
                try {
                    face->EvaluateNormalAtUV(n, swapped ? c : r, swapped ? r : c);
                } catch (...) {
                    out.Pop();
                    continue;
                }
                if (turn) n = -n;
                n = xform.Transform(n);
                if (reverse) n = -n;
                normals->Append(brp_HitSampling::ToViewer(n));
            }
            ++kept;
        }
    }
    return kept;
}

}  // namespace

namespace {

// The share of a virtual face's area its sampled children cover.
constexpr double kDominantAreaFraction = 0.9;

int SampleInterior(const gml_FaceGI* face, double spacing, int count, const gsl_Matrix& xform,
                   cow_List<g3d_Point>& out, cow_List<g3d_Vector>* normals, bool reverse) {
    if (!face) return 0;
    // A virtual face over several faces has no parameter plane of its own to lay a grid on: its
    // children that make up most of its area are sampled instead, each as a face of its own.
    if (const auto* merged = dynamic_cast<const vtp_Face*>(face); merged && merged->IsMultiFace()) {
        omu_ObjVarray<gml_FaceGI> children;
        merged->GetAreaDominantChildren(kDominantAreaFraction, children);
        int kept = 0;
        for (int i = 0; i < children.length(); ++i)
            if (children.at(i) != face) kept += SampleInterior(children.at(i), spacing, count, xform, out, normals, reverse);
        return kept;
    }
    // A pass that keeps fewer than 3 points is taken again, finer, while the count stays
    // within 20: a loop, not a recursion, and bounded by that count.
    for (int driven = brp_HitSampling::DrivenGridDivisions(spacing == 0.0 ? 0.0 : face->GetBBox().Size(), spacing, count);;
         driven += 2) {
        const int divisions = std::max(driven, brp_HitSampling::InteriorPointsFloor());
        const int before = out.Size();
        const int beforeNormals = normals ? normals->Size() : 0;
        const int kept = GridPass(face, divisions, xform, out, normals, reverse);
        if (kept >= 3 || driven + 2 > brp_HitSampling::kMaxDrivenGridDivisions) return kept;
        while (out.Size() > before) out.Pop();
        while (normals && normals->Size() > beforeNormals) normals->Pop();
    }
}

}  // namespace

int brp_HitSampling::SampleFaceInteriorPoints(const gml_FaceGI* face, double spacing, int count,
                                              const gsl_Matrix& xform, cow_List<g3d_Point>& out) {
    return SampleInterior(face, spacing, count, xform, out, nullptr, false);
}

int brp_HitSampling::SampleFaceInteriorNormals(const gml_FaceGI* face, double spacing, int count, bool reverse,
                                               const gsl_Matrix& xform, cow_List<g3d_Point>& points,
                                               cow_List<g3d_Vector>& normals) {
    return SampleInterior(face, spacing, count, xform, points, &normals, reverse);
}

g3d_Vector brp_HitSampling::ToViewer(const gsl_Vector& v) {
    return g3d_Vector(static_cast<float>(v.StoredX()), static_cast<float>(v.StoredY()), static_cast<float>(v.StoredZ()));
}

void brp_HitSampling::SampleCoedgeVectors(const gml_CoedgeGI* coedge, const gml_FaceGI* face, double spacing,
                                          int count, int side, bool reverse, const gsl_Matrix& xform, VectorMode mode,
                                          cow_List<g3d_Point>& points, cow_List<g3d_Vector>& vectors) {
    if (!coedge) return;
    std::vector<double> parameters;
    if (side == 108)
        parameters = {0.0};
    else if (side == 109)
        parameters = {1.0};
    else
        parameters = NormalisedParameters(
            CoedgeSegments(spacing == 0.0 ? 0.0 : coedge->EdgeLength(), spacing, count), false);
    for (const double s : parameters) {
        const double t = gml_CurveParameterFromNorm(coedge, s);
        gsl_Point p;
        coedge->EvaluatePosition(p, t);
        gsl_Vector tangent;
        coedge->EvaluateCurveTangent(tangent, t);
        gsl_Vector normal(0, 0, 1);
        if (face) face->EvaluateNormal(normal, p);
        gsl_Vector v = mode == TANGENT ? tangent : mode == FACE_NORMAL ? normal : tangent.Cross(normal);
        v = xform.Transform(v);
        points.Append(ToViewer(xform.Transform(p)));
        if (reverse) v = -v;
        vectors.Append(ToViewer(v));
    }
}
