// A plane face's loops triangulated in its parameter plane, for a face the engine's mesher makes
// nothing of: loops that touch at a vertex they share (a hole tangent to the outline), which its
// wire check takes for loops that cross.
#include "kernel/facet/facet_planar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Geom2d_Curve.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

namespace facet_detail {

namespace {

// Ear clipping takes time with the square of the corners, with their cube at worst (a polygon
// of reflex corners), and the check that no two sides cross with their square: a plane of more
// is left unmeshed.
constexpr std::size_t kMostCorners = 2000;

struct uv {
    double u = 0.0, v = 0.0;
};

double cross(const uv& o, const uv& a, const uv& b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); }

double loop_area(const std::vector<int>& loop, const std::vector<uv>& at) {
    double a = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const uv& p = at[loop[i]];
        const uv& q = at[loop[(i + 1) % loop.size()]];
        a += p.u * q.v - q.u * p.v;
    }
    return 0.5 * a;
}

// Whether the segments ab and cd cross at a point inside both (touching at an end is no crossing).
bool segments_cross(const uv& a, const uv& b, const uv& c, const uv& d) {
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether the segment from node a to node b crosses a side of the polygon (nodes by index into
// the positions; a node may stand at several corners, where loops touch or at a bridge's ends).
bool crosses_any(const std::vector<int>& poly, const std::vector<uv>& at, int a, int b) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const int c = poly[i], d = poly[(i + 1) % poly.size()];
        if (c == a || c == b || d == a || d == b) continue;
        if (segments_cross(at[a], at[b], at[c], at[d])) return true;
    }
    return false;
}

// The holes joined into the outer loop (counter-clockwise; the holes clockwise): a hole that
// shares a node with the polygon is spliced in there, any other through a bridge from its
// rightmost node to the nearest node of the polygon it sees.
bool join_holes(std::vector<int>& poly, std::vector<std::vector<int>> holes, const std::vector<uv>& at) {
    std::sort(holes.begin(), holes.end(), [&at](const std::vector<int>& x, const std::vector<int>& y) {
        const auto right = [&at](const std::vector<int>& l) {
            double m = -1e300;
            for (int n : l) m = std::max(m, at[n].u);
            return m;
        };
        return right(x) > right(y);
    });
    for (const std::vector<int>& hole : holes) {
        bool spliced = false;
        for (std::size_t i = 0; i < poly.size() && !spliced; ++i)
            for (std::size_t k = 0; k < hole.size() && !spliced; ++k) {
                if (poly[i] != hole[k]) continue;
                // ... poly[i], hole[k+1], ..., hole[k-1], hole[k] (= poly[i]), poly[i+1] ...
                std::vector<int> in;
                for (std::size_t j = 1; j <= hole.size(); ++j) in.push_back(hole[(k + j) % hole.size()]);
                poly.insert(poly.begin() + static_cast<std::ptrdiff_t>(i) + 1, in.begin(), in.end());
                spliced = true;
            }
        if (spliced) continue;
        std::size_t m = 0;
        for (std::size_t k = 1; k < hole.size(); ++k)
            if (at[hole[k]].u > at[hole[m]].u) m = k;
        const int from = hole[m];
        std::size_t best = poly.size();
        double best_d = 1e300;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const double du = at[poly[i]].u - at[from].u, dv = at[poly[i]].v - at[from].v;
            const double d = du * du + dv * dv;
            if (d >= best_d || crosses_any(poly, at, from, poly[i]) || crosses_any(hole, at, from, poly[i])) continue;
            best = i;
            best_d = d;
        }
        if (best == poly.size()) return false;
        std::vector<int> in;
        for (std::size_t j = 0; j <= hole.size(); ++j) in.push_back(hole[(m + j) % hole.size()]);
        in.push_back(poly[best]);
        poly.insert(poly.begin() + static_cast<std::ptrdiff_t>(best) + 1, in.begin(), in.end());
    }
    return true;
}

