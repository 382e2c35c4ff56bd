// Profiles made from a sketch's curves: which curves take part, sections, paths, open ends and
// the failure each shape reports.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFace.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_Point.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

using Failure = gml_BaseSketch::Failure;

// A closed polygon of lines through the points, its corners shared.
void Polygon(skc_Sketch& s, const std::vector<gsl_Point>& p, bool closed = true,
             skc_DrawType type = skc_DrawType::FG) {
    std::vector<skc_Vertex*> v;
    for (const gsl_Point& q : p) v.push_back(AddVertex(s, q.X(), q.Y()));
    const std::size_t n = closed ? v.size() : v.size() - 1;
    for (std::size_t i = 0; i < n; ++i) AddLine(s, v[i], v[(i + 1) % v.size()])->SetDrawType(type);
}

bool Has(const cow_List<int>& list, int id) {
    for (int i = 0; i < list.Length(); ++i)
        if (list[i] == id) return true;
    return false;
}

void Square(skc_Sketch& s, double x, double y, double size, skc_DrawType type = skc_DrawType::FG) {
    Polygon(s, {{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}}, true, type);
}

} // namespace

TEST(SkcProfiles, WhichCurvesTakePartAndSections) {
    {  // construction lines alone
        skc_Sketch s;
        AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(1, 0, 0))->SetDrawType(skc_DrawType::CONS);
        AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(0, 1, 0))->SetDrawType(skc_DrawType::USER_CONS);
        Failure f = Failure::NoFailure;
        EXPECT_FALSE(s.MakeSection(&f));
        EXPECT_EQ(f, Failure::NoProfile);
        EXPECT_EQ(s.NmrProfiles(), 0);
    }
    {  // a zero-length line is left out of a closed square
        skc_Sketch s;
        Square(s, 0, 0, 10);
        skc_Vertex* p = AddVertex(s, 20, 20);
        AddLine(s, p, AddVertex(s, 20, 20));
        Failure f = Failure::NoFailure;
        EXPECT_TRUE(s.MakeSection(&f));
        EXPECT_EQ(s.NmrProfiles(), 1);
        // Any edit drops the profiles.
        AddVertex(s, 50, 50);
        EXPECT_EQ(s.NmrProfiles(), 0);
    }
    {  // background curves only in offsets
        skc_Sketch s;
        Square(s, 0, 0, 10, skc_DrawType::BG);
        Failure f = Failure::NoFailure;
        EXPECT_FALSE(s.MakeSection(&f));
        EXPECT_EQ(f, Failure::NoProfile);
        EXPECT_TRUE(s.MakeProfiles(false, &f, true, true, nullptr, true));
        EXPECT_EQ(s.NmrProfiles(), 1);
    }
    {  // two separate loops
        skc_Sketch s;
        Square(s, 0, 0, 10);
        Square(s, 20, 0, 5);
        Failure f = Failure::NoFailure;
        EXPECT_TRUE(s.MakeSection(&f));
        EXPECT_EQ(s.NmrProfiles(), 2);
        EXPECT_FALSE(s.MakePath(&f));
        EXPECT_EQ(f, Failure::SeveralProfiles);
    }
    {  // one loop is a path
        skc_Sketch s;
        Square(s, 0, 0, 10);
        Failure f = Failure::NoFailure;
        EXPECT_TRUE(s.MakePath(&f));
        EXPECT_TRUE(s.MakeSweepPath(&f));
        EXPECT_EQ(s.NmrProfiles(), 1);
    }
}

