// The face's own road through the library's free face mesher.
#include "pmj/impl/pmj_FreeFaceRoad.h"

#include <algorithm>
#include <cmath>
#include <array>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "btr/impl/btr_Mesh.h"
#include "pmj/impl/pmj_BoundaryAnchors.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceFeet.h"
#include "tri/impl/tri_FineFaceRoad.h"
#include "tri/impl/tri_FreeFaceMesher.h"
#include "tri/impl/tri_FrontFaceRoad.h"
#include "tri/impl/tri_StoredFlatness.h"

namespace {

// The longest side k (from t[k] to t[k + 1]) of a triangle whose height over it is a millionth
// of it or less, or -1 when the triangle is not that flat. Judged as the surface stores the
// nodes (single precision): a small triangle far from the origin can keep a height in double
// precision and still lie on one line once joined.
int FlatSide(const btr_Mesh& mesh, const std::array<int, 3>& t) {
    auto at = [&](int n) {
        const gsl_Point p = mesh.Node(n)->Coord();
        return std::array<double, 3>{p.X(), p.Y(), p.Z()};
    };
    int k = 0;
    const double height = tri_StoredFlatness(at(t[0]), at(t[1]), at(t[2]), &k);
    return height > tri_kFlatHeight ? -1 : k;
}

// A triangle of three boundary nodes on one straight edge, the middle one a little inside the
// chord of the others in the parameter plane, goes flat when its nodes are put at their seeds.
// Its neighbour across the chord is split at the middle node instead, and the flat one goes.
void DropFlatBoundaryTriangles(const btr_Mesh& mesh, const std::vector<char>& boundary,
                               std::vector<std::array<int, 3>>& triangles) {
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto t = triangles[i];
        if (t[0] < 0 || !boundary[static_cast<std::size_t>(t[0])] || !boundary[static_cast<std::size_t>(t[1])] ||
            !boundary[static_cast<std::size_t>(t[2])])
            continue;
        const int k = FlatSide(mesh, t);
        if (k < 0) continue;
        const int a = t[k], b = t[(k + 1) % 3], m = t[(k + 2) % 3];
        // The neighbour across a-b runs b -> a.
        for (std::size_t o = 0; o < triangles.size(); ++o) {
            auto& n = triangles[o];
            if (o == i || n[0] < 0) continue;
            for (int j = 0; j < 3; ++j) {
                if (n[j] != b || n[(j + 1) % 3] != a) continue;
                const int x = n[(j + 2) % 3];
                n = {b, m, x};
                triangles.push_back({m, a, x});
                triangles[i] = {-1, -1, -1};
                j = 3;
                o = triangles.size();
            }
        }
    }
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(), [](const auto& t) { return t[0] < 0; }),
                    triangles.end());
}

}  // namespace

