// The quality evaluator's angular deviation: of whole elements and of the corners at each node of
// two-dimensional and shell elements, stored and evaluated, by the rules of
// gme_AngularDeviationRules.cpp.
#include "gme/impl/gme_MeshQualityEvaluator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/nex/nex_AssertException.h"
#include "app/shp/shp_Topology.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Puts the class name before the text and throws; it does not return, so callers need no path
// after it.
[[noreturn]] void Fail(const std::string& text) {
    NEX_THROW(nex_AssertException(atr_String("gme_MeshQualityEvaluator: " + text)));
}
}  // namespace

// ---- angular deviation

float gme_MeshQualityEvaluator::ElementAngularDeviation(Shape shape, const bme_NodeData& nodes, const int* c,
                                                        signed char dim) const {
    Pt p[8];
    // A shape outside the five listed gets no corners and falls through to the default result 0.
    const int n = shape == kTri ? 3 : shape == kQuad || shape == kTet ? 4 : shape == kPrism ? 6 : shape == kHex ? 8 : 0;
    for (int k = 0; k < n; ++k) p[k] = Position(nodes, c[k]);
    switch (shape) {
        case kTri: return EvaluateAngularDeviationTri(p, dim);
        case kQuad: return EvaluateAngularDeviationQuad(p, dim);
        case kTet: return ComputeAngularDeviationTet(p);
        case kPrism: return ComputeAngularDeviationPrism(p);
        case kHex: return ComputeAngularDeviationHex(p);
        default: return 0.0f;
    }
}

// Gives the deviation at one corner of the element. A tetrahedron answers 0 and a triangle its
// whole-element value whatever the node; the other shapes pass the node's corner index to their
// per-corner form.
float gme_MeshQualityEvaluator::NodeAngularDeviation(Shape shape, const bme_NodeData& nodes, const int* c,
                                                     int numCorners, unsigned node, signed char dim) const {
    if (shape == kTet) return 0.0f;
    if (shape == kTri) return ElementAngularDeviation(shape, nodes, c, dim);
    // A node that is not among the corners leaves the index at 0.
    int index = 0;
    for (int k = 0; k < numCorners && k < 8; ++k)
        if (c[k] == static_cast<int>(node)) {
            index = k;
            break;
        }
    Pt p[8];
    // numCorners must not exceed 8, the size of p.
    for (int k = 0; k < numCorners; ++k) p[k] = Position(nodes, c[k]);
    switch (shape) {
        case kQuad: return EvaluateAngularDeviationQuad(p, index, dim);
        case kPrism: return ComputeAngularDeviationPrism(p, index);
        case kHex: return ComputeAngularDeviationHex(p, index);
        default: return 0.0f;
    }
}

void gme_MeshQualityEvaluator::UpdateAngularDeviation(const bme_ElementClass& cls, const bme_NodeData& nodes,
                                                      signed char dim) {
    // The array is made before the shape is tested, so it exists even when the class has no
    // recognised shape and none of its entries are written here.
    Array(kAD, ElementCount());
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return;
    int c[8];
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        Corners(cls, i, c);
        *Existing(kAD, cls.GetFirstElemIndex() + i) = ElementAngularDeviation(shape, nodes, c, dim);
    }
}

// Computes the same value as UpdateAngularDeviation for a single element but stores nothing.
// ClassOf supplies the class and, through i, the element's row in it.
float gme_MeshQualityEvaluator::EvaluateAngularDeviation(unsigned element, const bme_NodeData& nodes,
                                                         signed char dim) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return 0.0f;
    int c[8];
    Corners(cls, i, c);
    return ElementAngularDeviation(shape, nodes, c, dim);
}

float gme_MeshQualityEvaluator::EvaluateAngularDeviation(unsigned element, unsigned node, const bme_NodeData& nodes,
                                                         signed char dim) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return 0.0f;
    int c[8];
    const int n = Corners(cls, i, c);
    if (shape == kPrism) {
        // A node at entry 6 or 7 (a mid-side node of a fifteen-node prism) moves no corner.
        const int* row = cls.GetElemConnectivity(i);
        // The bound on NumNodesPerElem leaves a six-node prism out of this loop, as its row has no
        // entries 6 and 7.
        for (unsigned k = 6; k < 8 && k < cls.NumNodesPerElem(); ++k)
            if (row[k] == static_cast<int>(node)) return 0.0f;
    }
    return NodeAngularDeviation(shape, nodes, c, n, node, dim);
}

// A packed record starts at the offset with its corner count, followed by that many node indices:
// 4, 10, 11, 12, 13 is a quad on nodes 10 to 13. Counts other than 3 and 4 give 0.
float gme_MeshQualityEvaluator::EvaluateAngularDeviation(const int* packed, unsigned offset, const bme_NodeData& nodes,
                                                         signed char dim) const {
    CheckPacked(offset);
    const int* r = packed + offset;
    if (r[0] == 3) return ElementAngularDeviation(kTri, nodes, r + 1, dim);
    if (r[0] == 4) return ElementAngularDeviation(kQuad, nodes, r + 1, dim);
    return 0.0f;
}

