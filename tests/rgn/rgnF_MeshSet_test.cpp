// Mesh sets: which members survive construction, writing and regeneration, the two renumberings
// (deleted entities, rebuilt meshes) and the stored record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "gme/impl/gme_RegenerationData.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn_mesh_lists.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using mesh_grids::Cell;
using rgn_test::Flat;
using rgn_test::Member;

constexpr int N = bme_NODE, E = bme_ELEMENT, F = bme_ELEMENT_FACE, D = bme_ELEMENT_EDGE;

class MeshSetTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& path : m_Paths) std::filesystem::remove(path);
    }
    std::string Path(const char* tag) {
        m_Paths.push_back(rgn_test::DbPath(tag));
        std::filesystem::remove(m_Paths.back());
        return m_Paths.back();
    }
    rgnF_MeshSet* Set(std::initializer_list<Member> members, const char* name = "S") {
        return static_cast<rgnF_MeshSet*>(m.list->Insert(new rgnF_MeshSet(m.list.get(), name, Flat(members), 1, 3)));
    }
    double Stamp(const ftr_Feature& f) const { return f.GetTimeStamp(ftr_TS_GEOMETRY); }

    rgn_test::MeshList m;

private:
    std::vector<std::string> m_Paths;
};

// A hexahedral grid of 2 x 1 x 1 cells has 12 nodes and 2 elements.
TEST_F(MeshSetTest, ConstructionDropsOnlyMembersMissingFromAnExistingMesh) {
    m.SetGrid(1000, Cell::kHex, 2, 1, 1);
    const unsigned bare = m.AddInstance();
    const unsigned orphan = m.AddInstance();
    m.SetGrid(orphan, Cell::kQuad, 1, 1, 0, bme_MESH_ORPHAN);

    rgnF_MeshSet* s = Set({{N, 1000, 12, 116}, {E, 1000, 1, 116}, {F, 1000, 1 * 8 + 5, 105}, {F, 1000, 1 * 8 + 6, 106},
                           {D, 1000, 32 * 1 + 4 * 5 + 3, 100}, {N, static_cast<int>(bare), 99, 116}});
    // Node 12 is the node count, face 6 is beyond the hexahedron's six: both go. The member of
    // the instance without a mesh stays.
    EXPECT_EQ(s->Members(), Flat({{E, 1000, 1, 116}, {F, 1000, 13, 105}, {D, 1000, 55, 100},
                                  {N, static_cast<int>(bare), 99, 116}}));
    EXPECT_EQ(s->SetTypeBits(), rgnF_ELEMENTS | rgnF_NODES);
    EXPECT_TRUE(s->ContainsNativeMesh());

    // Kind bits are recomputed from what is left: the only node goes, the element bit stays.
    rgnF_MeshSet* t = Set({{N, 1000, 12, 116}, {E, 1000, 0, 116}}, "T");
    EXPECT_EQ(t->SetTypeBits(), rgnF_ELEMENTS);
    EXPECT_TRUE(t->IsBodySet());
    EXPECT_FALSE(t->IsPointSet());

    struct Case {
        unsigned instance;
        bool native;
    } cases[] = {{bare, false}, {orphan, false}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        rgnF_MeshSet* one = Set({{N, static_cast<int>(c.instance), 0, 116}}, "U");
        EXPECT_EQ(one->GetNumEntities(), 1);
        EXPECT_EQ(one->ContainsNativeMesh(), c.native);
        m.list->Delete(one->GetID());
    }
}

TEST_F(MeshSetTest, MembersFromPicksTakeTheirKindFromTheHitAndTheirSideAndInstanceFromItsContext) {
    m.SetGrid(1000, Cell::kHex, 2, 1, 1);
    gdy_CompositeHitSet hits;
    auto* faces = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, gdy_SurfType(103), 1000);
    faces->AddHit(13);
    faces->AddHit(3);
    faces->AddHit(16);   // element 2 does not exist
    auto* nodes = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, gdy_SurfType(gdy_SURF_NONE), 1000);
    nodes->AddHit(7);
    auto* cells = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_CELLS, gdy_SurfType(gdy_SURF_NONE), 1000);
    cells->AddHit(1);
    hits.AppendCompositeHit(faces);
    hits.AppendCompositeHit(nodes);
    hits.AppendCompositeHit(cells);
    auto* s = static_cast<rgnF_MeshSet*>(m.list->Insert(new rgnF_MeshSet(m.list.get(), "Picked", hits, 1, 3)));
    EXPECT_EQ(s->Members(), Flat({{F, 1000, 3, 103}, {F, 1000, 13, 103}, {N, 1000, 7, 116},
                                  {rgnF_MESH_KIND_ANY, 1000, 1, 116}}));
    EXPECT_EQ(s->SetTypeBits(), rgnF_ELEMENTS | rgnF_NODES);
}

