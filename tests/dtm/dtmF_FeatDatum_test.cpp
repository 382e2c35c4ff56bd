// The datum feature base and the datum module: what every datum feature shares (page, outcome,
// stamps, ids, removal of its record on suppression and deletion), the active-datum lookups and
// what the module registers when it starts.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "app/cls/cls_MetadataRegistrar.h"
#include "app/dep/dep_Graph.h"
#include "app/omu/omu_Atom.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/typ/typ_ArchCompTable.h"
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "dtm/ftr/impl/dtmF_FeatureAdapter.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

using dtm_test::PartList;

// Returns a feature that is not in the list yet. The caller decides who owns it: a unique_ptr for
// a feature on its own, or Insert to give it to the list.
dtmF_FeatDatumPlane* PrincipalPlane(ftr_FeatureList& list, double offset = 0.0, unsigned page = 1000) {
    return new dtmF_FeatDatumPlane(&list, dtmF_PrincipalPlaneEnm(dtmF_YZPLANE), offset, page);
}

TEST(DtmFeatDatum, PageOutcomeStampsAndSlots) {
    PartList part;
    std::unique_ptr<dtmF_FeatDatumPlane> plane(PrincipalPlane(part.list, 0.0, 7));
    // Asking with true gives INT_MAX, while false gives the page from the constructor; 7 is used
    // so the two cannot be mistaken for a default.
    EXPECT_EQ(plane->GetEditedInstance(true), static_cast<unsigned>(INT_MAX));  // whatever the page
    EXPECT_EQ(plane->GetEditedInstance(false), 7u);
    EXPECT_TRUE(plane->IsDetachable());
    EXPECT_TRUE(plane->IsOk(false));  // made ok
    EXPECT_EQ(plane->DatumType(), 3);

    // The stamps are read before the update because only their order counts, not their values. The
    // comparisons are strict, so two updates in quick succession must still give different stamps.
    const double before0 = plane->GetTimeStamp(ftr_TS_GEOMETRY), before2 = plane->GetTimeStamp(ftr_TS_ATTRIBUTES);
    plane->UpdateTimeStamps();
    EXPECT_GT(plane->GetTimeStamp(ftr_TS_GEOMETRY), before0);
    // Stamp 2 is advanced after stamp 0.
    EXPECT_GT(plane->GetTimeStamp(ftr_TS_ATTRIBUTES), plane->GetTimeStamp(ftr_TS_GEOMETRY));
    EXPECT_GT(plane->GetTimeStamp(ftr_TS_ATTRIBUTES), before2);
}

TEST(DtmFeatDatum, CopyKeepsTheIdAssignmentKeepsTheTargets) {
    PartList part;
    std::unique_ptr<dtmF_FeatDatumAxis> a(new dtmF_FeatDatumAxis(&part.list, dtmF_PrincipalAxisEnm(dtmF_XAXIS), 1000));
    std::unique_ptr<dtmF_FeatDatumAxis> b(new dtmF_FeatDatumAxis(&part.list, dtmF_PrincipalAxisEnm(dtmF_ZAXIS), 3));
    // A copy stands for the same datum and so carries the same uid, whereas assignment puts new
    // content into a datum that keeps its identity.
    std::unique_ptr<ftr_Feature> copy(a->Copy());
    EXPECT_EQ(static_cast<dtmF_FeatDatumAxis*>(copy.get())->DatumUid(), a->DatumUid());
    // Taken before the assignment, as there is no other way to tell afterwards whether the
    // target's uid was kept.
    const cls_Uid targetId = b->DatumUid();
    *b = *a;
    EXPECT_EQ(b->DatumUid(), targetId);
    EXPECT_NE(b->DatumUid(), a->DatumUid());
    // Everything but the identity is taken over: the page goes from 3 to 1000 and the axis from Z
    // to X.
    EXPECT_EQ(b->PageNum(), 1000u);
    EXPECT_EQ(b->PrincipalAxis(), dtmF_XAXIS);
}

