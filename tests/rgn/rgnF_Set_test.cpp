/*
 * Checks the shared behaviour of regions through a small concrete class: kind and space bits, time
 * stamps, graph parents, copying and storage. Regions are usually added to a feature list, which
 * gives them ids and a clock, and are then asked directly or regenerated. The storage tests save
 * to a file private to the process and compare the loaded objects with the originals. Registration
 * in SetUp has to come before saving or loading.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/dep/dep_Graph.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/uti/uti_BitSet.h"
#include "cae/impl/CAE_Module.h"
#include "rgn/ftr/impl/rgnF_Set.h"

namespace CAE_TEST_FILE {

namespace {

// A concrete region for the tests: its instances are given; its Regenerate stores the number of
// its parents as its result.
class tst_Region : public rgnF_Set {
public:
    tst_Region(ftr_FeatureList* list, const std::string& name, cow_List<int> instances = {})
        : rgnF_Set(list, name), m_Instances(std::move(instances)) {}
    // A missing result reads as 0. The instance list is not stored, so a region read back has no
    // instances.
    explicit tst_Region(const cls_ReadVisitor& v)
        : rgnF_Set(cls_ReadVisitor(v)), result(v.Read(cls_FieldHandle(0, "result"), 0)), m_Uid(v.GetUid()) {}

    bool Regenerate(ftr_FeatureList*, bool) override {
        // The kind bits are added to the parent count, so the result changes when either is lost
        // in storage.
        result = NmrParentIDs() + m_SetTypeBits;
        return true;
    }
    bool IsGeomElemSet() const override { return true; }
    cow_List<int> InstanceIds() const override { return m_Instances; }
    int Dim() const override { return 2; }
    bool IsPointSet() const override { return false; }
    bool IsRefPointSet() const override { return false; }
    bool IsContinuumRegion() const override { return false; }
    bool IsBodySet() const override { return false; }
    int NumberOfEntities() const override { return m_Instances.Size(); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Writes two levels: the base visitor covers the rgnF_Set row and ends with its block, then
    // result goes into this class's own row.
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        {
            cls_WriteVisitor base(v, rgnF_Set::TypeId());
            rgnF_Set::DBWrite(base);
        }
        v.Write(cls_FieldHandle(0, "result"), result);
    }
    static constexpr std::uint32_t TypeId() { return 0x7F310001u; }
    static void Build(cls_ClassRegistrar& r) {
        // The handle, number 0 and name "result", matches the one used for reading and writing;
        // the three have to change together.
        r.AddClassMD(new cls_TypeAdapter<tst_Region>("tst_Region", 800u, rgnF_Set::TypeId()))
            .AddAttribute(cls_FieldHandle(0, "result"), 5, 1, 0);
    }

    int result = 0;

private:
    cow_List<int> m_Instances;
    cls_Uid m_Uid;
};

class RegionSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The base classes are set up first, since tst_Region is registered on top of rgnF_Set.
        rgnF_initialize(m_Counter);
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&tst_Region::Build, 3);
        m_Path = ::testing::TempDir() + "cae_rgn_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
    }
    void TearDown() override {
        std::filesystem::remove(m_Path);
        rgnF_finalize(m_Counter);
    }
    tst_Region* Add(ftr_FeatureList& list, const std::string& name, cow_List<int> instances = {}) {
        return static_cast<tst_Region*>(list.Insert(new tst_Region(&list, name, std::move(instances))));
    }
    int m_Counter = 0;
    std::string m_Path;
};

// The chosen space is added as a bit to the mask, and the bits already there stay. 3-D adds 1, so
// 4 becomes 5; planar adds 2; axisymmetric adds 4, so 8 becomes 12. With both axisymmetric and 3-D
// present the result is 1, not 5, because the search stops at 3-D whatever the order of the
// instances. A null list or an unset space changes nothing.
TEST_F(RegionSetTest, SpaceMaskTakesTheFirstSpaceTheListContains) {
    struct Case {
        const char* what;
        bool nullList;
        std::vector<bdo_Space> spaces;
        int before, after;
    };
    const Case cases[] = {
        {"4 and 3-D", false, {bdo_SPACE_THREE_D}, 4, 5},
        {"null list", true, {}, 4, 4},
        {"planar", false, {bdo_SPACE_TWO_D_PLANAR}, 0, 2},
        {"3-D before axisymmetric", false, {bdo_SPACE_AXISYMMETRIC, bdo_SPACE_THREE_D}, 0, 1},
        {"axisymmetric", false, {bdo_SPACE_AXISYMMETRIC}, 8, 12},
        {"none of the three", false, {bdo_SPACE_UNSET}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ftr_FeatureList list;
        // Instances get rising ids from 1000, so a case may hold several spaces without a clash.
        unsigned id = 1000;
        for (bdo_Space s : c.spaces) list.AddInstance(id++, bdo_Theory(s, bdo_ANALYSIS_DEFORMABLE));
        int mask = c.before;
        rgnF_UpdateSpaceForInstance(c.nullList ? nullptr : &list, mask);
        EXPECT_EQ(mask, c.after);
    }
}

// Bit 1 makes a geometry region, bit 2 or 4 a mesh region. Nodes count as non-conforming when 4 is
// set without 1 or 2: 4 and 8 | 4 qualify, 1 | 4 and 2 | 4 do not. Bit 8 has no effect on these
// three queries.
TEST_F(RegionSetTest, KindQueriesFollowTheBits) {
    struct Case {
        int bits;
        bool geom, mesh, nonConformNodes;
    };
    for (const Case& c : {Case{2 | 4, false, true, false}, Case{1, true, false, false}, Case{4, false, true, true},
                          Case{1 | 4, true, true, false}, Case{2, false, true, false}, Case{8 | 4, false, true, true},
                          Case{0, false, false, false}}) {
        SCOPED_TRACE(c.bits);
        tst_Region r(nullptr, "R");
        r.SetSetTypeBits(c.bits);
        EXPECT_EQ(r.IsGeomRegion(), c.geom);
        EXPECT_EQ(r.IsMeshRegion(), c.mesh);
        EXPECT_EQ(r.IsNonConformNodes(), c.nonConformNodes);
    }
}

TEST_F(RegionSetTest, StampSetInstancesSkipsThePartAndIdsWithoutAFeature) {
    ftr_FeatureList list;
    // Inserted before the region is made, because the region needs the id that the list gives out
    // here.
    auto* inst = static_cast<ftr_PartInstance*>(list.Insert(new ftr_PartInstance(&list)));
    const int instId = static_cast<int>(inst->GetID());
    // The real instance sits between two ids without a feature, so skipping the first must not end
    // the loop.
    tst_Region* r = Add(list, "R", {1000, instId, 777});
    r->StampSetInstances();
    // Index 3 is stamped before index 0, and both stamps are later than the initial 0.
    EXPECT_GT(inst->GetInstanceTimestamp(0), inst->GetInstanceTimestamp(3));
    EXPECT_GT(inst->GetInstanceTimestamp(3), 0.0);
    EXPECT_EQ(list.Get(1000), nullptr);
    EXPECT_EQ(list.Get(777), nullptr);
    // Only the two instance stamps moved the clock.
    EXPECT_EQ(list.GetTime(), 2.0);
}

// Parents come first, in the order they were appended and whether permanent or not, and the part
// 1000 follows if it is among the instances. Instance 5 adds no parent of its own.
TEST_F(RegionSetTest, AddToGraphAddsThePartOnlyWhenEditedAndNotForType128) {
    struct Case {
        const char* what;
        bool parents;
        cow_List<int> instances;
        bool rootAssembly;
        bool expectPart;
    };
    const Case cases[] = {
        {"no parents, no part", false, {5}, false, false},
        {"edits the part", false, {1000}, false, true},
        {"parents then the part", true, {1000, 5}, false, true},
        {"type 128 never adds the part", true, {1000}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ftr_FeatureList list;
        // Set before the region is added, so that the list already has this type when the graph is
        // built.
        if (c.rootAssembly) list.GetTheory(1000).SetType(bdo_TYPE_ROOT_ASSEMBLY);
        tst_Region* r = Add(list, "R", c.instances);
        std::vector<unsigned> expected;
        if (c.parents) {
            r->AppendParentID(31, true);
            r->AppendParentID(32, false);
            expected = {31, 32};
        }
        if (c.expectPart) expected.push_back(1000);
        dep_Graph g;
        r->AddToGraph(g);
        // Asserted for the case without parents too: the region still has to become a node.
        ASSERT_TRUE(g.HasNode(r->GetID()));
        EXPECT_EQ(g.GetParents(r->GetID()), expected);
    }
}

TEST_F(RegionSetTest, SlotsConstructorCopyAndAssignment) {
    ftr_FeatureList list;
    tst_Region r(&list, "Top");
    EXPECT_TRUE(r.IsDetachable());
    EXPECT_FALSE(r.IsDisplayable());
    EXPECT_TRUE(r.AllowOnInvalidGeometry());
    EXPECT_TRUE(r.EditableInLockedList());
    EXPECT_TRUE(r.IsOk(false));
    // The qualified call goes past the override in tst_Region and gives the base id, 599 * 65536 +
    // 1 = 39256065.
    EXPECT_EQ(r.rgnF_Set::DynTypeId(), 599u * 65536u + 1u);
    EXPECT_EQ(r.GetFeatureType(), 52);
    EXPECT_EQ(r.GetFlags(), 0);
    EXPECT_EQ(r.GetName(), "Top");
    EXPECT_FALSE(r.IsInternal());
    EXPECT_FALSE(r.IsReinforcement());
    EXPECT_TRUE(r.IsWriteable());
    EXPECT_EQ(r.SetTypeBits(), 0);
    EXPECT_EQ(r.GetAcisVersion(), -1);
    EXPECT_TRUE(r.IsHistoryFeature());
    EXPECT_TRUE(r.IsRollbackTarget());
    std::vector<bmg_HitRecord*> first, second;
    // A region keeps no entity given this way, so both output lists stay empty.
    r.AddFeatureEntity(0, bmg_HitRecord());
    r.GetFeatureEntities(first, second);
    EXPECT_TRUE(first.empty() && second.empty());

    // Taken first because both stamps are measured from it: index 0 gets the next tick and index 3
    // the one after, the reverse of the order used for instances. Index 2 is not touched.
    const double t0 = list.GetTime();
    r.UpdateTimeStamps();
    EXPECT_EQ(r.GetTimeStamp(0), t0 + 1);
    EXPECT_EQ(r.GetTimeStamp(3), t0 + 2);
    EXPECT_EQ(r.GetTimeStamp(2), 0.0);

    // These values differ from the defaults checked above, so a field left out of the copy or the
    // assignment would show. 1 | 16 gives the 17 expected below.
    r.SetSetTypeBits(1 | 16);
    r.SetSpace(4);
    r.SetInternal(true);
    r.SetReinforcement(true);
    r.SetWriteable(false);
    tst_Region copy(r);
    // Copy construction shares the uid, while assignment further down takes the data and the name
    // but leaves the target its own uid.
    EXPECT_EQ(copy.OwnUid(), r.OwnUid());
    EXPECT_EQ(copy.SetTypeBits(), 17);
    EXPECT_EQ(copy.Space(), 4);
    EXPECT_TRUE(copy.IsInternal());
    EXPECT_TRUE(copy.IsReinforcement());
    EXPECT_FALSE(copy.IsWriteable());
    tst_Region other(&list, "Other");
    const cls_Uid own = other.OwnUid();
    other = r;
    EXPECT_EQ(other.OwnUid(), own);
    EXPECT_NE(other.OwnUid(), r.OwnUid());
    EXPECT_EQ(other.SetTypeBits(), 17);
    EXPECT_FALSE(other.IsWriteable());
    EXPECT_EQ(other.GetName(), "Top");
}

// Region a regenerates to 0 parents + bits 1 = 1 and b to 1 parent + bits 0 = 1. After loading,
// the same sums must come out again, which needs both the bits and the parent link from storage.
TEST_F(RegionSetTest, ARegionListReadBackKeepsItsRecordAndRegeneratesAlike) {
    ftr_FeatureList list;
    tst_Region* a = Add(list, "A", {1000});
    tst_Region* b = Add(list, "B", {1000});
    a->SetSetTypeBits(1);
    a->SetSpace(5);
    a->SetInternal(true);
    a->SetReinforcement(true);
    b->SetWriteable(false);
    // The parent is not permanent, so the flag is seen to survive as false and not just by being
    // set.
    b->AppendParentID(a->GetID(), false);
    b->AddParam("depth", "Depth", 3.0, 1);
    // Runs before saving so that the results are stored and can be compared later.
    list.Regenerate();
    bas_Mdb::Create(m_Path)->Save("features", list);

    // One record of each level per region.
    auto mdb = bas_Mdb::Open(m_Path);
    std::unique_ptr<ftr_FeatureList> read(mdb->LoadRoot<ftr_FeatureList>("features"));
    ASSERT_NE(read, nullptr);
    auto* ra = dynamic_cast<tst_Region*>(read->Get(a->GetID()));
    auto* rb = dynamic_cast<tst_Region*>(read->Get(b->GetID()));
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->SetTypeBits(), 1);
    EXPECT_EQ(ra->Space(), 5);
    EXPECT_TRUE(ra->IsInternal());
    EXPECT_TRUE(ra->IsReinforcement());
    EXPECT_TRUE(ra->IsWriteable());
    EXPECT_FALSE(rb->IsWriteable());
    EXPECT_EQ(ra->OwnUid(), a->OwnUid());
    // Parents are counted from 1 here, so this is the first and only one.
    EXPECT_EQ(rb->GetNthParentID(1), a->GetID());
    EXPECT_FALSE(rb->IsNthParentPermanent(1));
    EXPECT_EQ(rb->GetParamByName("depth").value, 3.0);
    EXPECT_EQ(rb->GetFeatureType(), 52);
    // Works the results out again from the loaded data, so the comparison does not rest on the
    // stored numbers alone.
    read->Regenerate();
    EXPECT_EQ(ra->result, a->result);
    EXPECT_EQ(rb->result, b->result);
}

// On the second root StartWrite answers false at the tst_Region level, so DBWrite returns before
// it reaches the base levels. Two roots therefore give 3 records and not 6.
TEST_F(RegionSetTest, AStartedRecordIsWrittenOncePerSave) {
    ftr_FeatureList list;
    tst_Region* r = Add(list, "R");
    // The same region written through two roots of one save: one record per level.
    bas_Mdb::Create(m_Path)->Save({{"one", [&](const cls_WriteVisitor& v) { r->DBWrite(v); }},
                                   {"two", [&](const cls_WriteVisitor& v) { r->DBWrite(v); }}});
    EXPECT_EQ(bas_Mdb::Open(m_Path)->Store().RecordCount(), 3u);   // tst_Region, rgnF_Set, ftr_Feature
}

}  // namespace

}  // namespace CAE_TEST_FILE