TEST_F(MeshSetTest, RegenerateNeverDropsAndWritingPrunesUnlessRegenerateFoundAllValid) {
    m.SetGrid(1000, Cell::kHex, 3, 1, 1);
    rgnF_MeshSet* s = Set({{E, 1000, 0, 116}, {E, 1000, 2, 116}, {N, 1000, 15, 116}});
    const std::string path = Path("meshset");
    bas_Mdb::Create(path)->Save("s", *s);

    // Read back: not tested yet. Then the mesh shrinks to one cell (2 elements -> element 2 and
    // node 15 are gone).
    std::unique_ptr<rgnF_MeshSet> back(bas_Mdb::Open(path)->LoadRoot<rgnF_MeshSet>("s"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->MembersValid());
    EXPECT_EQ(back->Members(), s->Members());
    EXPECT_EQ(back->MeshSetUid(), s->MeshSetUid());
    EXPECT_EQ(back->Dim(), 3);
    EXPECT_EQ(back->Space(), 1);
    m.SetGrid(1000, Cell::kHex, 1, 1, 1);
    auto* read = static_cast<rgnF_MeshSet*>(m.list->Insert(back.release()));

    // A regeneration keeps every member and answers true, even with two missing.
    EXPECT_TRUE(read->Regenerate(m.list.get(), false));
    EXPECT_FALSE(read->MembersValid());
    EXPECT_EQ(read->GetNumEntities(), 3);
    std::vector<int> data;
    read->GetSetData(data);   // the queries pass the missing members over
    EXPECT_EQ(data, Flat({{E, 1000, 0, 116}}));

    const std::string again = Path("meshset2");
    bas_Mdb::Create(again)->Save("s", *read);
    EXPECT_EQ(read->Members(), Flat({{E, 1000, 0, 116}}));
    std::unique_ptr<rgnF_MeshSet> pruned(bas_Mdb::Open(again)->LoadRoot<rgnF_MeshSet>("s"));
    EXPECT_EQ(pruned->Members(), Flat({{E, 1000, 0, 116}}));

    // A set found valid by a regeneration is written as it is, even after its mesh lost members.
    std::unique_ptr<rgnF_MeshSet> valid(bas_Mdb::Open(path)->LoadRoot<rgnF_MeshSet>("s"));
    auto* v = static_cast<rgnF_MeshSet*>(m.list->Insert(valid.release()));
    m.SetGrid(1000, Cell::kHex, 3, 1, 1);
    EXPECT_TRUE(v->Regenerate(m.list.get(), false));
    EXPECT_TRUE(v->MembersValid());
    m.SetGrid(1000, Cell::kHex, 1, 1, 1);
    bas_Mdb::Create(Path("meshset3"))->Save("s", *v);
    EXPECT_EQ(v->GetNumEntities(), 3);
}

TEST_F(MeshSetTest, RemovingEntitiesRenumbersTheRestAsTheMeshWill) {
    m.SetGrid(1000, Cell::kHex, 8, 1, 1);
    const unsigned other = m.AddInstance();
    m.SetGrid(other, Cell::kHex, 8, 1, 1);
    const int o = static_cast<int>(other);
    rgnF_MeshSet* s = Set({{E, 1000, 1, 116}, {E, 1000, 2, 116}, {E, 1000, 3, 116}, {E, 1000, 6, 116},
                           {F, 1000, 6 * 8 + 2, 102}, {E, o, 6, 116}, {D, 1000, 32 * 7 + 4 * 1 + 2, 102}});
    auto hit = [](gdy_CompHitType type, unsigned instance, std::initializer_list<int> indices) {
        gdy_BitVecCompHit h(gdy_HITREC_MESH, type, gdy_SurfType(gdy_SURF_NONE), instance);
        for (int i : indices) h.AddHit(i);
        return h;
    };
    const std::vector<int> before = s->Members();
    const double stamp = Stamp(*s);
    // Hits that change nothing: faces are not removed this way, and the set holds no node.
    s->RemoveEntitiesAndUpdate(hit(gdy_COMPHIT_ELEMENT_FACES, 1000, {2}));
    s->RemoveEntitiesAndUpdate(hit(gdy_COMPHIT_NODES, 1000, {0}));
    s->RemoveEntitiesAndUpdate(hit(gdy_COMPHIT_ELEMENTS, 1000, {}));
    EXPECT_EQ(s->Members(), before);
    EXPECT_EQ(Stamp(*s), stamp);

    s->RemoveEntitiesAndUpdate(hit(gdy_COMPHIT_ELEMENTS, 1000, {5, 2}));
    EXPECT_EQ(s->Members(), Flat({{E, 1000, 1, 116}, {E, 1000, 2, 116}, {E, 1000, 4, 116}, {F, 1000, 4 * 8 + 2, 102},
                                  {E, o, 6, 116}, {D, 1000, 32 * 5 + 4 * 1 + 2, 102}}));
    EXPECT_GT(Stamp(*s), stamp);

    // Members in no order are renumbered alike.
    rgnF_MeshSet* mixed = Set({{E, 1000, 6, 116}, {E, 1000, 1, 116}, {F, 1000, 7 * 8 + 1, 101}, {E, 1000, 3, 116},
                               {E, 1000, 2, 116}, {E, 1000, 0, 116}}, "R");
    mixed->RemoveEntitiesAndUpdate(hit(gdy_COMPHIT_ELEMENTS, 1000, {5, 2}));
    EXPECT_EQ(mixed->Members(), Flat({{E, 1000, 4, 116}, {E, 1000, 1, 116}, {F, 1000, 5 * 8 + 1, 101},
                                      {E, 1000, 2, 116}, {E, 1000, 0, 116}}));

    // Random members and removals against the rule itself: an element drops by the number of
    // removed elements below it, a removed one goes.
    m.SetGrid(1000, Cell::kHex, 8, 8, 1);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> members, expected;
        std::vector<int> removed;
        for (int k = 0; k < 6; ++k) removed.push_back(static_cast<int>(random() % 64));
        std::sort(removed.begin(), removed.end());
        removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
        for (int k = 0; k < 50; ++k) {
            const int e = static_cast<int>(random() % 64);
            members.insert(members.end(), {E, 1000, e, 116});
            if (std::count(removed.begin(), removed.end(), e)) continue;
            const int below = static_cast<int>(std::count_if(removed.begin(), removed.end(), [e](int r) { return r < e; }));
            expected.insert(expected.end(), {E, 1000, e - below, 116});
        }
        rgnF_MeshSet any(m.list.get(), "Any", members, 0, 3);
        gdy_BitVecCompHit h(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SurfType(gdy_SURF_NONE), 1000);
        for (int r : removed) h.AddHit(r);
        any.RemoveEntitiesAndUpdate(h);
        EXPECT_EQ(any.Members(), expected) << "round " << round;
    }

    // Nodes: removing node 0 of a node set shifts every node of that instance down by one.
    rgnF_MeshSet* n = Set({{N, 1000, 0, 116}, {N, 1000, 4, 116}, {N, 1000, 9, 116}}, "N");
    n->RemoveEntitiesAndUpdate(hit(gdy_COMPHIT_NODES, 1000, {0, 9}));
    EXPECT_EQ(n->Members(), Flat({{N, 1000, 3, 116}}));
}

