/*
 * Builds a shell mesh of one block face and a solid mesh of the whole block, with discrete
 * entities tied to the geometric model. QuadFace makes everything from one node formula. Solid
 * copies an existing grid instead, passing connectivity and entity lists through a single
 * old-to-new node map; its coedges come from GridCoedges, which uses the grid's own numbering and
 * so must go through that map too. The meshes take over the arrays given to their setters. The
 * block has to span 0 to 10 on each axis for GridCoedges, and n must be at least 1 because it is a
 * divisor.
 */
#pragma once
// Meshes built by hand on the shared block for the merger tests and benchmarks: quadrilateral
// grids of its faces and solid grids of its cell with discrete coedges.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "fixtures/msh_grid_meshes.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_Mesh3D.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"

namespace msh_test {

inline gsl_Point P(double x, double y, double z) { return gsl_Point(x, y, z); }

// n x n four-node quadrilaterals on the face through origin o spanned by u and v (length 10
// each): node (i, j) = o + (i u + j v) / n has index i + (n + 1) j. Discrete vertices on the
// corners, one discrete coedge per face coedge (nodes from its start to its end), one domain face.
inline std::unique_ptr<msh_Mesh2D> QuadFace(const gml_GeometricModel& model, gsl_Point o, gsl_Point u, gsl_Point v, int n) {
    const auto at = [&](int i, int j) {
        return P(o.X() + (u.X() * i + v.X() * j) / n, o.Y() + (u.Y() * i + v.Y() * j) / n,
                 o.Z() + (u.Z() * i + v.Z() * j) / n);
    };
    const auto id = [&](int i, int j) { return static_cast<unsigned>(i + (n + 1) * j); };
    auto* nodes = new msh_NodeData(static_cast<unsigned>((n + 1) * (n + 1)), 2.0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            // A corner also satisfies the edge test, so the kind below is chosen corner first,
            // then edge, then face.
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            const bool corner = (i == 0 || i == n) && (j == 0 || j == n);
            nodes->Append(float(at(i, j).X()), float(at(i, j).Y()), float(at(i, j).Z()),
                          corner ? ON_VERTEX : edge ? ON_EDGE : ON_FACE);
        }
    std::vector<int> conn;
    // Corners go round each cell from u towards v, which keeps one orientation for the whole face.
    // With n = 2, cell (1, 0) gives nodes 1, 2, 5, 4.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (unsigned c : {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}) conn.push_back(int(c));
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(n * n, "S4R", conn.data())};
    auto mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(1u, classes), nullptr, 3);
    // The probe is a grid point by integer division: n = 3 uses at(1, 1). From n = 2 on it lies
    // strictly inside the face.
    const gml_FaceGI* face = vtp_fixtures::FaceContaining(model, at(n / 2, n / 2));
    auto* vertices = new msh_DiscreteVertexArray(4);
    // Listed in walking order, so corners s and (s + 1) % 4 bound side s.
    const int corners[4][2] = {{0, 0}, {n, 0}, {n, n}, {0, n}};
    for (const auto& c : corners)
        vertices->Append(new msh_DiscreteVertex(id(c[0], c[1]), vtp_fixtures::VertexAt(model, at(c[0], c[1]))));
    auto* coedges = new msh_DiscreteCoedgeArray(4);
    for (int s = 0; s < 4; ++s) {
        const int* a = corners[s];
        const int* b = corners[(s + 1) % 4];
        std::vector<unsigned> side;
        // The division is exact because each difference is 0, n or -n. For n = 4, side 2 runs from
        // (4, 4) to (0, 4), and k = 1 gives (3, 4), node 23.
        for (int k = 0; k <= n; ++k) side.push_back(id(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n));
        const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(model, at(a[0], a[1]), at(b[0], b[1]), face);
        // The model may hold the coedge in the opposite direction to the walk. The nodes are then
        // reversed with it, since a discrete coedge lists them from the coedge's start to its end.
        if (!coedge) {
            coedge = vtp_fixtures::CoedgeFromTo(model, at(b[0], b[1]), at(a[0], a[1]), face);
            std::reverse(side.begin(), side.end());
        }
        // Each of the n segments names element 0, not the quadrilateral beside it, so only the
        // number of entries reflects the grid.
        std::vector<unsigned> elements(static_cast<unsigned>(n), 0u);
        coedges->Append(new msh_DiscreteCoedge(coedge, static_cast<unsigned>(side.size()), static_cast<unsigned>(n),
                                               side.data(), elements.data(), true));
    }
    auto* faces = new msh_DiscreteFaceArray(1);
    faces->Append(new msh_DiscreteFace(mesh.get(), face));
    mesh->SetDvl(vertices);
    mesh->SetDcel(coedges);
    mesh->SetDfl(faces);
    return mesh;
}

