// Sketch transforms from a plane and an up line, the realignment of a placed sketch, and the
// module's registration.
#include <gtest/gtest.h>

#include "app/gsl/gsl_References.h"
#include "app/typ/typ_ArchCompTable.h"
#include "gmu/gmu_test_sketch.h"
#include "ske/ske_test_support.h"
#include "skt/ftr/impl/sktF_Placement.h"
#include "skt/ftr/impl/sktF_Utils.h"
#include "skt_fixture.h"

namespace CAE_TEST_FILE {

using namespace skt_test;
using ske_test::AddLine;
using ske_test::P;

namespace {

gsl_Plane PlaneAt(const gsl_Point& p, const gsl_Vector& n) {
    gsl_Plane plane;
    plane.SetPointOn(p);
    plane.SetDirection(n);
    return plane;
}

// Directions need not have unit length: callers pass (0, 1, 1) and (0, 0, 2), which reach
// SetDirection as they are.
gsl_StLine LineAt(const gsl_Point& p, const gsl_Vector& d) {
    gsl_StLine line;
    line.SetPointOn(p);
    line.SetDirection(d);
    return line;
}

}  // namespace

// Each row of the table holds the sketch axes expected for one orientation. The up line runs along
// +y at x = 5, and the plane's point is the origin, so the line lies beside the sketch origin and
// the named side decides how the axes turn about the normal.
TEST(SktTransform, TheUpLineLiesOnTheSideTheOrientationNames) {
    Start();
    const gsl_Plane plane = PlaneAt(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1));
    const gsl_StLine up = LineAt(gsl_Point(5, 0, 0), gsl_Vector(0, 1, 0));
    struct Case {
        gml_SketchOrientation o;
        gsl_Vector x, y;
    } cases[] = {{ON_RIGHT, {1, 0, 0}, {0, 1, 0}},
                 {ON_LEFT, {-1, 0, 0}, {0, -1, 0}},
                 {ON_TOP, {0, -1, 0}, {1, 0, 0}},
                 {ON_BOTTOM, {0, 1, 0}, {-1, 0, 0}}};
    for (const Case& c : cases) {
        gsl_Matrix m;
        ASSERT_TRUE(sktF_MakeTransform(plane, up, c.o, m)) << c.o;
        EXPECT_TRUE(m.NewXAxis() == c.x) << c.o;
        EXPECT_TRUE(m.NewYAxis() == c.y) << c.o;
        EXPECT_TRUE(m.NewZAxis() == gsl_Vector(0, 0, 1)) << c.o;
        // The up line's point in sketch coordinates: on the named side.
        const gsl_Point q = m.InverseRigidTransform().Transform(up.PointOn());
        // Picks the signed coordinate that is positive on the named side. For ON_BOTTOM the sketch
        // y axis is (-1, 0, 0), so the point (5, 0, 0) becomes (0, -5) and side is 5.
        const double side = c.o == ON_RIGHT ? q.X() : c.o == ON_LEFT ? -q.X() : c.o == ON_TOP ? q.Y() : -q.Y();
        EXPECT_GT(side, 0) << c.o;
        // An up line out of the plane (tilted 45 degrees towards the normal) gives the same
        // transform as its shadow in the plane, and it stays rigid: unit axes, lengths kept.
        gsl_Matrix tilted;
        ASSERT_TRUE(sktF_MakeTransform(plane, LineAt(gsl_Point(5, 0, 0), gsl_Vector(0, 1, 1)), c.o, tilted)) << c.o;
        EXPECT_TRUE(Near(tilted.NewXAxis(), c.x.StoredX(), c.x.StoredY(), c.x.StoredZ())) << c.o;
        EXPECT_TRUE(Near(tilted.NewYAxis(), c.y.StoredX(), c.y.StoredY(), c.y.StoredZ())) << c.o;
        EXPECT_TRUE(Near(tilted.NewZAxis(), 0, 0, 1)) << c.o;
        // A 3-4-5 triangle shows up a scaled axis. If the y axis kept the length 0.707 of the
        // shadow of a unit up direction, the distance for ON_RIGHT would be about 4.12 instead of
        // 5.
        const gsl_Point a = tilted.Transform(gsl_Point(0, 0, 0)), b = tilted.Transform(gsl_Point(3, 4, 0));
        EXPECT_NEAR(a.GetDistance(b), 5, 1e-9) << c.o;
    }
    // Through the centroid no side is enforced.
    gsl_Matrix r, l;
    // With the line through the plane's point neither side can be told apart, so ON_RIGHT and
    // ON_LEFT must agree. For the line at x = 5 they differ by half a turn.
    const gsl_StLine through = LineAt(gsl_Point(0, 0, 0), gsl_Vector(0, 1, 0));
    ASSERT_TRUE(sktF_MakeTransform(plane, through, ON_RIGHT, r));
    ASSERT_TRUE(sktF_MakeTransform(plane, through, ON_LEFT, l));
    EXPECT_TRUE(r == l);
    // Along the normal: refused, the translation set.
    gsl_Matrix n;
    // An up line parallel to the normal has a shadow of zero length, which gives no in-plane
    // direction. The matrix is still written on this failure, so callers must go by the result and
    // not by whether the matrix changed.
    const gsl_Plane lifted = PlaneAt(gsl_Point(1, 2, 3), gsl_Vector(0, 0, 1));
    EXPECT_FALSE(sktF_MakeTransform(lifted, LineAt(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 2)), ON_RIGHT, n));
    EXPECT_TRUE(Near(n.NewOrigin(), 1, 2, 3));
}

