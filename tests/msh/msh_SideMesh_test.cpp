// Structured side meshes: grid order from a corner along an edge, with every element and discrete
// entity kept where it was; the distinct parameters of a transition side mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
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
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_SideMeshTrans.h"
#include "msh/impl/msh_SideMeshUniform.h"
#include "mut/impl/mut_MesException.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using Pos = std::array<float, 3>;

// Reads the coordinates from the mesh's current node data at each call, so the same node number
// can give another position after a renumbering. The tests below rely on that: they compare
// positions before and after, not numbers.
Pos NodePos(const msh_Mesh& mesh, unsigned node) {
    Pos p{};
    mesh.GetNodeData().GetNodalCoord(node, p.data());
    return p;
}

// Positions of an entity's nodes, in list order.
std::vector<Pos> Positions(const msh_Mesh& mesh, const msh_DiscreteEntity& e) {
    // Keeping list order makes the comparison strict: an entity whose nodes are the same but
    // listed in another order counts as changed.
    std::vector<Pos> out;
    for (unsigned k = 0; k < e.NumNodes(); ++k) out.push_back(NodePos(mesh, e.NodesIndices()[k]));
    return out;
}

// Corner positions of every element in element order, each element's sorted (the element may
// start at another corner).
std::vector<std::vector<Pos>> ElementCorners(const msh_Mesh& mesh) {
    std::vector<std::vector<Pos>> out;
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned e = 0; e < data.GetNumElems(); ++e) {
        const int* row = data.GetElemConnectivity(e);
        std::vector<Pos> corners;
        // Four entries are read from every row, so this helper is for quadrilateral meshes only.
        // Meshes that may hold triangles go through Rows, which takes the row length from the
        // element class.
        for (int k = 0; k < 4; ++k) corners.push_back(NodePos(mesh, static_cast<unsigned>(row[k])));
        // Sorting drops the direction round the element as well as its starting corner, so equal
        // results mean equal corner sets and nothing more.
        std::sort(corners.begin(), corners.end());
        out.push_back(corners);
    }
    return out;
}

// The raw connectivity, node numbers and starting corners included. This is stricter than
// ElementCorners and suits the failure cases, where not even the numbering may differ afterwards.
std::vector<std::vector<int>> Rows(const msh_Mesh& mesh) {
    std::vector<std::vector<int>> out;
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned e = 0; e < data.GetNumElems(); ++e) {
        const int* row = data.GetElemConnectivity(e);
        out.emplace_back(row, row + data.GetElemClass(e)->NumNodesPerElem());
    }
    return out;
}

// Entry k is the position of node k, so comparing two results checks the node numbering as well as
// the set of points.
std::vector<Pos> AllPositions(const msh_Mesh& mesh) {
    std::vector<Pos> out;
    for (unsigned i = 0; i < mesh.GetNumNodes(); ++i) out.push_back(NodePos(mesh, i));
    return out;
}

// Builds side meshes by hand on the top face (z = 10) of the block that the base fixture supplies.
// Grid gives a scrambled but valid grid with all its discrete entities; OneClass gives small
// meshes from explicit rows, with a single discrete vertex, for input that should be refused.
class MshSideMesh : public msh_test::BlockTest {
protected:

