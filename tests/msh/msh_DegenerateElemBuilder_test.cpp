// Degenerate elements on meshes with discrete entities: the triangle fan at a block corner of a
// split shell mesh, and the wedges standing on a block edge of a small solid mesh.
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gml/impl/gml_CellGI.h"
#include "msh/impl/msh_DegenerateElemBuilder.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh/impl/msh_QuadTriMeshConvertor.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;

namespace {

// Copies a discrete coedge's chain, elements and edge codes by value. The builder rewrites the
// discrete entities in place, so a test that wants to compare must take this before it builds.
struct CoedgeState {
    std::vector<unsigned> nodes, elements;
    std::vector<int> codes;
};
CoedgeState StateOf(const msh_DiscreteCoedge& dc) {
    CoedgeState s{Nodes(dc), Elements(dc), {}};
    // A coedge may have no code table; its codes then read as 0, a value that names no side.
    for (unsigned i = 0; i < dc.NumElements(); ++i) s.codes.push_back(dc.EdgeCodes() ? dc.EdgeCodes()[i] : 0);
    return s;
}

// Two node indices count as one place when the absolute differences in x, y and z add up to less
// than 1e-6. This is how a copied node is recognised, since its index differs from the original's.
// An index without coordinates is never coincident with anything.
bool Coincident(const msh_Mesh& mesh, unsigned a, unsigned b) {
    float p[3], q[3];
    if (!mesh.GetNodeData().GetNodalCoord(a, p) || !mesh.GetNodeData().GetNodalCoord(b, q)) return false;
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 1e-6f;
}

// Side `code` of a quadrilateral runs from corner code - 1 to corner code (mod 4).
std::set<int> QuadSide(const msh_Mesh& mesh, unsigned element, int code) {
    // Code must be 1 to 4. Code 4 gives q[3] and q[0], the side that closes the loop. The result
    // is a set, so the direction of the chain along the side does not matter.
    const int* q = mesh.GetElementData().GetElemConnectivity(element);
    return {q[code - 1], q[code % 4]};
}

class DegenerateElemTest : public msh_test::BlockTest {
protected:
    // The top and front faces split into triangles; the corner (0, 0, 10) is met only by triangles.
    msh_test::ShellMesh TriangleShell() {
        // Two divisions give 2 x 2 quadrilaterals on each face, so 8 triangles per face after the
        // split.
        msh_test::ShellMesh s = msh_test::Shell(*m_Block, {msh_test::TopFace(), msh_test::FrontFace()}, 2);
        EXPECT_TRUE(msh_QuadTriMeshConvertor(true).SplitQuads(s.mesh.get()));
        return s;
    }
    // The geometric vertex shared by both split faces; node (0, 0) of face 0 lies on it.
    const gml_VertexGI* Corner() const { return vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10)); }
};

