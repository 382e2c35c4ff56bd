// The angular-deviation rules of the quality evaluator: how far the corner angles of an element
// are from 60 degrees (triangles) or 90 degrees (quadrilaterals), for whole elements and for the
// corners that move when one node moves.
#include <algorithm>
#include <cmath>

#include "app/bme/bme_NodeData.h"
#include "app/gsl/gsl_Functions.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = 3.1415927f;
double Deg(double radians) { return radians * 180.0 / kPi; }
}  // namespace

gme_MeshQualityEvaluator::Pt gme_MeshQualityEvaluator::Position(const bme_NodeData& nodes, int node) {
    const float* c = nodes.Coord(static_cast<unsigned>(node));
    return {c[0], c[1], c[2]};
}

// With planar set, z is ignored. An edge of nearly no length is returned undivided, which avoids
// dividing by zero; its cosines then come out near 0, so the corners at its ends read as about 90
// degrees.
gme_MeshQualityEvaluator::Pt gme_MeshQualityEvaluator::UnitEdge(const Pt& a, const Pt& b, bool planar) {
    Pt d{b.x - a.x, b.y - a.y, planar ? 0.0 : b.z - a.z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (gsl_RealEqual(len, 0.0, 1e-6)) return d;
    return {d.x / len, d.y / len, d.z / len};
}

// The edges run head to tail, a arriving at the corner and b leaving, so the interior angle lies
// between -a and b; hence the minus sign. In an equilateral triangle (1, 0) followed by (-0.5,
// 0.866) has dot product -0.5, giving cosine 0.5 and 60 degrees.
double gme_MeshQualityEvaluator::CornerCos(const Pt& a, const Pt& b) { return -(a.x * b.x + a.y * b.y + a.z * b.z); }

float gme_MeshQualityEvaluator::ClampedAcos(double c) {
    // Rounding can push the cosine of unit vectors just past 1 or -1, where acos would give NaN.
    if (c >= 1.0) return 0.0f;
    if (c <= -1.0) return kPiF;
    return static_cast<float>(std::acos(c));
}

namespace {
void Cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
void Normalise(double* v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector, as from the cross product of parallel edges, stays zero.
    if (l > 0.0) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

// Measures the corner in axes made of the reversed arriving edge and its perpendicular r in the
// corner's plane. The normal comes from the same two edges, so a reflex corner does not read above
// 180 degrees; it shows as a normal opposed to that of its neighbours, which callers test. For
// edges (1, 0, 0) and (0, 1, 0), r is (0, 1, 0), so x = 0, y = 1 and the angle is 90 degrees.
double gme_MeshQualityEvaluator::CornerAngleWithNormal(const Pt& arriving, const Pt& leaving, Pt& normal) {
    const double a[3] = {arriving.x, arriving.y, arriving.z};
    const double b[3] = {leaving.x, leaving.y, leaving.z};
    const double na[3] = {-a[0], -a[1], -a[2]};
    double n[3], r[3];
    Cross(a, b, n);
    Normalise(n);
    Cross(na, n, r);
    Normalise(r);
    normal = {n[0], n[1], n[2]};
    const double x = Dot(b, na), y = Dot(b, r);
    // An edge of zero length makes x and y both 0 and takes the 270 degree answer, a deviation of
    // 180.
    if (gsl_RealRelEqual(x, 0.0, 1e-8)) return y > 0.0 ? kPi / 2 : 3 * kPi / 2;
    if (gsl_RealRelEqual(y, 0.0, 1e-8)) return x > 0.0 ? 0.0 : kPi;
    double t = std::atan2(y, x);
    if (t < 0.0) t += 2 * kPi;
    return t;
}

// Cosines of the four corners of a quadrilateral with corners p[order[0..3]].
void gme_MeshQualityEvaluator::QuadCosines(const Pt* p, const int* order, bool planar, double* c) {
    Pt e[4];
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[order[k]], p[order[(k + 1) % 4]], planar);
    // Edge k leaves corner k, so the edge arriving there is k - 1, written k + 3 to stay
    // non-negative before the modulo.
    for (int k = 0; k < 4; ++k) c[k] = CornerCos(e[(k + 3) % 4], e[k]);
}

float gme_MeshQualityEvaluator::GetLargestAngularDeviationTri(const double* c) {
    double best = 0.0;
    // Angles of 90, 45 and 45 degrees deviate by 30, 15 and 15, so the result is 30.
    for (int k = 0; k < 3; ++k) best = std::max(best, std::fabs(60.0 - Deg(ClampedAcos(c[k]))));
    return static_cast<float>(best);
}

namespace {
struct QuadPicks {
    // The number of obtuse corners. Here acute is the index of the sharpest corner that is not
    // obtuse, and obtuse that of the widest, meaningful only when obtuseFound is set.
    int f = 0;
    int acute = 0;
    int obtuse = 0;
    bool obtuseFound = false;
};
// Classifies corners 0..n-1: obtuse when the cosine is -0.001 or less.
QuadPicks Pick(const double* c, int n) {
    QuadPicks q;
    double running = 0.0;
    double widest = 0.0;
    for (int k = 0; k < n; ++k) {
        // The small margin keeps a right angle with rounding noise from counting as obtuse; the
        // limit is about 90.06 degrees.
        if (c[k] <= -0.001) {
            ++q.f;
            if (!q.obtuseFound || c[k] < widest) {
                q.obtuse = k;
                widest = c[k];
                q.obtuseFound = true;
            }
        } else if (k == 0) {
            q.acute = 0;
            running = c[0];
        } else if (c[k] > running) {
            q.acute = k;
            running = c[k];
        }
    }
    return q;
}
}  // namespace

float gme_MeshQualityEvaluator::GetLargestAngularDeviationQuad(const double* c) {
    const QuadPicks q = Pick(c, 4);
    double t[4];
    for (int k = 0; k < 4; ++k) t[k] = ClampedAcos(c[k]);
    // The angles of a flat convex quadrilateral sum to 360 degrees. An arc cosine cannot show a
    // reflex angle, so a concave or crossed shape sums to less, and the branches below use that to
    // recognise it.
    const float s = static_cast<float>(t[0] + t[1] + t[2] + t[3]);
    double r;
    if (q.f == 0) {
        // With no obtuse corner the sharpest one decides. A sum of 180 degrees or less means a
        // crossed shape: four corners of 40 degrees sum to 160 and give 40 + 180 = 220.
        r = s > kPi ? 90.0 - Deg(t[q.acute]) : Deg(t[0]) + 180.0;
    } else if (q.f <= 2) {
        // At 324 degrees or less the widest reading w is taken as a reflex corner of 360 - w,
        // which deviates by 270 - w. Readings of 30, 40, 30 and 100 sum to 200, so the true corner
        // is 260 and the result 170. Above the limit, 60, 120, 60 and 120 give 30.
        r = s <= 1.8 * kPi ? 270.0 - Deg(t[q.obtuse]) : std::max(90.0 - Deg(t[q.acute]), Deg(t[q.obtuse]) - 90.0);
    } else {
        // With three obtuse corners in a flat shape, the fourth makes up for all their excess and
        // so deviates most: 100, 100, 100 and 60 give 30.
        r = 90.0 - Deg(t[q.acute]);
    }
    return static_cast<float>(r);
}

// Takes the cosines in the order before, node, after, opposite. Moving the node leaves the
// opposite angle unchanged, so that corner counts towards the sum and the number of obtuse corners
// but is never itself the one measured.
float gme_MeshQualityEvaluator::GetLargestAngularDeviationAtNodeQuad(const double* c) {
    QuadPicks q = Pick(c, 3);
    const bool oppositeObtuse = c[3] < -0.001;
    if (oppositeObtuse) ++q.f;
    double t[4];
    for (int k = 0; k < 4; ++k) t[k] = ClampedAcos(c[k]);
    const float s = static_cast<float>(t[0] + t[1] + t[2] + t[3]);
    double r;
    if (q.f == 0) {
        r = s > kPi ? 90.0 - Deg(t[q.acute]) : Deg(t[0]) + 180.0;
    } else if (q.f == 1) {
        // If the opposite corner is the obtuse one, the sharpest of the other three decides: 80,
        // 70, 80 with 130 opposite gives 20, not 40.
        if (!q.obtuseFound)
            r = 90.0 - Deg(t[q.acute]);
        else
            r = s <= 1.8 * kPi ? 270.0 - Deg(t[q.obtuse]) : std::max(90.0 - Deg(t[q.acute]), Deg(t[q.obtuse]) - 90.0);
    } else if (q.f == 2) {
        r = std::max(90.0 - Deg(t[q.acute]), Deg(t[q.obtuse]) - 90.0);
    } else {
        // If the opposite corner is obtuse, the sharp one is among the three and deviates most.
        // Otherwise all three are obtuse and the widest decides: 100, 110, 100 with 50 opposite
        // gives 20.
        r = c[3] <= -0.001 ? 90.0 - Deg(t[q.acute]) : Deg(t[q.obtuse]) - 90.0;
    }
    return static_cast<float>(r);
}

float gme_MeshQualityEvaluator::TriangleRule(const Pt* p, bool planar) {
    double c[3];
    Pt e[3];
    for (int k = 0; k < 3; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 3], planar);
    for (int k = 0; k < 3; ++k) c[k] = CornerCos(e[(k + 2) % 3], e[k]);
    return GetLargestAngularDeviationTri(c);
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationTri2D(const Pt* p) { return TriangleRule(p, true); }

float gme_MeshQualityEvaluator::ComputeAngularDeviationTri3D(const Pt* p) { return TriangleRule(p, false); }

float gme_MeshQualityEvaluator::ComputeAngularDeviationQuad3D(const Pt* p) {
    Pt e[4];
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 4], false);
    Pt n0, n;
    double best = std::fabs(CornerAngleWithNormal(e[3], e[0], n0) - kPi / 2);
    for (int k = 1; k < 4; ++k) {
        const double a = CornerAngleWithNormal(e[k - 1], e[k], n);
        // A corner whose normal opposes that of corner 0 marks a concave or folded shape, answered
        // with 360, above what any plain angle gives. A straight corner has a zero normal, passes
        // this test and deviates by 90.
        if (n.x * n0.x + n.y * n0.y + n.z * n0.z < 0.0) return 360.0f;
        best = std::max(best, std::fabs(a - kPi / 2));
    }
    return static_cast<float>(Deg(best));
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationQuad3D(const Pt* p, int i) {
    Pt e[4];
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 4], false);
    const int opposite = (i + 2) % 4;
    // The reference normal must come from a corner that moves with node i. Corner 0 serves unless
    // it is the opposite one, which happens for i = 2; then corner 3 does.
    const int ref = opposite == 0 ? 3 : 0;
    Pt nr, n;
    double best = std::fabs(Deg(CornerAngleWithNormal(e[(ref + 3) % 4], e[ref], nr)) - 90.0);
    for (int k = 0; k < 4; ++k) {
        if (k == opposite || k == ref) continue;
        const double a = CornerAngleWithNormal(e[(k + 3) % 4], e[k], n);
        if (n.x * nr.x + n.y * nr.y + n.z * nr.z < 0.0) return 360.0f;
        best = std::max(best, std::fabs(Deg(a) - 90.0));
    }
    return static_cast<float>(best);
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationQuad2D(const Pt* p, int i) {
    // Puts the cosines in the order the at-node rule expects: for i = 0 the corners are 3, 0, 1,
    // 2.
    const int order[4] = {(i + 3) % 4, i, (i + 1) % 4, (i + 2) % 4};
    double all[4];
    const int around[4] = {0, 1, 2, 3};
    QuadCosines(p, around, true, all);
    const double c[4] = {all[order[0]], all[order[1]], all[order[2]], all[order[3]]};
    return GetLargestAngularDeviationAtNodeQuad(c);
}