TEST(DtmFeatDatum, SuppressionAndDeletionTakeTheRecordOut) {
    PartList part;
    auto* plane = static_cast<dtmF_FeatDatumPlane*>(part.list.Insert(PrincipalPlane(part.list)));
    part.list.Regenerate();
    ASSERT_NE(part.store->GetDatum(plane->GetID()), nullptr);

    // PreDelete with the second flag set leaves the record; without it the record goes.
    plane->PreDelete(true, true);
    EXPECT_NE(part.store->GetDatum(plane->GetID()), nullptr);
    plane->PreDelete(false, false);
    EXPECT_EQ(part.store->GetDatum(plane->GetID()), nullptr);

    // Suppression removes the record whatever the argument.
    for (bool suppress : {true, false}) {
        // Puts a record back under the feature's ID by hand, because the step before removed it.
        // Without this the check for null would pass with nothing tested.
        part.Plane(plane->GetID(), gsl_Point(), gsl_Vector(1, 0, 0));
        plane->Suppress(suppress);
        EXPECT_EQ(part.store->GetDatum(plane->GetID()), nullptr) << suppress;
        // The argument still decides the feature's own state, so false clears the suppression
        // though the record goes as well. A later regeneration has to write it again.
        EXPECT_EQ(plane->IsSuppressed(), suppress);
    }

    // Without a store there is nothing to remove, and nothing fails.
    ftr_FeatureList bare;
    // This feature belongs to a list without a store and is never inserted, so both calls must
    // cope with having no record and no place to look for one.
    std::unique_ptr<dtmF_FeatDatumPlane> lone(PrincipalPlane(bare));
    lone->Suppress(true);
    EXPECT_TRUE(lone->PreDelete(true, false));
}

TEST(DtmFeatDatum, SuppressionDropsTheEditedBitOnlyWhenNothingFollows) {
    PartList part;
    auto* base = static_cast<dtmF_FeatDatumPlane*>(part.list.Insert(PrincipalPlane(part.list)));
    // The record has to exist before the follower is built, since its reference is made from it.
    part.list.Regenerate();
    // A plane offset from the first: it follows it in the graph.
    const auto* record = dynamic_cast<const dtu_DatumPlane*>(part.store->GetDatum(base->GetID()));
    ASSERT_NE(record, nullptr);
    // The reference is built from the base's record together with the list, and that ties the
    // follower to the base in the dependency graph.
    auto* follower = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, new dtmF_Plane(*record, &part.list, 1000, false), 1.0, 1000)));
    part.list.Regenerate();
    dep_Graph& graph = part.list.GetGraph();
    // Both bits are set by hand after the regeneration, so the test starts from a known state.
    graph.GetEditedNodes().Set(base->GetID());
    graph.GetEditedNodes().Set(follower->GetID());

    // The base goes first, while the follower still depends on it: its edited bit must stay, so
    // that the follower is still seen as out of date. The follower has nothing behind it, so its
    // own bit can be dropped.
    base->Suppress(true);
    EXPECT_TRUE(graph.GetEditedNodes().Test(base->GetID()));
    follower->Suppress(true);
    EXPECT_FALSE(graph.GetEditedNodes().Test(follower->GetID()));
}

TEST(DtmFeatDatum, ActiveLookupsAnswerOnlyActiveDatumFeatures) {
    PartList part;
    auto* plane = part.list.Insert(PrincipalPlane(part.list));
    auto* suppressed = part.list.Insert(PrincipalPlane(part.list, 1.0));
    // An unknown axis can be constructed but not regenerated, which gives a feature that is
    // present, not suppressed and failed.
    auto* failing = part.list.Insert(new dtmF_FeatDatumAxis(&part.list, dtmF_PrincipalAxisEnm(dtmF_UNKNOWNAXIS), 1000));
    // The number given becomes the feature's ID, and the lookup by 90 below relies on it.
    ftr_Feature* other = part.list.AddFeature(90);  // a plain feature of another kind
    part.list.Regenerate();
    // Suppressed only after the run, so this feature had a good result and is left out for its
    // suppression alone.
    suppressed->Suppress(true);

    using Accessor = ftr_Accessor<dtmF_FeatDatum>;
    EXPECT_EQ(Accessor::ConstGetActive(part.list, plane->GetName()), plane);
    EXPECT_EQ(Accessor::ConstGetActive(part.list, plane->GetID()), plane);
    // Each row asks twice, by name and by ID, because the two lookups are separate ways in and
    // must leave out the same features.
    const struct {
        const char* what;
        const dtmF_FeatDatum* byName;
        const dtmF_FeatDatum* byId;
    } cases[] = {
        {"unknown", Accessor::ConstGetActive(part.list, std::string("no such datum")), Accessor::ConstGetActive(part.list, 4711u)},
        {"other kind", Accessor::ConstGetActive(part.list, other->GetName()), Accessor::ConstGetActive(part.list, 90u)},
        {"suppressed", Accessor::ConstGetActive(part.list, suppressed->GetName()),
         Accessor::ConstGetActive(part.list, suppressed->GetID())},
        {"failed", Accessor::ConstGetActive(part.list, failing->GetName()), Accessor::ConstGetActive(part.list, failing->GetID())},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.byName, nullptr) << c.what;
        EXPECT_EQ(c.byId, nullptr) << c.what;
    }
}

