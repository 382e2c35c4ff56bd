// The property manager over a part's feature list: its sets, the summary handed to the progress
// service, and the clean-up of controls that no longer have any effect.
#include <gtest/gtest.h>

#include "app/cmdC/cmdC_WIP.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_MeshPropFeats.h"
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_MyProperty.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn/ftr/impl/rgnF_PropertyMgr.h"
#include "rgn_mesh_lists.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

struct Sink : cmdC_WIPSink {
    // Keeps the events in the order of arrival, so the test can tell the two summaries apart by
    // index.
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
    std::vector<cmdC_WIPEvent> events;
};

class PropertyMgrTest : public rgn_test::PlateTest {
protected:
    // Instance 0 stands for p.movedId, because a default argument cannot refer to a member of the
    // fixture. The coedges are taken from the model of the same instance whose id goes into the
    // members, so the two always match.
    rgnF_EdgeSeedProp* Seed(std::initializer_list<int> coedges, unsigned instance = 0) {
        if (!instance) instance = p.movedId;
        cow_List<gml_InstanceGC> members;
        for (int c : coedges) members.Append(gml_InstanceGC(p.Model(instance)->GetCoedge(c), instance));
        return static_cast<rgnF_EdgeSeedProp*>(list->Insert(new rgnF_EdgeSeedProp(
            list, members, cax_SeedControls(5, SEED_FIXED, USER_CREATOR), SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1)));
    }
    // Works on the moved instance alone, the default of Seed, so equal coedge numbers in the two
    // calls mean the same edges.
    rgnF_DelEdgeSeedProp* DelSeed(std::initializer_list<int> coedges) {
        cow_List<gml_InstanceGC> members;
        for (int c : coedges) members.Append(gml_InstanceGC(p.moved->GetCoedge(c), p.movedId));
        return static_cast<rgnF_DelEdgeSeedProp*>(list->Insert(
            new rgnF_DelEdgeSeedProp(list, members, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_DEL_EDGE_SEED, 1)));
    }
    // Returns the id and not the pointer: CleanUp may delete the control, and an id can still be
    // looked up afterwards with Has.
    unsigned PartSeed(unsigned instance) {
        return list->Insert(new rgnF_PartSeedProp(list, instance, 0.5, 0.1, 0.2, SEED_FREE, PART_PROPERTY_SEED))->GetID();
    }
    unsigned DelPartSeed(unsigned instance) {
        return list->Insert(new rgnF_DelPartSeedProp(list, instance, DEL_PART_PROPERTY_SEED))->GetID();
    }
    bool Has(unsigned id) const { return list->Get(id) != nullptr; }
};

TEST(PropertyMgrSets, AListWithoutInstancesStandsForThePartItself) {
    rgn_test::MeshList m;
    rgnF_PropertyMgr mgr(m.list.get());
    EXPECT_TRUE(mgr.Instances().Test(1000));
    EXPECT_EQ(mgr.Instances().Count(), 1);
    // A manager without a list must answer every question with nothing: no instances, nothing
    // cleaned up, an empty summary.
    rgnF_PropertyMgr none(nullptr);
    EXPECT_TRUE(none.Instances().IsEmpty());
    EXPECT_FALSE(none.CleanUp());
    EXPECT_EQ(none.Summary(), "");
}