// Whether p lies inside the triangle abc (counter-clockwise), its sides included.
bool inside_triangle(const uv& p, const uv& a, const uv& b, const uv& c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a weakly simple counter-clockwise polygon: a corner is cut off where it turns
// left and no other corner not at one of its three positions lies in its triangle.
bool clip_ears(std::vector<int> poly, const std::vector<uv>& at, std::vector<std::array<int, 3>>& tris) {
    while (poly.size() > 3) {
        const std::size_t n = poly.size();
        bool cut = false;
        for (std::size_t i = 0; i < n && !cut; ++i) {
            const int a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            if (!(cross(at[a], at[b], at[c]) > 0)) continue;
            bool empty = true;
            for (std::size_t k = 0; k < n && empty; ++k) {
                const int p = poly[k];
                if (p == a || p == b || p == c) continue;
                const uv& q = at[p];
                const auto same = [&q](const uv& r) { return q.u == r.u && q.v == r.v; };
                if (same(at[a]) || same(at[b]) || same(at[c])) continue;
                empty = !inside_triangle(q, at[a], at[b], at[c]);
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        // What is left turns nowhere (a sliver of collinear corners) or is not simple.
        if (!cut) return false;
    }
    if (poly.size() == 3 && cross(at[poly[0]], at[poly[1]], at[poly[2]]) > 0) tris.push_back({poly[0], poly[1], poly[2]});
    return true;
}

}  // namespace

bool planar_loops_mesh(const TopoDS_Face& F, double deflection, double angle, Handle(Poly_Triangulation)& tri,
                       std::vector<Handle(Poly_PolygonOnTriangulation)>& polys) {
    try {
        const BRepAdaptor_Surface S(F, Standard_False);
        if (S.GetType() != GeomAbs_Plane) return false;
        std::vector<uv> at;
        std::vector<gp_Pnt> xyz;
        TopTools_IndexedMapOfShape vertices;
        std::vector<int> vertex_node;
        const auto node_of_vertex = [&](const TopoDS_Vertex& V, const gp_Pnt2d& p) {
            int i = vertices.FindIndex(V);
            if (i == 0) {
                i = vertices.Add(V);
                at.push_back({p.X(), p.Y()});
                xyz.push_back(BRep_Tool::Pnt(V));
                vertex_node.push_back(static_cast<int>(at.size()) - 1);
            }
            return vertex_node[static_cast<std::size_t>(i) - 1];
        };
        // Each edge's nodes along its curve's parameter, with the parameters, once per edge.
        struct chain {
            std::vector<int> nodes;
            std::vector<double> params;
        };
        std::map<const void*, chain> chains;
        const auto chain_of = [&](const TopoDS_Edge& E) -> const chain* {
            const void* key = E.TShape().get();
            if (auto it = chains.find(key); it != chains.end()) return &it->second;
            if (BRep_Tool::Degenerated(E) || !BRep_Tool::SameParameter(E) || !BRep_Tool::SameRange(E)) return nullptr;
            double f = 0.0, l = 0.0;
            const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, F, f, l);
            if (pc.IsNull()) return nullptr;
            const BRepAdaptor_Curve C(E);
            GCPnts_TangentialDeflection d(C, C.FirstParameter(), C.LastParameter(), angle, deflection, 2);
            if (d.NbPoints() < 2) return nullptr;
            TopoDS_Vertex V1, V2;
            TopExp::Vertices(TopoDS::Edge(E.Oriented(TopAbs_FORWARD)), V1, V2);
            if (V1.IsNull() || V2.IsNull()) return nullptr;
            chain c;
            for (int j = 1; j <= d.NbPoints(); ++j) {
                const double t = d.Parameter(j);
                const gp_Pnt2d p = pc->Value(t);
                c.params.push_back(t);
                if (j == 1) c.nodes.push_back(node_of_vertex(V1, p));
                else if (j == d.NbPoints()) c.nodes.push_back(node_of_vertex(V2, p));
                else {
                    at.push_back({p.X(), p.Y()});
                    xyz.push_back(d.Value(j));
                    c.nodes.push_back(static_cast<int>(at.size()) - 1);
                }
            }
            return &chains.emplace(key, std::move(c)).first->second;
        };
        std::vector<std::vector<int>> loops;
        for (TopExp_Explorer w(F, TopAbs_WIRE); w.More(); w.Next()) {
            std::vector<int> loop;
            for (BRepTools_WireExplorer ex(TopoDS::Wire(w.Current()), F); ex.More(); ex.Next()) {
                const TopoDS_Edge& E = ex.Current();
                const chain* c = chain_of(E);
                if (!c) return false;
                std::vector<int> along = c->nodes;
                if (E.Orientation() == TopAbs_REVERSED) std::reverse(along.begin(), along.end());
                if (!loop.empty() && loop.back() != along.front()) return false;
                loop.insert(loop.end(), along.begin() + (loop.empty() ? 0 : 1), along.end());
            }
            if (loop.size() < 2 || loop.front() != loop.back()) return false;
            loop.pop_back();
            loops.push_back(std::move(loop));
        }
        std::size_t corners = 0;
        for (const std::vector<int>& loop : loops) corners += loop.size();
        if (loops.empty() || corners > kMostCorners) return false;
        // The outer loop is the one of most area; the holes run the other way round.
        std::size_t outer = 0;
        for (std::size_t i = 1; i < loops.size(); ++i)
            if (std::fabs(loop_area(loops[i], at)) > std::fabs(loop_area(loops[outer], at))) outer = i;
        std::vector<int> poly = loops[outer];
        if (loop_area(poly, at) < 0) std::reverse(poly.begin(), poly.end());
        std::vector<std::vector<int>> holes;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            if (i == outer) continue;
            holes.push_back(loops[i]);
            if (loop_area(holes.back(), at) > 0) std::reverse(holes.back().begin(), holes.back().end());
        }
        // Loops whose sides cross are not a face this can mesh.
        for (std::size_t i = 0; i < loops.size(); ++i)
            for (std::size_t k = 0; k < loops[i].size(); ++k) {
                const int a = loops[i][k], b = loops[i][(k + 1) % loops[i].size()];
                for (std::size_t j = i; j < loops.size(); ++j)
                    if (crosses_any(loops[j], at, a, b)) return false;
            }
        if (!join_holes(poly, holes, at)) return false;
        std::vector<std::array<int, 3>> tris;
        if (!clip_ears(poly, at, tris) || tris.empty()) return false;
        // Nothing is handed back unless all of it is made.
        std::vector<Handle(Poly_PolygonOnTriangulation)> made;
        for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next()) {
            const auto found = chains.find(ex.Current().TShape().get());
            if (found == chains.end()) return false;
            const chain& c = found->second;
            const int n = static_cast<int>(c.nodes.size());
            TColStd_Array1OfInteger nodes(1, n);
            TColStd_Array1OfReal params(1, n);
            for (int j = 0; j < n; ++j) nodes(j + 1) = c.nodes[static_cast<std::size_t>(j)] + 1, params(j + 1) = c.params[static_cast<std::size_t>(j)];
            made.push_back(new Poly_PolygonOnTriangulation(nodes, params));
        }
        tri = new Poly_Triangulation(static_cast<int>(at.size()), static_cast<int>(tris.size()), Standard_True);
        for (std::size_t i = 0; i < at.size(); ++i) {
            tri->SetNode(static_cast<int>(i) + 1, xyz[i]);
            tri->SetUVNode(static_cast<int>(i) + 1, gp_Pnt2d(at[i].u, at[i].v));
        }
        for (std::size_t t = 0; t < tris.size(); ++t)
            tri->SetTriangle(static_cast<int>(t) + 1, Poly_Triangle(tris[t][0] + 1, tris[t][1] + 1, tris[t][2] + 1));
        polys = std::move(made);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace facet_detail
