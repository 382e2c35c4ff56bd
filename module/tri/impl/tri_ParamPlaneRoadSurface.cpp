// The road's way back to the surface: triangles that stand off a curved face get nodes at their
// middles, and the packed result takes each node's point on the surface.
#include "tri/impl/tri_ParamPlaneRoad.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"

// The point of the surface at a point of the virtual plane.
gsl_Point tri_ParamPlaneRoad::OnSurface(const gsl_Point& x) const {
    gsl_Point p;
    m_Face->EvaluatePositionAtUV(p, m_Plane.U(x.X()), m_Plane.V(x.Y()));
    return p;
}

bool tri_ParamPlaneRoad::HoldsToSurface() const { return m_Face->Type() != 1 && m_Sag > 0.0; }

// Whether the triangle (its corners on the surface given) stands more than 60 degrees off the
// surface's normal at a corner, the bound past which the face's road refuses it as cutting
// across the face. Where the radius is small against the element size the sag limit holds
// nothing: a triangle spanning a half cylinder from one straight edge to the other stands on
// edge with its middle well within that sag of the surface.
bool tri_ParamPlaneRoad::Across(int e, const gsl_Point (&corner)[3]) const {
    const gsl_Vector n = gsl_Vector(corner[1].X() - corner[0].X(), corner[1].Y() - corner[0].Y(), corner[1].Z() - corner[0].Z())
                             .Cross(gsl_Vector(corner[2].X() - corner[0].X(), corner[2].Y() - corner[0].Y(),
                                               corner[2].Z() - corner[0].Z()));
    for (int k = 0; k < 3; ++k) {
        const gsl_Point& x = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, k));
        gsl_Vector f;
        // No normal at a singular point (a cone's apex): nothing to lean against.
        if (m_Face->EvaluateNormalChkAtUV(f, m_Plane.U(x.X()), m_Plane.V(x.Y())) == 0) continue;
        const double lengths = std::sqrt(n.SquaredLength() * f.SquaredLength());
        if (lengths > 0.0 && std::fabs(n.Dot(f)) < 0.5 * lengths) return true;
    }
    return false;
}

// The refiner sizes triangles in the plane; on a curved face a triangle of the size may still
// stand off the surface (a half cylinder between two straight edges, whose two triangles span
// the half circle). A triangle whose middle lies clearly further from the surface than the
// sag limit of the size gets a node there, in passes, each followed by Delaunay swaps.
void tri_ParamPlaneRoad::HoldToSurface() {
    if (!HoldsToSurface()) return;
    // Triangles sized to the curvature's limit sag about that much at their middles; only
    // those that stand clearly further off (half as far again) were missed by the sizes.
    const double limit = 1.5 * m_Sag * m_Size;
    constexpr int kPasses = 8;
    for (int pass = 0; pass < kPasses; ++pass) {
        int inserted = 0;
        const int last = m_Refiner.LastElement();
        for (int e = 0; e <= last; ++e) {
            if (!m_Refiner.Element(e)) continue;
            gsl_Point corner[3];
            double mx = 0, my = 0, cx = 0, cy = 0, cz = 0;
            for (int k = 0; k < 3; ++k) {
                const gsl_Point& x = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, k));
                corner[k] = OnSurface(x);
                mx += x.X() / 3, my += x.Y() / 3;
                cx += corner[k].X() / 3, cy += corner[k].Y() / 3, cz += corner[k].Z() / 3;
            }
            const gsl_Point middle(mx, my, 0.0);
            if (OnSurface(middle).GetDistance(gsl_Point(cx, cy, cz)) <= limit && !Across(e, corner)) continue;
            // A boundary side that itself stands off the surface (an edge with too few seeds
            // for its curvature) is the edge's to mend: nodes inside would only make slivers.
            bool offBoundary = false;
            for (int k = 0; k < 3 && !offBoundary; ++k) {
                if (m_Refiner.BackgroundMesh()->AdjElem(e, k) >= 0) continue;
                const gsl_Point &a = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, k)),
                                &b = m_Refiner.NodeCoord(m_Refiner.ElemNode(e, (k + 1) % 3));
                const gsl_Point &pa = corner[k], &pb = corner[(k + 1) % 3];
                const gsl_Point chord((pa.X() + pb.X()) / 2, (pa.Y() + pb.Y()) / 2, (pa.Z() + pb.Z()) / 2);
                offBoundary = OnSurface(gsl_Point((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2, 0.0)).GetDistance(chord) > limit;
            }
            if (offBoundary) continue;
            if (m_Refiner.InsertPoint(&middle, e, m_InsideSize, false) >= 0) ++inserted;
        }
        if (inserted == 0) break;
        m_Refiner.MakeAllNodesOptimal(tri_DELAUNAY);
    }
}