TEST_F(PropertyMgrTest, SummaryCountsControlsAndCarriersByClassInOrderOfFirstUse) {
    // Two edge seeds with a part seed between them: 3 + 4 = 7 edges in 2 controls, plus 1
    // instance, gives 3 controls and 8 carriers. The class seen first is listed first, and the
    // later edge seed joins the line already begun.
    Seed({1, 2, 3});
    list->Insert(new rgnF_PartSeedProp(list, p.movedId, 0.5, 0.1, 0.2, SEED_FREE, PART_PROPERTY_SEED));
    Seed({4, 5, 6, 7});
    // Searches for a part of the text, since the lines before it depend on how many features the
    // fixture has put in the list.
    EXPECT_NE(rgnF_PropertyMgr(list).Summary().find(
                  "\nNum mesh ftrs  : 3 (8 carriers)\n... Edge seed  : 2 (7)\n... Part seed  : 1 (1)\n"),
              std::string::npos);
    rgn_test::Hits h;
    h.Add(h.e, p.moved->GetCoedge(1), p.movedId);
    omu_Varray<int> none;
    // This control has the kind of an edge seed but is still counted as an unknown type, so the
    // summary goes by class and not by kind. Its one edge raises the totals from 3 and 8 to 4 and
    // 9.
    list->Insert(new rgnF_MyProperty(list, nullptr, &h.e, nullptr, nullptr, none, cow_String("My"), SPLIT_COPY,
                                     MERGE_CUSTOM, PROPERTY_EDGE_SEED, 3, 1.0, 1));
    rgnF_PropertyMgr mgr(list);
    EXPECT_TRUE(mgr.Instances().Test(static_cast<int>(p.movedId)));
    EXPECT_FALSE(mgr.Instances().Test(1000));
    // The two edge seeds and the generic control make 3; the part seed is kept in a set of its
    // own.
    EXPECT_EQ(mgr.Properties().Count(), 3);
    EXPECT_EQ(mgr.PartProperties().Count(), 1);

    // Taken from the list so that the expected text does not depend on the fixture. The total and
    // the internal count are both n.
    const int n = static_cast<int>(list->GetIds().size());
    const std::string expected = "\nNum features in feature list : " + std::to_string(n) + " (" + std::to_string(n) +
                                 " internal)\nNum mesh ftrs  : 4 (9 carriers)\n"
                                 "... Edge seed  : 2 (7)\n... Part seed  : 1 (1)\n... Unknown type : 1 (1)\n";
    EXPECT_EQ(mgr.Summary(), expected);

    Sink sink;
    // The service is given the address of a local object. It has to be reset before the test ends,
    // and it is reset ahead of the ASSERT, which would otherwise leave the test with the sink
    // still set.
    cmdC_WIP::Get().SetSink(&sink);
    mgr.PrintSummary(false);
    mgr.PrintSummary(true);
    cmdC_WIP::Get().SetSink(nullptr);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].kind, cmdC_WIPEvent::kDisplay);
    EXPECT_EQ(std::string(sink.events[0].text.CStr()), expected);
    EXPECT_EQ(sink.events[1].kind, cmdC_WIPEvent::kVerbose);
    // The verbose form is the same text with one more line break, sent as another kind of event.
    EXPECT_EQ(std::string(sink.events[1].text.CStr()), expected + "\n");
}