// A path sketch whose profile starts at a set point along a set tangent, or has no start.
class PathSketch : public gmu_test::TestSketch {
public:
    PathSketch(bool hasStart) : gmu_test::TestSketch(3, 0.0), m_HasStart(hasStart) {}
    // Without a start, p and t stay untouched, so a caller has to check the result before reading
    // them. The point and tangent are in the path sketch's own coordinates.
    bool TangentAtProfileStart(gsl_Point& p, gsl_Vector& t) const override {
        if (!m_HasStart) return false;
        p = gsl_Point(1, 2, 0);
        t = gsl_Vector(0, 1, 0);
        return true;
    }

private:
    bool m_HasStart;
};

// The new sketch stands across the path: its origin is the profile start and its normal the
// tangent there. The up line runs along z, across the tangent, so it is parallel to the new sketch
// plane.
TEST(SktTransform, FromAPathTheProfileStartAndItsTangent) {
    Start();
    const gsl_StLine up = LineAt(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1));
    gsl_Matrix m;
    PathSketch none(false);
    EXPECT_FALSE(sktF_MakeTransformFromPath(&none, up, ON_RIGHT, true, m));
    PathSketch path(true);
    path.SetRigidTransform(gsl_Matrix::Translation(gsl_Vector(0, 0, 4)));
    for (bool forward : {true, false}) {
        ASSERT_TRUE(sktF_MakeTransformFromPath(&path, up, ON_RIGHT, forward, m)) << forward;
        // The local start (1, 2, 0) is carried through the path's translation by 4 along z.
        // Reversing the direction turns only the normal, and the origin stays.
        EXPECT_TRUE(Near(m.NewOrigin(), 1, 2, 4)) << forward;
        EXPECT_TRUE(m.NewZAxis() == gsl_Vector(0, forward ? 1 : -1, 0)) << forward;
    }
}

TEST(SktRealign, ThePlacedVertexLiesOnTheModelVertexAndTurnsAreCorrected) {
    Part part;
    ske_Sketch* s = part.NewSketch();
    ske_Line* ref = AddLine(*s, P(0, 0), P(1, 0), BACKGROUND);
    AddLine(*s, P(1, 0), P(1, 3));
    // The id is kept because the vertex is looked up again after each realignment to check where
    // it landed.
    const int v = static_cast<int>(ref->GetHandle2nd()->GetID());
    s->AssociateVertexToBackground(v, part.VertexAt(gsl_Point(5, 5, 1)));
    const gsl_Plane top = PlaneAt(gsl_Point(0, 0, 1), gsl_Vector(0, 0, 1));
    const gsl_StLine up = LineAt(gsl_Point(5, 0, 1), gsl_Vector(0, 1, 0));
    // 7 is the id that NewSketch gives the sketch.
    sktF_Placement p(7);
    gml_SketchOrientation o = ON_RIGHT;
    ASSERT_TRUE(sktF_RealignSketch(part.feature, part.list, *s, p, top, up, o, true));
    EXPECT_TRUE(Near(s->RigidTransform()->Transform(s->GetVert(v)->Coords()), 5, 5, 1));

    // A previous transform turned half a turn: the orientation switches.
    s->SetRigidTransform(gsl_Matrix::Rotation(gsl_Point(0, 0, 1), gsl_Vector(0, 0, 1), 3.14159265358979323846));
    o = ON_RIGHT;
    ASSERT_TRUE(sktF_RealignSketch(part.feature, part.list, *s, p, top, up, o, true));
    // Half a turn about the normal reverses both sketch axes, which are then those of ON_LEFT. The
    // orientation is passed by reference and rewritten to match the earlier transform, so callers
    // have to use the returned value.
    EXPECT_EQ(o, ON_LEFT);
    EXPECT_TRUE(Near(s->RigidTransform()->Transform(s->GetVert(v)->Coords()), 5, 5, 1));

    // A placement that fails: false, and the sketch keeps the new transform.
    s->GetVert(v)->_vtx_descriptor = nullptr;
    // Ties the same sketch vertex to the model edge along y = 5 instead of a model vertex, an
    // input with which the placement is expected to fail.
    s->AssociateVertexToBackground(v, part.EdgeFromTo(gsl_Point(-5, 5, 1), gsl_Point(5, 5, 1)));
    {
        // The captured text has to be read while this object lives; its destructor then puts the
        // old flag level back.
        Flag643 flag(2);
        EXPECT_FALSE(sktF_RealignSketchOrientation(part.feature, part.list, *s, p, top, up, ON_RIGHT, true));
        EXPECT_NE(flag.Text().find("Placement failed"), std::string::npos);
    }
}