TEST(SkcProfiles, CrossingTouchingAndOpenShapes) {
    {  // a nested loop touching the outer one
        skc_Sketch s;
        Square(s, 0, 0, 10);
        Polygon(s, {{5, 0, 0}, {7, 2, 0}, {5, 4, 0}, {3, 2, 0}});
        Failure f = Failure::NoFailure;
        EXPECT_FALSE(s.MakeSection(&f));
        EXPECT_EQ(f, Failure::ProfilesIntersect);
    }
    {  // a nested loop clear of the outer one is a section of two profiles
        skc_Sketch s;
        Square(s, 0, 0, 10);
        Square(s, 3, 3, 2);
        Failure f = Failure::NoFailure;
        EXPECT_TRUE(s.MakeSection(&f));
        EXPECT_EQ(s.NmrProfiles(), 2);
    }
    {  // a figure-eight
        skc_Sketch s;
        Polygon(s, {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
        Failure f = Failure::NoFailure;
        EXPECT_FALSE(s.MakeSection(&f));
        EXPECT_EQ(f, Failure::ProfilesIntersect);
        // The crossing is reported, the shared corners are not.
        skc_Sketch open;
        Polygon(open, {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
        cls_xo1DArrayList<gsl_Point> crossings;
        open.FindProfileIntersections(crossings);
        ASSERT_FALSE(crossings.Items().empty());
        for (const gsl_Point& p : crossings.Items()) EXPECT_TRUE(p.IsOn(gsl_Point(1, 1, 0)));
        // Without the crossing test each curve may stand alone: a count comes back.
        EXPECT_GE(s.MakePaths(static_cast<gml_BaseSketch::MakePathsOptions>(1)), 1);
    }
    {  // an open chain
        skc_Sketch s;
        Polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, false);
        Failure f = Failure::NoFailure;
        EXPECT_FALSE(s.MakeSection(&f));
        EXPECT_EQ(f, Failure::OpenProfile);
        cls_xo1DArrayList<gsl_Point> ends;
        s.FindOpenProfilePoints(ends);
        ASSERT_EQ(ends.Items().size(), 2u);
        int found = 0;
        for (const gsl_Point& p : ends.Items()) found += p.IsOn(gsl_Point(0, 0, 0)) || p.IsOn(gsl_Point(4, 3, 0));
        EXPECT_EQ(found, 2);
    }
    {  // a T-junction adds its junction
        skc_Sketch s;
        skc_Vertex* c = AddVertex(s, 0, 0);
        AddLine(s, c, AddVertex(s, 2, 0));
        AddLine(s, AddVertex(s, -2, 0), c);
        AddLine(s, c, AddVertex(s, 0, 2));
        s.MakeProfiles(false, nullptr, true, false, nullptr, false);
        ASSERT_GE(s.NmrProfiles(), 1);
        cls_xo1DArrayList<gsl_Point> points;
        s.FindOpenProfilePoints(points);
        bool junction = false;
        for (const gsl_Point& p : points.Items()) junction = junction || p.IsOn(gsl_Point(0, 0, 0));
        EXPECT_TRUE(junction) << points.Items().size();
    }
}

namespace {

// The normals of the faces of a body.
std::vector<gsl_Vector> FaceNormals(const gml_ToolGeometry& tool) {
    cax_ENTITY whole = CaxEntity(tool.GetCaxBody());
    cax_ENTITY_LIST faces{nullptr, 0};
    cax_Entity_GetFaces(&whole, &faces);
    std::vector<gsl_Vector> normals;
    for (int i = 0; i < faces.count; ++i) {
        cax_FACE face = CaxFaceFromEntity(faces.items[i]);
        cax_Point c{};
        cax_Vector n{};
        EXPECT_EQ(cax_Face_GetCentroid(&face, &c, &n, 0.001, nullptr), 0);
        normals.push_back(CaxToGsl(n).NormalizedCopy());
    }
    cax_ClearEntityList(&faces);
    return normals;
}

} // namespace

TEST(SkcProfiles, UnitedWiresAndShellsFacingUp) {
    skc_Sketch s;
    Square(s, 0, 0, 10);
    // Drawn clockwise: its face must be turned up too.
    Polygon(s, {{20, 0, 0}, {20, 5, 0}, {25, 5, 0}, {25, 0, 0}});
    std::unique_ptr<gml_ToolGeometry> united(s.WireFromSketch1(0, true));
    ASSERT_NE(united, nullptr);
    EXPECT_TRUE(united->OK());
    EXPECT_EQ(s.NmrProfiles(), 0);  // used up

    std::unique_ptr<gml_ToolGeometry> one(s.WireFromSketch1(2, false));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(s.NmrProfiles(), 2);  // left in place for the next request

    std::unique_ptr<gml_ToolGeometry> shell(s.ShellFromSketch());
    ASSERT_NE(shell, nullptr);
    const std::vector<gsl_Vector> normals = FaceNormals(*shell);
    ASSERT_EQ(normals.size(), 2u);
    for (const gsl_Vector& n : normals) EXPECT_TRUE(n.IsOn(gsl_Vector(0, 0, 1)));
    EXPECT_EQ(s.NmrProfiles(), 0);

    // A nested loop clear of the outer one makes a hole: one face.
    skc_Sketch nested;
    Square(nested, 0, 0, 10);
    Square(nested, 3, 3, 2);
    std::unique_ptr<gml_ToolGeometry> holed(nested.ShellFromSketch());
    ASSERT_NE(holed, nullptr);
    EXPECT_EQ(FaceNormals(*holed).size(), 1u);

    // A touching nested loop: no shell, and the reason as the kernel's error text.
    skc_Sketch touching;
    Square(touching, 0, 0, 10);
    Polygon(touching, {{5, 0, 0}, {7, 2, 0}, {5, 4, 0}, {3, 2, 0}});
    touching.MakeProfiles(false, nullptr, false, false, nullptr, false);
    EXPECT_EQ(touching.ShellFromSketch(), nullptr);
    EXPECT_STREQ(cax_GetErrorString(), "Sketch Profiles intersect.");
}

TEST(SkcProfiles, StartPointAndTangentPointingBack) {
    skc_Sketch s;
    AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 1, 0));
    gsl_Point p;
    gsl_Vector t;
    ASSERT_TRUE(s.TangentAtProfileStart(p, t));
    EXPECT_TRUE(p.IsOn(gsl_Point(0, 0, 0)));
    EXPECT_TRUE(t.IsOn(gsl_Vector(-1, 0, 0)));
    EXPECT_EQ(s.NmrProfiles(), 0);
    ASSERT_TRUE(s.PointAtProfileStart(p));
    EXPECT_TRUE(p.IsOn(gsl_Point(0, 0, 0)));

    skc_Sketch none;
    EXPECT_FALSE(none.TangentAtProfileStart(p, t));
    EXPECT_FALSE(none.PointAtProfileStart(p));
}

// Reached through the sketch interface, as a feature asks for a tangent and a profile.
TEST(SkcProfiles, TangentAtPointByCurveOrTheVertexsFirstOwner) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    skc_Vertex* c = AddVertex(s, 4, 3);
    const int first = AddLine(s, a, b)->GetID();
    const int second = AddLine(s, b, c)->GetID();
    AddVertex(s, 7, 7);  // a vertex no curve owns
    const int noCurve = 9999;
    struct Case { int id; gsl_Point at; bool found; gsl_Vector along; };
    const Case cases[] = {
        {second, gsl_Point(4, 1.5, 0), true, gsl_Vector(0, 1, 0)},
        {first, gsl_Point(2, 0, 0), true, gsl_Vector(1, 0, 0)},
        {noCurve, gsl_Point(4, 0, 0), true, gsl_Vector(1, 0, 0)},  // b's first owner: the first line
        {noCurve, gsl_Point(4, 3, 0), true, gsl_Vector(0, 1, 0)},
        {noCurve, gsl_Point(7, 7, 0), false, gsl_Vector()},
        {noCurve, gsl_Point(20, 20, 0), false, gsl_Vector()},
    };
    for (const Case& k : cases) {
        gsl_Vector t;
        ASSERT_EQ(s.TangentAtPoint(k.id, k.at, t), k.found) << k.at.X() << "," << k.at.Y();
        if (k.found) {
            EXPECT_TRUE(t.IsParallel(k.along)) << k.at.X() << "," << k.at.Y();
        }
    }
    gml_BaseSketch& asked = s;
    EXPECT_TRUE(asked.MakeProfile(first));
    EXPECT_EQ(s.NmrProfiles(), 0);  // nothing else happens
}

