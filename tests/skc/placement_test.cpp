// The placement of a constraint sketch: its stored record and copies, the sketch it finds in its
// feature, and a regeneration that follows the model's points, marks what cannot follow, solves
// and answers whether the sketch still holds.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_AssertException.h"
#include "app/dtf/dtf_HitRecord.h"
#include "cae/impl/CAE_Module.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "dtm/ftr/impl/dtmF_StLine.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "gmu/impl/gmu_Feature.h"
#include "persist_fixture.h"
#include "placement_bodies.h"
#include "placement_model.h"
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
        geu_initialize(m_Counter);
        gmu_initialize(m_Counter);
        skc_initialize(m_Counter);
    }
    void TearDown() override {
        skc_finalize(m_Counter);
        gmu_finalize(m_Counter);
        geu_finalize(m_Counter);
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
    try {
        p.GetSketch(&plain);
        ADD_FAILURE() << "a plain feature was taken";
    } catch (const nex_AssertException& e) {
        EXPECT_EQ(std::string(e.File().CStr()), "skc/impl/skc_NewPlacement");
        EXPECT_EQ(e.Line(), 520);
    }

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

// A NURB on a model spline: taken over unchanged (only moved) when the sketch plane is parallel
// to the spline's, projected when it is tilted; either way the model keeps its edge.
TEST_F(SkcPlacement, NurbsFollowTheirModelEdgeMovedOrProjected) {
    skc_model::ModelPart part(skc_bodies::SplineSheet());
    cax_EDGE model = part.Edge(3, 0.0);
    ASSERT_NE(model.edge, nullptr);
    std::vector<double> modelY;
    {
        // The model's control points, read through a NURB on a copy of its edge.
        skc_Sketch probe;
        cax_EDGE copy{nullptr};
        ASSERT_EQ(cax_Edge_Copy(&model, 0, &copy), 0);
        const int id = skc_GeomFactory(&probe, skc_AnyVertex).CreateNurb(gsl_Point(0, 0, 0), gsl_Point(9, 0, 0), copy,
                                                                          skc_DrawType::FG, false);
        ASSERT_GE(id, 0);
        for (const gsl_Point& q : static_cast<const skc_Nurb*>(probe.ConstGetGeom(id))->ControlPoints())
            modelY.push_back(q.Y());
    }
    ASSERT_GE(modelY.size(), 4u);
    struct Case {
        const char* what;
        gsl_Matrix placement;
        double yScale;  // the control points' y in the sketch, against the model's
    } cases[] = {
        {"parallel, 3 below the sketch", gsl_Matrix::Translation(gsl_Vector(0, 0, 3)), 1.0},
        {"tilted by 60 degrees about x", gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0), std::acos(-1.0) / 3),
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SketchFeature f(&part.list);
        auto* s = new skc_Sketch(&c.placement);
        s->SetID(7);
        // Drawn from the model's edge as it was, then placed.
        cax_EDGE drawn{nullptr};
        ASSERT_EQ(cax_Edge_Copy(&model, 0, &drawn), 0);
        const int nurb = skc_GeomFactory(s, skc_AnyVertex).CreateNurb(gsl_Point(0, 0, 0), gsl_Point(9, 0, 0), drawn,
                                                                       skc_DrawType::BG, false);
        ASSERT_GE(nurb, 0);
        s->AssociateCoedgeToBackground(nurb, part.EdgeLine(3, 0.0));
        f.SetSketch(s, 0);
        skc_NewPlacement(7).Regenerate(&f, &part.list);
        const auto* n = static_cast<const skc_Nurb*>(s->ConstGetGeom(nurb));
        EXPECT_TRUE(n->IsOK());
        ASSERT_EQ(n->ControlPoints().size(), modelY.size());
        for (std::size_t i = 0; i < modelY.size(); ++i) {
            EXPECT_NEAR(n->ControlPoints()[i].Z(), 0.0, 1e-6) << i;  // solved in the plane
            EXPECT_NEAR(n->ControlPoints()[i].Y(), c.yScale * modelY[i], 1e-6) << i;
        }
        EXPECT_EQ(part.Edge(3, 0.0).edge, model.edge);
    }
}