// Checks the renumbering of side codes when one corner of an element is doubled; kind is the
// position of that corner. Doubling corner 0 of a triangle puts a side of no length first, so side
// 1 becomes 2 and side 3 becomes 4. Doubling corner 2 leaves sides 1 and 2 alone and only moves 3
// to 4.
TEST(DegenerateCodes, TablesByKind) {
    struct Row {
        bool surface;
        unsigned kind;
        int code, expected;
    };
    // In the solid rows the same shift applies to each group of wedge edges: bottom 1 to 3, top 4
    // to 6, uprights 7 to 9 map into 1 to 4, 5 to 8 and 9 to 12 of the hexahedron. With kind 0,
    // edge 9 is the third upright and becomes the fourth, 12. Codes outside the wedge's range,
    // code 0 and kinds above 2 come back unchanged.
    const Row rows[] = {{true, 0, 1, 2}, {true, 0, 3, 4}, {true, 1, 1, 1}, {true, 1, 2, 3}, {true, 2, 2, 2},
                        {true, 2, 3, 4}, {true, 3, 2, 2}, {true, 0, 0, 0}, {false, 0, 4, 6}, {false, 0, 9, 12},
                        {false, 1, 4, 5}, {false, 1, 7, 9}, {false, 2, 3, 4}, {false, 2, 8, 10}, {false, 2, 10, 10},
                        {false, 5, 1, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(msh_DegenerateElemBuilder::DegenerateEdgeCode(r.surface, r.kind, r.code), r.expected)
            << r.surface << " " << r.kind << " " << r.code;
    // The triangle faces 1 and 2 keep their codes. The three side faces skip the hexahedron face
    // that has collapsed: face 3 for kind 0, face 4 for kind 1 and face 5 for kind 2.
    const int faces[3][5] = {{1, 2, 4, 5, 6}, {1, 2, 3, 5, 6}, {1, 2, 3, 4, 6}};
    for (unsigned kind = 0; kind < 3; ++kind)
        for (int c = 1; c <= 5; ++c) EXPECT_EQ(msh_DegenerateElemBuilder::DegenerateFaceCode(kind, c), faces[kind][c - 1]);
    EXPECT_EQ(msh_DegenerateElemBuilder::DegenerateFaceCode(3, 4), 4);
}

TEST_F(DegenerateElemTest, TriangleFanAtVertexWithTheNodeRepeated) {
    msh_test::ShellMesh s = TriangleShell();
    const unsigned tip = s.Node(0, 0, 0);
    // The states are taken before the build because old element numbers and codes are needed below
    // to index the builder's map and positions.
    std::vector<CoedgeState> before;
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) before.push_back(StateOf(*s.mesh->Dcel()->GetDiscreteCoedge(c)));
    const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();

    msh_DegenerateElemBuilder builder(s.mesh.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(builder.BuildDegenerateElems(Corner()));
    // Repeating the node in the connectivity needs no new node, so the chains must also stay as
    // they were.
    EXPECT_EQ(s.mesh->GetNodeData().GetNumNodes(), nodes);
    // Indexed by the old element number, giving the new one. Converted() and DegenPositions() are
    // indexed by the old number too.
    const auto& map = builder.ElemIndexMap();
    unsigned touching = 0, untouched = 0;
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) {
        const auto* dc = s.mesh->Dcel()->GetDiscreteCoedge(c);
        const CoedgeState now = StateOf(*dc), &was = before[c];
        EXPECT_EQ(now.nodes, was.nodes);
        for (unsigned i = 0; i < dc->NumElements(); ++i) {
            const unsigned old = was.elements[i];
            EXPECT_EQ(now.elements[i], static_cast<unsigned>(map[old]));
            if (builder.Converted()[old]) {
                EXPECT_EQ(now.codes[i], msh_DegenerateElemBuilder::DegenerateEdgeCode(true, builder.DegenPositions()[old], was.codes[i]));
                // Side 3 comes after whichever corner was doubled, so it moves to 4 for each of
                // the kinds 0, 1 and 2.
                if (was.codes[i] == 3) {
                    EXPECT_EQ(now.codes[i], 4);
                }
                // The new code names the quadrilateral's side along the chain.
                EXPECT_EQ(QuadSide(*s.mesh, now.elements[i], now.codes[i]),
                          (std::set<int>{int(now.nodes[i]), int(now.nodes[i + 1])}));
                ++touching;
            } else {
                EXPECT_EQ(now.codes[i], was.codes[i]);
            }
        }
        // Chains that miss the corner are counted so that the test also proves something about
        // coedges the conversion should pass by.
        if (std::find(was.nodes.begin(), was.nodes.end(), tip) == was.nodes.end()) ++untouched;
    }
    EXPECT_EQ(touching, 4u);  // three coedges start at the corner; the shared edge has two sides
    EXPECT_GT(untouched, 0u);
    // The faces list the new elements and exactly their nodes.
    for (unsigned f = 0; f < 2; ++f) {
        const msh_DiscreteEntity& df = *s.mesh->Dfl()->DEntity(f);
        // A set collapses the repeated node of a degenerate quadrilateral to one entry. It is also
        // sorted, so the comparison below requires the face to list its nodes in ascending order
        // and without duplicates.
        std::set<unsigned> expected;
        for (unsigned e : Elements(df)) {
            const bme_ElementClass* cls = s.mesh->GetElementData().GetElemClass(e);
            const int* conn = s.mesh->GetElementData().GetElemConnectivity(e);
            for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k) expected.insert(static_cast<unsigned>(conn[k]));
        }
        const std::vector<unsigned> listed = Nodes(df);
        EXPECT_EQ(std::vector<unsigned>(expected.begin(), expected.end()), listed);
        // Each triangle is replaced by one element, so the count of 8 per face does not change.
        EXPECT_EQ(df.NumElements(), 8u);
    }
}

