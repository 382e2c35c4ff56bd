// The node smoother suites' reach into its working state and rules, and their meshes of the
// block's bottom face (any nodes and elements, or a distorted 4 x 4 grid).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_SeedControls.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/msh_smooth_fixtures.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh_test_support.h"

// Reaches the smoother's working state and rules.
class msh_SmootherTestAccess {
public:
    // Releases any earlier connectivity, then derives neighbours, element rows and node state from
    // the same mesh. Later calls should use that mesh too, so that node and element indices agree.
    static void Prepare(msh_Smoother& s, const msh_Mesh* mesh) {
        s.m_Connectivity.Release();
        s.m_Connectivity.BuildNeighbours(mesh);
        s.BuildElementRows(mesh);
        s.Prepare(mesh);
    }
    // Gives a reference into the smoother, so a test can change a node's state in place before
    // calling a rule.
    static msh_SmoothNode& Node(msh_Smoother& s, unsigned n) { return s.m_Nodes[n]; }
    static void SetFallbackToArea(msh_Smoother& s, bool on) { s.m_FallbackToArea = on; }
    // Takes only the elements from the mesh; positions come from `nodes`, so a test can evaluate a
    // node on coordinates other than the mesh's own.
    static bool Candidate(msh_Smoother& s, const msh_Mesh& mesh, const msh_NodeData& nodes, unsigned node,
                          const msh_SurfaceData& surface, float& u, float& v) {
        return s.EvaluateSmoothedPos2D(mesh.GetElementData(), nodes, node, surface, u, v);
    }
    static bool EdgeCandidate(msh_Smoother& s, const msh_DiscreteFace* face, const gml_CoedgeGI* coedge, bool biased,
                              double ratio, unsigned node, unsigned previous, unsigned next, float& u, float& v) {
        // The surface is fixed to the xy plane, so this suits faces worked on in x and y, such as
        // the block's bottom.
        msh_SurfaceData plane;
        plane.inPlaneXY = true;
        return s.EvaluateSmoothedPos2DAtEdge(face, coedge, true, biased, ratio, node, previous, next, plane, u, v);
    }
    static bool Project(msh_Smoother& s, const gml_CoedgeGI* coedge, unsigned node, float u, float v, double step,
                        gsl_Point& foot, double& t) {
        return s.ProjectOntoEdge(nullptr, coedge, true, node, u, v, step, foot, t);
    }
    static void SetSurface(const gml_FaceGI* face, msh_SurfaceData& surface) {
        // Asks the smoother itself whether the face is two-dimensional, so that the flag and the
        // surface data agree.
        msh_Smoother::SetSurfaceData(face, msh_Smoother::IsFaceIn2DSpace(face), surface);
    }
    static void SetBounds(msh_Smoother& s, const gme_MeshQualityEvaluator& e, unsigned n) { s.SetElementBounds(e, n); }
    static void LowerBounds(msh_Smoother& s, unsigned node, const gme_MeshQualityEvaluator& e) {
        s.LowerElementBounds(node, e);
    }
    static float AspectBoundOf(const msh_Smoother& s, unsigned e) { return s.m_AspectBound[e]; }
    static float DeviationBoundOf(const msh_Smoother& s, unsigned e) { return s.m_DeviationBound[e]; }
    static bool MoveTest(msh_Smoother& s, const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                         gme_MeshQualityEvaluator& e, std::vector<float>& aspects, std::vector<float>& deviations) {
        // Only raw pointers are passed on, without lengths: the caller must size both vectors
        // beforehand, as the rule cannot grow them.
        return s.NodeMoveTest(work, elements, node, e, aspects.data(), deviations.data());
    }
    static bool MapsBuilt(const msh_Smoother& s) { return !s.m_VertexIndexMap.empty(); }
    // Counts the aspect bounds only; the deviation bounds live in an array of their own.
    static std::size_t BoundCount(const msh_Smoother& s) { return s.m_AspectBound.size(); }
};