namespace {
// Each row goes round its face, so neighbouring entries share an edge, as QuadCosines needs. The
// direction does not matter, since a corner's cosine is the same either way.
const int kHexFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 5, 6, 2}, {0, 1, 5, 4}, {3, 2, 6, 7}};
const int kPrismQuads[3][4] = {{0, 2, 5, 3}, {0, 1, 4, 3}, {1, 4, 5, 2}};
}  // namespace

float gme_MeshQualityEvaluator::ComputeAngularDeviationHex(const Pt* p) {
    float best = 0.0f;
    for (const auto& f : kHexFaces) {
        double c[4];
        QuadCosines(p, f, false, c);
        best = std::max(best, GetLargestAngularDeviationQuad(c));
    }
    return best;
}

namespace {
// At-node cosines of one face containing `node`: (before, node, after, opposite).
bool AtNodeOrder(const int* face, int node, int* order) {
    for (int k = 0; k < 4; ++k)
        if (face[k] == node) {
            // These are positions within the face, matching the cosines from QuadCosines, not node
            // numbers: in face 0, 4, 7, 3, node 7 gives 1, 2, 3, 0.
            order[0] = (k + 3) % 4;
            order[1] = k;
            order[2] = (k + 1) % 4;
            order[3] = (k + 2) % 4;
            return true;
        }
    return false;
}
}  // namespace