    // The lookup result is dereferenced at once, so x and y must name a corner of the top face,
    // each of them 0 or 10.
    const gml_VertexGI& Vertex(double x, double y) const { return *vtp_fixtures::VertexAt(*m_Block, {x, y, 10}); }
    const gml_CoedgeGI& Coedge(double x0, double y0, double x1, double y1) const {
        const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, {x0, y0, 10}, {x1, y1, 10});
        // The model may run the edge the other way, so the opposite direction is tried too.
        // Callers can name the two ends in either order, but an edge must exist between them.
        if (!c) c = vtp_fixtures::CoedgeFromTo(*m_Block, {x1, y1, 10}, {x0, y0, 10});
        return *c;
    }

    // An R x C grid of quadrilaterals over the block's top face (grid point (i, j) at
    // (10 i / R, 10 j / C, 10)), its nodes and elements numbered at random and each element
    // starting at a random corner; discrete vertices on the four corners, discrete coedges on the
    // edges y = 0 and x = 0 (from the origin), one discrete face.
    std::unique_ptr<msh_SideMeshUniform> Grid(unsigned R, unsigned C, unsigned seed) const {
        // Everything random comes from this one generator, so two calls with equal arguments build
        // the same mesh. Adding or moving a draw changes the mesh that every seed stands for.
        std::mt19937 rng(seed);
        // W is the number of nodes in a row. For R = 3 and C = 2 it is 4, which gives 12 nodes and
        // 6 elements.
        const unsigned W = R + 1, numNodes = W * (C + 1);
        std::vector<unsigned> node(numNodes), element(R * C);
        std::iota(node.begin(), node.end(), 0u);
        std::iota(element.begin(), element.end(), 0u);
        std::shuffle(node.begin(), node.end(), rng);
        std::shuffle(element.begin(), element.end(), rng);
        // Turns a grid point into its shuffled node number. With R = 3, point (1, 2) is looked up
        // at 1 + 4 * 2 = 9, so its number is node[9].
        auto at = [&](unsigned i, unsigned j) { return node[i + W * j]; };
        std::vector<Pos> points(numNodes);
        for (unsigned j = 0; j <= C; ++j)
            for (unsigned i = 0; i <= R; ++i) points[at(i, j)] = {10.0f * i / R, 10.0f * j / C, 10.0f};
        auto* nodes = new msh_NodeData(numNodes, 2.0);
        // Points are stored by shuffled number and appended in that order, so each record's index
        // is the node number used in the element rows.
        for (const Pos& p : points) nodes->Append(p[0], p[1], p[2], p[0], p[1], ON_FACE);
        std::vector<int> rows(4 * R * C);
        for (unsigned j = 0; j < C; ++j)
            for (unsigned i = 0; i < R; ++i) {
                // The corners go round the cell in order, counterclockwise in x and y, so
                // consecutive entries are always the ends of an element edge.
                const unsigned q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                const unsigned turn = rng() % 4;
                // Starting at another corner is a rotation, which keeps the order round the
                // element. With turn = 2 the row is q[2], q[3], q[0], q[1]. The element's shuffled
                // number picks the slot of four entries.
                for (unsigned k = 0; k < 4; ++k) rows[4 * element[i + R * j] + k] = static_cast<int>(q[(k + turn) % 4]);
            }
        bme_ElementClass* cls = new bme_ElementClass("S4R", 4, rows);
        auto mesh = std::make_unique<msh_SideMeshUniform>(0u, nodes, new bme_ElementData(1, &cls), nullptr);
        // These counts have to agree with the element rows; SetToGrid refuses a mesh where they do
        // not, as a test below shows by changing one.
        mesh->SetNumElemInRow(R);
        mesh->SetNumElemInCol(C);
        auto* dvl = new msh_DiscreteVertexArray();
        // The vertices are appended as (0, 0), (R, 0), (0, C), (R, C), so discrete vertex 0 is the
        // one at the origin corner. At these ends 10.0 * i / R is exactly 0 or 10, as Vertex
        // needs.
        for (unsigned j : {0u, C})
            for (unsigned i : {0u, R}) dvl->Append(new msh_DiscreteVertex(at(i, j), &Vertex(10.0 * i / R, 10.0 * j / C)));
        mesh->SetDvl(dvl);
        auto* dcel = new msh_DiscreteCoedgeArray();
        // A coedge with n elements along it has n + 1 nodes. The two callables supply the shuffled
        // numbers, so the lists run along the edge from the origin although the numbers themselves
        // are in no order.
        auto addCoedge = [&](const gml_CoedgeGI& c, unsigned n, auto nodeAt, auto elementAt) {
            std::vector<unsigned> ns, es;
            for (unsigned k = 0; k <= n; ++k) ns.push_back(nodeAt(k));
            for (unsigned k = 0; k < n; ++k) es.push_back(elementAt(k));
            std::vector<signed char> codes(n, 1);
            auto* d = new msh_DiscreteCoedge(&c, n + 1, n, ns.data(), es.data(), codes.data(), true);
            // Which edge of an element lies on the coedge depends on its random starting corner.
            // The codes passed in are all 1, so they are worked out again here from the element
            // data, which must already be in the mesh.
            d->ResetEdgeCodes(mesh->GetElementData());
            dcel->Append(d);
        };
        addCoedge(Coedge(0, 0, 10, 0), R, [&](unsigned k) { return at(k, 0); }, [&](unsigned k) { return element[k]; });
        // Elements next to x = 0 are R apart in grid order: for R = 3 and C = 2 they are
        // element[0] and element[3].
        addCoedge(Coedge(0, 0, 0, 10), C, [&](unsigned k) { return at(0, k); },
                  [&](unsigned k) { return element[R * k]; });
        mesh->SetDcel(dcel);
        auto* dfl = new msh_DiscreteFaceArray();
        dfl->Append(new msh_DiscreteFace(mesh.get(), vtp_fixtures::FaceContaining(*m_Block, {5, 5, 10})));
        mesh->SetDfl(dfl);
        return mesh;
    }

    // One class of the type over the points, R x C as given, a discrete vertex on (0, 0, 10) at
    // node 0.
    std::unique_ptr<msh_SideMeshUniform> OneClass(const std::vector<Pos>& points, const char* type,
                                                  const std::vector<int>& rows, unsigned R, unsigned C) const {
        auto* nodes = new msh_NodeData(static_cast<unsigned>(points.size()), 2.0);
        for (const Pos& p : points) nodes->Append(p[0], p[1], p[2], INTERNAL);
        // Any type other than S3 is taken to have four nodes, and rows must hold a multiple of
        // this number.
        const unsigned per = std::string(type) == "S3" ? 3 : 4;
        bme_ElementClass* cls = new bme_ElementClass(type, per, rows);
        auto mesh = std::make_unique<msh_SideMeshUniform>(0u, nodes, new bme_ElementData(1, &cls), nullptr);
        mesh->SetNumElemInRow(R);
        mesh->SetNumElemInCol(C);
        auto* dvl = new msh_DiscreteVertexArray();
        // Node 0 is tied to the corner at the origin, so the first point given should be (0, 0,
        // 10). No discrete coedges or faces are set.
        dvl->Append(new msh_DiscreteVertex(0u, &Vertex(0, 0)));
        mesh->SetDvl(dvl);
        return mesh;
    }
};

