// The evaluated datums read as a whole: records by kind under a skip mask, refilling a record,
// rebuilding the held record, deletion from the cached states, the box of datums and reference
// points, a sharing geometry, and the stored record in a model database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/dtf/dtf_DisplayDatum.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omi/omi_Singleton.h"
#include "aci/impl/aci_caxDatum.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp_datum_body.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

// The tolerance is absolute, not relative to the size of the values: 100 and 100.0000001 differ by
// 1e-7 and count as different. A NaN on either side compares as not near.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }
bool Near(const gsl_Point& p, double x, double y, double z) { return Near(p.X(), x) && Near(p.Y(), y) && Near(p.Z(), z); }

// A part with one datum of every kind: point 3, axis 4, plane 5, coordinate system 6.
struct Part {
    // The two pointers below refer to objects placed in this list's representation and are never
    // deleted by the struct, so use them only while the Part is alive.
    ftr_FeatureList list;
    brp_EvaluatedGeom* geom = nullptr;
    brp_EvaluatedDatum* store = nullptr;
    Part() {
        cax_BODY body = brp_test::DatumBody();
        geom = new brp_EvaluatedGeom(1000, new gml_GeometricModel(&body));
        list.GetEvaluatedRep().SetGeom(1000, geom);
        // The geometry has to be in the representation before this call, because the install
        // function returns null for an instance without geometry.
        store = brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000);
        // Zero is the success status. These are EXPECT checks because gtest's fatal ASSERT macros
        // return from the function and cannot be used in a constructor. The positions matter to
        // the box test: x = 100 of this point and z = -50 of the coordinate system lie outside
        // everything else in the part.
        EXPECT_EQ(store->CreateDatumPoint(dtu_DatumPoint(3, 1000, gsl_Point(100, 2, 3))), 0);
        EXPECT_EQ(store->CreateDatumAxis(dtu_DatumAxis(4, 1000, gsl_Point(0, 0, 1), gsl_Vector(0, 1, 0))), 0);
        EXPECT_EQ(store->CreateDatumPlane(dtu_DatumPlane(5, 1000, gsl_Point(2, 0, 0), gsl_Vector(1, 0, 0))), 0);
        EXPECT_EQ(store->CreateDatumCsys(dtu_DatumCsys(6, 1000, gsl_Point(1, 1, -50), gsl_Vector(0, 1, 0),
                                                       gsl_Vector(-1, 0, 0), gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN)),
                  0);
    }
};

