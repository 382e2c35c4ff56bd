#pragma once
// Surface meshes built by hand on the faces of the shared block for the merger tests.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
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
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            const bool corner = (i == 0 || i == n) && (j == 0 || j == n);
            nodes->Append(float(at(i, j).X()), float(at(i, j).Y()), float(at(i, j).Z()),
                          corner ? ON_VERTEX : edge ? ON_EDGE : ON_FACE);
        }
    std::vector<int> conn;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (unsigned c : {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}) conn.push_back(int(c));
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(n * n, "S4R", conn.data())};
    auto mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(1u, classes), nullptr, 3);
    const gml_FaceGI* face = vtp_fixtures::FaceContaining(model, at(n / 2, n / 2));
    auto* vertices = new msh_DiscreteVertexArray(4);
    const int corners[4][2] = {{0, 0}, {n, 0}, {n, n}, {0, n}};
    for (const auto& c : corners)
        vertices->Append(new msh_DiscreteVertex(id(c[0], c[1]), vtp_fixtures::VertexAt(model, at(c[0], c[1]))));
    auto* coedges = new msh_DiscreteCoedgeArray(4);
    for (int s = 0; s < 4; ++s) {
        const int* a = corners[s];
        const int* b = corners[(s + 1) % 4];
        std::vector<unsigned> side;
        for (int k = 0; k <= n; ++k) side.push_back(id(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n));
        const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(model, at(a[0], a[1]), at(b[0], b[1]), face);
        if (!coedge) {
            coedge = vtp_fixtures::CoedgeFromTo(model, at(b[0], b[1]), at(a[0], a[1]), face);
            std::reverse(side.begin(), side.end());
        }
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

}  // namespace msh_test
