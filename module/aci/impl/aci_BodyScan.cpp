/*
 * Decides whether a body is flat within a tolerance and computes the transform that lays it on z =
 * 0, using its own small vector arithmetic. The plane comes from the first face, or from the edge
 * and vertex points when there are no faces, and the remaining faces and all points are then
 * checked against it. The same points finally give the shift that removes negative x.
 */
#include "aci/impl/aci_BodyScan.h"

#include <cmath>
#include <vector>

#include "aci/impl/aci_GeometricModel.h"
#include "cax/impl/cax_Types.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace aci_scan {

namespace {
struct V3 {
    double x, y, z;
};
V3 Sub(const SPAposition& a, const SPAposition& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
// A zero vector has no direction; z is returned so that nothing is divided by zero.
V3 Unit(const V3& a) {
    const double l = Len(a);
    return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 0, 1};
}

void Identity(cax_Transform& t) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.m[i][j] = i == j ? 1.0 : 0.0;
}

// The points that decide planarity: edge ends and three inner points of every edge with a curve,
// and the vertices of edges without one.
void BodyPoints(BODY* body, std::vector<SPAposition>& pts) {
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.iteration_count(); ++i) {
        const EDGE* e = static_cast<const EDGE*>(edges[i]);
        if (e->start()) pts.push_back(e->start_pos());
        if (e->end()) pts.push_back(e->end_pos());
        if (!e->geometry()) continue;
        const SPAinterval r = e->param_range();
        if (!r.finite()) continue;
        for (double f : {0.25, 0.5, 0.75}) {
            // A range of 2 to 6 gives 3, 4 and 5; for a reversed edge the curve is evaluated at
            // the negated value.
            const double t = r.start_pt() + f * (r.end_pt() - r.start_pt());
            pts.push_back(e->geometry()->equation().eval_position(e->sense() == FORWARD ? t : -t));
        }
    }
    // Adds every vertex that has a point, so edge ends appear again. Repeats are harmless, because
    // the points are only used for distances and extremes.
    ENTITY_LIST vertices;
    api_get_vertices(body, vertices);
    for (int i = 0; i < vertices.iteration_count(); ++i)
        if (const APOINT* p = static_cast<const VERTEX*>(vertices[i])->geometry()) pts.push_back(p->coords());
}

// The plane that the points span: a reference point and a unit normal (the normal nearest z for
// collinear points, z for fewer than two distinct points).
void PlaneOfPoints(const std::vector<SPAposition>& pts, SPAposition& ref, V3& n) {
    ref = pts.empty() ? SPAposition(0, 0, 0) : pts[0];
    n = {0, 0, 1};
    // The point farthest from the first one gives the most stable direction for the line u.
    std::size_t far = 0;
    double best = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (const double d = Len(Sub(pts[i], ref)); d > best) best = d, far = i;
    // All points coincide, so the default normal z stands.
    if (best <= 1e-12) return;
    const V3 u = Unit(Sub(pts[far], ref));
    double area = 0;
    V3 normal{0, 0, 0};
    for (const SPAposition& p : pts) {
        // As u has unit length, the length of this product is the point's distance from the line;
        // the point farthest off the line fixes the normal.
        const V3 c = Cross(u, Sub(p, ref));
        if (const double l = Len(c); l > area) area = l, normal = c;
    }
    if (area > 1e-9) {
        n = Unit(normal);
    } else {   // collinear: the normal nearest z that is perpendicular to the line
        const V3 z{0, 0, 1};
        // This is the part of z perpendicular to u. For a line along x it gives (0, 0, 1); for a
        // line along z it vanishes and x is taken.
        const V3 c = Cross(Cross(u, z), u);
        n = Len(c) > 1e-12 ? Unit(c) : V3{1, 0, 0};
    }
    // Keeps the normal in the upper half space, so (0, 0, -1) becomes (0, 0, 1) and a plane
    // parallel to XY needs no rotation.
    if (n.z < 0) n = {-n.x, -n.y, -n.z};
}
}  // namespace

