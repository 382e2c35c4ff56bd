// The quality evaluator's proportions of an element: the aspect ratio of its longest edge to its
// shortest (with both lengths kept) and the shape factor.
#include "gme/impl/gme_MeshQualityEvaluator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/shp/shp_Topology.h"

namespace {
// Unique edges of a class's shape as (first, last) local positions.
std::vector<int> EdgeEnds(const shp_Topology* s) {
    std::vector<int> ends;
    if (!s) return ends;
    // The mask has one bit per distinct edge, so an edge shared by two faces is entered once.
    const std::uint32_t unique = shp_InverseTopoTable::UniqueEdge(*s);
    for (int slot = 0; slot < 32; ++slot) {
        if (!(unique & (1u << slot))) continue;
        int n[3];
        const int c = s->EdgeConnectivity(slot / 4, slot % 4, n);
        ends.push_back(n[0]);
        // Taking the last node the edge reports, not n[1], passes over the middle node of a
        // three-node edge; lengths are therefore straight distances between end nodes.
        ends.push_back(n[c - 1]);
    }
    return ends;
}
}  // namespace

// ---- aspect ratio

float gme_MeshQualityEvaluator::CalcElemAspectRatio(const bme_NodeData& nodes, const int* ends, unsigned numEdges,
                                                    signed char dim, float& shortest, float& longest) const {
    // Squared lengths are compared and only the two extremes are rooted. Edges of 3, 4 and 5 give
    // lo = 9 and hi = 25, so the ratio is 5 / 3, about 1.67.
    float lo = 0.0f, hi = 0.0f;
    for (unsigned e = 0; e < numEdges; ++e) {
        const float* a = nodes.Coord(static_cast<unsigned>(ends[2 * e]));
        const float* b = nodes.Coord(static_cast<unsigned>(ends[2 * e + 1]));
        const double dx = static_cast<double>(b[0]) - a[0], dy = static_cast<double>(b[1]) - a[1];
        // In two dimensions the third coordinate is neither read nor counted.
        const double dz = dim == 2 ? 0.0 : static_cast<double>(b[2]) - a[2];
        const float sq = static_cast<float>(dx * dx + dy * dy + dz * dz);
        // The first edge sets both extremes; starting from 0 alone, lo could never rise to a real
        // length.
        if (e == 0) {
            lo = hi = sq;
        } else if (sq > hi) {
            hi = sq;
        } else if (sq < lo) {
            lo = sq;
        }
    }
    shortest = std::sqrt(lo);
    longest = std::sqrt(hi);
    // A missing or nearly vanished shortest edge would make the quotient meaningless or infinite,
    // so a fixed 100 is returned. The two lengths are already set by then.
    if (numEdges == 0 || shortest <= 1e-6f) return 100.0f;
    return longest / shortest;
}

void gme_MeshQualityEvaluator::UpdateAspectRatio(const bme_ElementClass& cls, const bme_NodeData& nodes,
                                                 signed char dim) {
    const unsigned count = ElementCount();
    Array(kAR, count);
    Array(kShort, count);
    Array(kLong, count);
    // The local edge positions are the same for the whole class, so they are found once and only
    // mapped to node indices per element.
    const std::vector<int> local = EdgeEnds(cls.GetShape());
    const unsigned numEdges = static_cast<unsigned>(local.size() / 2);
    std::vector<int> ends(local.size());
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        const int* row = cls.GetElemConnectivity(i);
        for (std::size_t k = 0; k < local.size(); ++k) ends[k] = row[local[k]];
        const unsigned g = cls.GetFirstElemIndex() + i;
        float s = 0, l = 0;
        const float r = CalcElemAspectRatio(nodes, ends.data(), numEdges, dim, s, l);
        *Existing(kAR, g) = r;
        *Existing(kShort, g) = s;
        *Existing(kLong, g) = l;
    }
}

// Returns the ratio without writing it to the kAR array, but does store the element's shortest and
// longest edge, which is why the method is not const.
float gme_MeshQualityEvaluator::EvaluateAspectRatio(unsigned element, const bme_NodeData& nodes, signed char dim) {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    const std::vector<int> local = EdgeEnds(cls.GetShape());
    std::vector<int> ends(local.size());
    const int* row = cls.GetElemConnectivity(i);
    for (std::size_t k = 0; k < local.size(); ++k) ends[k] = row[local[k]];
    float s = 0, l = 0;
    const float r = CalcElemAspectRatio(nodes, ends.data(), static_cast<unsigned>(local.size() / 2), dim, s, l);
    // The edge arrays are made here when no update made them yet.
    Array(kShort, ElementCount());
    Array(kLong, ElementCount());
    *Existing(kShort, element) = s;
    *Existing(kLong, element) = l;
    return r;
}

