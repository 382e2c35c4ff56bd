// The vertex and feature descriptors and the tool shells.
#include <cmath>
#include <numbers>

#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_ToolShells.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "geu_bodies.h"
#include "geu_test_support.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using namespace geu_test;
constexpr double kPi = std::numbers::pi;

bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

// Looks a vertex up by persistent id and by position. Id {4242, 1} matches nothing in the block,
// so the FindEntityUnique call can succeed only through the point. That success also writes the
// vertex's real id back into the descriptor, which the SameId check confirms.
TEST(GeuVertex, BothRoutesAndTheWarning) {
    auto m = Block();
    gml_VertexGI* v = Vertex(*m, gsl_Point(10, 10, 0));
    ASSERT_TRUE(v);
    geu_VtxDescriptor d(v, 1u);
    EXPECT_EQ(d.FindVertexUnique(m.get()), v);
    d.SetEntityId({4242, 1});
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindEntityUnique(m.get(), false), v);
    EXPECT_TRUE(SameId(d.EntityId(), v->GetPersId()));
    EXPECT_EQ(d.AcisVersion(), 17000);

    // The successful point lookup replaced the id, so the unmatched one has to be set again. The
    // point is still enabled here, yet FindVertexUnique returns null: it does not fall back on the
    // position.
    d.SetEntityId({4242, 1});
    for (int level : {1, 2}) {
        // A new capture for each level keeps the texts apart: level 1 must print nothing and level
        // 2 the warning. The flag returns to 0 at the end of each pass.
        Flag813 flag(level);
        EXPECT_EQ(d.FindVertexUnique(m.get()), nullptr);
        EXPECT_EQ(flag.Text(), level > 1 ? "Warning: gml_IVertex::Regenerate - couldn't find selected vtx using GT\n" : "");
    }
    geu_VtxDescriptor same(&d);
    // Equality leaves the point out: the copy still equals d after its point moves from the vertex
    // at (10, 10, 0) to (1, 2, 3).
    same.SetPoint(gsl_Point(1, 2, 3));
    EXPECT_EQ(same, d);
}

// Feature descriptors compare as ordered id lists. (4, 9) differs from (9, 4), and also from (4,
// 9, 1), whose first two ids match, so a common prefix is not enough. A copy keeps the Uid as well
// as the ids.
TEST(GeuFeature, IdsOrderAndLength) {
    const geu_FeatureDescriptor f(4, 9);
    EXPECT_EQ(f.FeatureId(), 4u);
    EXPECT_EQ(f.InstanceId(), 9u);
    EXPECT_NE(f, geu_FeatureDescriptor(9, 4));
    omu_Varray<int> three;
    for (int id : {4, 9, 1}) three.append(id);
    EXPECT_NE(geu_FeatureDescriptor(three), f);
    EXPECT_EQ(geu_FeatureDescriptor(4).FeatureId(), 4u);
    const geu_FeatureDescriptor copy(f);
    EXPECT_EQ(copy, f);
    EXPECT_EQ(copy.Uid(), f.Uid());
}

// --- tool shells --------------------------------------------------------------------------------------

gsl_BBox UnitBox() {
    // Despite the name, the side is 10: the centre is (5, 5, 5) and the diagonal is sqrt(300), the
    // figures the expected sizes below are built on.
    gsl_BBox box;
    box.Add(gsl_Point(0, 0, 0)).Add(gsl_Point(10, 10, 10));
    return box;
}
// Half the box diagonal plus ten percent: 0.5 * 17.3205 = 8.6603, times 1.1 gives 9.5263. A shell
// centred on the box centre needs this reach; one centred elsewhere adds its distance from that
// centre.
const double kHalfReach = 1.1 * 0.5 * std::sqrt(300.0);   // 9.5263

double Area(const gml_ToolGeometry& tool) {
    cax_ENTITY e = CaxEntity(tool.GetCaxBody());
    double area = 0.0;
    cax_Entity_GetArea(&e, &area, 1e-9);
    return area;
}
cax_BBox Box(const gml_ToolGeometry& tool) {
    cax_BODY b = tool.GetCaxBody();
    cax_BBox box{};
    cax_Body_GetBodyBox(&b, 0, nullptr, &box);
    return box;
}

