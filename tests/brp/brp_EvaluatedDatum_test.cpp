// The evaluated datums of a part kept on its body: the datum features' records written into the
// body's datum holder and read back as records of their kind, deletion, a store without a
// model, and the store as the datum features and references find it in the representation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp_datum_body.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

bool Near(const gsl_Point& p, double x, double y, double z) {
    return std::fabs(p.X() - x) < 1e-9 && std::fabs(p.Y() - y) < 1e-9 && std::fabs(p.Z() - z) < 1e-9;
}
bool Near(const gsl_Vector& v, double x, double y, double z) { return Near(gsl_Point(v.GetX(), v.GetY(), v.GetZ()), x, y, z); }

struct Part {
    ftr_FeatureList list;
    brp_EvaluatedDatum* store = nullptr;
    Part() {
        cax_BODY body = brp_test::DatumBody();
        list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, new gml_GeometricModel(&body)));
        store = brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000);
    }
};

TEST(BrpEvaluatedDatum, RecordsGoOntoTheBodyAndComeBackByKind) {
    Part part;
    ASSERT_NE(part.store, nullptr);
    EXPECT_EQ(ftr_GetEvalDatum(1000, part.list.EvaluatedRep()), part.store);
    EXPECT_EQ(part.store->NumDatums(), 0);

    EXPECT_EQ(part.store->AddPointDatum(dtu_DatumPoint(3, 1000, gsl_Point(1, 2, 3))), 0);
    EXPECT_EQ(part.store->AddAxisDatum(dtu_DatumAxis(4, 1000, gsl_Point(0, 0, 1), gsl_Vector(0, 2, 0))), 0);
    EXPECT_EQ(part.store->AddPlaneDatum(dtu_DatumPlane(5, 1000, gsl_Point(2, 0, 0), gsl_Vector(1, 0, 0))), 0);
    EXPECT_EQ(part.store->AddCsysDatum(dtu_DatumCsys(6, 1000, gsl_Point(1, 1, 1), gsl_Vector(0, 1, 0),
                                                     gsl_Vector(-1, 0, 0), gsl_Vector(0, 0, 1), dtu_CSYS_CYLINDRICAL)),
              0);
    EXPECT_EQ(part.store->NumDatums(), 4);

    const auto* point = dynamic_cast<const dtu_DatumPoint*>(part.store->GetDatum(3));
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(Near(point->Point(), 1, 2, 3));
    EXPECT_EQ(point->DatumId(), 3u);
    EXPECT_EQ(point->InstanceId(), 1000u);
    const auto* axis = dynamic_cast<const dtu_DatumAxis*>(part.store->GetDatum(4));
    ASSERT_NE(axis, nullptr);
    EXPECT_TRUE(Near(axis->Point(), 0, 0, 1));
    EXPECT_TRUE(Near(axis->Direction(), 0, 1, 0));
    const auto* plane = dynamic_cast<const dtu_DatumPlane*>(part.store->GetDatum(5));
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(Near(plane->Point(), 2, 0, 0));
    EXPECT_TRUE(Near(plane->Normal(), 1, 0, 0));
    const auto* csys = dynamic_cast<const dtu_DatumCsys*>(part.store->GetDatum(6));
    ASSERT_NE(csys, nullptr);
    EXPECT_TRUE(Near(csys->Origin(), 1, 1, 1));
    EXPECT_TRUE(Near(csys->XAxis(), 0, 1, 0));
    EXPECT_TRUE(Near(csys->YAxis(), -1, 0, 0));
    EXPECT_TRUE(Near(csys->ZAxis(), 0, 0, 1));
    EXPECT_EQ(csys->CsysType(), dtu_CSYS_CYLINDRICAL);
    // One axis of the coordinate system as an axis record at its origin.
    std::unique_ptr<dtu_Datum> second(part.store->MakeDatumRecord(6, 1000, gsl_Matrix(), 2));
    ASSERT_NE(dynamic_cast<dtu_DatumAxis*>(second.get()), nullptr);
    EXPECT_TRUE(Near(static_cast<dtu_DatumAxis&>(*second).Direction(), -1, 0, 0));
    EXPECT_TRUE(Near(static_cast<dtu_DatumAxis&>(*second).Point(), 1, 1, 1));

    // A second record under an id replaces the first; deletion takes it off the body.
    part.store->AddPlaneDatum(dtu_DatumPlane(5, 1000, gsl_Point(7, 0, 0), gsl_Vector(1, 0, 0)));
    EXPECT_EQ(part.store->NumDatums(), 4);
    EXPECT_TRUE(Near(dynamic_cast<const dtu_DatumPlane*>(part.store->GetDatum(5))->Point(), 7, 0, 0));
    part.store->DeleteDatum(5, true);
    EXPECT_EQ(part.store->GetDatum(5), nullptr);
    EXPECT_EQ(part.store->NumDatums(), 3);
    EXPECT_EQ(part.store->GetDatum(99), nullptr);
}

TEST(BrpEvaluatedDatum, WithoutAModelNothingIsWrittenOrRead) {
    ftr_FeatureList list;
    EXPECT_EQ(brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000), nullptr);  // no geometry

    // A geometry that shares its model may not change it.
    Part owner;
    auto* sharer = brp_EvaluatedGeom::Cast(owner.list.GetEvaluatedRep().GetGeom(1000))->Copy(true, 1000);
    list.GetEvaluatedRep().SetGeom(1000, sharer);
    brp_EvaluatedDatum* store = brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000);
    ASSERT_NE(store, nullptr);
    EXPECT_NE(store->AddPointDatum(dtu_DatumPoint(3, 1000, gsl_Point())), 0);
    EXPECT_EQ(store->GetDatum(3), nullptr);

    brp_EvaluatedDatum empty(1000, nullptr);
    EXPECT_NE(empty.AddPlaneDatum(dtu_DatumPlane(5, 1000, gsl_Point(), gsl_Vector(1, 0, 0))), 0);
    EXPECT_EQ(empty.GetDatum(5), nullptr);
    EXPECT_EQ(empty.NumDatums(), 0);
    empty.DeleteDatum(5, true);
}

}  // namespace

}  // namespace CAE_TEST_FILE
