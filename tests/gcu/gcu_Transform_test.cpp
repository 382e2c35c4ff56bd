// The sketch transform: copies share their references until one is regenerated, regeneration
// failures report the flat interface's error text, regeneration places the old sketch of a feature
// on the moved block (and keeps it from turning over), and the transform and its array round-trip
// through a model-database file.
#include "gcu/impl/gcu_Transform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxModOp.h"
#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Feature.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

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

// The block [0, 10]^3 as one part instance, and a feature that carries an old sketch (id 1) on the
// block's top face z = 10: its transform holds a plane reference to that face and an up line along
// its edge y = 10, and every regeneration of the feature regenerates the transform. A reference
// line of the sketch ends at a sketch vertex tied to the block's corner (10, 0, 10), so the
// placement puts that vertex on the corner wherever the block is.
constexpr unsigned kSketchId = 1;

class TransformFeature : public gmu_Feature {
public:
    TransformFeature(ftr_FeatureList* list, const gcu_Transform& t) : gmu_Feature(list), transform(t) {}
    TransformFeature(const TransformFeature&) = default;
    ftr_Feature* Copy() const override { return new TransformFeature(*this); }
    bool IsOk(bool) const override { return ok; }
    bool Regenerate(ftr_FeatureList* list, bool) override {
        ++regenerations;
        if (InCreateMode()) ++created;
        ok = transform.Regenerate(*list, *GetSketchWithId(kSketchId), *this);
        return ok;
    }
    using gmu_Feature::SetSketch;

    gcu_Transform transform;
    bool ok = false;
    int regenerations = 0, created = 0;
};

struct BlockPart {
    ftr_FeatureList list;
    ftr_PartInstance* instance = nullptr;
    unsigned id = 0;
    gml_GeometricModel* model = nullptr;
    const gml_VertexGI* corner = nullptr;
    TransformFeature* feature = nullptr;
    ske_Sketch* sketch = nullptr;
    int tied = 0;

    explicit BlockPart(gml_SketchOrientation orientation) {
        vtp_fixtures::Start();
        instance = static_cast<ftr_PartInstance*>(list.Insert(new ftr_PartInstance(&list, gsl_Matrix())));
        id = instance->GetID();
        // The block is made by no feature: a feature built before (whose constructor makes its id
        // the current operation) would otherwise stamp its id on the block, and the tie would make
        // the sketch feature its own parent.
        cax_ModOp_Set(0);
        std::unique_ptr<gml_GeometricModel> m = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        if (!m) return;
        m->AddAndSynchPersIds(nullptr);
        model = m.release();
        list.GetEvaluatedRep().SetGeom(id, new brp_EvaluatedGeom(id, model));
        list.GetEvaluatedRep().SetTransform(id, gsl_Matrix());

        const std::vector<gml_FaceGI*> tops = vtp_fixtures::FacesInPlaneZ(*model, 10);
        const gml_CoedgeGI* edge =
            tops.size() == 1 ? vtp_fixtures::CoedgeFromTo(*model, gsl_Point(10, 10, 10), gsl_Point(0, 10, 10), tops[0])
                             : nullptr;
        if (!edge)
            edge = tops.size() == 1
                       ? vtp_fixtures::CoedgeFromTo(*model, gsl_Point(0, 10, 10), gsl_Point(10, 10, 10), tops[0])
                       : nullptr;
        corner = vtp_fixtures::VertexAt(*model, gsl_Point(10, 0, 10));
        if (!edge || !corner) return;
        const gmu_Plane plane(gml_BaseIGC<gml_FaceGI>(id, tops[0]), list, false, true);
        const gmu_StLine up(gml_BaseIGC<gml_CoedgeGI>(id, edge), list, false);
        feature = static_cast<TransformFeature*>(
            list.Insert(new TransformFeature(&list, gcu_Transform(plane, up, orientation))));
        feature->AppendParentID(id, true);

        sketch = new ske_Sketch(nullptr, 100.0, -1.0);
        sketch->SetID(kSketchId);
        feature->SetSketch(sketch, 0);
        const int reference = sketch->CreateLine(gsl_Point(-3, 0, 0), gsl_Point(0, 0, 0), BACKGROUND, 0);
        sketch->CreateLine(gsl_Point(0, 0, 0), gsl_Point(4, 0, 0), FOREGROUND, 0);
        sketch->CreateLine(gsl_Point(4, 0, 0), gsl_Point(4, 3, 0), FOREGROUND, 0);
        if (!reference) return;
        tied = static_cast<int>(static_cast<const ske_Line*>(sketch->GetGeom(reference))->GetHandle2nd()->GetID());
        sketch->AssociateVertexToBackground(tied, new geu_VtxDescriptor(corner, id));
    }
    bool Ready() const { return feature && sketch && tied; }
    // Moves the block and regenerates the list.
    bool MoveTo(const gsl_Matrix& transform) {
        instance->SetTransform(transform);
        list.Regenerate(true);
        return feature->ok;
    }
    const gsl_Matrix& Placed() const { return *sketch->RigidTransform(); }
    // Where the tied sketch vertex lies in the model, and where the block's corner lies.
    gsl_Point TiedVertex() const { return Placed().Transform(sketch->GetVert(tied)->Coords()); }
    gsl_Point Corner() const {
        gsl_Point p;
        corner->GetCoords(p);
        p.Transform(list.ConstEvaluatedRep().GetTransform(id));
        return p;
    }
};

