#include "brp/impl/brp_HitSampling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"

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
int GridPass(const gml_FaceGI* face, int divisions, const gsl_Matrix& xform, cow_List<g3d_Point>& out) {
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
            ++kept;
        }
    }
    return kept;
}

}  // namespace

int brp_HitSampling::SampleFaceInteriorPoints(const gml_FaceGI* face, double spacing, int count,
                                              const gsl_Matrix& xform, cow_List<g3d_Point>& out) {
    if (!face) return 0;
    const int driven = DrivenGridDivisions(spacing == 0.0 ? 0.0 : face->GetBBox().Size(), spacing, count);
    const int divisions = std::max(driven, InteriorPointsFloor());
    const int before = out.Size();
    const int kept = GridPass(face, divisions, xform, out);
    if (kept >= 3) return kept;
    const int next = driven + 2;
    if (next > kMaxDrivenGridDivisions) return kept;
    while (out.Size() > before) out.Pop();
    return SampleFaceInteriorPoints(face, 0.0, next, xform, out);
}