// An ellipse on a model ellipse takes its axes when they still show perpendicular in the
// sketch; a tilt that skews them marks it not OK and leaves it as it was. A line on the curved
// edge is marked not OK.
TEST_F(SkcPlacement, EllipsesFollowTheirModelEdgeWhileItsAxesShowPerpendicular) {
    skc_model::ModelPart part(skc_bodies::HalfEllipsePrism());
    ASSERT_NE(part.Edge(2, 0.0).edge, nullptr);
    struct Case {
        const char* what;
        gsl_Matrix placement;
        bool ok;
    } cases[] = {
        {"the edge's own plane", gsl_Matrix(), true},
        {"tilted about a skew axis", gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(1, 1, 0), 0.7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SketchFeature f(&part.list);
        auto* s = new skc_Sketch(&c.placement);
        s->SetID(7);
        skc_GeomFactory g(s, skc_AnyVertex);
        // Drawn between the model edge's ends, fuller than it: what the regeneration corrects.
        const int ellipse = g.CreateEllipticalArc(gsl_Point(0, 0, 0), gsl_Point(4, 0, 0), gsl_Point(-4, 0, 0),
                                                  gsl_Vector(4, 0, 0), 0.8, false, skc_DrawType::BG, false);
        const int line = g.CreateLine(gsl_Point(10, 0, 0), gsl_Point(12, 0, 0), skc_DrawType::BG, false);
        ASSERT_GE(ellipse, 0);
        ASSERT_GE(line, 0);
        s->AssociateCoedgeToBackground(ellipse, part.EdgeLine(2, 0.0));
        s->AssociateCoedgeToBackground(line, part.EdgeLine(2, 0.0));
        f.SetSketch(s, 0);
        skc_NewPlacement(7).Regenerate(&f, &part.list);
        const auto* e = static_cast<const skc_Ellipse*>(s->ConstGetGeom(ellipse));
        EXPECT_EQ(e->IsOK(), c.ok);
        EXPECT_FALSE(s->ConstGetGeom(line)->IsOK());
        const gsl_Vector major = e->GetDirection();
        if (c.ok) {
            EXPECT_NEAR(std::fabs(major.StoredX()), 4.0, 1e-6);
            EXPECT_NEAR(major.StoredY(), 0.0, 1e-6);
            EXPECT_NEAR(e->RadiusRatio(false), 0.5, 1e-6);
        } else {
            EXPECT_NEAR(major.StoredX(), 4.0, 1e-6);
            EXPECT_NEAR(major.StoredY(), 0.0, 1e-6);
            EXPECT_NEAR(e->RadiusRatio(false), 0.8, 1e-6);
        }
    }
}

// Help values of spline constraints are computed again only while the descriptors' override
// switch is on.
TEST_F(SkcPlacement, SplineHelpValuesFollowTheOverrideSwitch) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        ftr_FeatureList list;
        SketchFeature f(&list);
        auto* s = new skc_Sketch();
        s->SetID(7);
        skc_GeomFactory g(s, skc_AnyVertex);
        const gsl_Point through[] = {gsl_Point(0, 0, 0), gsl_Point(5, 3, 0), gsl_Point(10, 0, 0)};
        auto* spline = static_cast<skc_Spline*>(s->GetGeom(g.CreateSpline(through, 3, skc_DrawType::FG, false)));
        skc_Vertex* apex = skc_test::AddVertex(*s, 5, 3);
        auto* c = new skc_Constraint(spline, apex, skc_ConstraintType::COINCIDENT, 0.123, -1.0);
        skc_test::Constrain(*s, c);
        f.SetSketch(s, 0);
        skc_model::SetOverRideIndex(on);
        skc_NewPlacement(7).Regenerate(&f, &list);
        skc_model::SetOverRideIndex(false);
        const double expected = on ? spline->GetParamAtPoint(apex->Coords()) : 0.123;
        EXPECT_NEAR(c->GetHelp(0), expected, 1e-9);
        EXPECT_NE(spline->GetParamAtPoint(apex->Coords()), 0.123);
    }
}

}  // namespace CAE_TEST_FILE