// Sorts by datum id so that a comparison does not depend on the order in which the store hands out
// its records.
std::vector<std::pair<unsigned, dtu_DatumType>> Kinds(const std::vector<std::unique_ptr<dtu_Datum>>& records) {
    std::vector<std::pair<unsigned, dtu_DatumType>> kinds;
    for (const auto& r : records) kinds.push_back({r->DatumId(), r->Type()});
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

TEST(BrpEvaluatedDatumRecords, TheSkipMaskLeavesOutKindsByBit) {
    Part part;
    struct Case {
        int mask;
        std::vector<std::pair<unsigned, dtu_DatumType>> expected;
    };
    // A set bit drops a kind. Mask 5 is bits 0 and 2 and drops the point and the plane; mask 10 is
    // bits 1 and 3 and drops the axis and the coordinate system; mask 15 sets all four bits and
    // leaves nothing.
    const std::vector<Case> cases = {
        {0, {{3, dtu_DATUM_POINT}, {4, dtu_DATUM_AXIS}, {5, dtu_DATUM_PLANE}, {6, dtu_DATUM_CSYS}}},
        {5, {{4, dtu_DATUM_AXIS}, {6, dtu_DATUM_CSYS}}},
        {10, {{3, dtu_DATUM_POINT}, {5, dtu_DATUM_PLANE}}},
        {15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::vector<std::unique_ptr<dtu_Datum>> records;
        // The datums were stored for instance 1000, yet every record comes back with 7: the
        // instance id is the caller's and is stamped on the records as they are made.
        part.store->GetDatumRecords(7, c.mask, records);
        EXPECT_EQ(Kinds(records), c.expected);
        for (const auto& r : records) EXPECT_EQ(r->InstanceId(), 7u);
    }
    // The records carry what was stored.
    std::vector<std::unique_ptr<dtu_Datum>> records;
    part.store->GetDatumRecords(1000, 0, records);
    for (const auto& r : records) {
        if (r->Type() == dtu_DATUM_POINT) {
            EXPECT_TRUE(Near(static_cast<dtu_DatumPoint&>(*r).Point(), 100, 2, 3));
        }
    }
}

TEST(BrpEvaluatedDatumRecords, RecordsAreRefilledOnlyWhenTheKindMatches) {
    Part part;
    // The ids, the point and the direction all differ from the stored axis 4, so a field that is
    // not refilled shows up.
    dtu_DatumAxis axis(0, 0, gsl_Point(9, 9, 9), gsl_Vector(1, 0, 0));
    gsl_Matrix shift = gsl_Matrix::Identity();
    shift.SetTranslation(gsl_Vector(10, 0, 0));
    // The stored point (0, 0, 1) moved by (10, 0, 0) gives (10, 0, 1), so the matrix is applied
    // while the caller's record is filled.
    ASSERT_TRUE(part.store->FillDatumRecord(4, 12, shift, axis));
    EXPECT_EQ(axis.DatumId(), 4u);
    EXPECT_EQ(axis.InstanceId(), 12u);
    EXPECT_TRUE(Near(axis.Point(), 10, 0, 1));
    // Another kind, or a datum the body does not know: the record stays as it was.
    EXPECT_FALSE(part.store->FillDatumRecord(5, 12, gsl_Matrix::Identity(), axis));
    EXPECT_FALSE(part.store->FillDatumRecord(77, 12, gsl_Matrix::Identity(), axis));
    EXPECT_TRUE(Near(axis.Point(), 10, 0, 1));

    // No instance is passed here, so the record carries the store's own instance, 1000. The
    // pointer stays with the store and must not be deleted, unlike the result of MakeDatumRecord,
    // which callers wrap in a unique_ptr.
    const dtu_Datum* held = part.store->RebuildDatum(6);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Type(), dtu_DATUM_CSYS);
    EXPECT_EQ(held->InstanceId(), 1000u);
    EXPECT_EQ(part.store->RebuildDatum(77), nullptr);
}

TEST(BrpEvaluatedDatumRecords, TheDisplayDataHoldsEveryDatumMovedByTheMatrix) {
    Part part;
    gdy_DisplayRep rep;
    gsl_BBox box;
    // The point stored at z = 3 has to appear at z = 8 after the shift by 5, filed under instance
    // 12 rather than the store's 1000.
    part.store->AppendDisplayData(rep, part.list, 12, box, gsl_Matrix::Translation(gsl_Vector(0, 0, 5)));
    const dtf_DisplayDatum* display = rep.GetDatum(12);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->NumDatums(), 4);
    const auto* point = dynamic_cast<const dtu_DatumPoint*>(display->GetDatum(3));
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(Near(point->Point(), 100, 2, 8));
    EXPECT_EQ(point->InstanceId(), 12u);
    // The box passed in began empty and is still empty: appending the datums does not extend it.
    EXPECT_TRUE(box.IsEmpty());
}