// With copies, a quadrilateral may hold a new node where the chain used to hold the tip. The chain
// must then take up that very index, or it would no longer run along the element's side.
TEST_F(DegenerateElemTest, TriangleFanWithCopiedNodesRunsCoedgesThroughTheCopies) {
    msh_test::ShellMesh s = TriangleShell();
    const unsigned tip = s.Node(0, 0, 0);
    const unsigned nodes = s.mesh->GetNodeData().GetNumNodes();
    msh_DegenerateElemBuilder builder(s.mesh.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(builder.BuildDegenerateElems(Corner()));
    ASSERT_GT(s.mesh->GetNodeData().GetNumNodes(), nodes);
    unsigned copies = 0;
    for (unsigned c = 0; c < s.mesh->Dcel()->NumDEntities(); ++c) {
        const auto* dc = s.mesh->Dcel()->GetDiscreteCoedge(c);
        const std::vector<unsigned> chain = Nodes(*dc);
        for (unsigned i = 0; i < dc->NumElements(); ++i) {
            const int* conn = s.mesh->GetElementData().GetElemConnectivity(dc->ElementsIndices()[i]);
            // Triangles away from the corner keep three nodes and are not what this test is about.
            if (s.mesh->GetElementData().GetElemClass(dc->ElementsIndices()[i])->NumNodesPerElem() != 4) continue;
            EXPECT_TRUE(Coincident(*s.mesh, chain[i], conn[0]) || Coincident(*s.mesh, chain[i], conn[1]) ||
                        Coincident(*s.mesh, chain[i], conn[2]) || Coincident(*s.mesh, chain[i], conn[3]));
            // Stricter than the check by position above: the side named by the code must have
            // exactly the chain's two node indices, so a chain left on the original tip would fail
            // where the element uses a copy.
            EXPECT_EQ(QuadSide(*s.mesh, dc->ElementsIndices()[i], dc->EdgeCodes()[i]),
                      (std::set<int>{int(chain[i]), int(chain[i + 1])}));
        }
        // Indices from the old node count upwards were added by the build, and those on a chain
        // must lie at the tip.
        for (unsigned n : chain)
            if (n >= nodes) {
                EXPECT_TRUE(Coincident(*s.mesh, n, tip));
                ++copies;
            }
    }
    // Without this the test would pass even if no chain had been moved to a copy.
    EXPECT_GT(copies, 0u);
}

TEST_F(DegenerateElemTest, RefusalsChangeNothing) {
    msh_test::ShellMesh quads = msh_test::Shell(*m_Block, {msh_test::TopFace()}, 2);
    // The state is held by value, so it still shows the old elements if the refused call should
    // alter the coedge.
    const CoedgeState before = StateOf(*quads.mesh->Dcel()->GetDiscreteCoedge(0u));
    msh_DegenerateElemBuilder onQuads(quads.mesh.get(), DEGENERATE_SHARED_NODE);
    EXPECT_FALSE(onQuads.BuildDegenerateElems(Corner()));  // no triangle at the corner
    EXPECT_EQ(StateOf(*quads.mesh->Dcel()->GetDiscreteCoedge(0u)).elements, before.elements);
    // A vertex without a discrete vertex, and a null vertex.
    EXPECT_FALSE(onQuads.BuildDegenerateElems(vtp_fixtures::VertexAt(*m_Block, gsl_Point(10, 10, 0))));
    EXPECT_FALSE(onQuads.BuildDegenerateElems(static_cast<const gml_VertexGI*>(nullptr)));
    quads.mesh->SetDvl(nullptr);
    EXPECT_FALSE(onQuads.BuildDegenerateElems(Corner()));
}

// Two wedges on the block's vertical edge x = y = 0 (the second with its triangle turned so that
// the edge is at its third corner) and a hexahedron beside the first: nodes A(i, j) at z = 0 and
// B(i, j) at z = 10 for x = 5 i, y = 5 j.
class WedgeColumnTest : public msh_test::BlockTest {
protected:
    // Numbers follow the order in which SetUp appends the nodes: i fastest, then j, then the
    // layer. A(1, 1) is 4 and B(1, 1) is 13.
    static unsigned A(int i, int j) { return static_cast<unsigned>(i + 3 * j); }
    static unsigned B(int i, int j) { return static_cast<unsigned>(9 + i + 3 * j); }
    void SetUp() override {
        // The base fixture goes first because the coedge, face and cell lookups below read
        // m_Block.
        msh_test::BlockTest::SetUp();
        auto* nodes = new msh_NodeData(18, 2.0);
        // This loop order must match A() and B(); changing one without the other would give the
        // elements wrong corners.
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) nodes->Append(5.0f * i, 5.0f * j, 10.0f * k, INTERNAL);
        // The axis nodes A(0, 0) and B(0, 0) are at positions 0 and 3 of the first wedge and at 2
        // and 5 of the second. That is what makes their degenerate positions 0 and 2.
        const int w[12] = {int(A(0, 0)), int(A(1, 0)), int(A(1, 1)), int(B(0, 0)), int(B(1, 0)), int(B(1, 1)),
                           int(A(1, 1)), int(A(0, 1)), int(A(0, 0)), int(B(1, 1)), int(B(0, 1)), int(B(0, 0))};
        const int h[8] = {int(A(1, 0)), int(A(2, 0)), int(A(2, 1)), int(A(1, 1)),
                          int(B(1, 0)), int(B(2, 0)), int(B(2, 1)), int(B(1, 1))};
        // The order of the classes sets the element numbers: wedges 0 and 1, then hexahedron 2.
        bme_ElementClass* classes[2] = {bme_ElementClass::ConstructObject(2, "C3D6", w, 6),
                                        bme_ElementClass::ConstructObject(1, "C3D8", h, 8)};
        mesh = std::make_unique<msh_Mesh3D>(0u, nodes, new bme_ElementData(2, classes), nullptr);
        // The block may have this edge's coedge in either direction, so the reverse is tried when
        // the first lookup finds nothing.
        axis = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(0, 0, 10));
        if (!axis) axis = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 10), gsl_Point(0, 0, 0));
        bottomEdge = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
        if (!bottomEdge) bottomEdge = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0));
        ASSERT_TRUE(axis && bottomEdge);
        auto* dcel = new msh_DiscreteCoedgeArray(4);
        // The chain has to run with its coedge, from start vertex to end vertex, so the two nodes
        // are swapped when the coedge points down.
        const bool up = axis->StartVertex() == vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 0));
        unsigned axisNodes[2] = {up ? A(0, 0) : B(0, 0), up ? B(0, 0) : A(0, 0)}, axisElem[1] = {0};
        // Zeros are only placeholders; ResetEdgeCodes works out the real codes from the element
        // connectivity, which is why the mesh must already exist here.
        signed char codes[2] = {0, 0};
        auto* dc = new msh_DiscreteCoedge(axis, 2, 1, axisNodes, axisElem, codes, true);
        dc->ResetEdgeCodes(mesh->GetElementData());
        dcel->Append(dc);
        unsigned edgeNodes[3] = {A(0, 0), A(1, 0), A(2, 0)}, edgeElems[2] = {0, 2};
        dc = new msh_DiscreteCoedge(bottomEdge, 3, 2, edgeNodes, edgeElems, codes, true);
        dc->ResetEdgeCodes(mesh->GetElementData());
        dcel->Append(dc);
        mesh->SetDcel(dcel);
        // Bottom (z = 0): wedge faces 1 and the hexahedron's face 1; front (y = 0): wedge 0's face
        // 3; left (x = 0): wedge 1's face 4.
        auto* dfl = new msh_DiscreteFaceArray(4);
        const gml_CellGI* cell = m_Block->GetCell(1);
        // Each face starts with A(0, 0) as its only node. The copied-nodes test relies on this: a
        // face listing more than one node afterwards must have had its node list rebuilt.
        const auto face = [&](gsl_Point p, std::vector<unsigned> elems, std::vector<signed char> c) {
            std::vector<unsigned> none = {A(0, 0)};
            dfl->Append(new msh_DiscreteFace(vtp_fixtures::FaceContaining(*m_Block, p), cell, 1,
                                             static_cast<unsigned>(elems.size()), none.data(), elems.data(), c.data()));
        };
        face(gsl_Point(5, 5, 0), {0, 1, 2}, {1, 1, 1});
        face(gsl_Point(5, 0, 5), {0, 2}, {3, 3});
        face(gsl_Point(0, 5, 5), {1}, {4});
        mesh->SetDfl(dfl);
        auto* dcl = new msh_DiscreteCellArray(1);
        auto* dcell = new msh_DiscreteCell();
        // Fills the cell from the mesh, so it has to come after the mesh has its elements.
        dcell->SetFromMesh3D(mesh.get());
        dcl->Append(dcell);
        mesh->SetDcl(dcl);
    }
    // Widens the codes from signed char to int, so that they compare with plain int lists and a
    // failure prints numbers instead of characters.
    std::vector<int> Codes(unsigned f) const {
        const msh_DiscreteEntity* df = mesh->Dfl()->DEntity(f);
        return std::vector<int>(df->ElementCodes(), df->ElementCodes() + df->NumElements());
    }
    std::unique_ptr<msh_Mesh3D> mesh;
    const gml_CoedgeGI* axis = nullptr;
    const gml_CoedgeGI* bottomEdge = nullptr;
};

