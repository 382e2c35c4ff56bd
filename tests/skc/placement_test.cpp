// The placement of a constraint sketch: its stored record and copies, the sketch it finds in its
// feature, and a regeneration that follows the model's points, marks what cannot follow, solves
// and answers whether the sketch still holds.
#include <gtest/gtest.h>

#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_AssertException.h"
#include "app/dtf/dtf_HitRecord.h"
#include "cae/impl/CAE_Module.h"
#include "dtm/ftr/impl/dtmF_StLine.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "gmu/impl/gmu_Feature.h"
#include "persist_fixture.h"
#include "skc/impl/skc_NewPlacement.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_persist;

namespace {

class SketchFeature : public gmu_Feature {
public:
    explicit SketchFeature(ftr_FeatureList* list) : gmu_Feature(list) {}
    SketchFeature(const SketchFeature&) = default;
    ftr_Feature* Copy() const override { return new SketchFeature(*this); }
    bool IsOk(bool) const override { return true; }
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    using gmu_Feature::SetSketch;
};

// A plain feature that is not sketch-based.
class PlainFeature : public ftr_Feature {
public:
    explicit PlainFeature(ftr_FeatureList* list) : ftr_Feature(list) {}
    ftr_Feature* Copy() const override { return new PlainFeature(*this); }
    bool IsOk(bool) const override { return true; }
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
};

// A model point that moves to a set place, or cannot be found again.
class MovingDot : public gsl_Dot {
public:
    MovingDot(bool found, const gsl_Point& to, unsigned owner) : m_Found(found), m_To(to) { SetOwnerId(owner); }
    gsl_Dot* Copy() const override { return new MovingDot(*this); }
    bool Regenerate(const ftr_FeatureList*) override {
        if (m_Found) SetPoint(m_To);
        return m_Found;
    }

private:
    bool m_Found;
    gsl_Point m_To;
};

// A datum axis found again at a set place.
class FoundAxis : public dtmF_StLine {
public:
    FoundAxis(const ftr_FeatureList& list, const gsl_Point& p, const gsl_Vector& d)
        : dtmF_StLine(list, dtf_HitRecord(dtu_DATUM_AXIS, 3, 0), false), m_P(p), m_D(d) {}
    gsl_StLine* Copy() const override { return new FoundAxis(*this); }
    bool Regenerate(const ftr_FeatureList*) override {
        SetPointOn(m_P);
        SetDirection(m_D);
        return true;
    }

private:
    gsl_Point m_P;
    gsl_Vector m_D;
};

class SkcPlacement : public SkcPersist {
protected:
    void SetUp() override {
        gmu_initialize(m_Counter);
        skc_initialize(m_Counter);
    }
    void TearDown() override {
        skc_finalize(m_Counter);
        SkcPersist::TearDown();
    }
    int m_Counter = 0;
};

// A sketch of id 7 with a line whose end follows a model point.
skc_Sketch* SketchWithReference(bool found, skc_Vertex*& moving, skc_Vertex*& other) {
    auto* s = new skc_Sketch();
    s->SetID(7);
    other = skc_test::AddVertex(*s, 0, 0);
    moving = skc_test::AddVertex(*s, 10, 0);
    skc_test::AddLine(*s, other, moving);
    s->AssociateVertexToBackground(moving->GetID(), new MovingDot(found, gsl_Point(3, 4, 0), 42));
    return s;
}

}  // namespace

TEST_F(SkcPlacement, RecordCopyAndMissingSketchId) {
    skc_NewPlacement p(9);
    EXPECT_EQ(p.GetSketchId(), 9u);
    EXPECT_TRUE(p.IsConstrained());
    EXPECT_EQ(p.DynTypeId(), 0x3520014u);
    const skc_NewPlacement copy(p);
    EXPECT_EQ(copy.GetSketchId(), 9u);
    EXPECT_EQ(copy.Offset().PersistentId(), p.Offset().PersistentId());

    const std::string path = TempPath("placement");
    Store(path, p, "placement");
    std::unique_ptr<skc_NewPlacement> back = Load<skc_NewPlacement>(path, "placement");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSketchId(), 9u);
    EXPECT_TRUE(back->GetOffset().IsZero());

    ASSERT_EQ(EditRecords(path, skc_NewPlacement::TypeId(), [](cls_Record& r) { return r.Erase("_sketch_id"); }), 1);
    back = Load<skc_NewPlacement>(path, "placement");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSketchId(), 0u);
    std::unique_ptr<gml_BasePlacement> deep(back->DeepCopy());
    ASSERT_NE(dynamic_cast<skc_NewPlacement*>(deep.get()), nullptr);
}