// ---- nodal angular deviation

void gme_MeshQualityEvaluator::UpdateAngDevAtNodesQuad(unsigned element, const int* c, const bme_NodeData& nodes) {
    Pt p[4], e[4];
    for (int k = 0; k < 4; ++k) p[k] = Position(nodes, c[k]);
    // Edge k runs from corner k to corner k + 1, so corner k lies between edges k - 1 and k; (k +
    // 3) % 4 below is k - 1 without a negative index.
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 4], false);
    Pt n0, n;
    // Each element owns four consecutive floats in the nodal array, one per corner.
    float* nodal = Existing(kNodal, element, 4);
    double best = 0.0;
    for (int k = 0; k < 4; ++k) {
        // Corner 0 fills n0, the normal the later corners are compared with, so it has to be
        // handled first.
        double a = CornerAngleWithNormal(e[(k + 3) % 4], e[k], k == 0 ? n0 : n);
        // A corner whose normal opposes that of corner 0 belongs to a folded or concave quad. Its
        // angle is set to a full turn, which makes the deviation |90 - 360| = 270, more than an
        // unfolded corner can reach.
        if (k > 0 && n.x * n0.x + n.y * n0.y + n.z * n0.z < 0.0) a = 2 * kPi;
        const double d = std::fabs(90.0 - a * 180.0 / kPi);
        nodal[k] = static_cast<float>(d);
        best = std::max(best, d);
    }
    *Existing(kAD, element) = static_cast<float>(best);
}

// Stores each corner's distance from 60 degrees and the largest of them as the element's value.
// Angles of 90, 45 and 45 give 30, 15 and 15, with 30 for the element. The fourth nodal float is
// not written for a triangle.
void gme_MeshQualityEvaluator::UpdateAngDevAtNodesTri(unsigned element, const int* c, const bme_NodeData& nodes) {
    Pt p[3], e[3];
    for (int k = 0; k < 3; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 3; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 3], false);
    const double a0 = ClampedAcos(CornerCos(e[2], e[0])) * 180.0 / kPi;
    const double a1 = ClampedAcos(CornerCos(e[0], e[1])) * 180.0 / kPi;
    // The third angle is the remainder to 180 degrees, which saves an arc cosine and keeps the sum
    // exact.
    const double a[3] = {a0, a1, 180.0 - a0 - a1};
    float* nodal = Existing(kNodal, element, 4);
    double best = 0.0;
    for (int k = 0; k < 3; ++k) {
        nodal[k] = static_cast<float>(std::fabs(60.0 - a[k]));
        best = std::max(best, std::fabs(60.0 - a[k]));
    }
    *Existing(kAD, element) = static_cast<float>(best);
}

// Refreshes the corner deviations and the element maximum together, so the two arrays agree for
// the elements visited. Unlike UpdateAngularDeviation it walks the classes itself instead of being
// given one.
void gme_MeshQualityEvaluator::UpdateAngDevAtNodes(const bme_NodeData& nodes) {
    const unsigned count = ElementCount();
    Array(kAD, count);
    Array(kNodal, count);
    int c[8];
    for (unsigned k = 0; k < m_Elements->GetNumClasses(); ++k) {
        const bme_ElementClass& cls = *m_Elements->GetClass(k);
        // Only shapes with exactly one face pass, and of these only quads and triangles; the
        // entries of other classes are not written.
        if (!cls.GetShape() || cls.GetShape()->GetNumFaces() != 1) continue;
        const Shape shape = Recognise(cls.GetShape());
        if (shape != kQuad && shape != kTri) continue;
        for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
            Corners(cls, i, c);
            if (shape == kQuad)
                UpdateAngDevAtNodesQuad(cls.GetFirstElemIndex() + i, c, nodes);
            else
                UpdateAngDevAtNodesTri(cls.GetFirstElemIndex() + i, c, nodes);
        }
    }
}