TEST_F(MeshSetTest, RebuiltMeshesAreFollowedByLabels) {
    // Before: 4 elements without labels (label = index + 1); after: the same cells labelled in
    // reverse, and one cell fewer, with user node labels 101.. in reverse too.
    gme_Mesh* old = m.SetGrid(1000, Cell::kHex, 4, 1, 1);
    rgnF_MeshSet* s = Set({{E, 1000, 0, 116}, {E, 1000, 3, 116}, {F, 1000, 1 * 8 + 4, 104},
                           {D, 1000, 32 * 2 + 4 * 3 + 1, 101}, {N, 1000, 0, 116}, {N, 1000, 19, 116}});
    const gme_RegenerationData data(*old);
    mesh_grids::Grid grid(Cell::kHex, 3, 1, 1);
    gme_Mesh* rebuilt = m.SetMesh(1000, grid.Mesh());
    const int labels[] = {3, 2, 1};
    rebuilt->GetElementDataToModify().GetClassToModify(0)->SetLabels(labels, 3);
    std::vector<int> nodeLabels;
    for (unsigned i = 0; i < rebuilt->GetNumNodes(); ++i) nodeLabels.push_back(static_cast<int>(rebuilt->GetNumNodes() - i));
    rebuilt->GetNodeDataToModify().SetUserNodeLabels(nodeLabels.data(), static_cast<unsigned>(nodeLabels.size()));

    const double stamp = Stamp(*s);
    s->UpdateByLabels(1000, nullptr, &data);
    s->UpdateByLabels(1000, rebuilt, nullptr);
    EXPECT_EQ(Stamp(*s), stamp);

    s->UpdateByLabels(1000, rebuilt, &data);
    // Element 0 had label 1: now element 2. Element 3 had label 4: gone. Element 1 (label 2)
    // stays 1 with its face 4; element 2 (label 3) becomes 0 with face 3 and edge 1. Node 0 had
    // label 1: now the last node (15); node 19 had label 20, which no node has any more.
    EXPECT_EQ(s->Members(), Flat({{E, 1000, 2, 116}, {F, 1000, 1 * 8 + 4, 104}, {D, 1000, 0 * 32 + 4 * 3 + 1, 101},
                                  {N, 1000, 15, 116}}));
    EXPECT_GT(Stamp(*s), stamp);
}

