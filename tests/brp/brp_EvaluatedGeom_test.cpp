// The evaluated geometry of a part instance as the feature list hands it out: the model read
// through the evaluated representation, owning and sharing geometries, and other evaluated data.
#include <gtest/gtest.h>

#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

// Evaluated data of another kind.
class OtherData : public ftr_EvaluatedData {
public:
    OtherData() : ftr_EvaluatedData(7) {}
    std::uint32_t DynTypeId() const override { return (776u << 16) | 9u; }
};

TEST(BrpEvaluatedGeom, FeatureListHandsOutTheInstancesModel) {
    ftr_FeatureList list;
    auto* model = new gml_GeometricModel();
    list.GetEvaluatedRep().SetGeom(3, new brp_EvaluatedGeom(3, model));
    list.GetEvaluatedRep().SetGeom(7, new OtherData());
    list.AddInstance(5, bdo_Theory());

    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    EXPECT_EQ(rep.GetIds(), (std::vector<unsigned>{3, 5, 7}));
    const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(rep.GetGeom(3));
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(geom->ConstGetGM(), model);
    EXPECT_EQ(geom->InstanceId(), 3u);
    EXPECT_EQ(rep.GetGeom(5), nullptr);
    EXPECT_EQ(brp_EvaluatedGeom::Cast(rep.GetGeom(7)), nullptr);
    EXPECT_EQ(brp_EvaluatedGeom::Cast(static_cast<const ftr_EvaluatedData*>(nullptr)), nullptr);

    // A copy of the representation shares the geometry.
    const ftr_EvaluatedRep snapshot = list.EvaluatedRep();
    EXPECT_EQ(snapshot.GetGeom(3), rep.GetGeom(3));
    list.GetEvaluatedRep().SetGeom(3, nullptr);
    EXPECT_EQ(list.ConstEvaluatedRep().GetGeom(3), nullptr);
    EXPECT_EQ(brp_EvaluatedGeom::Cast(snapshot.GetGeom(3))->ConstGetGM(), model);
}

TEST(BrpEvaluatedGeom, OwnersWriteSharersOnlyRead) {
    brp_EvaluatedGeom empty(1);
    EXPECT_EQ(empty.ConstGetGM(), nullptr);
    const double stamp = empty.TimeStamp();
    gml_GeometricModel* made = empty.GetGM();  // an owner without a model gets an empty one
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(empty.ConstGetGM(), made);
    EXPECT_GT(empty.TimeStamp(), stamp);

    std::unique_ptr<brp_EvaluatedGeom> shared(empty.Copy(true, 2));
    EXPECT_EQ(shared->InstanceId(), 2u);
    EXPECT_EQ(shared->ConstGetGM(), made);
    EXPECT_FALSE(shared->IsGMOwner());
    EXPECT_EQ(shared->GetGM(), nullptr);
    // Without sharing: an owner of the model's own instance copy.
    std::unique_ptr<brp_EvaluatedGeom> unshared(empty.Copy(false, 4));
    ASSERT_NE(unshared->ConstGetGM(), nullptr);
    EXPECT_NE(unshared->ConstGetGM(), made);
    EXPECT_TRUE(unshared->IsGMOwner());

    empty.ClearGeometry();
    EXPECT_EQ(empty.ConstGetGM(), nullptr);
    EXPECT_EQ(shared->ConstGetGM(), made);  // the sharer keeps the model alive
    std::unique_ptr<brp_EvaluatedGeom> none(empty.Copy(true, 5));
    EXPECT_EQ(none->ConstGetGM(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