// The expected position at the height of the top face, rounded to float as the stored coordinates
// are, so values such as 0 and 10 can be compared exactly.
Pos P(double x, double y) { return {static_cast<float>(x), static_cast<float>(y), 10.0f}; }

TEST_F(MshSideMesh, OneQuadrilateralFromEitherEndOfTheEdge) {
    for (unsigned seed = 0; seed < 4; ++seed) {
        SCOPED_TRACE(seed);
        auto mesh = Grid(1, 1, seed);
        mesh->SetToGrid(Vertex(0, 0), Coedge(0, 0, 10, 0));
        EXPECT_EQ(AllPositions(*mesh), (std::vector<Pos>{P(0, 0), P(10, 0), P(0, 10), P(10, 10)}));
        // A second mesh from the same seed starts with the same numbering, so the different result
        // comes from the corner alone. Starting at (10, 0) reverses x within each row, while the
        // rows still go up in y.
        auto other = Grid(1, 1, seed);
        other->SetToGrid(Vertex(10, 0), Coedge(0, 0, 10, 0));
        EXPECT_EQ(AllPositions(*other), (std::vector<Pos>{P(10, 0), P(0, 0), P(10, 10), P(0, 10)}));
    }
}

TEST_F(MshSideMesh, GridOrderKeepsElementsAndEntitiesInPlace) {
    struct Case {
        unsigned R, C;
        double cx, cy;  // the corner; the edge is y = 0
    };
    // The cases cover unequal R and C both ways round, a grid one element wide, and a start from
    // either end of the edge.
    for (const Case c : {Case{3, 2, 0, 0}, Case{3, 2, 10, 0}, Case{4, 5, 0, 0}, Case{1, 3, 10, 0}}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << c.R << "x" << c.C << " corner x " << c.cx << " seed " << seed);
            auto mesh = Grid(c.R, c.C, seed);
            const auto corners = ElementCorners(*mesh);
            // Taken in the order vertices, coedges, faces. The check after the call walks the
            // arrays in the same order with a running index, so the two loops must stay alike.
            std::vector<std::vector<Pos>> entities;
            for (const msh_DiscreteEntityArray* a :
                 {static_cast<const msh_DiscreteEntityArray*>(mesh->Dvl()), static_cast<const msh_DiscreteEntityArray*>(mesh->Dcel()),
                  static_cast<const msh_DiscreteEntityArray*>(mesh->Dfl())})
                for (unsigned i = 0; i < a->NumDEntities(); ++i) entities.push_back(Positions(*mesh, *a->DEntity(i)));
            // Element numbers are saved as they are, not as positions: SetToGrid renumbers the
            // nodes but has to leave the element numbering alone.
            std::vector<std::vector<unsigned>> elements;
            for (const msh_DiscreteEntityArray* a : {static_cast<const msh_DiscreteEntityArray*>(mesh->Dcel()),
                                                     static_cast<const msh_DiscreteEntityArray*>(mesh->Dfl())})
                for (unsigned i = 0; i < a->NumDEntities(); ++i) elements.push_back(msh_test::Elements(*a->DEntity(i)));

            mesh->SetToGrid(Vertex(c.cx, c.cy), Coedge(0, 0, 10, 0));

            // Node k lies in row k / (R + 1), column k mod (R + 1), counted from the corner.
            const unsigned W = c.R + 1;
            for (unsigned k = 0; k < mesh->GetNumNodes(); ++k) {
                // For R = 3, C = 2 and the corner at x = 10, node 6 is in row 1, column 2: along
                // is 6.67, so the expected point is (3.33, 5, 10).
                const double along = 10.0 * (k % W) / c.R;
                const Pos want = P(c.cx == 0 ? along : 10 - along, 10.0 * (k / W) / c.C), got = NodePos(*mesh, k);
                // A tolerance is needed because the expected value may be computed as 10 - along,
                // which can round differently from the 10 * i / R used to build the mesh.
                for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[a], want[a], 1e-5) << k;
            }
            // Each call returns a new array of packed x, y, z triples that the caller releases
            // with mem_Free. A row holds R + 1 nodes and a column C + 1, which sets the limits of
            // the loops below.
            float* row = mesh->GetPosRowNodes(0);
            float* column = mesh->GetPosColNodes(0);
            ASSERT_TRUE(row && column);
            for (unsigned i = 0; i <= c.R; ++i)
                EXPECT_FLOAT_EQ(row[3 * i], static_cast<float>(c.cx == 0 ? 10.0 * i / c.R : 10 - 10.0 * i / c.R));
            for (unsigned j = 0; j <= c.C; ++j) {
                EXPECT_FLOAT_EQ(column[3 * j], static_cast<float>(c.cx));
                EXPECT_FLOAT_EQ(column[3 * j + 1], static_cast<float>(10.0 * j / c.C));
            }
            mem_Free(row);
            mem_Free(column);
            // Valid rows are 0 to C and valid columns 0 to R. For a 3 x 2 grid, row 3 and column 4
            // are the first ones past the end, and they give null.
            EXPECT_EQ(mesh->GetPosRowNodes(c.C + 1), nullptr);
            EXPECT_EQ(mesh->GetPosColNodes(c.R + 1), nullptr);

            // Every element has its corners where they were; every entity its nodes and elements.
            EXPECT_EQ(ElementCorners(*mesh), corners);
            unsigned n = 0, m = 0;
            for (const msh_DiscreteEntityArray* a :
                 {static_cast<const msh_DiscreteEntityArray*>(mesh->Dvl()), static_cast<const msh_DiscreteEntityArray*>(mesh->Dcel()),
                  static_cast<const msh_DiscreteEntityArray*>(mesh->Dfl())})
                for (unsigned i = 0; i < a->NumDEntities(); ++i) EXPECT_EQ(Positions(*mesh, *a->DEntity(i)), entities[n++]);
            for (const msh_DiscreteEntityArray* a : {static_cast<const msh_DiscreteEntityArray*>(mesh->Dcel()),
                                                     static_cast<const msh_DiscreteEntityArray*>(mesh->Dfl())})
                for (unsigned i = 0; i < a->NumDEntities(); ++i) EXPECT_EQ(msh_test::Elements(*a->DEntity(i)), elements[m++]);
            // The edge codes still name the element edge on the coedge.
            for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i) {
                const msh_DiscreteCoedge* d = mesh->Dcel()->GetDiscreteCoedge(i);
                // Evaluates the codes afresh from the current connectivity without replacing the
                // stored ones, so the two can be compared. The array belongs to the caller.
                signed char* fresh = d->EvaluateEdgeCodes(mesh->GetElementData());
                EXPECT_TRUE(std::equal(fresh, fresh + d->NumElements(), d->EdgeCodes()));
                mem_Free(fresh);
            }
        }
    }
}

