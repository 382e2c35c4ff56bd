// The stored records of arcs, circles, spots and ellipses: read back through a model database file with
// their values, their points sharing the records of their vertices' points.
#include <unistd.h>

#include <filesystem>
#include <numbers>

#include "app/bas/bas_Mdb.h"
#include "app/gsl/gsl_Matrix.h"
#include "cae/impl/CAE_Module.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Spot.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// Saves sketch geometry as named roots of a database file, opens the file again and compares the
// loaded objects with known geometry. Whether a point is shared is judged by persistent ids, not
// by coordinates. Loaded objects carry values and ids, while their pointers to vertices or trimmed
// lines stay null. The fixture initializes the modules and clears the file but does not start the
// modeller, so the ellipse test does that itself.
class SkeGeomRecords : public ::testing::Test {
protected:
    void SetUp() override {
        geu_initialize(m_Geu);
        ske_initialize(m_Ske);
        m_Path = ::testing::TempDir() + "cae_ske_geoms_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
    }
    void TearDown() override {
        ske_finalize(m_Ske);
        geu_finalize(m_Geu);
        std::filesystem::remove(m_Path);
    }
    int m_Geu = 0, m_Ske = 0;
    std::string m_Path;
};

TEST_F(SkeGeomRecords, ArcsCirclesAndSpotsComeBackWithTheirVerticesPoints) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    // The arc leaves (0, 0) upward and ends at (2, 0), which makes a clockwise half circle about
    // (1, 0) with radius 1. The start lies left of the centre, so the start angle is pi, and the
    // arc arrives heading down, so the end direction has y = -1.
    ske_Arc* arc = AddArc(s, P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    ske_Circle* circle = AddCircle(s, P(5, 5), P(5, 7), CONSTRUCTION);
    ske_SkVertex* spotVertex = s.AddVertex(P(9, 9), -1);
    // The spot is built on the vertex's own point and not on a copy; the id comparison at the end
    // of the test depends on this.
    auto* spot = new ske_Spot(spotVertex->PointPtr());
    s.AddGeom(spot);
    spotVertex->SetOwner(spot, 0);

    // The first handle of an arc is its start vertex, while that of a circle is its centre. Both
    // are saved as roots of their own so that their points can be compared with those of the
    // loaded geometry.
    ske_SkVertex* arcStart = arc->GetHandle1st();
    ske_SkVertex* circleCentre = circle->GetHandle1st();
    bas_Mdb::Create(m_Path)->Save({{"arc", [&](const cls_WriteVisitor& v) { arc->DBWrite(v); }},
                                   {"circle", [&](const cls_WriteVisitor& v) { circle->DBWrite(v); }},
                                   {"spot", [&](const cls_WriteVisitor& v) { spot->DBWrite(v); }},
                                   {"arcStart", [&](const cls_WriteVisitor& v) { arcStart->DBWrite(v); }},
                                   {"centre", [&](const cls_WriteVisitor& v) { circleCentre->DBWrite(v); }}});
    auto db = bas_Mdb::Open(m_Path);

    std::unique_ptr<ske_Arc> a(db->LoadRoot<ske_Arc>("arc"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->OK());
    EXPECT_TRUE(a->ClockWise());
    EXPECT_DOUBLE_EQ(a->Radius(), 1.0);
    EXPECT_DOUBLE_EQ(a->StartAngle(), std::numbers::pi);
    EXPECT_DOUBLE_EQ(a->EndDirection().GetY(), -1.0);
    EXPECT_DOUBLE_EQ(a->StartDirection().GetY(), 1.0);
    EXPECT_TRUE(a->Center() == P(1, 0));
    EXPECT_TRUE(a->End() == P(2, 0));
    EXPECT_EQ(a->GetID(), arc->GetID());
    EXPECT_EQ(a->HandleCen(), nullptr);  // re-linked by the sketch
    std::unique_ptr<ske_SkVertex> start(db->LoadRoot<ske_SkVertex>("arcStart"));
    ASSERT_TRUE(start);
    // Equal coordinates would not prove sharing. Equal persistent ids show that the arc and the
    // vertex refer to one stored point.
    EXPECT_EQ(a->Start().PersistentId(), start->Coords().PersistentId());

    std::unique_ptr<ske_Circle> c(db->LoadRoot<ske_Circle>("circle"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->OK());
    EXPECT_EQ(c->GetDrawType(), CONSTRUCTION);
    EXPECT_DOUBLE_EQ(c->Radius(), 2.0);
    // The start (5, 7) is straight above the centre (5, 5), so the angle is pi / 2 and the radius
    // 2. A start direction of -x means the circle runs counter-clockwise.
    EXPECT_DOUBLE_EQ(c->StartAngle(), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(c->StartDirection().GetX(), -1.0);
    EXPECT_TRUE(c->Start() == P(5, 7));
    std::unique_ptr<ske_SkVertex> centre(db->LoadRoot<ske_SkVertex>("centre"));
    ASSERT_TRUE(centre);
    EXPECT_EQ(c->Center().PersistentId(), centre->Coords().PersistentId());

    std::unique_ptr<ske_Spot> p(db->LoadRoot<ske_Spot>("spot"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->OK());
    EXPECT_TRUE(p->Start() == P(9, 9));
    // The comparison is with the vertex still in memory, so a point must also keep its persistent
    // id through saving and loading.
    EXPECT_EQ(p->Start().PersistentId(), spotVertex->Coords().PersistentId());
}

// A copied arc holds its points itself: each is stored once, and the arc reads back.
TEST_F(SkeGeomRecords, AnArcOnPointsOfItsOwnComesBack) {
    gsl_Point s(0, 0, 0), e(2, 0, 0);
    const ske_Arc built(&s, &e, gsl_Vector(0, 1, 0));
    const ske_Arc own(built);
    bas_Mdb::Create(m_Path)->Save("a", own);
    std::unique_ptr<ske_Arc> back(bas_Mdb::Open(m_Path)->LoadRoot<ske_Arc>("a"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->OK());
    EXPECT_TRUE(back->Start() == P(0, 0));
    EXPECT_TRUE(back->End() == P(2, 0));
    EXPECT_TRUE(back->Center() == P(1, 0));
    EXPECT_DOUBLE_EQ(back->Radius(), 1.0);
}

TEST_F(SkeGeomRecords, AnEllipseComesBackWithItsShapeAndRebuildsItsEdge) {
    kernel_fixtures::start_modeller_with_attributes(false);
    // A clockwise quarter about (1, 1): the major axis point is 2 away and the minor one 1 away,
    // hence the ratio 0.5. The centre is off the origin so that a lost offset would show.
    const ske_Ellipse arc(P(1, 1), P(3, 1), P(1, 2), P(1, 2), P(3, 1), true, FOREGROUND);
    ASSERT_TRUE(arc.OK());
    bas_Mdb::Create(m_Path)->Save("e", arc);
    std::unique_ptr<ske_Ellipse> back(bas_Mdb::Open(m_Path)->LoadRoot<ske_Ellipse>("e"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->OK());
    EXPECT_TRUE(back->ClockWise());
    EXPECT_FALSE(back->Closed());
    EXPECT_TRUE(back->MajorAxisPoint() == P(3, 1));
    EXPECT_DOUBLE_EQ(back->RadiusRatio(), 0.5);
    // Evaluates points along the loaded ellipse, ends included, so its shape and its direction
    // must both match those of the saved one.
    for (double t : {0.0, 0.25, 0.5, 1.0}) EXPECT_TRUE(back->PointAtParam(t) == arc.PointAtParam(t)) << t;
}

TEST_F(SkeGeomRecords, ABlendComesBackWithItsArcAndItsOwnValuesButNoLinks) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    // The lines meet at the origin, where the first ends and the second starts. A radius of 2 puts
    // the tangent points at (-2, 0) and (0, 2) and the centre at (-2, 2). The loaded near points
    // are these tangent points, not the picks (-1, 0) and (0, 1) passed in.
    const int a = s.CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s.CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    const int id = s.CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
    // Id 0 means that no blend was made, and the cast below needs an existing one.
    ASSERT_NE(id, 0);
    const auto& blend = static_cast<const ske_Blend&>(*s.GetGeom(id));
    bas_Mdb::Create(m_Path)->Save({{"blend", [&](const cls_WriteVisitor& v) { blend.DBWrite(v); }}});
    auto db = bas_Mdb::Open(m_Path);
    std::unique_ptr<ske_Blend> r(db->LoadRoot<ske_Blend>("blend"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->DynTypeId(), ske_Blend::TypeId());
    EXPECT_EQ(static_cast<int>(r->GetID()), id);
    EXPECT_EQ(static_cast<int>(r->IdA()), a);
    EXPECT_EQ(static_cast<int>(r->IdB()), b);
    EXPECT_TRUE(r->NearPtA() == P(-2, 0));
    EXPECT_TRUE(r->NearPtB() == P(0, 2));
    EXPECT_FALSE(r->NearPtAAtStart());
    EXPECT_TRUE(r->NearPtBAtStart());
    EXPECT_DOUBLE_EQ(r->BlendRadius(), 2.0);
    EXPECT_EQ(r->ThisId(), blend.ThisId());
    EXPECT_TRUE(r->BlendOK());
    EXPECT_TRUE(r->OK());
    EXPECT_TRUE(r->Center() == P(-2, 2));
    EXPECT_EQ(r->GetColor(), 4);
    // The ids of both lines were read back above, but the pointers to them are null after a load.
    EXPECT_EQ(r->TrimmedGeomA(), nullptr);
    EXPECT_EQ(r->TrimmedGeomB(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