// Recomputes a quad's deviations for a change at one node. Only the corner at the node and its two
// neighbours have edges touching that node, so the opposite corner is taken from the stored
// values. out receives five floats: the overall maximum, then the four corners in order.
float gme_MeshQualityEvaluator::PerNodeQuad(const bme_NodeData& nodes, const int* c, unsigned node, const float* stored,
                                            float* out) const {
    // A node that is not a corner of the quad is treated as corner 0.
    int i = 0;
    for (int k = 0; k < 4; ++k)
        if (c[k] == static_cast<int>(node)) {
            i = k;
            break;
        }
    Pt p[4], e[4];
    for (int k = 0; k < 4; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 4], false);
    const int opposite = (i + 2) % 4;
    // The reference normal must come from a corner that is measured. Corner 0 serves unless it is
    // the opposite one, which happens for i = 2; then corner 3 is used.
    const int ref = i == 2 ? 3 : 0;
    Pt nr, n;
    // The reference is worked out before the loop because corners with a lower index than ref also
    // need its normal: with ref = 3, corners 1 and 2 come first.
    const double refAngle = CornerAngleWithNormal(e[(ref + 3) % 4], e[ref], nr);
    float measured = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (k == opposite) continue;
        float d;
        if (k == ref) {
            d = static_cast<float>(std::fabs(refAngle * 180.0 / kPi - 90.0));
        } else {
            const double a = CornerAngleWithNormal(e[(k + 3) % 4], e[k], n);
            // A corner turned against the reference normal is given 360 outright rather than a
            // measured deviation.
            d = (n.x * nr.x + n.y * nr.y + n.z * nr.z < 0.0) ? 360.0f : static_cast<float>(std::fabs(a * 180.0 / kPi - 90.0));
        }
        out[1 + k] = d;
        measured = std::max(measured, d);
    }
    // Without stored values the opposite corner counts as 0 and cannot raise the maximum.
    out[1 + opposite] = stored ? stored[opposite] : 0.0f;
    out[0] = std::max(measured, out[1 + opposite]);
    // The result covers the three measured corners only; out[0] also takes in the stored opposite
    // corner, so it can be larger.
    return measured;
}

float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesQuad(unsigned element, unsigned node, const bme_NodeData& nodes,
                                                          float* out) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    return EvaluateAngDevAtNodesQuad(element, node, cls.GetElemConnectivity(i), nodes, out);
}

// Takes the connectivity from the caller, so it can differ from the element's stored row. The
// element index then serves only to find the stored deviations.
float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesQuad(unsigned element, unsigned node, const int* elemNodes,
                                                          const bme_NodeData& nodes, float* out) const {
    const float* stored = nullptr;
    if (m_Arrays[kNodal]) {
        // The four floats of the element must lie wholly inside the array. Widening to size_t
        // before multiplying keeps a large index from wrapping round on platforms with a 64-bit
        // size_t.
        if (static_cast<std::size_t>(element) * 4 + 4 > m_Sizes[kNodal])
            Fail("element " + std::to_string(element) + " is outside the nodal deviations");
        stored = m_Arrays[kNodal] + static_cast<std::size_t>(element) * 4;
    }
    return PerNodeQuad(nodes, elemNodes, node, stored, out);
}

float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesTri(unsigned element, unsigned node, const bme_NodeData& nodes,
                                                         float* out) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    return EvaluateAngDevAtNodesTri(element, node, cls.GetElemConnectivity(i), nodes, out);
}

// The element and node go unused: moving one node of a triangle can change its three angles, so
// they are measured afresh. out needs four floats, the maximum followed by the corners.
float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesTri(unsigned, unsigned, const int* c, const bme_NodeData& nodes,
                                                         float* out) const {
    Pt p[3], e[3];
    for (int k = 0; k < 3; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 3; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 3], false);
    float best = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = static_cast<float>(std::fabs(60.0 - ClampedAcos(CornerCos(e[(k + 2) % 3], e[k])) * 180.0 / kPi));
        out[1 + k] = d;
        best = std::max(best, d);
    }
    out[0] = best;
    return best;
}

// Reads back the largest stored deviation among the node's corner and its two neighbours, the same
// three corners that PerNodeQuad measures. It computes no geometry and gives 0 while no nodal
// array exists.
float gme_MeshQualityEvaluator::GetAngDevAtNodeQuad(unsigned element, unsigned node) const {
    unsigned idx = 0;
    const bme_ElementClass& cls = ClassOf(element, idx);
    if (!m_Arrays[kNodal]) return 0.0f;
    if (static_cast<std::size_t>(element) * 4 + 4 > m_Sizes[kNodal])
        Fail("element " + std::to_string(element) + " is outside the nodal deviations");
    int c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (cls.GetShape() && cls.GetShape()->GetNumCorners() >= 4) {
        Corners(cls, idx, c);
    } else {
        // Without a shape of at least four corners the first entries of the row stand in for the
        // corners; missing ones stay 0.
        const int* row = cls.GetElemConnectivity(idx);
        for (unsigned k = 0; k < 4 && k < cls.NumNodesPerElem(); ++k) c[k] = row[k];
    }
    int i = 0;
    for (int k = 0; k < 4; ++k)
        if (c[k] == static_cast<int>(node)) {
            i = k;
            break;
        }
    // Row i lists corner i and its two neighbours, leaving out the opposite corner (i + 2) % 4:
    // row 1 has 0, 1 and 2 but not 3.
    static const int around[4][3] = {{0, 1, 3}, {0, 1, 2}, {1, 2, 3}, {0, 2, 3}};
    const float* d = m_Arrays[kNodal] + static_cast<std::size_t>(element) * 4;
    return std::max({d[around[i][0]], d[around[i][1]], d[around[i][2]]});
}