TEST_F(MeshSetTest, ADamagedMemberListIsRefusedAndMutatedRecordsNeverCrash) {
    m.SetGrid(1000, Cell::kHex, 2, 1, 1);
    rgnF_MeshSet* s = Set({{E, 1000, 0, 116}, {F, 1000, 13, 105}, {N, 1000, 3, 116}});
    const std::string path = Path("damaged");
    bas_Mdb::Create(path)->Save("s", *s);
    // The member list's record and the set's own record, mutated in turn.
    std::shared_ptr<const cls_Record> records[2];
    cls_Uid listUid = s->MemberListUid();
    {
        auto mdb = bas_Mdb::Open(path);
        records[0] = mdb->Store().Fetch(listUid.Value());
        records[1] = mdb->Store().Fetch(s->MeshSetUid().Value());
        ASSERT_NE(records[0], nullptr);
        ASSERT_NE(records[1], nullptr);
    }
    std::mt19937 random(94);
    int refused = 0, read = 0;
    for (int round = 0; round < 400; ++round) {
        const std::shared_ptr<const cls_Record>& stored = records[round % 2];
        std::string bytes = stored->Encode();
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0: bytes[at] = static_cast<char>(random()); break;
                case 1: bytes.erase(at, 1 + random() % 4); break;
                default: bytes.insert(at, 1 + random() % 4, static_cast<char>(random())); break;
            }
            if (bytes.empty()) bytes = "x";
        }
        {
            auto mdb = bas_Mdb::Open(path);
            for (const auto& original : records)
                mdb->Store().PutEncoded(original->uid, original->typeId, original->version, original->Encode());
            mdb->Store().PutEncoded(stored->uid, stored->typeId, stored->version, bytes);
        }
        try {
            std::unique_ptr<rgnF_MeshSet> back(bas_Mdb::Open(path)->LoadRoot<rgnF_MeshSet>("s"));
            if (!back) continue;
            ASSERT_EQ(back->Members().size() % 4, 0u);
            auto* in = static_cast<rgnF_MeshSet*>(m.list->Insert(back.release()));
            // Whatever was read answers every query without reading past its members.
            std::vector<int> data;
            in->GetSetData(data);
            std::map<int, std::vector<int>> nodes;
            in->GetNodeIdsFromElset(nodes, 1000);
            in->Regenerate(m.list.get(), false);
            bas_Mdb::Create(Path("fuzzout"))->Save("s", *in);
            m.list->Delete(in->GetID());
            ++read;
        } catch (const std::exception&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);

    // A list of 11 values (not whole members) is refused with the database's error.
    const std::string copy = Path("eleven");
    bas_Mdb::Create(copy)->Save("s", *s);
    rgnF_MeshSet eleven(m.list.get(), "E", std::vector<int>(11, 0), 0, 3);
    EXPECT_EQ(eleven.GetNumEntities(), 2);   // a partial member given to the constructor is left out
    {
        auto mdb = bas_Mdb::Open(copy);
        std::shared_ptr<const cls_Record> list = mdb->Store().Fetch(listUid.Value());
        cls_Record shorter = *list;
        cls_Value* items = shorter.Find(cls_ItemsField);
        ASSERT_NE(items, nullptr);
        items->Items().pop_back();
        shorter.Set(cls_CountField, cls_Value::MakeUint(items->Items().size()));
        mdb->Store().PutEncoded(shorter.uid, shorter.typeId, shorter.version, shorter.Encode());
    }
    EXPECT_THROW(std::unique_ptr<rgnF_MeshSet>(bas_Mdb::Open(copy)->LoadRoot<rgnF_MeshSet>("s")),
                 dbm_DatabaseException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