TEST_F(SkcPlacement, FindsItsSketchOrRefuses) {
    ftr_FeatureList list;
    PlainFeature plain(&list);
    skc_NewPlacement p(7);
    EXPECT_THROW(p.GetSketch(&plain), nex_AssertException);

    SketchFeature f(&list);
    EXPECT_EQ(p.GetSketch(&f), nullptr);
    EXPECT_FALSE(p.Regenerate(&f, &list));
    skc_Vertex *moving = nullptr, *other = nullptr;
    skc_Sketch* s = SketchWithReference(true, moving, other);
    f.SetSketch(s, 0);
    EXPECT_EQ(p.GetSketch(&f), s);
    EXPECT_EQ(skc_NewPlacement(8).GetSketch(&f), nullptr);
    EXPECT_FALSE(skc_NewPlacement(8).Regenerate(&f, &list));
    EXPECT_EQ(f.NmrParentIDs(), 0);
}

TEST_F(SkcPlacement, ReferenceVerticesFollowTheirPointsOrAreMarked) {
    for (bool found : {true, false}) {
        ftr_FeatureList list;
        SketchFeature f(&list);
        skc_Vertex *moving = nullptr, *other = nullptr;
        skc_Sketch* s = SketchWithReference(found, moving, other);
        f.SetSketch(s, 0);
        f.AppendParentID(5, true);
        f.AppendParentID(6, false);
        ASSERT_TRUE(skc_NewPlacement(7).Regenerate(&f, &list)) << found;
        EXPECT_EQ(moving->IsOK(), found);
        EXPECT_TRUE(moving->Coords().IsOn(found ? gsl_Point(3, 4, 0) : gsl_Point(10, 0, 0))) << found;
        // The non-permanent parent gives way to the point's owner.
        ASSERT_EQ(f.NmrParentIDs(), found ? 2 : 1);
        EXPECT_EQ(f.GetNthParentID(1), 5u);
        if (found) {
            EXPECT_EQ(f.GetNthParentID(2), 42u);
        }
        EXPECT_EQ(s->GetDcmSystem(), nullptr);
    }
}

TEST_F(SkcPlacement, AnOverDefinedSketchFails) {
    ftr_FeatureList list;
    SketchFeature f(&list);
    skc_Vertex *moving = nullptr, *other = nullptr;
    skc_Sketch* s = SketchWithReference(true, moving, other);
    f.SetSketch(s, 0);
    skc_test::Constrain(*s, new skc_Constraint(moving, skc_ConstraintType::FIXED));
    skc_test::Constrain(*s, new skc_Constraint(other, skc_ConstraintType::FIXED));
    auto* a = new skc_test::TestDistance(moving, other, 5.0);
    ASSERT_TRUE(s->AddDimension(a));
    auto* b = new skc_test::TestDistance(moving, other, 6.0);
    ASSERT_TRUE(s->AddDimension(b));
    EXPECT_FALSE(skc_NewPlacement(7).Regenerate(&f, &list));
    EXPECT_EQ(s->GetDcmSystem(), nullptr);
}

TEST_F(SkcPlacement, DatumAxesBecomeConstructionLines) {
    struct Case {
        gsl_Vector direction;
        gsl_Point second;
    } cases[] = {{gsl_Vector(0, 0, 1), gsl_Point(2, 4, 0)},   // normal to the sketch: drawn upwards
                 {gsl_Vector(1, 0, 0), gsl_Point(3, 3, 0)}};
    for (const Case& c : cases) {
        ftr_FeatureList list;
        SketchFeature f(&list);
        auto* s = new skc_Sketch();
        s->SetID(7);
        skc_ConstructionLine* line = skc_test::AddConstructionLine(*s, gsl_Point(0, 0, 0), gsl_Point(1, 0, 0));
        s->AssociateCoedgeToBackground(line->GetID(), new FoundAxis(list, gsl_Point(2, 3, 5), c.direction));
        // A datum reference on a curve that is no construction line cannot follow it.
        skc_Line* plain = skc_test::AddLine(*s, skc_test::AddVertex(*s, 0, 5), skc_test::AddVertex(*s, 1, 5));
        s->AssociateCoedgeToBackground(plain->GetID(), new FoundAxis(list, gsl_Point(0, 0, 0), c.direction));
        f.SetSketch(s, 0);
        EXPECT_TRUE(skc_NewPlacement(7).Regenerate(&f, &list));
        EXPECT_TRUE(line->GetPoint1().IsOn(gsl_Point(2, 3, 0)));
        EXPECT_TRUE(line->GetPoint2().IsOn(c.second));
        EXPECT_FALSE(plain->IsOK());
    }
}

}  // namespace CAE_TEST_FILE