bool AnalyzePlanarBody(BODY* body, double tol, bool& placed, cax_Transform& placement, cax_Transform& shift) {
    placed = false;
    if (!body) return false;
    // Faces and points are read in final coordinates after this. No bracket is opened here, so the
    // folding lasts unless the caller undoes it.
    api_change_body_trans(body, nullptr);
    SPAposition ref(0, 0, 0);
    V3 n{0, 0, 1};
    bool havePlane = false;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.iteration_count(); ++i) {
        const FACE* f = static_cast<const FACE*>(faces[i]);
        if (!(f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE)) return false;   // a solid face
        const SURFACE* s = f->geometry();
        if (!s || s->identity(2) != PLANE_TYPE) return false;
        const plane& pl = static_cast<const plane&>(s->equation());
        const SPAunit_vector pn = pl.normal();
        V3 fn{pn.x(), pn.y(), pn.z()};
        // The first face sets the reference plane, its normal turned upwards; later faces are only
        // compared with it.
        if (!havePlane) {
            ref = pl.root_point();
            n = fn.z < 0 ? V3{-fn.x, -fn.y, -fn.z} : fn;
            havePlane = true;
            continue;
        }
        // The length of the product is the sine of the angle between the normals, so a face with
        // the opposite normal passes as parallel.
        if (Len(Cross(n, fn)) > SPAresnor * 1e4) return false;   // not parallel
        // Parallel faces must also lie at the same height along n: a root point 3 above the
        // reference plane fails for any tolerance below 3.
        if (std::fabs(Dot(Sub(pl.root_point(), ref), n)) > tol) return false;
    }
    std::vector<SPAposition> pts;
    BodyPoints(body, pts);
    if (!havePlane) PlaneOfPoints(pts, ref, n);
    // Checks the points even when the faces agree, so wire edges that leave the plane are caught.
    // A body with no faces and no points passes with an identity placement.
    for (const SPAposition& p : pts)
        if (std::fabs(Dot(Sub(p, ref), n)) > tol) return false;

    // Placement: rotation taking n onto z about an axis through ref, then ref.z to 0.
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const V3 z{0, 0, 1};
    const V3 axis = Cross(n, z);
    const double s = Len(axis);
    const double c = Dot(n, z);
    // Both vectors are unit length, so s and c are the sine and cosine of the angle. Below the
    // kernel's angular resolution r stays the identity, which avoids normalising a vanishing axis.
    if (std::atan2(s, c) >= SPAresnor) {
        const V3 k = Unit(axis);
        // K is the cross product matrix of the axis, and the rotation is I + s K + (1 - c) K K.
        // For n = (1, 0, 0) the axis is (0, -1, 0) with s = 1 and c = 0, and the result maps n to
        // (0, 0, 1).
        const double K[3][3] = {{0, -k.z, k.y}, {k.z, 0, -k.x}, {-k.y, k.x, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double kk = 0;
                for (int m = 0; m < 3; ++m) kk += K[i][m] * K[m][j];
                r[i][j] = (i == j ? 1.0 : 0.0) + s * K[i][j] + (1 - c) * kk;
            }
    }
    const double p[3] = {ref.x(), ref.y(), ref.z()};
    Identity(placement);
    for (int i = 0; i < 3; ++i) {
        // Builds p - r p, the translation that keeps ref fixed under the rotation.
        double t = p[i];
        for (int j = 0; j < 3; ++j) {
            placement.m[i][j] = r[i][j];
            t -= r[i][j] * p[j];
        }
        placement.m[i][3] = t;
    }
    // Since ref has not moved, subtracting its z brings the plane to 0; ref (1, 2, 5) without
    // rotation gives the translation (0, 0, -5).
    placement.m[2][3] -= ref.z();
    placed = true;
    double minX = 0;
    bool negative = false;
    for (const SPAposition& q : pts) {
        // Only the first row is needed, because just the placed x matters.
        const double x = placement.m[0][0] * q.x() + placement.m[0][1] * q.y() + placement.m[0][2] * q.z() +
                         placement.m[0][3];
        if (x < minX) minX = x, negative = true;
    }
    // A smallest x of -3 gives a shift of +3; without negative x the caller's shift is not
    // written.
    if (negative) {
        Identity(shift);
        shift.m[0][3] = -minX;
    }
    return true;
}

}  // namespace aci_scan