namespace msh_smoother_fixture {

// A node's place in the list is its index in the mesh. Coordinates of boundary nodes must be
// exactly 0 or 10, because BottomMesh compares them without a tolerance.
struct NodeSpec {
    float x, y;
};

// A mesh of the block's bottom face (z = 0, worked on in x and y): nodes, one class of elements,
// discrete vertices on the nodes at block corners, one domain discrete face of every node and
// element, and with `coedges` one discrete coedge per bottom edge holding the nodes on it.
inline std::unique_ptr<msh_Mesh2D> BottomMesh(const gml_GeometricModel& block, const std::vector<NodeSpec>& xy,
                                              const char* type, unsigned perElement, std::vector<int> rows,
                                              bool coedges = true) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>(xy.size()), 2.0);
    auto onEdge = [](NodeSpec p) { return p.y == 0 || p.y == 10 || p.x == 0 || p.x == 10; };
    auto atCorner = [](NodeSpec p) { return (p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 10); };
    // Without coedges, nodes along the sides become INTERNAL, while corners stay ON_VERTEX in
    // either case.
    for (NodeSpec p : xy)
        nodes->Append(p.x, p.y, 0.0f, atCorner(p) ? ON_VERTEX : onEdge(p) && coedges ? ON_EDGE : INTERNAL);
    const auto count = static_cast<unsigned>(rows.size() / perElement);
    // The rows are moved away here, so the element search further down reads connectivity back
    // from the mesh.
    bme_ElementClass* classes[] = {new bme_ElementClass(type, perElement, std::move(rows))};
    auto mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(1, classes), nullptr, 3);
    (void)count;
    auto* dvl = new msh_DiscreteVertexArray();
    // A corner where the model has no vertex gets no discrete vertex, though its node is still
    // ON_VERTEX.
    for (unsigned i = 0; i < xy.size(); ++i)
        if (atCorner(xy[i]))
            if (gml_VertexGI* v = vtp_fixtures::VertexAt(block, gsl_Point(xy[i].x, xy[i].y, 0)))
                dvl->Append(new msh_DiscreteVertex(i, v));
    mesh->SetDvl(dvl);
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(block, gsl_Point(5, 5, 0));
    auto* dfl = new msh_DiscreteFaceArray();
    dfl->Append(new msh_DiscreteFace(mesh.get(), bottom));
    mesh->SetDfl(dfl);
    // Created even when coedges are not wanted, so the mesh then receives an empty array.
    auto* dcel = new msh_DiscreteCoedgeArray();
    // Each side is start x, start y, end x, end y, going round the square counterclockwise in the
    // xy plane.
    const std::array<std::array<float, 4>, 4> sides = {{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}};
    for (const auto& s : sides) {
        if (!coedges) break;
        const gsl_Point a(s[0], s[1], 0), b(s[2], s[3], 0);
        // Either direction is accepted, because the node order is taken later from the coedge's
        // own start. A side with no coedge is skipped.
        gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(block, a, b, bottom);
        if (!c) c = vtp_fixtures::CoedgeFromTo(block, b, a, bottom);
        if (!c) continue;
        gsl_Point start;
        c->StartPoint(start);
        std::vector<std::pair<double, unsigned>> on;
        for (unsigned i = 0; i < xy.size(); ++i) {
            // Dot and cross products with a side vector of length 10, so `along` runs from 0 to
            // 100 and `across` is ten times the distance from the line. For the side from (10, 0)
            // to (10, 10), node (10, 2.5) gives 25 and 0 and is taken; node (7.5, 2.5) gives 25
            // and -25 and is not. Corners pass for both sides they end.
            const double along = (xy[i].x - s[0]) * (s[2] - s[0]) + (xy[i].y - s[1]) * (s[3] - s[1]);
            const double across = (xy[i].x - s[0]) * (s[3] - s[1]) - (xy[i].y - s[1]) * (s[2] - s[0]);
            if (std::fabs(across) < 1e-6 && along > -1e-6 && along < 100 + 1e-6)
                on.push_back({gsl_Point(xy[i].x, xy[i].y, 0).GetDistance(start), i});
        }
        // Orders by distance from the coedge's start. On the bottom edge of a 4 x 4 grid this
        // gives nodes 0 to 4, or 4 to 0 if the coedge starts at (10, 0).
        std::sort(on.begin(), on.end());
        std::vector<unsigned> chain, elements;
        for (const auto& p : on) chain.push_back(p.second);
        const bme_ElementData& data = mesh->GetElementData();
        // Finds for each pair of neighbouring nodes the first element containing both: in the 4 x
        // 4 grid, nodes 1 and 2 give element 1. A pair without one adds nothing, leaving the list
        // shorter. Writing the test as k + 1 avoids unsigned wrap-around on an empty chain.
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            for (unsigned e = 0; e < data.GetNumElems(); ++e) {
                const int* row = data.GetElemConnectivity(e);
                bool hasA = false, hasB = false;
                for (unsigned j = 0; j < perElement; ++j) {
                    hasA = hasA || row[j] == static_cast<int>(chain[k]);
                    hasB = hasB || row[j] == static_cast<int>(chain[k + 1]);
                }
                if (hasA && hasB) {
                    elements.push_back(e);
                    break;
                }
            }
        auto* dc = new msh_DiscreteCoedge(c, static_cast<unsigned>(chain.size()), static_cast<unsigned>(elements.size()),
                                          chain.data(), elements.data(), true);
        // The constructor received no edge codes, so they are worked out here from the element
        // rows, which needs chain and elements in matching order.
        dc->ResetEdgeCodes(data);
        dcel->Append(dc);
    }
    mesh->SetDcel(dcel);
    return mesh;
}

// A 4 x 4 quadrilateral grid over the bottom face with its interior nodes pushed off the grid.
inline std::unique_ptr<msh_Mesh2D> DistortedGrid(const gml_GeometricModel& block, bool coedges = true) {
    std::vector<NodeSpec> xy;
    const int n = 4;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float x = 2.5f * i, y = 2.5f * j;
            // Boundary nodes stay put: 2.5 times 4 is exactly 10 in floating point, as the edge
            // and corner tests in BottomMesh require.
            if (i > 0 && i < n && j > 0 && j < n) {
                // The remainder less 2 lies between -2 and 2, so a shift is at most 0.7 and
                // neighbours 2.5 apart cannot change places. Node (1, 1) has remainders 0 and 3
                // and moves by -0.7 and 0.35 to (1.8, 2.85). The pattern is the same on every run.
                x += ((i * 7 + j * 3) % 5 - 2) * 0.35f;
                y += ((i * 3 + j * 5) % 5 - 2) * 0.35f;
            }
            xy.push_back({x, y});
        }
    std::vector<int> rows;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            // Lower left, lower right, upper right, upper left, in rows of n + 1 nodes: cell (1,
            // 2) has a = 11 and nodes 11, 12, 17, 16.
            rows.insert(rows.end(), {a, a + 1, a + n + 2, a + n + 1});
        }
    return BottomMesh(block, xy, "S4R", 4, rows, coedges);
}

// Adds nothing to BlockTest, which starts the module and loads m_Block before each test; the name
// groups the smoother's tests in a suite.
class SmootherTest : public msh_test::BlockTest {};

}  // namespace msh_smoother_fixture