float gme_MeshQualityEvaluator::AtNodeFaceDeviation(const Pt* p, const int* face, int node) {
    int order[4];
    // A face without the node gives -1, which loses to the callers' running maximum of 0 or more.
    if (!AtNodeOrder(face, node, order)) return -1.0f;
    double all[4];
    QuadCosines(p, face, false, all);
    const double c[4] = {all[order[0]], all[order[1]], all[order[2]], all[order[3]]};
    return GetLargestAngularDeviationAtNodeQuad(c);
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationHex(const Pt* p, int node) {
    float best = 0.0f;
    for (const auto& f : kHexFaces) best = std::max(best, AtNodeFaceDeviation(p, f, node));
    return best;
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationPrism(const Pt* p) {
    float best = std::max(ComputeAngularDeviationTri3D(p), ComputeAngularDeviationTri3D(p + 3));
    for (const auto& f : kPrismQuads) {
        double c[4];
        QuadCosines(p, f, false, c);
        best = std::max(best, GetLargestAngularDeviationQuad(c));
    }
    return best;
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationPrism(const Pt* p, int node) {
    // Nodes 0 to 2 form one triangle and 3 to 5 the other; the triangle without the node keeps its
    // angles and is left out.
    float best = ComputeAngularDeviationTri3D(node < 3 ? p : p + 3);
    for (const auto& f : kPrismQuads) best = std::max(best, AtNodeFaceDeviation(p, f, node));
    return best;
}

float gme_MeshQualityEvaluator::ComputeAngularDeviationTet(const Pt* p) {
    static const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
    float best = 0.0f;
    for (const auto& f : faces) {
        const Pt t[3] = {p[f[0]], p[f[1]], p[f[2]]};
        best = std::max(best, ComputeAngularDeviationTri3D(t));
    }
    return best;
}

float gme_MeshQualityEvaluator::EvaluateAngularDeviationTri(const Pt* p, signed char dim) {
    return dim == 2 ? ComputeAngularDeviationTri2D(p) : ComputeAngularDeviationTri3D(p);
}

// The dimension is ignored: whole quadrilaterals go through the normal test even in 2D.
float gme_MeshQualityEvaluator::EvaluateAngularDeviationQuad(const Pt* p, signed char) {
    return ComputeAngularDeviationQuad3D(p);
}

float gme_MeshQualityEvaluator::EvaluateAngularDeviationQuad(const Pt* p, int nodeIndex, signed char dim) {
    return dim == 2 ? ComputeAngularDeviationQuad2D(p, nodeIndex) : ComputeAngularDeviationQuad3D(p, nodeIndex);
}
