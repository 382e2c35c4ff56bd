#pragma once
// Shell meshes laid by hand on faces of the shared block [0, 10]^3 for the eraser and shell-builder
// tests: an n x n grid of quadrilaterals per face, the faces sharing their nodes where they meet.
// Face f's element (i, j) has index f n^2 + i + n j, with corners (i, j), (i+1, j), (i+1, j+1),
// (i, j+1) of the grid o + (i u + j v) / n (u and v of length 10). Each face gets a domain
// discrete face, a boundary discrete coedge per coedge (chain from the coedge's start to its end,
// edge codes from the elements) and the block's vertices at its corners get discrete vertices.
// Second-order grids have eight-node "S8R" elements (mid-side nodes after the corners, the mid of
// corner k and k + 1 at position 4 + k); their chains list the corners first, then the mids in
// element order.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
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

struct ShellFace {
    gsl_Point o, u, v;
};
// The block's top face (z = 10, u along x, v along y) and front face (y = 0, u along x, v along
// z); they share the edge y = 0, z = 10 (top's j = 0 side, front's j = n side).
inline ShellFace TopFace() { return {gsl_Point(0, 0, 10), gsl_Point(10, 0, 0), gsl_Point(0, 10, 0)}; }
inline ShellFace FrontFace() { return {gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), gsl_Point(0, 0, 10)}; }

struct ShellMesh {
    std::unique_ptr<msh_Mesh2D> mesh;
    std::vector<const gml_FaceGI*> faces;
    std::vector<std::vector<const gml_CoedgeGI*>> coedges;  // per face, sides j = 0, i = n, j = n, i = 0
    // The node at grid point (i, j) of face f.
    std::vector<std::vector<unsigned>> grid;
    std::vector<unsigned> mids;  // every mid-side node
    int n = 0;
    unsigned Node(int f, int i, int j) const {
        return grid[static_cast<std::size_t>(f)][static_cast<std::size_t>(i + (n + 1) * j)];
    }
    unsigned Element(int f, int i, int j) const { return static_cast<unsigned>(f * n * n + i + n * j); }
};