TEST(BrpEvaluatedDatumRecords, DeletionWithTheFlagReachesEveryCachedState) {
    // A fresh Part for each flag value, since the deletion of the first pass would otherwise carry
    // over into the second.
    for (bool allStates : {false, true}) {
        SCOPED_TRACE(allStates);
        Part part;
        part.geom->AddIntermediateState(2);
        part.geom->AddIntermediateState(8);
        ASSERT_EQ(part.geom->NumStates(), 2);
        // A copied model does not bring the body's datums along, so the states get the axis
        // of their own.
        for (gml_GeometricModel* state : part.geom->StateModelsForWrite()) {
            // The body is a handle, so a datum created through this local copy lands on the
            // state's own body and is found there again by the second loop below.
            cax_BODY body = state->GetCaxBody();
            const cax_Point p{0, 0, 1};
            const cax_Vector d{0, 1, 0};
            // The id is the same 4 that the part's axis has on the current body, so one delete
            // call can address both.
            ASSERT_EQ(cax_DatumHolder_CreateDatumAxis(&body, 4, &p, &d), 0);
        }
        part.store->DeleteDatum(4, allStates);
        // The current body loses the axis for either flag value, which takes the count from 4 to
        // 3.
        EXPECT_EQ(part.store->MakeDatumRecord(4, 0, gsl_Matrix::Identity(), 0), nullptr);
        EXPECT_EQ(part.store->NumDatums(), 3);
        // The states are looked at in place: putting one back copies it, and copies carry no
        // datums.
        for (gml_GeometricModel* state : part.geom->StateModelsForWrite()) {
            cax_BODY body = state->GetCaxBody();
            int type = 0;
            // A status other than zero means that the body has no datum 4. With the flag the
            // lookup must fail on both states; without it the lookup must succeed on both.
            EXPECT_EQ(cax_DatumHolder_GetDatumType(&body, 4, &type) != 0, allStates);
        }
    }
}

TEST(BrpEvaluatedDatumRecords, TheBoxCoversDatumsAndReferencePointsUnlessBitZeroIsSet) {
    Part part;
    // At y = -200 this point lies below every datum of the part, so the lower y bound of the box
    // tells whether reference points were counted.
    ASSERT_TRUE(part.geom->GetGM()->AppendRefPoint(gsl_Point(0, -200, 0), 1, 1, "RP-1", ""));
    const gsl_BBox all = part.store->GetBBox(0);
    EXPECT_TRUE(Near(all.Max().X(), 100));   // the datum point
    EXPECT_TRUE(Near(all.Min().Y(), -200));  // the reference point
    EXPECT_TRUE(Near(all.Min().Z(), -50));   // the coordinate system's origin
    // Bit 0 drops datum points and reference points together: x no longer reaches 100 and y no
    // longer reaches -200, while z still reaches -50 because the coordinate system is not a point.
    const gsl_BBox noPoints = part.store->GetBBox(1);
    EXPECT_LT(noPoints.Max().X(), 100);
    EXPECT_GT(noPoints.Min().Y(), -200);
    EXPECT_TRUE(Near(noPoints.Min().Z(), -50));

    part.store->RemoveRefPoint(1, true);
    EXPECT_GT(part.store->GetBBox(0).Min().Y(), -200);
    EXPECT_TRUE(part.store->GetBBox(15).IsEmpty());
}

