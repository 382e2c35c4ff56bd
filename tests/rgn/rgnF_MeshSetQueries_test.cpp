// What a mesh set answers: removing an instance, hits for the viewer, the nodes of its elements,
// labels and side names, its counts and whether its nodes are free.
#include <gtest/gtest.h>

#include <sstream>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_SurfTypeEnum.h"
#include "gme/impl/gme_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_Utils.h"
#include "rgn_mesh_lists.h"

namespace CAE_TEST_FILE {

namespace {

using mesh_grids::Cell;
using rgn_test::Flat;
using rgn_test::Member;

// Checks the answers of a mesh set over small generated meshes. Each member is a row of kind,
// instance, index and side, with the letters below naming the kinds. An index packs its position:
// a face is element * 8 + face, and an edge is element * 32 + face * 4 + edge. A test first gives
// the part, 1000, and any added instances their meshes, then builds the set and compares each
// query with values worked out by hand from the grid.
constexpr int N = bme_NODE, E = bme_ELEMENT, F = bme_ELEMENT_FACE, D = bme_ELEMENT_EDGE;

class MeshSetQueryTest : public ::testing::Test {
protected:
    // The new set is handed to the list, so the pointer returned here is borrowed and must not be
    // deleted by the test. Insert returns a more general type, hence the cast.
    rgnF_MeshSet* Set(std::initializer_list<Member> members) {
        return static_cast<rgnF_MeshSet*>(m.list->Insert(new rgnF_MeshSet(m.list.get(), "Q", Flat(members), 0, 3)));
    }
    rgn_test::MeshList m;
};

TEST_F(MeshSetQueryTest, RemovingAnInstancesMembers) {
    m.SetGrid(1000, Cell::kHex, 2, 1, 1);
    const unsigned other = m.AddInstance();
    rgnF_MeshSet* s = Set({{E, 1000, 0, 116}, {E, 1000, 1, 116}});
    // The result tells whether anything was removed: no member lies on the other instance, so the
    // answer is false and both elements stay.
    EXPECT_FALSE(s->RemoveMeshEntities(other));
    EXPECT_EQ(s->GetNumEntities(), 2);
    EXPECT_TRUE(s->RemoveMeshEntities(1000));
    EXPECT_EQ(s->GetNumEntities(), 0);
}

// Hits for the viewer: kind filter, the elements flag, and members of instances that are
// suppressed or failed.
TEST_F(MeshSetQueryTest, CompositeHitsByKindAndInstanceState) {
    m.SetGrid(1000, Cell::kHex, 2, 1, 1);
    const unsigned suppressed = m.AddInstance(), failed = m.AddInstance();
    m.SetGrid(suppressed, Cell::kHex, 2, 1, 1);
    m.SetGrid(failed, Cell::kHex, 2, 1, 1);
    // Both instances have a mesh with an element 1, so only their state can keep their members out
    // of the hits below.
    m.list->Get(suppressed)->Suppress(true);
    m.list->Get(failed)->SetFailed(true);
    // The face index 1 * 8 + 3 = 11 is face 3 of element 1. It comes back as 11 in a face hit and
    // as 1 when faces are asked for as elements.
    rgnF_MeshSet* s = Set({{E, 1000, 0, 116}, {F, 1000, 1 * 8 + 3, 103}, {N, 1000, 4, 116},
                           {E, static_cast<int>(suppressed), 1, 116}, {E, static_cast<int>(failed), 1, 116}});
    struct Case {
        const char* what;
        int kind;
        // When set, a face is reported by its element, 11 / 8 = 1, under the element code but
        // still with its own side 103.
        bool elements;
        // {comp-hit code, side, instance, indices}
        std::vector<std::tuple<int, int, unsigned, std::vector<int>>> hits;
    } cases[] = {
        {"all kinds",
         rgnF_MESH_KIND_ANY,
         false,
         {{gdy_COMPHIT_ELEMENTS, 116, 1000, {0}}, {gdy_COMPHIT_ELEMENT_FACES, 103, 1000, {11}},
          {gdy_COMPHIT_NODES, 116, 1000, {4}}}},
        {"faces as elements",
         F,
         true,
         {{gdy_COMPHIT_ELEMENTS, 103, 1000, {1}}}},
        {"nodes only", N, false, {{gdy_COMPHIT_NODES, 116, 1000, {4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gdy_CompositeHitSet hits;
        s->SetCompositeHits(&hits, c.kind, c.elements);
        // Three of the five members remain for all kinds. The count is asserted because hits and
        // expected rows are then paired by position.
        ASSERT_EQ(hits.NumCompositeHits(), static_cast<int>(c.hits.size()));
        for (int h = 0; h < hits.NumCompositeHits(); ++h) {
            const gdy_CompositeHit* hit = hits.GetNthHit(h);
            const auto& [code, side, instance, indices] = c.hits[static_cast<std::size_t>(h)];
            EXPECT_EQ(hit->HitRecType(), gdy_HITREC_MESH);
            EXPECT_EQ(hit->CompHitType(), code);
            EXPECT_EQ(hit->SurfType(), side);
            EXPECT_EQ(hit->InstanceId(), instance);
            cow_List<int> got;
            hit->GetIndices(got);
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), indices);
        }
    }
    gdy_CompositeHitSet none;
    Set({})->SetCompositeHits(&none, rgnF_MESH_KIND_ANY, false);
    EXPECT_EQ(none.NumCompositeHits(), 0);
}

TEST_F(MeshSetQueryTest, NodesOfTheElementsPerInstanceOrUnderOneKey) {
    m.SetGrid(1000, Cell::kQuad, 2, 1, 0);   // nodes 0 1 2 / 3 4 5; elements 0 (0 1 4 3), 1 (1 2 5 4)
    const unsigned other = m.AddInstance();
    m.SetGrid(other, Cell::kQuad, 2, 1, 0);
    const int o = static_cast<int>(other);

    // The entry under 42 shows whether a call touches the map: the node set leaves it in place,
    // while the next set replaces the whole content.
    std::map<int, std::vector<int>> out{{42, {9}}};
    Set({{N, 1000, 0, 116}})->GetNodeIdsFromElset(out, 7);
    EXPECT_EQ(out, (std::map<int, std::vector<int>>{{42, {9}}}));   // a node set leaves the map

    // Element 1 of the part; edge 0 of face 0 of element 0 of the other instance (nodes 0, 1).
    rgnF_MeshSet* s = Set({{E, 1000, 1, 116}, {D, o, 0, 100}, {N, 1000, 3, 116}});
    // No member belongs to an instance 7, so all nodes go under that one key. Node 1 appears twice
    // because each instance has its own node 1; within a member's instance the nodes are
    // ascending, so element 1 gives 1, 2, 4, 5. The node member 3 adds nothing.
    s->GetNodeIdsFromElset(out, 7);
    // Ascending instance order: the part instance (id 1) before the part (1000).
    EXPECT_EQ(out, (std::map<int, std::vector<int>>{{7, {0, 1, 1, 2, 4, 5}}}));
    // With 1000, an instance of the set, the same nodes are split by instance and the other
    // instance keeps its own key.
    s->GetNodeIdsFromElset(out, 1000);
    EXPECT_EQ(out, (std::map<int, std::vector<int>>{{1000, {1, 2, 4, 5}}, {o, {0, 1}}}));
}

TEST_F(MeshSetQueryTest, LabelsAndSideNames) {
    // The part: shells in three dimensions with labels 11, 12. Instance g: one gasket element.
    gme_Mesh* shells = m.SetGrid(1000, Cell::kQuad, 2, 1, 0);
    const int labels[] = {11, 12};
    shells->GetElementDataToModify().GetClassToModify(0)->SetLabels(labels, 2);
    const unsigned g = m.AddInstance();
    m.SetMesh(g, *mesh_grids::SingleElement("GK3D8"));
    const int gi = static_cast<int>(g);

    // The edge index 32 * 1 + 4 * 0 + 2 = 34 is edge 2 of face 0 on element 1, which leads to
    // label 12 and the name "E3" below, counted from 1.
    rgnF_MeshSet* s = Set({{D, 1000, 32 * 1 + 4 * 0 + 2, 102}, {E, 1000, 0, 116}, {F, gi, 0 * 8 + 0, 100},
                           {F, gi, 0 * 8 + 1, 101}, {F, gi, 0 * 8 + 2, 102}, {N, 1000, 2, 116}});
    std::map<int, std::vector<int>> byLabel;
    std::map<int, std::vector<std::string>> bySide;
    s->GetLabelAndSideMaps(byLabel, bySide, 1000, true, rgnF_MESH_KIND_ANY);
    auto name = [](int side) { return std::string(gdy_SurfTypeEnum(static_cast<gdy_SurfType>(side)).AsString().CStr()); };
    // Labels follow the order of the members: element 1 has label 12, element 0 has 11, and the
    // node is given as 2.
    EXPECT_EQ(byLabel[1000], (std::vector<int>{12, 11, 2}));
    EXPECT_EQ(bySide[1000], (std::vector<std::string>{"E3", name(116), name(116)}));
    EXPECT_EQ(byLabel[gi], (std::vector<int>{0, 0, 0}));
    // On the gasket element the sides of the first two faces change, 100 to 107 and 101 to 106,
    // while 102 is passed through.
    EXPECT_EQ(bySide[gi], (std::vector<std::string>{name(107), name(106), name(102)}));

    std::vector<int> elementLabels, faces;
    s->GetLabelsAndFaceIds(elementLabels, faces, 1000, false, rgnF_MESH_KIND_ANY);
    EXPECT_EQ(elementLabels, (std::vector<int>{0}));
    EXPECT_EQ(faces, (std::vector<int>{2}));
    EXPECT_EQ(rgnF_Utils::GetUserElementLabels(shells, 1), 12);
}

// Edges of an element that is no three-dimensional shell keep their side code: every code from
// 108 to 115 must come back as a name that reads back as the same code.
TEST_F(MeshSetQueryTest, EdgeSidesOffShellsHaveNames) {
    m.SetMesh(1000, *mesh_grids::SingleElement("GK3D8"));
    struct Case { int edge, side; const char* name; };
    const Case cases[] = {{0, 112, "EDGE1"}, {1, 113, "EDGE2"}, {2, 114, "EDGE3"}, {3, 115, "EDGE4"}};
    for (const Case& c : cases) {
        rgnF_MeshSet* s = Set({{D, 1000, c.edge, c.side}});
        std::map<int, std::vector<int>> byLabel;
        std::map<int, std::vector<std::string>> bySide;
        // A side code without a name would show up here as an exception, so the call itself is
        // checked before the name.
        ASSERT_NO_THROW(s->GetLabelAndSideMaps(byLabel, bySide, 1000, false, rgnF_MESH_KIND_ANY)) << c.side;
        EXPECT_EQ(bySide[1000], (std::vector<std::string>{c.name})) << c.side;
    }
    for (int side = 108; side <= 116; ++side) {
        const cow_String name = gdy_SurfTypeEnum(static_cast<gdy_SurfType>(side)).AsString();
        // The code is turned into its name and the name back into a code, so two codes sharing a
        // name would fail as well.
        EXPECT_EQ(static_cast<int>(gdy_SurfTypeEnum(name).Get()), side) << name.CStr();
    }
}

TEST_F(MeshSetQueryTest, CountsAndFreeNodes) {
    // Every node of the grid belongs to an element; node 16 is one added to the node data.
    gme_Mesh* mesh = m.SetGrid(1000, Cell::kHex, 3, 1, 1);
    // A row of 3 hexahedra has 4 * 2 * 2 = 16 nodes, numbered 0 to 15, so the appended node gets
    // index 16 and no element uses it.
    static_cast<msh_NodeData&>(mesh->GetNodeDataToModify()).AppendNode(9.0f, 9.0f, 9.0f);
    struct Case {
        const char* what;
        std::vector<int> members;
        const char* printed;
        bool nonConform;
    } cases[] = {
        {"three elements and two faces", Flat({{E, 1000, 0, 116}, {E, 1000, 1, 116}, {E, 1000, 2, 116},
                                               {F, 1000, 3, 103}, {F, 1000, 12, 104}}),
         "Set contains 3 elements \n", false},
        {"nodes on elements", Flat({{N, 1000, 0, 116}, {N, 1000, 5, 116}}), "Set contains 2 nodes \n", false},
        {"a free node", Flat({{N, 1000, 16, 116}}), "Set contains 1 nodes \n", true},
        {"a free node and an element", Flat({{N, 1000, 16, 116}, {E, 1000, 0, 116}}),
         "Set contains 1 elements \nSet contains 1 nodes \n", false},
        {"empty", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This set lives on the stack and is not inserted into the list; it only needs the list to
        // find the meshes.
        rgnF_MeshSet s(m.list.get(), "P", c.members, 0, 3);
        std::ostringstream out;
        s.Print(out);
        // Elements are printed before nodes, and the two faces in the first row add no line of
        // their own.
        EXPECT_EQ(out.str(), c.printed);
        // A free node alone gives true, but an element beside it turns the answer to false.
        EXPECT_EQ(s.IsNonConformNodes(), c.nonConform);
    }
    rgnF_MeshSet empty(m.list.get(), "P", std::vector<int>{}, 0, 3);
    // The answer depends on the kind bits as well as on the members: the empty set in the table
    // answers false, and the same set marked as holding nodes answers true because no node on an
    // element is found.
    empty.SetSetTypeBits(rgnF_NODES);
    EXPECT_TRUE(empty.IsNonConformNodes());
}

}  // namespace

}  // namespace CAE_TEST_FILE