TEST(SktRealign, InCreateModeTheJournalledTransformMustMatchAndNothingFlips) {
    Part part;
    ske_Sketch* s = part.NewSketch();
    ske_Line* ref = AddLine(*s, P(0, 0), P(1, 0), BACKGROUND);
    AddLine(*s, P(1, 0), P(1, 3));
    const int v = static_cast<int>(ref->GetHandle2nd()->GetID());
    s->AssociateVertexToBackground(v, part.VertexAt(gsl_Point(5, 5, 1)));
    const gsl_Plane top = PlaneAt(gsl_Point(0, 0, 1), gsl_Vector(0, 0, 1));
    const gsl_StLine up = LineAt(gsl_Point(5, 0, 1), gsl_Vector(0, 1, 0));
    sktF_Placement p(7);
    // Both start as true, the failing value. If the ASSERT in the lambda returns early, or the
    // work never runs, the checks after the regeneration still fail.
    bool mismatch = true, flipped = true;
    gml_SketchOrientation o = ON_RIGHT;
    // The lambda captures locals by reference, so the regeneration that runs it must come before
    // they go out of scope.
    part.feature->work = [&] {
        ASSERT_TRUE(part.feature->InCreateMode());
        // Receives the plain result, so false means that the transforms differed. The stored one
        // is still the fixture's translation to z = 1, but the call replaces it, which is why the
        // same call succeeds next.
        mismatch = sktF_RealignSketchOrientation(part.feature, part.list, *s, p, top, up, ON_RIGHT, true);
        // Now the stored transform is the evaluated one.
        EXPECT_TRUE(sktF_RealignSketchOrientation(part.feature, part.list, *s, p, top, up, ON_RIGHT, true));
        s->SetRigidTransform(gsl_Matrix::Rotation(gsl_Point(0, 0, 1), gsl_Vector(0, 0, 1), 3.14159265358979323846));
        // The call must succeed and leave o at ON_RIGHT despite the half turn. In the previous
        // test the same turn switched o, but there the call ran outside a regeneration and passed
        // true last.
        flipped = !sktF_RealignSketch(part.feature, part.list, *s, p, top, up, o, false);
    };
    part.list.Regenerate(true);
    EXPECT_FALSE(mismatch);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(o, ON_RIGHT);
}

TEST(SktModule, TypeTableAndRegistration) {
    Start();
    int counter = 0;
    sktF_initialize(counter);  // a later start registers nothing again
    EXPECT_EQ(typ_ArchCompTable::BaseTypeId(sktF_Placement::TypeId()), gml_BasePlacement::TypeId());
    EXPECT_EQ(typ_ArchCompTable::TypeIdOfName("sktF_Placement"), sktF_Placement::TypeId());
    // The id packs 643 into the upper 16 bits and 1 into the lower, 42139649 in all.
    EXPECT_EQ(typ_ArchCompTable::TypeIdOfName("sktF_UpDirn"), (643u << 16) | 1u);
    // Pairs with the initialize call above through the same counter. The registration made by
    // Start used a counter of its own and is not undone here.
    sktF_finalize(counter);
}

}  // namespace CAE_TEST_FILE