TEST(BrpEvaluatedDatumRecords, ASharerOrAStoreWithoutModelChangesNothing) {
    Part owner;
    owner.geom->GetGM()->AppendRefPoint(gsl_Point(1, 1, 1), 1, 1, "RP-1", "");
    // Declared before the store that keeps a raw pointer to it, and after the owner whose model it
    // shares. Locals are destroyed in reverse order, so each pointer stays valid for as long as it
    // is held.
    std::unique_ptr<brp_EvaluatedGeom> sharer(owner.geom->Copy(true, 1000));
    brp_EvaluatedDatum store(1000, sharer.get());
    EXPECT_NE(store.CreateDatumPoint(dtu_DatumPoint(9, 1000, gsl_Point())), 0);
    EXPECT_NE(store.CreateDatumAxis(dtu_DatumAxis(9, 1000, gsl_Point(), gsl_Vector(1, 0, 0))), 0);
    EXPECT_NE(store.CreateDatumPlane(dtu_DatumPlane(9, 1000, gsl_Point(), gsl_Vector(1, 0, 0))), 0);
    EXPECT_NE(store.CreateDatumCsys(dtu_DatumCsys(9, 1000, gsl_Point(), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0),
                                                  gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN)),
              0);
    // Datum 4 and reference point 1 both exist on the owner's model, so if either call got
    // through, the counts of 4 and 1 checked next would drop.
    store.DeleteDatum(4, true);
    store.RemoveRefPoint(1, true);
    EXPECT_EQ(owner.store->NumDatums(), 4);
    EXPECT_EQ(owner.geom->ConstGetGM()->NmrRefPoints(), 1);
    // It still reads the shared model.
    EXPECT_EQ(store.NumDatums(), 4);

    // With a null geometry each read answers with an empty result, null or false instead of
    // failing.
    brp_EvaluatedDatum empty(1000, nullptr);
    std::vector<std::unique_ptr<dtu_Datum>> records;
    empty.GetDatumRecords(0, 0, records);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(empty.GetBBox(0).IsEmpty());
    EXPECT_EQ(empty.RebuildDatum(4), nullptr);
    dtu_DatumPoint point(3, 0, gsl_Point());
    EXPECT_FALSE(empty.FillDatumRecord(3, 0, gsl_Matrix::Identity(), point));
}

TEST(BrpEvaluatedDatumRecords, TheRecordRoundTripsWithItsGeometry) {
    static int counter = 0;
    gml_initialize(counter);
    ftr_EvaluatedData::RegisterClasses();
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // Both classes need their metadata before anything is saved, because a stored datum record
    // brings its geometry along as an object of its own.
    registrar.initClassMetadata(&brp_EvaluatedGeom::BuildClassMetadata, 3);
    registrar.initClassMetadata(&brp_EvaluatedDatum::BuildClassMetadata, 3);
    // The module number 776 sits in the upper 16 bits and the class number 3 in the lower ones:
    // 776 * 65536 + 3 = 50855939.
    EXPECT_EQ(brp_EvaluatedDatum::TypeId(), 776u * 65536u + 3u);

    // The process id in the name keeps test processes running at the same time from using the same
    // file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("brp_evaldatum_" + std::to_string(::getpid()) + ".mdb")).string();
    std::filesystem::remove(path);
    {
        // The part lives only in this block, so what is read below comes from the database and not
        // from objects still in memory.
        Part part;
        bas_Mdb::Create(path)->Save("datums", *part.store);
    }
    {
        // The database is declared before the object loaded from it, so the object is destroyed
        // while the database is still there.
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<brp_EvaluatedDatum> read(mdb->LoadRoot<brp_EvaluatedDatum>("datums"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->InstanceId(), 1000u);
        ASSERT_NE(read->Geometry(), nullptr);
        EXPECT_EQ(read->Geometry()->InstanceId(), 1000u);
        // The datums live on the stored body and come back with it.
        EXPECT_EQ(read->NumDatums(), 4);
        std::unique_ptr<dtu_Datum> point(read->MakeDatumRecord(3, 1000, gsl_Matrix::Identity(), 0));
        ASSERT_NE(point, nullptr);
        EXPECT_TRUE(Near(static_cast<dtu_DatumPoint&>(*point).Point(), 100, 2, 3));
    }
    {
        // A store without a geometry must save too, and read back with a null geometry and a count
        // of zero.
        brp_EvaluatedDatum alone(5, nullptr);
        bas_Mdb::Create(path)->Save("datums", alone);
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<brp_EvaluatedDatum> read(mdb->LoadRoot<brp_EvaluatedDatum>("datums"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Geometry(), nullptr);
        EXPECT_EQ(read->NumDatums(), 0);
    }
    std::filesystem::remove(path);
}

}  // namespace

}  // namespace CAE_TEST_FILE