// The disk radius is the half reach plus the distance from the transformed box centre to the
// point. In the second case the centre stays at z = 5 and the point is at z = 15, so the radius is
// 9.5263 + 10 = 19.5263. In the third the translation brings them together and the 10 drops out.
// The normal has length 2, which must not scale the result.
TEST(GeuShells, APlaneIsADiskCrossingTheBox) {
    struct Case {
        gsl_Point point;
        gsl_Matrix transform;
        double radius;
    };
    const Case cases[] = {
        {gsl_Point(5, 5, 5), gsl_Matrix(), kHalfReach},
        {gsl_Point(5, 5, 15), gsl_Matrix(), kHalfReach + 10},
        // The transform maps the box centre onto the point.
        {gsl_Point(5, 5, 15), gsl_Matrix::Translation(gsl_Vector(0, 0, 10)), kHalfReach},
    };
    for (const Case& c : cases) {
        std::unique_ptr<gml_ToolGeometry> disk(
            geu_MakeInfPlanarShellPointNormal(UnitBox(), c.transform, c.point, gsl_Vector(0, 0, 2)));
        ASSERT_TRUE(disk && disk->OK());
        // Inverts area = pi * r^2 to get the radius. The two box checks then show the disk is flat
        // in z and lies at the point's height.
        EXPECT_NEAR(std::sqrt(Area(*disk) / kPi), c.radius, 1e-3);
        EXPECT_NEAR(Box(*disk).minZ, c.point.Z(), 1e-6);
        EXPECT_NEAR(Box(*disk).maxZ, c.point.Z(), 1e-6);
    }
    EXPECT_NEAR(kHalfReach, 9.5263, 1e-4);
}

TEST(GeuShells, ExtendedCylinderConeAndSphere) {
    auto cylinder = Model(geu_bodies::Cylinder());
    auto frustum = Model(geu_bodies::Frustum());
    auto sphere = Model(geu_bodies::Sphere());
    ASSERT_TRUE(cylinder && frustum && sphere);
    // Faces are numbered from 1 and GetFace gives null past the last one, which ends the loop. The
    // first face of the wanted type is returned.
    auto faceOf = [](const gml_GeometricModel& m, int type) -> gml_FaceGI* {
        for (int i = 1; gml_FaceGI* f = m.GetFace(i); ++i)
            if (f->Type() == type) return f;
        return nullptr;
    };

    // Cylinder: length 2R, reaching R beyond the root circle on both sides.
    gml_FaceGI* side = faceOf(*cylinder, 2);
    ASSERT_TRUE(side);
    gsl_Point root;
    gsl_Vector axis, major;
    double ratio, sine, cosine;
    ASSERT_TRUE(side->GetConeSurfaceData(root, axis, major, ratio, sine, cosine));
    // Same rule as for the disk, measured from the root point. With the root at the origin, r =
    // 9.5263 + 8.6603 = 18.1865.
    const double r = kHalfReach + root.GetDistance(gsl_Point(5, 5, 5));
    std::unique_ptr<gml_ToolGeometry> tube(geu_MakeShellFromExtendedFace(UnitBox(), side, nullptr, nullptr));
    ASSERT_TRUE(tube && tube->OK());
    // Circumference times length for a cylinder of radius 2: 2 * pi * 2 * 36.373, about 457.1.
    EXPECT_NEAR(Area(*tube), 2 * kPi * 2 * (2 * r), 1e-2);
    EXPECT_NEAR(Box(*tube).minZ, root.Z() - r, 1e-3);
    EXPECT_NEAR(Box(*tube).maxZ, root.Z() + r, 1e-3);
    // A second matrix equal to the identity is not applied; another one is (undone).
    const gsl_Matrix identity;
    std::unique_ptr<gml_ToolGeometry> same(geu_MakeShellFromExtendedFace(UnitBox(), side, nullptr, &identity));
    ASSERT_TRUE(same);
    EXPECT_NEAR(Area(*same), Area(*tube), 1e-6);
    const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(5, 5, 5));
    std::unique_ptr<gml_ToolGeometry> shifted(geu_MakeShellFromExtendedFace(UnitBox(), side, nullptr, &shift));
    ASSERT_TRUE(shifted);
    // Undoing the shift takes the box centre (5, 5, 5) to the origin, where the root lies. The
    // distance term vanishes, leaving 9.5263 instead of 18.1865. Applying the shift forwards would
    // move the centre further away and lengthen the tube.
    EXPECT_NEAR(Box(*shifted).maxZ - root.Z(), kHalfReach, 1e-3);   // the centre moved onto the root

    // Cone: runs back from the new root circle to a tenth of the apex distance short of the apex.
    gml_FaceGI* mantle = faceOf(*frustum, 2);
    ASSERT_TRUE(mantle);
    ASSERT_TRUE(mantle->GetConeSurfaceData(root, axis, major, ratio, sine, cosine));
    // Sine and cosine belong to the half angle at the apex, so radius * cos / sin is the height.
    // Here the radius falls by 1 over a height of 4, the quotient is 4 and h = 2 * 4 = 8. The top
    // of the shell is then expected at 8 - 0.8 = 7.2.
    const double h = major.Length() * std::fabs(cosine / sine);   // root circle to apex
    const double rc = kHalfReach + root.GetDistance(gsl_Point(5, 5, 5));
    std::unique_ptr<gml_ToolGeometry> cone(geu_MakeShellFromExtendedFace(UnitBox(), mantle, nullptr, nullptr));
    ASSERT_TRUE(cone && cone->OK());
    const cax_BBox cb = Box(*cone);
    // The apex lies at z = 8 (radius 2 at z = 0 falling to 1 at z = 4).
    EXPECT_NEAR(h, 8.0, 1e-6);
    EXPECT_NEAR(cb.maxZ, 8.0 - 0.1 * h, 1e-3);
    EXPECT_NEAR(cb.minZ, root.Z() - rc, 1e-3);

    // Sphere: whole, box and matrices unused.
    gml_FaceGI* ball = faceOf(*sphere, 3);
    ASSERT_TRUE(ball);
    std::unique_ptr<gml_ToolGeometry> whole(geu_MakeShellFromExtendedFace(UnitBox(), ball, &shift, &shift));
    ASSERT_TRUE(whole && whole->OK());
    // Full area of a sphere of radius 3, about 113.1. The shift is passed in both matrix arguments
    // to show that neither changes the result.
    EXPECT_NEAR(Area(*whole), 4 * kPi * 9, 1e-2);
}