TEST_F(MshSideMesh, WhatIsNoGridFailsWithTheMeshUnchanged) {
    const char* const reason = "msh_SideMeshUniform: cannot set mesh to grid";
    // Saves the numbering, the rows and the first discrete vertex, expects the given exception,
    // then compares all three. Because a refused call leaves the mesh as it was, one mesh can
    // serve several attempts in a row.
    auto expectFails = [&](msh_SideMeshUniform& mesh, const gml_VertexGI& corner, const gml_CoedgeGI& edge) {
        const auto positions = AllPositions(mesh);
        const auto rows = Rows(mesh);
        // One case below removes the discrete vertices, so the array may be null here and in the
        // final check.
        const auto vertexNodes = mesh.Dvl() ? Positions(mesh, *mesh.Dvl()->DEntity(0)) : std::vector<Pos>{};
        try {
            mesh.SetToGrid(corner, edge);
            // ADD_FAILURE records the failure and carries on, so the comparisons below still run.
            ADD_FAILURE() << "no throw";
        } catch (const mut_MesException& e) {
            EXPECT_EQ(e.Reason().AsStdString(), reason);
            EXPECT_EQ(e.File(), "msh/impl/msh_SideMeshUniform");
        }
        EXPECT_EQ(AllPositions(mesh), positions);
        EXPECT_EQ(Rows(mesh), rows);
        if (mesh.Dvl()) {
            EXPECT_EQ(Positions(mesh, *mesh.Dvl()->DEntity(0)), vertexNodes);
        }
    };
    {
        SCOPED_TRACE("a triangle");
        // One element agrees with R x C = 1 x 1, so the element count alone does not rule this
        // mesh out.
        auto mesh = OneClass({{0, 0, 10}, {10, 0, 10}, {0, 10, 10}}, "S3", {0, 1, 2}, 1, 1);
        expectFails(*mesh, Vertex(0, 0), Coedge(0, 0, 10, 0));
    }
    {
        SCOPED_TRACE("R x C not the mesh's");
        auto mesh = Grid(2, 2, 7);
        // The mesh has four elements, while 3 x 2 asks for six. The zero set afterwards covers a
        // count that was never filled in.
        mesh->SetNumElemInRow(3);
        expectFails(*mesh, Vertex(0, 0), Coedge(0, 0, 10, 0));
        mesh->SetNumElemInRow(0);
        expectFails(*mesh, Vertex(0, 0), Coedge(0, 0, 10, 0));
    }
    {
        SCOPED_TRACE("no discrete vertex or coedge there");
        auto mesh = Grid(2, 2, 8);
        expectFails(*mesh, Vertex(0, 10), Coedge(0, 0, 10, 0));  // the corner is not on that edge
        // The corner does have a discrete vertex and lies on this edge, but Grid makes discrete
        // coedges only for y = 0 and x = 0.
        expectFails(*mesh, Vertex(10, 10), Coedge(10, 10, 0, 10));  // no discrete coedge on that edge
        msh_SideMeshUniform bare(*static_cast<const msh_Mesh2D*>(mesh.get()));
        // A copy made from the surface mesh base starts with both counts at zero. They are set
        // again so that the missing discrete vertices are what is left to fail on.
        bare.SetNumElemInRow(2);
        bare.SetNumElemInCol(2);
        bare.SetDvl(nullptr);
        expectFails(bare, Vertex(0, 0), Coedge(0, 0, 10, 0));
    }
    {
        SCOPED_TRACE("five elements at a node");
        std::vector<Pos> points;
        // Two rows of six points: i = 7, for example, gives (1, 1, 10).
        for (int i = 0; i < 12; ++i) points.push_back({static_cast<float>(i % 6), static_cast<float>(i / 6), 10.0f});
        // A fan of five quadrilaterals around node 0.
        auto mesh = OneClass(points, "S4R", {0, 1, 7, 6, 0, 2, 8, 7, 0, 3, 9, 8, 0, 4, 10, 9, 0, 5, 11, 10}, 5, 1);
        // The counts do fit a 5 x 1 grid, with 5 elements and 6 * 2 = 12 nodes. What does not fit
        // is node 0, which is in all five elements, while a grid node is in four at most.
        expectFails(*mesh, Vertex(0, 0), Coedge(0, 0, 10, 0));
    }
    {
        SCOPED_TRACE("elements that do not close into a grid");
        auto mesh = Grid(2, 2, 9);
        // The last element uses a node of the first instead of its own: walking meets it twice.
        bme_ElementClass* cls = mesh->GetElementDataToModify().GetClassToModify(0);
        // Grid puts all its elements in one class, so rows 0 and 3 of the class are the first and
        // last of the four elements.
        const int* first = cls->GetElemConnectivity(0);
        int* last = cls->GetElemConnectivityToModify(3);
        const int taken = first[0];
        // The check keeps the last element from listing a node twice. Neighbouring elements share
        // nodes, and in a 2 x 2 grid all four share the centre one, so the seed has to give a
        // first[0] that the last element lacks.
        if (std::find(last, last + 4, taken) == last + 4) last[0] = taken;
        expectFails(*mesh, Vertex(0, 0), Coedge(0, 0, 10, 0));
    }
}