namespace {

bool MeshFreeFaceOnce(const gml_FaceGI& face, double size, double sag, double smallest, const tri_SizeLimit* limit,
                      bool claim, FreeFaceMesh& out, std::string& why);

// The smallest corner angle (degrees) of the mesh's triangles on the surface; 180 for none.
double SurfaceRoadSmallestAngle(const btr_Mesh& mesh) {
    double worst = 180.0;
    for (int e = 0; e < mesh.NumElements(); ++e)
        if (const btr_Element* t = mesh.Element(e))
            worst = std::min(worst, tri_SmallestAngle(mesh.Node(t->ElemNode(0))->Coord(), mesh.Node(t->ElemNode(1))->Coord(),
                                                      mesh.Node(t->ElemNode(2))->Coord()));
    return worst;
}

// The face meshed on its surface by a road of the kind of tri_FineFaceRoad (its fine
// triangulation remeshed) or tri_FrontFaceRoad (an advancing front from its boundary nodes),
// its boundary nodes at the seeds.
template <class Road>
bool MeshOnSurface(const gml_FaceGI& face, double size, double sag, double smallest, const tri_SizeLimit* limit,
                   FreeFaceMesh& out, std::string& why) {
    out = FreeFaceMesh();
    Road road(&face, sag);
    road.SetSizeLimit(limit);
    road.SetSmallestSize(smallest);
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        std::vector<double> xyz;
        if (!EdgeSeeds(*coedges[i], xyz)) continue;
        std::vector<gsl_Point> points;
        for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) points.emplace_back(xyz[k], xyz[k + 1], xyz[k + 2]);
        road.SetSeeds(coedges[i], std::move(points));
    }
    if (coedges) mem_Free(coedges);
    try {
        if (!road.Mesh(size, why)) return false;
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        why = std::string("the road failed: ") + e.AsString().CStr();
        return false;
    }
    out.mesh = std::make_unique<btr_Mesh>(static_cast<int>(road.Nodes().size()), static_cast<int>(road.Triangles().size()));
    for (const gsl_Point& p : road.Nodes()) out.mesh->AddNode(new btr_Node(p.X(), p.Y(), p.Z()));
    out.boundary = road.OnBoundary();
    out.params = road.Params();
    const std::vector<std::array<int, 3>>& kept = road.Triangles();
    // Points of the road left on a straight edge without being its boundary nodes make triangles
    // of no area there, which no swap mends and the tetrahedra refuse: the next road goes.
    const auto flat = std::count_if(kept.begin(), kept.end(), [&](const auto& t) { return FlatSide(*out.mesh, t) >= 0; });
    if (flat > 0) {
        why = std::to_string(flat) + " triangle" + (flat > 1 ? "s" : "") + " of no area";
        out = FreeFaceMesh();
        return false;
    }
    for (const auto& t : kept) out.mesh->AddElement(new btr_Element(t[0], t[1], t[2]));
    out.remeshed = true;
    return true;
}

}  // namespace

// A face whose boundary nodes miss its seeds is tried again with each seed taking only the
// triangulation point nearest it; one the parameter plane fails on is remeshed on its surface
// from its fine triangulation, and failing that meshed by an advancing front from its boundary
// nodes (the first reason and those roads' are reported).
// A virtual face of several faces has no one parameter plane: it goes straight to the roads on
// its surface, the reason saying so.
bool MeshFreeFace(const gml_FaceGI& face, double size, double sag, FreeFaceMesh& out, std::string& why, double smallest,
                  const tri_SizeLimit* limit, double frontBelow) {
    if (face.IsMultiFace()) {
        why = "a virtual face of several faces has no one parameter plane";
    } else if (MeshFreeFaceOnce(face, size, sag, smallest, limit, false, out, why)) {
        return true;
    } else if (why.find("seed") != std::string::npos) {
        std::string again;
        if (MeshFreeFaceOnce(face, size, sag, smallest, limit, true, out, again)) return true;
    }
    std::string fine, front;
    if (MeshOnSurface<tri_FineFaceRoad>(face, size, sag, smallest, limit, out, fine)) {
        // Slivers the remesher left (see the header): the front too, the better kept.
        const double fineAngle = SurfaceRoadSmallestAngle(*out.mesh);
        if (fineAngle >= frontBelow) return true;
        FreeFaceMesh byFront;
        if (MeshOnSurface<tri_FrontFaceRoad>(face, size, sag, smallest, limit, byFront, front) &&
            SurfaceRoadSmallestAngle(*byFront.mesh) > fineAngle)
            out = std::move(byFront);
        return true;
    }
    if (MeshOnSurface<tri_FrontFaceRoad>(face, size, sag, smallest, limit, out, front)) return true;
    why += "; remeshed on its surface: " + fine + "; by a front from its boundary: " + front;
    return false;
}