TEST(SkcProfiles, WireAsGeometricModelOwnedByCaller) {
    skc_Sketch s;
    Square(s, 0, 0, 10);
    Square(s, 20, 0, 5);
    std::unique_ptr<gml_GeometricModel> model(s.WireFromSketch(0, true));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->OK());
    EXPECT_EQ(s.NmrProfiles(), 0);

    skc_Sketch none;
    EXPECT_EQ(none.WireFromSketch(0, true), nullptr);
}

TEST(SkcProfiles, CurvesOfEachProfileWithDirectionAndTangents) {
    skc_Sketch s;
    Square(s, 0, 0, 10);
    // The second square has one side drawn against the others.
    skc_Vertex* a = AddVertex(s, 20, 0);
    skc_Vertex* b = AddVertex(s, 25, 0);
    skc_Vertex* c = AddVertex(s, 25, 5);
    skc_Vertex* d = AddVertex(s, 20, 5);
    const int ab = AddLine(s, a, b)->GetID();
    const int cb = AddLine(s, c, b)->GetID();  // reversed
    const int cd = AddLine(s, c, d)->GetID();
    const int da = AddLine(s, d, a)->GetID();

    cow_Map<int, cow_List<int>> byProfile;
    omi_BlkBitVect forward;
    cax_PointArray points{0, nullptr}, tangents{0, nullptr};
    ASSERT_TRUE(s.FindGeomsInProfile(byProfile, nullptr, &forward, &points, &tangents));
    EXPECT_EQ(s.NmrProfiles(), 0);
    cow_List<int> first, second;
    ASSERT_TRUE(byProfile.Find(0, first));
    ASSERT_TRUE(byProfile.Find(1, second));
    EXPECT_FALSE(byProfile.Contains(2));
    EXPECT_EQ(first.Length(), 4);
    ASSERT_EQ(second.Length(), 4);
    // Profile order is the kernel's: find the one holding the second square.
    const bool lastIsSmall = Has(second, ab);
    const cow_List<int>& small = lastIsSmall ? second : first;
    for (int id : {ab, cb, cd, da}) EXPECT_TRUE(Has(small, id)) << id;
    // The wire runs one way round: the reversed side is traversed opposite to the other three.
    EXPECT_NE(forward.Test(cb), forward.Test(ab));
    EXPECT_EQ(forward.Test(ab), forward.Test(cd));
    EXPECT_EQ(forward.Test(ab), forward.Test(da));

    // The arrays describe the last profile: a point on each of its sides, the tangent along it.
    ASSERT_EQ(points.count, 12);
    ASSERT_EQ(tangents.count, 12);
    const double lo = lastIsSmall ? 20 : 0, hi = lastIsSmall ? 25 : 10, top = lastIsSmall ? 5 : 10;
    for (int k = 0; k < 4; ++k) {
        const gsl_Point p = CaxToGsl(cax_PointArray_Get(points, k));
        const gsl_Point t = CaxToGsl(cax_PointArray_Get(tangents, k));
        const bool onVertical = std::abs(p.X() - lo) < 1e-9 || std::abs(p.X() - hi) < 1e-9;
        const bool onHorizontal = std::abs(p.Y()) < 1e-9 || std::abs(p.Y() - top) < 1e-9;
        EXPECT_TRUE(onVertical != onHorizontal) << k;
        EXPECT_NEAR(std::abs(onVertical ? t.Y() : t.X()), 1.0, 1e-9) << k;
        // A quarter along a side, not at its end.
        EXPECT_GT(std::min(std::abs(p.X() - lo), std::abs(p.X() - hi)) +
                      std::min(std::abs(p.Y()), std::abs(p.Y() - top)), 0.1) << k;
    }
    cax_ClearPointArray(&points);
    cax_ClearPointArray(&tangents);

    // Only the curves asked for: one profile.
    cow_List<int> ids;
    ids.Append(ab).Append(cb).Append(cd).Append(da);
    cow_Map<int, cow_List<int>> only;
    ASSERT_TRUE(s.FindGeomsInProfile(only, &ids, nullptr, nullptr, nullptr));
    cow_List<int> one;
    ASSERT_TRUE(only.Find(0, one));
    EXPECT_EQ(one.Length(), 4);
    EXPECT_FALSE(only.Contains(1));

    skc_Sketch none;
    cow_Map<int, cow_List<int>> empty;
    EXPECT_FALSE(none.FindGeomsInProfile(empty, nullptr, nullptr, nullptr, nullptr));
}

TEST(SkcProfiles, ChainOfConnectedCurves) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_Vertex* c = AddVertex(s, 10, 10);
    const int ab = AddLine(s, a, b)->GetID();
    const int bc = AddLine(s, b, c)->GetID();
    const int apart = AddLine(s, AddVertex(s, 30, 0), AddVertex(s, 40, 0))->GetID();

    const cow_List<int> chain = s.GetGeomChain(ab);
    EXPECT_EQ(chain.Length(), 2);
    EXPECT_TRUE(Has(chain, ab));
    EXPECT_TRUE(Has(chain, bc));
    EXPECT_FALSE(Has(chain, apart));
    EXPECT_EQ(s.NmrProfiles(), 0);

    const cow_List<int> alone = s.GetGeomChain(apart);
    ASSERT_EQ(alone.Length(), 1);
    EXPECT_EQ(alone[0], apart);
    EXPECT_EQ(s.GetGeomChain(999).Length(), 0);
    skc_Sketch none;
    EXPECT_EQ(none.GetGeomChain(0).Length(), 0);
}

}  // namespace CAE_TEST_FILE