TEST_F(MshSideMesh, SideMeshesAreStoredAsSurfaceMeshes) {
    auto mesh = Grid(2, 1, 3);
    // The dynamic type is that of the plain surface mesh. A side mesh rebuilt from that base
    // therefore has no row and column counts until they are set, while a copy from another side
    // mesh keeps them.
    EXPECT_EQ(mesh->DynTypeId(), msh_Mesh2D::TypeId());
    msh_SideMeshUniform copy(*mesh);
    EXPECT_EQ(copy.NumElemInRow(), 2u);
    EXPECT_EQ(copy.NumElemInCol(), 1u);
    msh_SideMeshUniform fromSurface(*static_cast<const msh_Mesh2D*>(mesh.get()));
    EXPECT_EQ(fromSurface.NumElemInRow(), 0u);
    EXPECT_EQ(fromSurface.SpaceDim(), 3);
    msh_SideMeshTrans trans(0u, new msh_NodeData(0, 2.0), new bme_ElementData(), nullptr);
    EXPECT_EQ(trans.DynTypeId(), msh_Mesh2D::TypeId());
}

TEST_F(MshSideMesh, DistinctParametersOfATransitionSideMesh) {
    // Two rows of three nodes: s = 0, 0.5, 1 on each (the second row's 0.5 off by less than the
    // tolerance), t = 0 and 1.
    const float s[6] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f + 4e-9f, 1.0f};
    const float t[6] = {0, 0, 0, 1, 1, 1};
    auto* nodes = new msh_NodeData(6, 2.0);
    auto* params = new msh_NodeData(6, 2.0);
    for (int i = 0; i < 6; ++i) {
        nodes->Append(s[i], t[i], 0.0f, INTERNAL);
        // The parametric records go in with the same index as the nodes, which is how the tables
        // below pair a node with its s and t.
        params->Append(s[i], t[i], INTERNAL);
    }
    msh_SideMeshTrans mesh(0u, nodes, new bme_ElementData(), nullptr);
    EXPECT_THROW(mesh.SetST(), mut_MesException);  // no parametric nodes yet
    EXPECT_EQ(mesh.MS(), nullptr);
    mesh.SetParamNodes(params);
    mesh.SetST();
    // These are assertions because the lines below read exactly 3 and 2 entries from the raw
    // tables.
    ASSERT_EQ(mesh.NS(), 3u);
    ASSERT_EQ(mesh.Nt(), 2u);
    EXPECT_EQ(std::vector<float>(mesh.S(), mesh.S() + 3), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(std::vector<float>(mesh.T(), mesh.T() + 2), (std::vector<float>{0.0f, 1.0f}));
    // MS and MT give, for each node, the index of its value in S and T. Node 4 has s = 0.5 and t =
    // 1, so both its entries are 1.
    EXPECT_EQ(std::vector<unsigned>(mesh.MS(), mesh.MS() + 6), (std::vector<unsigned>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(std::vector<unsigned>(mesh.MT(), mesh.MT() + 6), (std::vector<unsigned>{0, 0, 0, 1, 1, 1}));

    // A copy has its own parametric nodes and no tables until it builds them.
    msh_SideMeshTrans copy(mesh);
    ASSERT_NE(copy.ParamNodes(), nullptr);
    EXPECT_NE(copy.ParamNodes(), mesh.ParamNodes());
    EXPECT_EQ(copy.NS(), 0u);
    copy.SetST();
    EXPECT_EQ(copy.NS(), 3u);
    // Replacing the store deletes the old one; a store with too few records fails and leaves no tables.
    copy.SetParamNodes(new msh_NodeData(2, 2.0));
    // The copy had tables from the earlier call. The new store has had nothing appended for the
    // six nodes, so the call throws, and afterwards the count is zero and the pointer null rather
    // than left from before.
    EXPECT_THROW(copy.SetST(), mut_MesException);
    EXPECT_EQ(copy.NS(), 0u);
    EXPECT_EQ(copy.S(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
