/*
 * Rates each element of a mesh by comparing its area or volume with the squared lengths of its
 * edges, which makes the result independent of size. The element loop picks Triangle or
 * Tetrahedron by the shape's dimension and corner count, and builds quadrilaterals from four
 * triangles. Results are stored by mesh-wide element index, so they line up with the mesh's
 * element numbering across classes.
 */
#include "mwr/impl/mwr_Quality.h"

#include <algorithm>
#include <cmath>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/shp/shp_Topology.h"

namespace {

struct V {
    double x, y, z;
};
V At(const float* xyz, int n) { return {xyz[3 * std::size_t(n)], xyz[3 * std::size_t(n) + 1], xyz[3 * std::size_t(n) + 2]}; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// An equilateral triangle of side 1 has area 0.433 and squared edges summing to 3, so 4 * 1.732 *
// 0.433 / 3 gives 1. Three coincident points have no edge length and give 0 instead of a division
// by zero.
double Triangle(V a, V b, V c) {
    const V ab = Sub(b, a), bc = Sub(c, b), ca = Sub(a, c);
    const double l2 = Dot(ab, ab) + Dot(bc, bc) + Dot(ca, ca);
    const V n = Cross(ab, Sub(c, a));
    const double area = 0.5 * std::sqrt(Dot(n, n));
    return l2 > 0 ? 4.0 * std::sqrt(3.0) * area / l2 : 0.0;
}

double Tetrahedron(V a, V b, V c, V d) {
    const V ab = Sub(b, a), ac = Sub(c, a), ad = Sub(d, a), bc = Sub(c, b), bd = Sub(d, b), cd = Sub(d, c);
    const double l2 = Dot(ab, ab) + Dot(ac, ac) + Dot(ad, ad) + Dot(bc, bc) + Dot(bd, bd) + Dot(cd, cd);
    const double volume = Dot(Cross(ab, ac), ad) / 6.0;
    if (l2 <= 0) return 0.0;
    const double q = 12.0 * std::cbrt(9.0 * volume * volume) / l2;
    return volume < 0 ? -q : q;
}

}  // namespace

std::vector<float> mwr_ElementQuality(const bme_Mesh& mesh) {
    // Elements without a shape, and shapes that no branch below handles, keep this 0.
    std::vector<float> out(mesh.GetNumElems(), 0.0f);
    const float* xyz = mesh.GetNodeData().GetCoordArray();
    const bme_ElementData& elements = mesh.GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const shp_Topology* shape = cls->GetShape();
        if (!shape) continue;
        const unsigned per = cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        const int corners = shape->GetNumCorners();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* r = conn + std::size_t(i) * per;
            double q = 0.0;
            if (shape->GetDimension() == 3 && corners == 4)
                q = Tetrahedron(At(xyz, r[0]), At(xyz, r[1]), At(xyz, r[2]), At(xyz, r[3]));
            else if (shape->GetDimension() == 2 && corners == 3)
                q = Triangle(At(xyz, r[0]), At(xyz, r[1]), At(xyz, r[2]));
            else if (shape->GetDimension() == 2 && corners == 4) {
                // A square's corner triangles are right isosceles ones: scaled to give it 1.
                q = 1.0;
                // Corner k is joined to its two neighbours, so k = 0 takes nodes 0, 1 and 3. A
                // unit square's corner gives 0.866, which the divisor turns into 1. Starting q at
                // 1 caps the result: a 60 degree corner with equal sides alone would give 1.155.
                for (int k = 0; k < 4; ++k)
                    q = std::min(q, Triangle(At(xyz, r[k]), At(xyz, r[(k + 1) % 4]), At(xyz, r[(k + 3) % 4])) /
                                        (0.5 * std::sqrt(3.0)));
            }
            out[cls->GetFirstElemIndex() + i] = static_cast<float>(q);
        }
    }
    return out;
}