TEST_F(PropertyMgrTest, EdgeSeedsWithoutAttributesGoAndTheirDeletionWithThem) {
    // In the first case the deletion covers the only seeded edge, so neither control has any
    // effect left. In the second, edge 2 keeps its seed; the seed control therefore stays, and so
    // does the deletion, which still keeps edge 1 free of it.
    struct Case {
        const char* what;
        std::initializer_list<int> seeded, deleted;
        bool seedStays, deletionStays;
    } cases[] = {
        {"every attribute removed", {1}, {1}, false, false},
        {"attributes left on an edge", {1, 2}, {1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs once more for every case, on top of gtest's own call, so that a case does not build
        // on the controls of the one before.
        SetUp();
        rgnF_EdgeSeedProp* seed = Seed(c.seeded);
        rgnF_DelEdgeSeedProp* deletion = DelSeed(c.deleted);
        // The ids are noted while both controls exist, because the pointers may no longer be valid
        // after the clean-up.
        const unsigned seedId = seed->GetID(), deletionId = deletion->GetID();
        // Regeneration puts the attributes on the edges and takes them off again. The clean-up
        // judges edge seeds by what is left on the model, so it has to come afterwards.
        list->Regenerate();
        omi_BlkBitVect found;
        gml_GetReferencedMeshPropFeats(p.moved, found);
        EXPECT_EQ(found.Test(static_cast<int>(seedId)), c.seedStays);
        // CleanUp answers whether it deleted something, so it is false only when both controls
        // stay.
        EXPECT_EQ(rgnF_PropertyMgr(list).CleanUp(), !(c.seedStays && c.deletionStays));
        EXPECT_EQ(Has(seedId), c.seedStays);
        EXPECT_EQ(Has(deletionId), c.deletionStays);
    }
}

TEST_F(PropertyMgrTest, LaterPartSeedsAndDeletionsRuleTheirInstance) {
    // The order of insertion decides. On the moved instance the deletion overrides the first two
    // seeds, and the seed after it makes the deletion itself pointless, so one control out of four
    // remains. The seed of the other instance is not affected. Nothing is regenerated: part
    // controls are judged by their place in the list.
    const unsigned first = PartSeed(p.movedId), second = PartSeed(p.movedId), other = PartSeed(p.lockableId);
    const unsigned deletion = DelPartSeed(p.movedId), after = PartSeed(p.movedId);
    EXPECT_TRUE(rgnF_PropertyMgr(list).CleanUp());
    EXPECT_FALSE(Has(first));
    EXPECT_FALSE(Has(second));
    EXPECT_FALSE(Has(deletion));
    EXPECT_TRUE(Has(after));
    EXPECT_TRUE(Has(other));

    // Only an earlier seed replaced by a later one.
    const unsigned newer = PartSeed(p.lockableId);
    EXPECT_TRUE(rgnF_PropertyMgr(list).CleanUp());
    EXPECT_FALSE(Has(other));
    EXPECT_TRUE(Has(newer));
}

TEST_F(PropertyMgrTest, CleanUpByClassAndWhatIsNeverDeleted) {
    // Edge seeds never regenerated carry no attribute: without protection they go.
    rgnF_GeomSet* parent = static_cast<rgnF_GeomSet*>(list->Insert(new rgnF_GeomSet(
        list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.moved->GetCoedge(3), p.movedId)}, SPLIT_COPY, MERGE_CUSTOM,
        false, 0, rgnF_NameMap(), false)));
    parent->Suppress(true);
    rgnF_EdgeSeedProp* protectedSeed = Seed({1});
    // Ties the seed to the suppressed set. The seed has no attribute on any edge, so this parent
    // is the one thing that keeps it from being deleted.
    protectedSeed->AppendParentID(parent->GetID(), true);
    // Three edge seeds in the same state, without attributes, that differ in their protection: a
    // suppressed parent, an instance whose geometry is taken away further down, and none at all.
    const unsigned guarded = protectedSeed->GetID(), unloaded = Seed({1}, p.lockableId)->GetID(),
                   loose = Seed({2})->GetID();
    // A seed, its deletion and a newer seed on one instance: the first two are due to go, the last
    // is to stay.
    const unsigned seed = PartSeed(p.movedId), deletion = DelPartSeed(p.movedId), later = PartSeed(p.movedId);

    struct Case {
        const char* what;
        std::uint32_t type;
        bool answer;
    } cases[] = {
        {"a class that is no control", rgnF_GeomSet::TypeId(), false},
        {"an unknown type id", 599u * 65536u + 99u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A type that is not a mesh control selects nothing, so even controls that are due to go
        // must survive the call.
        EXPECT_EQ(rgnF_PropertyMgr(list).CleanUp(c.type), c.answer);
        EXPECT_TRUE(Has(loose));
        EXPECT_TRUE(Has(seed));
    }

    // Part seeds only: the marked seed and, through the partner class, the marked deletion go;
    // no geometric control is touched.
    EXPECT_TRUE(rgnF_PropertyMgr(list).CleanUp(rgnF_PartSeedProp::TypeId()));
    EXPECT_FALSE(Has(seed));
    EXPECT_FALSE(Has(deletion));
    EXPECT_TRUE(Has(later));
    EXPECT_TRUE(Has(loose));

    // The instance whose geometry is not loaded keeps its control; the suppressed parent keeps
    // its child; the loose seed goes.
    list->GetEvaluatedRep().SetGeom(p.lockableId, nullptr);
    // Without a type the clean-up covers both kinds of control. The geometry was removed just
    // before and not earlier, since Seed needs the model to find its coedges.
    EXPECT_TRUE(rgnF_PropertyMgr(list).CleanUp());
    EXPECT_FALSE(Has(loose));
    EXPECT_TRUE(Has(guarded));
    // Without geometry there is no telling whether attributes are left, so the control is kept.
    EXPECT_TRUE(Has(unloaded));
    EXPECT_TRUE(Has(later));
}

}  // namespace

}  // namespace CAE_TEST_FILE