namespace {

// A plane's points are an affine map of its parameters: from three of the kernel's points
// over the range the inside nodes span, checked against the kernel at its fourth corner and
// its middle; the kernel's own evaluation for every node (a call through the flat interface
// each) was a twentieth of the road at a million triangles. False where the map does not hold
// (a face that is no plane, or a plane whose parameters are not affine).
struct AffineSurface {
    gsl_Point o{0, 0, 0};
    double du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
    gsl_Point At(double u, double v) const {
        return {o.X() + u * du[0] + v * dv[0], o.Y() + u * du[1] + v * dv[1], o.Z() + u * du[2] + v * dv[2]};
    }
};
bool AffineOver(const gml_FaceGI* face, double u0, double u1, double v0, double v1, AffineSurface& map) {
    if (face->Type() != 1 || !(u1 > u0) || !(v1 > v0)) return false;
    gsl_Point a(0, 0, 0), b(0, 0, 0), c(0, 0, 0);
    face->EvaluatePositionAtUV(a, u0, v0);
    face->EvaluatePositionAtUV(b, u1, v0);
    face->EvaluatePositionAtUV(c, u0, v1);
    const double bu[3] = {(b.X() - a.X()) / (u1 - u0), (b.Y() - a.Y()) / (u1 - u0), (b.Z() - a.Z()) / (u1 - u0)};
    const double bv[3] = {(c.X() - a.X()) / (v1 - v0), (c.Y() - a.Y()) / (v1 - v0), (c.Z() - a.Z()) / (v1 - v0)};
    for (int k = 0; k < 3; ++k) map.du[k] = bu[k], map.dv[k] = bv[k];
    map.o = gsl_Point(a.X() - u0 * bu[0] - v0 * bv[0], a.Y() - u0 * bu[1] - v0 * bv[1], a.Z() - u0 * bu[2] - v0 * bv[2]);
    const double span = a.GetDistance(b) + a.GetDistance(c) + std::fabs(a.X()) + std::fabs(a.Y()) + std::fabs(a.Z());
    for (const auto& [u, v] : {std::pair{u1, v1}, std::pair{0.5 * (u0 + u1), 0.5 * (v0 + v1)}, std::pair{u1, 0.5 * (v0 + v1)}}) {
        gsl_Point k(0, 0, 0);
        face->EvaluatePositionAtUV(k, u, v);
        if (!(k.GetDistance(map.At(u, v)) <= 1e-13 * span)) return false;
    }
    return true;
}

}  // namespace

// The packed result: boundary nodes at their curve points, the others mapped to the surface.
template <class Source>
void tri_ParamPlaneRoad::Pack(const Source& r, std::vector<gsl_Point>& nodes,
                              std::vector<std::array<int, 3>>& triangles, std::vector<char>& boundary,
                              std::vector<std::array<double, 2>>& params) {
    // The packed numbers of the nodes in slot order (the refiner's packing map); the elements
    // are numbered as they come, so that no map of them sits beside the mesh at the peak.
    std::vector<int> nodeMap(static_cast<std::size_t>(r.LastNode() + 1), -1);
    int packed = 0;
    for (int n = 0; n <= r.LastNode(); ++n)
        if (r.Present(n)) nodeMap[static_cast<std::size_t>(n)] = packed++;
    nodes.assign(static_cast<std::size_t>(packed), gsl_Point(0, 0, 0));
    boundary.assign(nodes.size(), 0);
    params.assign(nodes.size(), {0.0, 0.0});
    auto onCurve = [&](int n) {
        return static_cast<std::size_t>(n) < m_HasCurvePoint.size() && m_HasCurvePoint[static_cast<std::size_t>(n)] &&
               !r.Interior(n);
    };
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (int n = 0; n <= r.LastNode(); ++n)
        if (r.Present(n) && !onCurve(n)) {
            const double u = m_Plane.U(r.X(n)), v = m_Plane.V(r.Y(n));
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
    AffineSurface map;
    const bool affine = packed > 64 && AffineOver(m_Face, u0, u1, v0, v1, map);
    for (int n = 0; n <= r.LastNode(); ++n) {
        if (!r.Present(n) || nodeMap[static_cast<std::size_t>(n)] < 0) continue;
        const auto i = static_cast<std::size_t>(nodeMap[static_cast<std::size_t>(n)]);
        params[i] = {m_Plane.U(r.X(n)), m_Plane.V(r.Y(n))};
        if (onCurve(n)) {
            nodes[i] = m_OnCurve[static_cast<std::size_t>(n)];
            boundary[i] = 1;
        } else if (affine) {
            nodes[i] = map.At(m_Plane.U(r.X(n)), m_Plane.V(r.Y(n)));
        } else {
            m_Face->EvaluatePositionAtUV(nodes[i], m_Plane.U(r.X(n)), m_Plane.V(r.Y(n)));
        }
    }
    triangles.clear();
    triangles.reserve(static_cast<std::size_t>(r.Elements()));
    for (int e = 0; e <= r.LastElement(); ++e)
        if (r.HasElement(e))
            triangles.push_back({nodeMap[static_cast<std::size_t>(r.ElemNode(e, 0))],
                                 nodeMap[static_cast<std::size_t>(r.ElemNode(e, 1))],
                                 nodeMap[static_cast<std::size_t>(r.ElemNode(e, 2))]});
}

template void tri_ParamPlaneRoad::Pack(const MeshSource&, std::vector<gsl_Point>&, std::vector<std::array<int, 3>>&,
                                       std::vector<char>&, std::vector<std::array<double, 2>>&);
template void tri_ParamPlaneRoad::Pack(const PlaneSource&, std::vector<gsl_Point>&, std::vector<std::array<int, 3>>&,
                                       std::vector<char>&, std::vector<std::array<double, 2>>&);
