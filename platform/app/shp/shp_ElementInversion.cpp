/*
 * Decides whether an element is turned inside out and computes the Jacobian determinants at its
 * nodes. Solids are judged by the determinants' sign; surfaces, handled by SurfaceIsInverted, by
 * comparing directions around the first face with the normal at the centroid. The class form
 * caches the derivatives, which depend on the shape and not on the node positions.
 */
#include "app/shp/shp_ElementInversion.h"

#include <algorithm>
#include <cmath>

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
// Scales a to unit length; false when it is too short to have a direction.
bool Normalize(V3& a, double tiny) {
    const double l = Len(a);
    // Written as a negated comparison so that a NaN length also fails; on failure a is left
    // unscaled.
    if (!(l > tiny)) return false;
    a = {a.x / l, a.y / l, a.z / l};
    return true;
}
V3 Column(const g3d_XForm& j, int c) { return {j.M(0, c), j.M(1, c), j.M(2, c)}; }
V3 Point(const double* xyz, int i) { return {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]}; }

bool SurfaceIsInverted(const shp_Topology& s, const double* xyz) {
    // A length counts as zero relative to the element's extent.
    double extent = 0;
    for (int i = 1; i < s.NumNodes(); ++i) extent = std::max(extent, Len(Sub(Point(xyz, i), Point(xyz, 0))));
    // With an extent of 50 the limit is 5e-11. The floor keeps it above zero when all nodes
    // coincide.
    const double tiny = 1e-12 * std::max(extent, 1e-300);

    double xi[3];
    s.IsoParCentroidLocation(xi);
    g3d_XForm j = s.ShapeFunctionJacobian(xi, xyz);
    V3 u = Column(j, 0), v = Column(j, 1);
    if (!Normalize(u, tiny) || !Normalize(v, tiny)) return true;
    V3 n = Cross(u, v);
    // u and v have unit length, so this is the sine of the angle between them; 0.01 is about 0.6
    // degrees from parallel.
    if (Len(n) < 0.01) return true;
    Normalize(n, 0.0);

    const int corners = s.NumFaceCorners(0);
    int corner[4] = {0, 0, 0, 0}, mid[4] = {-1, -1, -1, -1};
    for (int k = 0; k < corners; ++k) {
        int nodes[3];
        const int m = s.EdgeConnectivity(0, k, nodes);
        if (m == 0) return true;
        corner[k] = nodes[0];
        // Three nodes on an edge mean the middle one is the mid-side node; otherwise mid stays -1
        // and the corners are used instead.
        if (m == 3) mid[k] = nodes[1];
    }
    for (int k = 0; k < corners; ++k) {
        if (mid[k] < 0) continue;
        s.GetNodeIsoCoords(mid[k], xi);
        j = s.ShapeFunctionJacobian(xi, xyz);
        u = Column(j, 0);
        v = Column(j, 1);
        Normalize(u, tiny);
        Normalize(v, tiny);
        V3 c = Cross(u, v);
        if (Len(c) < 0.01) return true;
        Normalize(c, 0.0);
        if (Dot(n, c) < 0) return true;
    }
    for (int k = 0; k < corners; ++k) {
        const int prevK = (k + corners - 1) % corners;
        const int prev = mid[prevK] >= 0 ? mid[prevK] : corner[prevK];
        const int next = mid[k] >= 0 ? mid[k] : corner[(k + 1) % corners];
        V3 a = Sub(Point(xyz, prev), Point(xyz, corner[k]));
        V3 b = Sub(Point(xyz, next), Point(xyz, corner[k]));
        if (!Normalize(a, tiny) || !Normalize(b, tiny)) return true;
        // Next crossed with previous follows the face's own direction. At corner (0,0) with next
        // (1,0) and previous (0,1) it gives +z, as the centroid normal of that square does; a
        // re-entrant corner gives -z and fails below.
        V3 c = Cross(b, a);
        if (Len(c) < 0.01) return true;
        Normalize(c, 0.0);
        if (Dot(n, c) < 0) return true;
    }
    return false;
}

}  // namespace

int shp_NodalJacobianDeterminants(const shp_Topology& shape, const double* xyz, double* dets) {
    for (int i = 0; i < shape.NumNodes(); ++i) {
        double xi[3];
        shape.GetNodeIsoCoords(i, xi);
        dets[i] = shape.ShapeFunctionJacobian(xi, xyz).Determinant();
    }
    return shape.NumNodes();
}

int shp_NodalJacobians::Determinants(const double* xyz, double* dets) const {
    const int n = m_Shape.NumNodes();
    // The first call fills the mutable cache although the method is const; later calls with other
    // positions reuse it.
    if (!m_Ready) {
        for (int i = 0; i < n; ++i) {
            double xi[3];
            m_Shape.GetNodeIsoCoords(i, xi);
            m_Shape.ShapeFunctionDerivatives(xi, m_Derivatives[i]);
        }
        m_Ready = true;
    }
    for (int i = 0; i < n; ++i) dets[i] = m_Shape.JacobianFromDerivatives(m_Derivatives[i], xyz).Determinant();
    return n;
}

bool shp_ElementIsInverted(const shp_Topology& shape, const double* xyz) {
    const int kind = shape.DimensionKind();
    if (kind <= 1) return false;
    if (kind == 2) return SurfaceIsInverted(shape, xyz);
    for (int i = 0; i < shape.NumNodes(); ++i) {
        double xi[3];
        shape.GetNodeIsoCoords(i, xi);
        // The negated test makes zero and NaN determinants count as inverted too.
        if (!(shape.ShapeFunctionJacobian(xi, xyz).Determinant() > 0.0)) return true;
    }
    return false;
}