namespace {

bool MeshFreeFaceOnce(const gml_FaceGI& face, double size, double sag, double smallest, const tri_SizeLimit* limit,
                      bool claim, FreeFaceMesh& out, std::string& why) {
    out = FreeFaceMesh();
    tri_FreeFaceMesher mesher(&face, sag);
    mesher.SetSizeLimit(limit);
    mesher.SetOneClaimPerPlace(claim);
    mesher.SetSmallestSize(smallest);
    // The seeds of every coedge, and every point a boundary node of a neighbouring face stands
    // at: the seeds (their ends are the vertices) and the vertices of edges without seeds.
    // A seam's seeds need no node: no other face meets the face there (a face meshed round its
    // singular point has the seam inside its mesh). Degenerate edges are the singular points,
    // where the face has no normal.
    std::vector<gsl_Point> anchors;
    std::vector<char> required;
    std::vector<gsl_Point> singular;
    std::vector<gsl_Point> apart;  // the vertices of edges no longer than a rounding
    double shortestStep = 0.0;  // between two seeds of one edge, or of two edges
    std::vector<std::vector<gsl_Point>> edgeSeeds;
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        bool seam = false;
        int guard = 0;
        for (const gml_CoedgeGI* p = coedges[i]->NextOnEdge(); p && p != coedges[i] && guard < 1000 && !seam;
             p = p->NextOnEdge(), ++guard)
            seam = std::find(coedges, coedges + count, p) != coedges + count;
        if (!(coedges[i]->EdgeLength() > 1e-6 * size)) {
            gsl_Point p;
            coedges[i]->StartPoint(p);
            singular.push_back(p);
            // Its two vertices a rounding apart keep a node each, as the edge's own seeds do.
            const gml_VertexGI* ends[2] = {coedges[i]->StartVertex(), coedges[i]->EndVertex()};
            if (ends[0] && ends[1] && ends[0] != ends[1])
                for (const gml_VertexGI* v : ends) {
                    v->GetCoords(p);
                    apart.push_back(p);
                }
        }
        std::vector<double> xyz;
        if (EdgeSeeds(*coedges[i], xyz)) {
            std::vector<gsl_Point> points;
            for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) points.emplace_back(xyz[k], xyz[k + 1], xyz[k + 2]);
            // A degenerate edge's seeds are one place.
            for (std::size_t k = 1; k < points.size(); ++k)
                if (const double step = points[k - 1].GetDistance(points[k]); step > 1e-6 * size)
                    shortestStep = shortestStep > 0.0 ? std::min(shortestStep, step) : step;
            anchors.insert(anchors.end(), points.begin(), points.end());
            edgeSeeds.push_back(points);
            required.resize(anchors.size(), seam ? 0 : 1);
            mesher.SetSeeds(coedges[i], std::move(points));
        }
        for (const gml_VertexGI* v : {coedges[i]->StartVertex(), coedges[i]->EndVertex()})
            if (v) {
                gsl_Point p;
                v->GetCoords(p);
                anchors.push_back(p);
                required.push_back(1);
            }
    }
    if (coedges) mem_Free(coedges);
    // Only a step under four reaches narrows the reach.
    if (const double across = ShortestStepAcrossEdges(edgeSeeds, 4.0 * AnchorReach(size, shortestStep), 1e-6 * size);
        across > 0.0)
        shortestStep = shortestStep > 0.0 ? std::min(shortestStep, across) : across;
    bool ok = false;
    try {
        ok = mesher.Mesh(size, why);
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        why = std::string("the free face mesher failed: ") + e.AsString().CStr();
        return false;
    }
    if (!ok) return false;
    const std::vector<gsl_Point>& nodes = mesher.Nodes();
    const auto& triangles = mesher.Triangles();
    const std::vector<char>& boundary = mesher.OnBoundary();
    const std::vector<std::array<double, 2>>& params = mesher.Params();
    const bool hasParams = params.size() == nodes.size();
    if (nodes.size() < 3 || triangles.empty()) {
        why = "the free face mesher gave no triangles";
        return false;
    }
    out.mesh = std::make_unique<btr_Mesh>(static_cast<int>(nodes.size()), static_cast<int>(triangles.size()));
    out.boundary = boundary;
    // A boundary node goes exactly to the seed or vertex it stands at (the curve's evaluation at
    // the seed's arc length comes back a rounding away from it). One that stands at none (a
    // triangulation point the mesher could not move onto a seed nor delete) would leave the
    // neighbouring face's mesh unconnected there: the road refuses the face.
    const BoundaryAnchors placed = PutAtAnchors(nodes, boundary, anchors, required, AnchorReach(size, shortestStep), apart);
    if (!placed.Sound()) {
        why = placed.Why();
        out = FreeFaceMesh();
        return false;
    }
    for (const gsl_Point& p : placed.points) out.mesh->AddNode(new btr_Node(p.X(), p.Y(), p.Z()));
    if (hasParams) out.params = params;
    std::vector<std::array<int, 3>> kept(triangles);
    DropFlatBoundaryTriangles(*out.mesh, out.boundary, kept);
    // A triangle whose normal is more than 60 degrees off the face's at one of its corners cuts
    // across the face rather than lying on it (its sides span too much of a curved surface).
    const double near = 1e-3 * size;
    int across = 0;
    // The normal at a corner from the parameters the mesher had for it, where it had them
    // (a boundary node's lie a seed's step away at most: near enough for this bound), else by the
    // inversion of the corner on the surface. A plane, cone, sphere or torus gives its normal at a
    // point in closed form, for less than the evaluation at parameters.
    const bool byParams = hasParams && tri_FaceFeet::Serves(face);
    // Each node's normal (and whether it stands at a singular point) is read once, not once for
    // each triangle round it.
    enum : char { kUnread, kRead, kSingular };
    std::vector<char> state(placed.points.size(), kUnread);
    std::vector<gsl_Vector> normals(placed.points.size());
    auto normalAt = [&](int node, const gsl_Point& p) -> const gsl_Vector* {
        const auto i = static_cast<std::size_t>(node);
        if (state[i] == kUnread) {
            state[i] = kRead;
            gsl_Vector& f = normals[i];
            if (std::any_of(singular.begin(), singular.end(), [&](const gsl_Point& s) { return s.GetDistance(p) <= near; }))
                state[i] = kSingular;
            else if (!byParams)
                face.EvaluateNormal(f, p);
            else if (const auto& uv = params[i]; face.EvaluateNormalChkAtUV(f, uv[0], uv[1]) == 0)
                f = gsl_Vector();
        }
        return state[i] == kSingular ? nullptr : &normals[i];
    };
    if (face.Type() != 1)
        for (const auto& t : kept) {
            const gsl_Point &a = out.mesh->Node(t[0])->Coord(), &b = out.mesh->Node(t[1])->Coord(),
                            &c = out.mesh->Node(t[2])->Coord();
            const gsl_Vector n = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z())
                                     .Cross(gsl_Vector(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()));
            const gsl_Point* corners[3] = {&a, &b, &c};
            for (int k = 0; k < 3; ++k) {
                const gsl_Vector* at = normalAt(t[k], *corners[k]);
                if (!at) continue;
                const gsl_Vector& f = *at;
                const double lengths = std::sqrt(n.SquaredLength() * f.SquaredLength());
                if (lengths > 0.0 && std::fabs(n.Dot(f)) < 0.5 * lengths) {
                    ++across;
                    break;
                }
            }
        }
    if (across > 0) {
        why = std::to_string(across) + " triangle" + (across > 1 ? "s" : "") + " cut across the face";
        out = FreeFaceMesh();
        return false;
    }
    for (const auto& t : kept) {
        if (t[0] < 0 || t[1] < 0 || t[2] < 0) {
            why = "the free face mesher left a triangle without corners";
            out = FreeFaceMesh();
            return false;
        }
        out.mesh->AddElement(new btr_Element(t[0], t[1], t[2]));
    }
    return true;
}

}  // namespace