inline ShellMesh Shell(const gml_GeometricModel& model, const std::vector<ShellFace>& faces, int n,
                       bool secondOrder = false) {
    ShellMesh s;
    s.n = n;
    const auto at = [&](const ShellFace& f, int i, int j) {
        return gsl_Point(f.o.X() + (f.u.X() * i + f.v.X() * j) / n, f.o.Y() + (f.u.Y() * i + f.v.Y() * j) / n,
                         f.o.Z() + (f.u.Z() * i + f.v.Z() * j) / n);
    };
    const auto key = [&](const gsl_Point& p) {
        return std::make_tuple(std::lround(p.X() * n), std::lround(p.Y() * n), std::lround(p.Z() * n));
    };
    std::map<std::tuple<long, long, long>, unsigned> known;
    auto* nodes = new msh_NodeData(16, 2.0);
    const auto node = [&](const gsl_Point& p, msh_MeshNodeType kind, bool mid) {
        auto it = known.find(key(p));
        if (it == known.end()) {
            it = known.emplace(key(p), nodes->Append(float(p.X()), float(p.Y()), float(p.Z()), kind)).first;
            if (mid) s.mids.push_back(it->second);
        }
        return it->second;
    };
    // The mid-side node between grid points (i, j) and (i + di, j + dj) of face f.
    const auto mid = [&](const ShellFace& f, int i, int j, int di, int dj) {
        const gsl_Point a = at(f, i, j), b = at(f, i + di, j + dj);
        const bool edge = (dj == 0 && (j == 0 || j == n)) || (di == 0 && (i == 0 || i == n));
        return node(gsl_Point((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2, (a.Z() + b.Z()) / 2), edge ? ON_EDGE : ON_FACE,
                    true);
    };
    std::vector<int> conn;
    for (const ShellFace& f : faces) {
        std::vector<unsigned> g;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const bool corner = (i == 0 || i == n) && (j == 0 || j == n);
                const bool edge = i == 0 || j == 0 || i == n || j == n;
                g.push_back(node(at(f, i, j), corner ? ON_VERTEX : edge ? ON_EDGE : ON_FACE, false));
            }
        s.grid.push_back(g);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const auto id = [&](int a, int b) { return static_cast<int>(g[static_cast<std::size_t>(a + (n + 1) * b)]); };
                for (int c : {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}) conn.push_back(c);
                if (secondOrder)
                    for (unsigned m : {mid(f, i, j, 1, 0), mid(f, i + 1, j, 0, 1), mid(f, i, j + 1, 1, 0), mid(f, i, j, 0, 1)})
                        conn.push_back(static_cast<int>(m));
            }
    }
    const int count = static_cast<int>(faces.size()) * n * n;
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(count, secondOrder ? "S8R" : "S4R", conn.data())};
    s.mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(1u, classes), nullptr, 3);

    auto* dvl = new msh_DiscreteVertexArray(8);
    auto* dcel = new msh_DiscreteCoedgeArray(16);
    auto* dfl = new msh_DiscreteFaceArray(4);
    for (std::size_t fi = 0; fi < faces.size(); ++fi) {
        const ShellFace& f = faces[fi];
        const int F = static_cast<int>(fi);
        const gml_FaceGI* face = vtp_fixtures::FaceContaining(model, at(f, n / 2, n / 2));
        s.faces.push_back(face);
        std::vector<unsigned> faceNodes(s.grid[fi]), faceElems;
        if (secondOrder)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    if (i < n) faceNodes.push_back(mid(f, i, j, 1, 0));
                    if (j < n) faceNodes.push_back(mid(f, i, j, 0, 1));
                }
        std::sort(faceNodes.begin(), faceNodes.end());
        for (int e = 0; e < n * n; ++e) faceElems.push_back(static_cast<unsigned>(F * n * n + e));
        dfl->Append(new msh_DiscreteFace(face, static_cast<unsigned>(faceNodes.size()),
                                         static_cast<unsigned>(faceElems.size()), faceNodes.data(), faceElems.data()));
        const int corners[4][2] = {{0, 0}, {n, 0}, {n, n}, {0, n}};
        for (const auto& c : corners) {
            const gml_VertexGI* vertex = vtp_fixtures::VertexAt(model, at(f, c[0], c[1]));
            if (!dvl->IsVertexInArray(vertex)) dvl->Append(new msh_DiscreteVertex(s.Node(F, c[0], c[1]), vertex));
        }
        std::vector<const gml_CoedgeGI*> sides;
        for (int side = 0; side < 4; ++side) {
            const int* a = corners[side];
            const int* b = corners[(side + 1) % 4];
            std::vector<unsigned> chain, elems;
            for (int k = 0; k <= n; ++k)
                chain.push_back(s.Node(F, a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n));
            std::vector<unsigned> mids;
            for (int k = 0; k < n; ++k) {
                const int ij[4][2] = {{k, 0}, {n - 1, k}, {n - 1 - k, n - 1}, {0, n - 1 - k}};
                elems.push_back(s.Element(F, ij[side][0], ij[side][1]));
                const int m[4][4] = {{k, 0, 1, 0}, {n, k, 0, 1}, {n - 1 - k, n, 1, 0}, {0, n - 1 - k, 0, 1}};
                if (secondOrder) mids.push_back(mid(f, m[side][0], m[side][1], m[side][2], m[side][3]));
            }
            const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(model, at(f, a[0], a[1]), at(f, b[0], b[1]), face);
            if (!coedge) {
                coedge = vtp_fixtures::CoedgeFromTo(model, at(f, b[0], b[1]), at(f, a[0], a[1]), face);
                std::reverse(chain.begin(), chain.end());
                std::reverse(elems.begin(), elems.end());
                std::reverse(mids.begin(), mids.end());
            }
            chain.insert(chain.end(), mids.begin(), mids.end());
            std::vector<signed char> codes(elems.size(), 0);
            auto* dc = new msh_DiscreteCoedge(coedge, static_cast<unsigned>(chain.size()),
                                              static_cast<unsigned>(elems.size()), chain.data(), elems.data(),
                                              codes.data(), true);
            dc->ResetEdgeCodes(s.mesh->GetElementData());
            dcel->Append(dc);
            sides.push_back(coedge);
        }
        s.coedges.push_back(sides);
    }
    s.mesh->SetDvl(dvl);
    s.mesh->SetDcel(dcel);
    s.mesh->SetDfl(dfl);
    return s;
}

}  // namespace msh_test