float gme_MeshQualityEvaluator::EvaluateAspectRatio(const int* packed, unsigned offset, const bme_NodeData& nodes,
                                                    signed char dim) const {
    CheckPacked(offset);
    const int* r = packed + offset;
    // Pairs of end nodes that close the ring, in the layout CalcElemAspectRatio expects: the last
    // edge leads back to r[1].
    const int tri[6] = {r[1], r[2], r[2], r[3], r[3], r[1]};
    const int quad[8] = {r[1], r[2], r[2], r[3], r[3], r[4], r[4], r[1]};
    float s = 0, l = 0;
    // The two edge lengths are dropped here, as a packed record has no element index to store them
    // under.
    return r[0] == 3 ? CalcElemAspectRatio(nodes, tri, 3, dim, s, l) : CalcElemAspectRatio(nodes, quad, 4, dim, s, l);
}

// ---- shape factor

float gme_MeshQualityEvaluator::ShapeFactorOf(Shape shape, const bme_NodeData& nodes, const int* c, signed char dim) const {
    // Flattening a two-dimensional triangle here keeps a stray z out of its edge lengths, in step
    // with the area, which then uses only the z part of the cross product.
    auto pos = [&](int k) {
        Pt p = Position(nodes, c[k]);
        if (dim == 2 && shape == kTri) p.z = 0.0;
        return p;
    };
    auto dist = [](const Pt& a, const Pt& b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    };
    if (shape == kTri) {
        const Pt p0 = pos(0), p1 = pos(1), p2 = pos(2);
        const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
        const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        const double area = 0.5 * (dim == 2 ? std::fabs(cz) : std::sqrt(cx * cx + cy * cy + cz * cz));
        if (area < 1e-12) return 0.0f;
        // The circumradius is the product of the three sides over four times the area; the area
        // test above keeps the divisor from zero.
        const double r = dist(p0, p1) * dist(p1, p2) * dist(p2, p0) / (4 * area);
        if (r < 1e-12) return 0.0f;
        // Compares the area with that of the equilateral triangle in the same circumcircle, 3 *
        // sqrt(3) / 4 * r * r. Sides 3, 4, 5 have area 6 and r = 2.5, giving 6 / 8.12, about 0.74.
        // The cap at 1 absorbs rounding.
        return std::min(1.0f, static_cast<float>(area / (3 * std::sqrt(3.0) / 4 * r * r)));
    }
    if (shape == kTet) {
        const Pt p0 = pos(0), p1 = pos(1), p2 = pos(2), p3 = pos(3);
        const double a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const double b[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        const double d[3] = {p3.x - p0.x, p3.y - p0.y, p3.z - p0.z};
        const double v = (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                          a[2] * (b[0] * d[1] - b[1] * d[0])) / 6.0;
        // The volume is signed, so an inverted tetrahedron is answered with 0 just like a flat
        // one.
        if (v < 1e-12) return 0.0f;
        // Each product pairs two opposite edges, which share no node; the circumradius formula
        // below holds only for these pairings.
        const double p = dist(p0, p1) * dist(p2, p3), q = dist(p0, p3) * dist(p1, p2), r = dist(p1, p3) * dist(p0, p2);
        const double big = (p + q + r) * (p + q - r) * (q + r - p) * (p + r - q);
        // Rounding can make big slightly negative, and the square root would then be NaN; radius 0
        // leads to the result 0 instead.
        const double radius = big <= 0.0 ? 0.0 : std::sqrt(big) / (24 * v);
        if (radius < 1e-12) return 0.0f;
        // Compares the volume with that of the regular tetrahedron in the same circumsphere. The
        // corner of a unit cube, with three unit edges at right angles, has v = 1/6 and radius
        // 0.866, which gives 0.5.
        return std::min(1.0f, static_cast<float>(v / (8.0 / (9.0 * std::sqrt(3.0)) * radius * radius * radius)));
    }
    // Quads, prisms and hexahedra have no formula here and get 0.
    return 0.0f;
}

void gme_MeshQualityEvaluator::UpdateShapeFactor(const bme_ElementClass& cls, const bme_NodeData& nodes, signed char dim) {
    float* sf = Array(kSF, ElementCount());
    (void)sf;
    // An unrecognised shape ends the update after the array has been made, with no entry written.
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return;
    int c[8];
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        Corners(cls, i, c);
        *Existing(kSF, cls.GetFirstElemIndex() + i) = ShapeFactorOf(shape, nodes, c, dim);
    }
}