// A face over a real face's entity whose surface answers are the test's.
struct StandInFace : gml_FaceGI {
    explicit StandInFace(const gml_FaceGI& over) : gml_FaceGI(*over.Model(), over.CaxRepresentation()) {
        // Making it pointed the entity at the stand-in: hand the entity back to the model's face.
        cax_ENTITY e = over.CaxRepresentation();
        cax_BackPointer_Change(&e, const_cast<gml_FaceGI*>(&over), PtrOriginalGC(), 0);
    }
    int Type() const override { return type; }
    bool GetSphereSurfaceData(gsl_Point& centre, double& radius) const override {
        const bool ok = gml_FaceGI::GetSphereSurfaceData(centre, radius);
        // Reports the real sphere inside out, radius 3 becoming -3, while the centre and the
        // return value stay those of the real face.
        radius = -radius;
        return ok;
    }
    bool GetConeSurfaceData(gsl_Point& centre, gsl_Vector& axis, gsl_Vector& major, double& ratio, double& sine,
                            double& cosine) const override {
        // The throw comes before the outputs are written. The flat variant lets the real face
        // answer first and overwrites the cosine alone, so the call still reports success with
        // unusable data.
        if (throws) throw gml_NotFoundException{};
        const bool ok = gml_FaceGI::GetConeSurfaceData(centre, axis, major, ratio, sine, cosine);
        if (flat) cosine = 0.0;
        return ok;
    }
    int type = 0;
    bool throws = false;
    bool flat = false;
};

// A negative sphere radius must still give the whole sphere, whereas unsupported types, degenerate
// cone data, a thrown exception and a zero normal must each give null.
TEST(GeuShells, NegativeSphereAndFailures) {
    auto sphere = Model(geu_bodies::Sphere());
    auto cylinder = Model(geu_bodies::Cylinder());
    ASSERT_TRUE(sphere && cylinder);
    {
        StandInFace inverted(*sphere->GetFace(1));
        inverted.type = 3;
        std::unique_ptr<gml_ToolGeometry> whole(geu_MakeShellFromExtendedFace(UnitBox(), &inverted, nullptr, nullptr));
        ASSERT_TRUE(whole && whole->OK());
        EXPECT_NEAR(Area(*whole), 4 * kPi * 9, 1e-2);
    }
    gml_FaceGI* side = nullptr;
    for (int i = 1; gml_FaceGI* f = cylinder->GetFace(i); ++i)
        if (f->Type() == 2) side = f;
    ASSERT_TRUE(side);
    // Counted once both models exist and the sphere shell above has been destroyed, so a
    // difference at the later comparison comes from the failing calls in between.
    const std::size_t live = geu_bodies::LiveEntities();
    for (int kind : {0, 4, 5}) {
        StandInFace other(*side);
        other.type = kind;
        EXPECT_EQ(geu_MakeShellFromExtendedFace(UnitBox(), &other, nullptr, nullptr), nullptr) << kind;
    }
    {
        StandInFace degenerate(*side);
        degenerate.type = 2;
        degenerate.flat = true;
        EXPECT_EQ(geu_MakeShellFromExtendedFace(UnitBox(), &degenerate, nullptr, nullptr), nullptr);
        degenerate.flat = false;
        degenerate.throws = true;
        // The exception has to be caught inside the shell builder and turned into null; if it
        // escaped, the test would fail.
        EXPECT_EQ(geu_MakeShellFromExtendedFace(UnitBox(), &degenerate, nullptr, nullptr), nullptr);
    }
    // No wire for a plane without a normal: nothing is left behind.
    EXPECT_EQ(geu_MakeInfPlanarShellPointNormal(UnitBox(), gsl_Matrix(), gsl_Point(5, 5, 5), gsl_Vector(0, 0, 0)),
              nullptr);
    EXPECT_EQ(geu_bodies::LiveEntities(), live);

    auto torus = Model(geu_bodies::TorusSheet());
    ASSERT_TRUE(torus && torus->GetFace(1) && torus->GetFace(1)->Type() == 4);
    EXPECT_EQ(geu_MakeShellFromExtendedFace(UnitBox(), torus->GetFace(1), nullptr, nullptr), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