TEST(DtmModule, TypeTableMetadataAndAtom) {
    dtm_test::StartModule();
    // A type ID holds the module in its upper 16 bits and the class number in the lower ones.
    // 0x024B is 587, so 0x024B0001 is row 1, dtmF_FeatDatum, the base of the four datum features.
    // The last three rows take their bases from module 778.
    const struct {
        int number;
        std::uint32_t base;
        const char* name;
    } rows[] = {
        {1, 769u * 65536u + 1u, "dtmF_FeatDatum"}, {2, 0x024B0001u, "dtmF_FeatDatumAxis"},
        {3, 0x024B0001u, "dtmF_FeatDatumCsys"},    {4, 0x024B0001u, "dtmF_FeatDatumPlane"},
        {5, 0x024B0001u, "dtmF_FeatDatumPoint"},   {6, (778u << 16) | 4u, "dtmF_Plane"},
        {7, (778u << 16) | 5u, "dtmF_Dot"},        {8, (778u << 16) | 6u, "dtmF_StLine"},
    };
    EXPECT_EQ(typ_ArchCompTable::ClassName(typ_ArchCompTable::MakeTypeId(587, 0)), nullptr);  // row 0 is empty
    cls_ClassRegistrar& registry = cls_MetadataRegistrar::ClassRegistrar();
    for (const auto& r : rows) {
        const std::uint32_t id = typ_ArchCompTable::MakeTypeId(587, r.number);
        // The type table and the metadata registry are filled separately, so name and base are
        // checked in both; a class entered in just one of them fails here.
        const typ_Entry* e = typ_ArchCompTable::FindEntry(id);
        ASSERT_NE(e, nullptr) << r.name;
        EXPECT_EQ(e->kind, 7) << r.name;
        EXPECT_EQ(e->baseTypeId, r.base) << r.name;
        EXPECT_STREQ(e->className, r.name);
        const cls_ClassMetadata* md = registry.Find(id);
        ASSERT_NE(md, nullptr) << r.name;
        EXPECT_EQ(md->Name(), r.name);
        EXPECT_EQ(md->Version(), 800u) << r.name;
        EXPECT_EQ(md->BaseTypeId(), r.base) << r.name;
    }
    EXPECT_FALSE(omu_Atom::Find("dtmF_FeatureAdapter").IsNull());

    // A second start registers nothing and leaves the caller's counter alone.
    const std::size_t builders = omi_Singleton<cls_MetadataRegistrar>::Instance().BuilderCount();
    int counter = 0;
    dtmF_initialize(counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(omi_Singleton<cls_MetadataRegistrar>::Instance().BuilderCount(), builders);
}

TEST(DtmModule, EnumerationsRejectWhatIsOutsideTheirTables) {
    EXPECT_EQ(dtmF_PrincipalPlaneEnm(cow_String("XZPLANE")).Get(), dtmF_XZPLANE);
    // The table is used in both directions, from name to value above and from value to name here.
    EXPECT_EQ(dtmF_PrincipalAxisEnm(dtmF_YAXIS).GetString(), cow_String("YAXIS"));
    try {
        // The constructor has to throw, so the line after it is reached only when the bad name was
        // accepted. The whole message is compared, including the permitted names in the order of
        // the table.
        dtmF_PrincipalPlaneEnm bad(cow_String("XXPLANE"));
        FAIL() << "a name outside the table was taken";
    } catch (const omu_ValueErrorException& e) {
        EXPECT_EQ(e.AsString().AsStdString(),
                  "omu_PrimEnum(const cow_String&) - str not allowed: XXPLANE  Permissible: XYPLANE, YZPLANE, "
                  "XZPLANE, UNKNOWNPLANE");
    }
    // The casts get numbers past the compiler that no enumerator has, so the constructor must
    // check the value at run time, above the table as well as below it.
    EXPECT_THROW(dtmF_PrincipalAxisEnm(static_cast<dtmF_PrincipalAxis>(4)), omu_ValueErrorException);
    EXPECT_THROW(dtmF_PrincipalAxisEnm(cow_String("WAXIS")), omu_ValueErrorException);
    EXPECT_THROW(dtmF_PrincipalPlaneEnm(static_cast<dtmF_PrincipalPlane>(-1)), omu_ValueErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