// One discrete coedge per coedge of the block: the grid points from its start to its end.
inline msh_DiscreteCoedgeArray* GridCoedges(const gml_GeometricModel& block, int n) {
    // Walks from each coedge's own start to its end, so no reversal is needed as in QuadFace. The
    // caller owns the returned array.
    gml_GeometricModel::CompList coedges;
    block.GetGMCoedges(coedges);
    auto* out = new msh_DiscreteCoedgeArray(static_cast<unsigned>(coedges.length()));
    for (int c = 0; c < coedges.length(); ++c) {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(coedges[c]);
        gsl_Point a, b;
        coedge->StartPoint(a);
        coedge->EndPoint(b);
        std::vector<unsigned> nodes, elements(static_cast<unsigned>(n), 0u);
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            // Turns a coordinate in 0 to 10 into a grid index. For n = 4, an edge falling from 10
            // to 0 at k = 1 is at 7.5, giving index 3; rounding absorbs floating-point error that
            // truncation would turn into the index below.
            const auto idx = [&](double pa, double pb) { return static_cast<int>(std::lround((pa + t * (pb - pa)) * n / 10)); };
            nodes.push_back(msh_fixtures::GridNode(n, idx(a.X(), b.X()), idx(a.Y(), b.Y()), idx(a.Z(), b.Z())));
        }
        out->Append(new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(n),
                                           nodes.data(), elements.data(), true));
    }
    return out;
}

// The grid as a solid mesh with its arrays; with `reversed` its nodes are numbered backwards.
inline std::unique_ptr<msh_Mesh3D> Solid(const gml_GeometricModel& block, int n, msh_fixtures::GridMesh g, bool reversed,
                                  bool withFaces = true, bool withCoedges = true) {
    const bme_NodeData& from = g.mesh->GetNodeData();
    const unsigned count = from.GetNumNodes();
    std::vector<int> map(count);
    // Indexed by old node, holding the new one. With 27 nodes reversed, old node 0 becomes 26. The
    // reversal is its own inverse, so the same formula finds the source node in the copy loop
    // below.
    for (unsigned k = 0; k < count; ++k) map[k] = static_cast<int>(reversed ? count - 1 - k : k);
    auto* nodes = new msh_NodeData(count, 2.0);
    const auto* typed = dynamic_cast<const msh_NodeData*>(&from);
    for (unsigned k = 0; k < count; ++k) {
        const unsigned source = reversed ? count - 1 - k : k;
        // Grid nodes that carry mesh records are copied with them; plain nodes have only
        // coordinates, so they are entered as INTERNAL.
        if (typed)
            nodes->Append(*typed, source);
        else
            nodes->Append(from.Coord(source)[0], from.Coord(source)[1], from.Coord(source)[2], INTERNAL);
    }
    const bme_ElementData& elements = g.mesh->GetElementData();
    std::vector<bme_ElementClass*> classes;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass& cls = *elements.GetClass(c);
        std::vector<int> conn(cls.GetConnectivityArray(),
                              cls.GetConnectivityArray() + cls.GetNumElems() * cls.NumNodesPerElem());
        // Only the labels change: each row keeps its corner order, so the elements keep their
        // shape and orientation.
        for (int& v : conn) v = map[static_cast<unsigned>(v)];
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(cls.GetNumElems()), cls.GetElemType(),
                                                            conn.data(), cls.NumNodesPerElem()));
    }
    auto out = std::make_unique<msh_Mesh3D>(0u, nodes, new bme_ElementData(static_cast<unsigned>(classes.size()),
                                                                           classes.data()),
                                            nullptr);
    cow_List<int> list;
    for (int v : map) list.Append(v);
    // The lists still hold the grid's old indices. They must be rewired before the mesh takes
    // them, or they would name the wrong points in a reversed mesh.
    g.vertices->RewireNodeIds(list);
    g.faces->RewireNodeIds(list);
    g.cells->RewireNodeIds(list);
    // Held in a unique_ptr so that the array is freed when withCoedges is false. Faces left out
    // are likewise freed with g.
    std::unique_ptr<msh_DiscreteCoedgeArray> coedges(GridCoedges(block, n));
    coedges->RewireNodeIds(list);
    if (withCoedges) out->SetDcel(coedges.release());
    out->SetDvl(g.vertices.release());
    if (withFaces) out->SetDfl(g.faces.release());
    out->SetDcl(g.cells.release());
    return out;
}

}  // namespace msh_test
