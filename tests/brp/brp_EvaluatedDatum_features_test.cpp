// The datum features over the part's body: a datum plane writes its record into the body's
// datum holder through the part's evaluated datums, where a plane reference of a later feature
// reads it in the same regeneration run; a part whose geometry may not be changed takes no
// record, and the datum plane fails rather than report a plane nobody can read.
#include <gtest/gtest.h>

#include <cmath>

#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp_datum_body.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "dtm/ftr/impl/dtmF_Plane.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

TEST(BrpEvaluatedDatumFeatures, ADatumPlaneReachesALaterReferenceThroughTheBody) {
    ftr_FeatureList list;
    cax_BODY body = brp_test::DatumBody();
    list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, new gml_GeometricModel(&body)));
    brp_EvaluatedDatum* store = brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000);
    auto* base = static_cast<dtmF_FeatDatumPlane*>(
        list.Insert(new dtmF_FeatDatumPlane(&list, dtmF_PrincipalPlaneEnm(dtmF_XYPLANE), 1.0, 1000)));
    list.Regenerate();
    const auto* record = dynamic_cast<const dtu_DatumPlane*>(store->GetDatum(base->GetID()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->InstanceId(), 1000u);
    EXPECT_EQ(store->NumDatums(), 1);

    auto* offset = list.Insert(new dtmF_FeatDatumPlane(&list, new dtmF_Plane(*record, &list, 1000, false), 2.0, 1000));
    base->GetParamByName("offset").value = 4.0;
    list.Regenerate();
    ASSERT_TRUE(offset->IsOk(false));
    const auto* moved = dynamic_cast<const dtu_DatumPlane*>(store->GetDatum(offset->GetID()));
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->Point().Z(), 6.0, 1e-9);
    EXPECT_EQ(store->NumDatums(), 2);

    // Suppressed, the first plane leaves the body, and the second fails with it.
    base->Suppress(true);
    list.Regenerate();
    EXPECT_EQ(store->NumDatums(), 0);
    EXPECT_FALSE(offset->IsOk(false));
}

TEST(BrpEvaluatedDatumFeatures, AStoreThatRefusesTheRecordFailsTheFeature) {
    ftr_FeatureList owner;
    cax_BODY body = brp_test::DatumBody();
    owner.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, new gml_GeometricModel(&body)));
    ftr_FeatureList list;  // a part that only shares the owner's model
    list.GetEvaluatedRep().SetGeom(1000, brp_EvaluatedGeom::Cast(owner.GetEvaluatedRep().GetGeom(1000))->Copy(true, 1000));
    ASSERT_NE(brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000), nullptr);
    auto* plane = list.Insert(new dtmF_FeatDatumPlane(&list, dtmF_PrincipalPlaneEnm(dtmF_XYPLANE), 1.0, 1000));
    list.Regenerate();
    EXPECT_FALSE(plane->IsOk(false));
    EXPECT_TRUE(plane->IsFailed());
}

// The datum planes are clipped to this box: it must be the body's, not that of a mesh the
// geometry does not hold.
TEST(BrpEvaluatedDatumFeatures, TheListsGeometryBoxIsTheModelsBox) {
    ftr_FeatureList list;
    cax_BODY body = brp_test::DatumBody();
    auto* model = new gml_GeometricModel(&body);
    list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model));
    const gsl_BBox box = list.GetGeomBBox(1000);
    ASSERT_FALSE(box.IsEmpty());
    const gsl_BBox own = model->GetBBox();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_DOUBLE_EQ(box.Min()[axis], own.Min()[axis]) << axis;
        EXPECT_DOUBLE_EQ(box.Max()[axis], own.Max()[axis]) << axis;
    }
    EXPECT_NEAR(box.Max()[2] - box.Min()[2], 30.0, 1e-6);
    EXPECT_TRUE(list.GetGeomBBox(5).IsEmpty());  // no geometry for that instance
    // An instance sharing the model, moved by 20 in x: its box lies where it is placed.
    list.GetEvaluatedRep().SetGeom(7, brp_EvaluatedGeom::Cast(list.GetEvaluatedRep().GetGeom(1000))->Copy(true, 7));
    list.GetEvaluatedRep().SetTransform(7, gsl_Matrix::Translation(gsl_Vector(20, 0, 0)));
    const gsl_BBox placed = list.GetGeomBBox(7);
    EXPECT_NEAR(placed.Min().X(), own.Min().X() + 20, 1e-9);
    EXPECT_NEAR(placed.Max().X(), own.Max().X() + 20, 1e-9);
    EXPECT_NEAR(placed.Min().Y(), own.Min().Y(), 1e-9);
}

}  // namespace

}  // namespace CAE_TEST_FILE
