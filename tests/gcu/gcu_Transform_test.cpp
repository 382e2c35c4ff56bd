// The sketch transform: copies share their references until one is regenerated, regeneration
// failures report the flat interface's error text, and the transform and its array round-trip
// through a model-database file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "aci/impl/aci_InterfaceState.h"
#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_ValueErrorException.h"
#include "cae/impl/CAE_Module.h"
#include "gcu/impl/gcu_Transform.h"

namespace CAE_TEST_FILE {

namespace {

gsl_Plane PlaneAt(double z) {
    gsl_Plane plane;
    plane.SetPointOn(gsl_Point(0, 0, z));
    plane.SetDirection(gsl_Vector(0, 0, 1));
    return plane;
}
gsl_StLine UpLine() {
    gsl_StLine line;
    line.SetPointOn(gsl_Point(0, 5, 0));
    line.SetDirection(gsl_Vector(1, 0, 0));
    return line;
}

// A plane reference whose plane no longer exists in the part (its regeneration fails), and the
// same for a line; they count their regenerations.
struct GonePlane : gsl_Plane {
    int* calls;
    explicit GonePlane(int* c) : calls(c) {}
    gsl_Plane* Copy() const override { return new GonePlane(*this); }
    bool Regenerate(const ftr_FeatureList*) override { return ++*calls, false; }
};
struct GoneLine : gsl_StLine {
    gsl_StLine* Copy() const override { return new GoneLine(*this); }
    bool Regenerate(const ftr_FeatureList*) override { return false; }
};

class GcuTransform : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int counter = 0;
        CAE_Module_initialize(counter);
    }
    void SetUp() override {
        m_Path = ::testing::TempDir() + "cae_gcu_transform_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
    }
    void TearDown() override { std::filesystem::remove(m_Path); }
    std::string m_Path;
};

TEST_F(GcuTransform, ADefaultTransformHasNoReferencesAndLiesOnTheRight) {
    const gcu_Transform t;
    EXPECT_FALSE(t.HasPlane());
    EXPECT_FALSE(t.HasUpDirn());
    EXPECT_EQ(t.Orientation(), ON_RIGHT);
}

TEST_F(GcuTransform, RegenerationFailuresNameTheReferenceAndLeaveOthersAlone) {
    ftr_FeatureList list;
    int calls = 0;
    gcu_Transform gone(GonePlane(&calls), UpLine(), ON_TOP);
    const gcu_Transform copy(gone);
    EXPECT_TRUE(copy.SharesPlaneWith(gone));
    EXPECT_NE(copy.Uid(), gone.Uid());  // a copy draws a fresh id
    ftr_Feature* feature = list.AddFeature(1);
    // The sketch is never reached: the plane fails first.
    EXPECT_FALSE(gone.Regenerate(list, *static_cast<gml_BaseSketch*>(nullptr), *feature));
    EXPECT_STREQ(cax_GetErrorString(), "Can't regenerate sketch plane");
    EXPECT_EQ(calls, 1);
    // Written through, the regenerated copy has its own plane; the other keeps the old one.
    EXPECT_FALSE(copy.SharesPlaneWith(gone));
    EXPECT_EQ(copy.Orientation(), ON_TOP);

    gcu_Transform noUp(PlaneAt(0), GoneLine(), ON_LEFT);
    EXPECT_FALSE(noUp.Regenerate(list, *static_cast<gml_BaseSketch*>(nullptr), *feature));
    EXPECT_STREQ(cax_GetErrorString(), "Can't regenerate up direction");
    gcu_Transform empty;
    EXPECT_FALSE(empty.Regenerate(list, *static_cast<gml_BaseSketch*>(nullptr), *feature));
    EXPECT_STREQ(cax_GetErrorString(), "Can't regenerate sketch plane");
}

TEST_F(GcuTransform, TransformsAndTheirArrayRoundTripThroughTheModelDatabase) {
    const gcu_Transform full(PlaneAt(3), UpLine(), ON_BOTTOM);
    const gcu_Transform empty;
    {
        auto mdb = bas_Mdb::Create(m_Path);
        mdb->Save("full", full);
        mdb->Save("empty", empty);
        gcu_TransformArray array(2, 1.0);  // a factor of 1 would never grow: the default is used
        gcu_Transform a(PlaneAt(1), UpLine(), ON_LEFT), b(PlaneAt(2), UpLine(), ON_TOP);
        array.append(&a);
        array.append(nullptr);
        array.append(&b);
        EXPECT_EQ(array.length(), 3);
        mdb->Save("array", array);
    }
    auto mdb = bas_Mdb::Open(m_Path);
    std::unique_ptr<gcu_Transform> back(mdb->LoadRoot<gcu_Transform>("full"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Orientation(), ON_BOTTOM);
    EXPECT_DOUBLE_EQ(back->ConstGetPlane().PointOn().Z(), 3.0);
    EXPECT_DOUBLE_EQ(back->ConstGetUpDirn().PointOn().Y(), 5.0);
    EXPECT_EQ(back->Uid(), full.Uid());
    EXPECT_EQ(back->GetTransformMatrix(), full.GetTransformMatrix());
    std::unique_ptr<gcu_Transform> none(mdb->LoadRoot<gcu_Transform>("empty"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->HasPlane());
    EXPECT_FALSE(none->HasUpDirn());

    std::unique_ptr<gcu_TransformArray> array(mdb->LoadRoot<gcu_TransformArray>("array"));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->length(), 2);  // the null element is not stored
    EXPECT_EQ(array->at(0)->Orientation(), ON_LEFT);
    EXPECT_EQ(array->at(1)->Orientation(), ON_TOP);
    EXPECT_GT(array->GrowthRatio(), 1.0);
    array->deleteAll();
}

TEST_F(GcuTransform, AnOrientationNameOutsideTheTableIsRefused) {
    try {
        gml_SketchOrientation_Enum bad{cow_String("SIDEWAYS")};
        ADD_FAILURE() << "accepted";
    } catch (const omu_ValueErrorException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("str not allowed: SIDEWAYS"), std::string::npos) << text;
        EXPECT_NE(text.find("ON_BOTTOM"), std::string::npos) << text;
    }
}

TEST_F(GcuTransform, TheScriptingObjectIsASketchTransformWithACopyOfItsPlacement) {
    const gcu_Transform t(PlaneAt(4), UpLine(), ON_LEFT);
    gcu_TransformIntObj object(t, cow_String("placement text"));
    EXPECT_EQ(object.TypeString().AsStdString(), "SketchTransform");
    EXPECT_TRUE(object.GetConstPlacement().SharesPlaneWith(t));
    const gcu_Transform copy = object.GetPlacement();
    EXPECT_NE(copy.Uid(), object.GetConstPlacement().Uid());
    EXPECT_TRUE(copy.SharesPlaneWith(t));
    EXPECT_EQ(object.GetText().AsStdString(), "placement text");
    std::unique_ptr<omu_Primitive> other(object.Copy());
    EXPECT_EQ(dynamic_cast<gcu_TransformIntObj&>(*other).GetConstPlacement().Orientation(), ON_LEFT);
}

}  // namespace

}  // namespace CAE_TEST_FILE