TEST_F(WedgeColumnTest, WedgesOnTheCurveBecomeHexahedraWithTheNodeRepeated) {
    const std::vector<unsigned> bottomChain = Nodes(*mesh->Dcel()->GetDiscreteCoedge(1u));
    msh_DegenerateElemBuilder builder(mesh.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(builder.BuildDegenerateElems(msh_PolyCurve(*axis)));
    // The hexahedron keeps its place before the two new ones.
    EXPECT_EQ(builder.ElemIndexMap(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(builder.DegenPositions()[0], 0u);
    EXPECT_EQ(builder.DegenPositions()[1], 2u);
    // Entries keep their places in the list and only their numbers change: 0, 1, 2 become 1, 2, 0
    // through the map above.
    EXPECT_EQ(Elements(*mesh->Dfl()->DEntity(0)), (std::vector<unsigned>{1, 2, 0}));
    EXPECT_EQ(Codes(0), (std::vector<int>{1, 1, 1}));  // triangle faces and a face code 1 keep their code
    EXPECT_EQ(Codes(1), (std::vector<int>{4, 3}));     // wedge kind 0: 3 -> 4; the hexahedron's face stays
    EXPECT_EQ(Codes(2), (std::vector<int>{4}));        // kind 2: 4 -> 4
    // The coedge off the curve: renumbered, its wedge's code from the solid table.
    const auto* bottom = mesh->Dcel()->GetDiscreteCoedge(1u);
    EXPECT_EQ(Nodes(*bottom), bottomChain);
    // Old elements 0 and 2, a wedge and the hexahedron, are now 1 and 0.
    EXPECT_EQ(Elements(*bottom), (std::vector<unsigned>{1, 0}));
    const msh_DiscreteEntity* cell = mesh->Dcl()->DEntity(0);
    EXPECT_EQ(Elements(*cell), (std::vector<unsigned>{1, 2, 0}));
    EXPECT_EQ(cell->NumNodes(), 12u);  // the nodes at y = 10 are on no element
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->GetElementData().GetElemClass(i)->NumNodesPerElem(), 8u);
}

// The coedge on the axis is the one affected here: its element now uses copied nodes, so both its
// chain and its edge code have to be worked out anew.
TEST_F(WedgeColumnTest, CopiedNodesGiveTheCoedgeNewNodesAndCodes) {
    const unsigned nodes = mesh->GetNodeData().GetNumNodes();
    msh_DegenerateElemBuilder builder(mesh.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(builder.BuildDegenerateElems(msh_PolyCurve(*axis)));
    ASSERT_GT(mesh->GetNodeData().GetNumNodes(), nodes);
    const auto* dc = mesh->Dcel()->GetDiscreteCoedge(0u);
    const std::vector<unsigned> chain = Nodes(*dc);
    ASSERT_EQ(chain.size(), 2u);
    // Either end is accepted because the chain's direction depends on the axis coedge.
    EXPECT_TRUE(Coincident(*mesh, chain[0], A(0, 0)) || Coincident(*mesh, chain[0], B(0, 0)));
    EXPECT_TRUE(Coincident(*mesh, chain[1], A(0, 0)) || Coincident(*mesh, chain[1], B(0, 0)));
    const unsigned e = dc->ElementsIndices()[0];
    ElementFaceEdge edge;
    // The edge is looked up by node index, so it is found only if the chain holds the same copies
    // as the element.
    EXPECT_TRUE(gme_FindElemEdgeFromEndNodes(mesh.get(), e, chain[0], chain[1], edge, false));
    EXPECT_GE(dc->EdgeCodes()[0], 1);
    EXPECT_LE(dc->EdgeCodes()[0], 12);
    // EvaluateEdgeCodes hands over a buffer that must be released with mem_Free, hence the
    // deleter. The stored code must equal the freshly evaluated one.
    std::unique_ptr<signed char, void (*)(void*)> evaluated(dc->EvaluateEdgeCodes(mesh->GetElementData()), mem_Free);
    EXPECT_EQ(evaluated.get()[0], dc->EdgeCodes()[0]);
    // The changed boundary faces list the nodes of their element faces.
    for (unsigned f = 0; f < 3; ++f) EXPECT_GT(mesh->Dfl()->DEntity(f)->NumNodes(), 1u) << f;
}

TEST_F(WedgeColumnTest, RefusalsLeaveTheMeshAlone) {
    // Both copies are taken before the refused call, so a half-done conversion would show up as
    // renumbered elements or shifted face codes.
    const std::vector<unsigned> cellBefore = Elements(*mesh->Dcl()->DEntity(0));
    const std::vector<int> codesBefore = Codes(1);
    msh_DegenerateElemBuilder builder(mesh.get(), DEGENERATE_SHARED_NODE);
    // Along the bottom edge the hexahedron meets the chain: the base refuses.
    EXPECT_FALSE(builder.BuildDegenerateElems(msh_PolyCurve(*bottomEdge)));
    EXPECT_EQ(mesh->GetElementData().GetNumElems(), 3u);
    EXPECT_EQ(Elements(*mesh->Dcl()->DEntity(0)), cellBefore);
    EXPECT_EQ(Codes(1), codesBefore);
    // A coedge of the curve without a discrete coedge, and a mesh without coedges.
    const gml_CoedgeGI* top = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 10, 10), gsl_Point(10, 10, 10));
    if (!top) top = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 10, 10), gsl_Point(0, 10, 10));
    ASSERT_TRUE(top);
    EXPECT_FALSE(builder.BuildDegenerateElems(msh_PolyCurve(*top)));
    // The axis converts in the tests above, so here it is refused for want of discrete coedges.
    // This step comes last because it strips the mesh.
    mesh->SetDcel(nullptr);
    EXPECT_FALSE(builder.BuildDegenerateElems(msh_PolyCurve(*axis)));
    EXPECT_EQ(mesh->GetElementData().GetNumElems(), 3u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