::testing::AssertionResult Near(const gsl_Point& p, const gsl_Point& q) {
    if (p.GetDistance(q) < 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.X() << ", " << p.Y() << ", " << p.Z() << ") is not (" << q.X()
                                         << ", " << q.Y() << ", " << q.Z() << ")";
}
::testing::AssertionResult Near(const gsl_Vector& v, double x, double y, double z) {
    return Near(gsl_Point(v.StoredX(), v.StoredY(), v.StoredZ()), gsl_Point(x, y, z));
}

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

TEST_F(GcuTransform, RegenerationPlacesTheOldSketchOnTheMovedBlock) {
    BlockPart part(ON_RIGHT);
    ASSERT_TRUE(part.Ready());
    part.list.Regenerate(true);
    ASSERT_TRUE(part.feature->ok) << cax_GetErrorString();
    EXPECT_EQ(part.feature->created, 1);
    // On the top face, the up edge y = 10 on the sketch's positive x side, the tie on the corner.
    EXPECT_TRUE(Near(part.Placed().NewZAxis(), 0, 0, 1));
    EXPECT_TRUE(Near(part.Placed().NewXAxis(), 0, 1, 0));
    EXPECT_TRUE(Near(part.TiedVertex(), gsl_Point(10, 0, 10)));
    const gcu_Transform before(part.feature->transform);

    // The block moves: the references follow it, the sketch follows them, nothing turns over.
    ASSERT_TRUE(part.MoveTo(gsl_Matrix::Translation(gsl_Vector(5, -3, 2)))) << cax_GetErrorString();
    EXPECT_EQ(part.feature->created, 1);
    EXPECT_TRUE(Near(part.feature->transform.ConstGetPlane().Centroid(), gsl_Point(10, 2, 12)));
    EXPECT_TRUE(Near(part.Placed().NewZAxis(), 0, 0, 1));
    EXPECT_TRUE(Near(part.Placed().NewXAxis(), 0, 1, 0));
    EXPECT_TRUE(Near(part.TiedVertex(), gsl_Point(15, -3, 12)));
    EXPECT_TRUE(Near(part.TiedVertex(), part.Corner()));
    EXPECT_EQ(part.feature->transform.Orientation(), ON_RIGHT);
    // The copy taken before still holds the old plane.
    EXPECT_FALSE(before.SharesPlaneWith(part.feature->transform));
    EXPECT_TRUE(Near(before.ConstGetPlane().Centroid(), gsl_Point(5, 5, 10)));

    // Tipped onto its side, the top face now faces -y: the sketch lies on it.
    ASSERT_TRUE(part.MoveTo(gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0), -M_PI / 2)))
        << cax_GetErrorString();
    EXPECT_TRUE(Near(part.Placed().NewZAxis(), 0, 1, 0));
    EXPECT_TRUE(Near(part.TiedVertex(), part.Corner()));
}

// Turned half a turn about the top face's normal, the block carries the up edge to the other side
// of the face: on the side the orientation names the sketch would come out upside down, so the
// realignment takes the opposite side and the transform keeps it; the tie still holds.
TEST_F(GcuTransform, AHalfTurnOfTheBlockSwitchesTheStoredOrientation) {
    const struct {
        gml_SketchOrientation given, switched;
    } cases[] = {{ON_RIGHT, ON_LEFT}, {ON_LEFT, ON_RIGHT}, {ON_TOP, ON_BOTTOM}, {ON_BOTTOM, ON_TOP}};
    for (const auto& c : cases) {
        BlockPart part(c.given);
        ASSERT_TRUE(part.Ready());
        part.list.Regenerate(true);
        ASSERT_TRUE(part.feature->ok) << c.given << ": " << cax_GetErrorString();
        const gsl_Vector x = part.Placed().NewXAxis(), y = part.Placed().NewYAxis();

        ASSERT_TRUE(part.MoveTo(gsl_Matrix::Rotation(gsl_Point(5, 5, 0), gsl_Vector(0, 0, 1), M_PI)))
            << c.given << ": " << cax_GetErrorString();
        EXPECT_EQ(part.feature->transform.Orientation(), c.switched) << c.given;
        EXPECT_TRUE(Near(part.Placed().NewXAxis(), x.StoredX(), x.StoredY(), x.StoredZ())) << c.given;
        EXPECT_TRUE(Near(part.Placed().NewYAxis(), y.StoredX(), y.StoredY(), y.StoredZ())) << c.given;
        EXPECT_TRUE(Near(part.TiedVertex(), part.Corner())) << c.given;
        EXPECT_TRUE(Near(part.Corner(), gsl_Point(0, 10, 10))) << c.given;

        // Turned back, the original side is the right one again.
        ASSERT_TRUE(part.MoveTo(gsl_Matrix())) << c.given;
        EXPECT_EQ(part.feature->transform.Orientation(), c.given) << c.given;
        EXPECT_TRUE(Near(part.TiedVertex(), gsl_Point(10, 0, 10))) << c.given;
    }
}

// With the block's geometry gone, the plane reference cannot find its face: the regeneration fails
// on the plane and leaves the sketch where it was.
TEST_F(GcuTransform, AFaceThatIsGoneFailsThePlaneAndLeavesTheSketch) {
    BlockPart part(ON_RIGHT);
    ASSERT_TRUE(part.Ready());
    part.list.Regenerate(true);
    ASSERT_TRUE(part.feature->ok);
    const gsl_Matrix placed = part.Placed();
    part.list.GetEvaluatedRep().SetGeom(part.id, nullptr);
    EXPECT_FALSE(part.feature->transform.Regenerate(part.list, *part.sketch, *part.feature));
    EXPECT_STREQ(cax_GetErrorString(), "Can't regenerate sketch plane");
    EXPECT_TRUE(part.Placed() == placed);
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
