/*
 * Checks datum points, axes, planes and coordinate systems as geometry, as pick records and as
 * stored objects. The geometry tests build records from known coordinates, transform or clip them,
 * and compare the results with values worked out by hand. The storage test writes one record of
 * each kind under a small root object and reads them back from the file. Class metadata has to be
 * registered before that save and load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/nex/nex_AssertException.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kTol = 1e-9;

void ExpectPoint(const gsl_Point& p, double x, double y, double z) {
    EXPECT_NEAR(p.X(), x, kTol);
    EXPECT_NEAR(p.Y(), y, kTol);
    EXPECT_NEAR(p.Z(), z, kTol);
}
// Also demands unit length, so expected components must be those of a normalized vector; a zero
// vector cannot be checked with it.
void ExpectVector(const gsl_Vector& v, double x, double y, double z) {
    EXPECT_NEAR(v.GetX(), x, kTol);
    EXPECT_NEAR(v.GetY(), y, kTol);
    EXPECT_NEAR(v.GetZ(), z, kTol);
    EXPECT_NEAR(v.Length(), 1.0, kTol);
}

// A quarter turn about z through (1, 0, 0), then a shift by (0, 0, 2).
gsl_Matrix Rigid() {
    // Together the two steps map (x, y, z) to (1 - y, x - 1, z + 2), so (2, 0, 0) goes to (1, 1,
    // 2) and (1, 1, 0) to (0, 0, 2). Turn and shift share the z direction, so their order does not
    // affect the result.
    gsl_Matrix m = gsl_Matrix::Rotation(gsl_Point(1, 0, 0), gsl_Vector(0, 0, 1), M_PI / 2);
    return m.Concatenate(gsl_Matrix::Translation(gsl_Vector(0, 0, 2)));
}

TEST(DatumRecords, TransformMovesPointsAndTurnsDirections) {
    const gsl_Matrix t = Rigid();
    dtu_DatumPoint point(11, 1000, gsl_Point(2, 0, 0));
    // The direction has length 3, and the plane's normal below length 2, so the checks also show
    // that directions come back normalized.
    dtu_DatumAxis axis(12, 1000, gsl_Point(2, 0, 0), gsl_Vector(3, 0, 0));
    dtu_DatumPlane plane(13, 5, gsl_Point(1, 1, 0), gsl_Vector(0, 2, 0));
    dtu_DatumCsys csys(14, 1000, gsl_Point(2, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0), gsl_Vector(0, 0, 1),
                       dtu_CSYS_CYLINDRICAL);
    // The list type is spelled out because the four addresses have different pointer types, from
    // which no common element type can be deduced.
    for (dtu_Datum* d : std::initializer_list<dtu_Datum*>{&point, &axis, &plane, &csys}) d->TransformData(t);

    gsl_Point p;
    gsl_Vector v, x, y, z;
    point.Geometry(p);
    ExpectPoint(p, 1, 1, 2);
    axis.Geometry(p, v);
    ExpectPoint(p, 1, 1, 2);
    // The direction is turned from x to y but not shifted: a z component of 2 here would mean it
    // had been treated as a point.
    ExpectVector(v, 0, 1, 0);
    plane.Geometry(p, v);
    ExpectPoint(p, 0, 0, 2);
    ExpectVector(v, -1, 0, 0);
    csys.Geometry(p, x, y, z);
    ExpectPoint(p, 1, 1, 2);
    ExpectVector(x, 0, 1, 0);
    ExpectVector(y, -1, 0, 0);
    ExpectVector(z, 0, 0, 1);
    EXPECT_EQ(plane.InstanceId(), 5u);
    EXPECT_EQ(plane.GetOwnerFeatID(), 13u);
    EXPECT_EQ(plane.Type(), dtu_DATUM_PLANE);
    EXPECT_TRUE(csys.GetBBox().Contains(gsl_Point(1, 1, 2), kTol));
}

TEST(DatumRecords, CsysAxesAndHitRecords) {
    // The axes are the world axes in rotated order, still right-handed, so mixing up two of them
    // or returning world axes would fail.
    const dtu_DatumCsys csys(4, 1000, gsl_Point(0, 0, 0), gsl_Vector(0, 1, 0), gsl_Vector(0, 0, 1),
                             gsl_Vector(1, 0, 0), dtu_CSYS_CARTESIAN);
    ExpectVector(dtf_GetCsysAxis(csys, gdy_CSYS_X_AXIS), 0, 1, 0);
    ExpectVector(dtf_GetCsysAxis(csys, gdy_CSYS_Y_AXIS), 0, 0, 1);
    ExpectVector(dtf_GetCsysAxis(csys, gdy_CSYS_Z_AXIS), 1, 0, 0);
    // No axis gives a zero vector, which callers must not use as a direction.
    EXPECT_EQ(dtf_GetCsysAxis(csys, gdy_CSYS_NO_AXIS).Length(), 0.0);
    // Left-handed axes are refused.
    EXPECT_THROW(dtu_DatumCsys(4, 1000, gsl_Point(), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0), gsl_Vector(0, 0, -1),
                               dtu_CSYS_CARTESIAN),
                 nex_AssertException);

    dtf_HitRecord hit(dtu_DATUM_CSYS, 4, 7);
    // The axis is not a constructor argument, so the copy has to carry it over separately.
    hit.SetCsysAxis(gdy_CSYS_Y_AXIS);
    // CopyRecord returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<gdy_HitRecord> copy(hit.CopyRecord());
    auto* back = dynamic_cast<dtf_HitRecord*>(copy.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDatumType(), dtu_DATUM_CSYS);
    EXPECT_EQ(back->GetDatumId(), 4u);
    EXPECT_EQ(back->GetInstanceId(), 7u);
    EXPECT_EQ(back->GetCsysAxis(), gdy_CSYS_Y_AXIS);
    EXPECT_EQ(copy->GetSurfType(), 116);
    EXPECT_FALSE(copy->ExcludedLowerDimEntity());
    // The mesh records share the base.
    std::unique_ptr<gdy_HitRecord> mesh(bmg_HitRecord(1000, 3, 9, 103).CopyRecord());
    EXPECT_EQ(mesh->GetSurfType(), 103);
}

TEST(DatumRecords, ThreePointFramesAreOrthonormalAndRightHanded) {
    using Make = dtu_DatumCsys* (*)(unsigned, unsigned, const gsl_Point&, const gsl_Point&, const gsl_Point&,
                                    dtu_DatumCsysType);
    // One set of checks serves all three makers, with the axes numbered cyclically from the fixed
    // one. For dtu_CreateCsysY, fixed is 1: y points at the second point, z leans towards the
    // third, and x is perpendicular to both.
    struct Case {
        const char* what;
        Make make;
        int fixed;   // the axis the second point fixes: 0 x, 1 y, 2 z
    };
    // From o, a lies at (3, 4, 0) and b at (-1, 3, 4). Their dot product is 9, not 0, so the
    // makers have to straighten the second direction and cannot just normalize it.
    const gsl_Point o(1, 2, 3), a(4, 6, 3), b(0, 5, 7);
    for (const Case& c : {Case{"plain", &dtu_CreateCsys, 0}, Case{"Y", &dtu_CreateCsysY, 1},
                          Case{"Z", &dtu_CreateCsysZ, 2}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<dtu_DatumCsys> f(c.make(9, 1000, o, a, b, dtu_CSYS_CARTESIAN));
        ASSERT_NE(f, nullptr);
        const gsl_Vector axes[3] = {f->XAxis(), f->YAxis(), f->ZAxis()};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(axes[i].Length(), 1.0, kTol);
            // Taking the next index modulo 3 covers the pairs xy, yz and zx.
            EXPECT_NEAR(axes[i].Dot(axes[(i + 1) % 3]), 0.0, kTol);
        }
        const gsl_Vector cross = axes[0].Cross(axes[1]);
        // With unit, perpendicular axes this product is 1 for a right-handed frame and -1 for a
        // left-handed one.
        EXPECT_NEAR(cross.Dot(axes[2]), 1.0, kTol);
        // The fixed axis points at the second point; the next axis leans towards the third.
        const gsl_Vector toA(o, a), toB(o, b);
        // The dot product reaches the full length, here 5, only if the axis is parallel to toA and
        // points the same way.
        EXPECT_NEAR(axes[c.fixed].Dot(toA), toA.Length(), 1e-9);
        EXPECT_GT(axes[(c.fixed + 1) % 3].Dot(toB), 0.0);
        EXPECT_NEAR(axes[(c.fixed + 2) % 3].Dot(toB), 0.0, 1e-9);
        ExpectPoint(f->Origin(), 1, 2, 3);
    }
    // Origin and second point coincide, so there is no direction to fix. Such input yields null,
    // not an exception, and callers must check for it.
    EXPECT_EQ(dtu_CreateCsys(1, 1000, o, o, b, dtu_CSYS_CARTESIAN), nullptr);
    // The third point is offset by (6, 8, 0), twice the offset of a, so the three points span no
    // plane.
    EXPECT_EQ(dtu_CreateCsys(1, 1000, o, a, gsl_Point(7, 10, 3), dtu_CSYS_CARTESIAN), nullptr);   // collinear
}

// A root holding one record of each kind, for the round trip.
struct tst_DatumSet {
    std::vector<std::unique_ptr<dtu_Datum>> items;
    // The root and its list are written as two objects, each with an identity of its own.
    cls_Uid uid, listUid;
    tst_DatumSet() = default;
    // Reads the fields in the form DBWrite stores them. The handle (0, "items") appears here, in
    // DBWrite and in Build, and a change to one must be made in all three.
    explicit tst_DatumSet(const cls_ReadVisitor& v) : uid(v.GetUid()) {
        cls_ListReader r(cls_ReadVisitor(v, cls_FieldHandle(0, "items")));
        while (r.More()) items.emplace_back(r.NextObject<dtu_Datum>());
    }
    void DBWrite(const cls_WriteVisitor& v) const {
        if (!v.StartWrite(TypeId(), uid)) return;
        cls_WriteVisitor list(v, cls_FieldHandle(0, "items"));
        if (!list.StartWrite(cls_ListTypeId, listUid)) return;
        list.CheckCollectionType(1);
        cls_ListWriter w(list);
        // Each record gets its own visitor from the list writer, and DBWrite is called through the
        // base pointer. The stored order is the order of items, which the round trip relies on.
        for (const auto& d : items) {
            cls_WriteVisitor item = w.WriteRequest();
            d->DBWrite(item);
        }
    }
    static constexpr std::uint32_t TypeId() { return 0x7F320001u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<tst_DatumSet>("tst_DatumSet", 800u, 1u))
            .AddAttribute(cls_FieldHandle(0, "items"), 15, cls_ListTypeId, 1);
    }
};

// The outline of an axis: the piece of its line inside the box, ordered along its direction; a
// line that passes the box spans the box's corners projected onto it; an empty box or a zero
// direction leaves both ends at the axis point.
TEST(DatumRecords, AnAxisOutlineIsThePieceOfItsLineInsideTheBox) {
    const gsl_BBox box(gsl_Point(0, 0, 0), gsl_Point(10, 10, 10));
    // Worked examples: along -x the first end is at x = 10, because the direction runs towards
    // smaller x. The line at y = 20 misses the box, so the corners' x range of 0 to 10 is laid
    // onto it, and the ends keep y = 20.
    struct Case {
        const char* what;
        gsl_Point point;
        gsl_Vector direction;
        gsl_BBox box;
        gsl_Point first, second;
    } cases[] = {
        {"along -x", {2, 3, 4}, {-1, 0, 0}, box, {10, 3, 4}, {0, 3, 4}},
        {"oblique", {5, 5, 5}, {1, 1, 0}, box, {0, 0, 5}, {10, 10, 5}},
        {"through a corner's plane", {5, 5, 10}, {0, 0, 3}, box, {5, 5, 0}, {5, 5, 10}},
        {"passing the box", {0, 20, 5}, {1, 0, 0}, box, {0, 20, 5}, {10, 20, 5}},
        {"empty box", {1, 2, 3}, {0, 1, 0}, gsl_BBox(), {1, 2, 3}, {1, 2, 3}},
        {"zero direction", {1, 2, 3}, {0, 0, 0}, box, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dtu_DatumAxis axis(1, 1000, c.point, c.direction);
        gsl_Point a, b;
        axis.GetDiscreteRep(a, b);  // before any outline: the axis point
        ExpectPoint(a, c.point.X(), c.point.Y(), c.point.Z());
        ExpectPoint(b, c.point.X(), c.point.Y(), c.point.Z());
        // The outline is computed by this call and kept in the axis; GetDiscreteRep just returns
        // the stored ends.
        axis.UpdateOutline(c.box);
        axis.GetDiscreteRep(a, b);
        ExpectPoint(a, c.first.X(), c.first.Y(), c.first.Z());
        ExpectPoint(b, c.second.X(), c.second.Y(), c.second.Z());
    }
    // Moved, the axis is clipped where it now lies.
    dtu_DatumAxis axis(1, 1000, gsl_Point(5, 5, 5), gsl_Vector(1, 0, 0));
    // The shift moves the line from y = 5 to y = 7. UpdateOutline comes afterwards, so both ends
    // must show the new y.
    axis.TransformData(gsl_Matrix::Translation(gsl_Vector(0, 2, 0)));
    axis.UpdateOutline(box);
    gsl_Point a, b;
    axis.GetDiscreteRep(a, b);
    ExpectPoint(a, 0, 7, 5);
    ExpectPoint(b, 10, 7, 5);
}

TEST(DatumRecords, EveryRecordRoundTripsThroughAModelFile) {
    dtu_Datum::RegisterClasses();
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&tst_DatumSet::Build, 3);
    // The process id keeps test runs going on at the same time from using one file. A leftover
    // with the same name is removed before writing.
    const std::string path = ::testing::TempDir() + "cae_dtu_" + std::to_string(::getpid()) + ".mdb";
    std::filesystem::remove(path);
    tst_DatumSet set;
    set.items.emplace_back(new dtu_DatumPoint(1, 1000, gsl_Point(1, 2, 3)));
    set.items.emplace_back(new dtu_DatumAxis(2, 5, gsl_Point(0, 1, 0), gsl_Vector(0, 0, 2)));
    set.items.emplace_back(new dtu_DatumPlane(3, 0, gsl_Point(4, 0, 0), gsl_Vector(1, 1, 0)));
    set.items.emplace_back(new dtu_DatumCsys(4, 1000, gsl_Point(1, 1, 1), gsl_Vector(0, 1, 0), gsl_Vector(-1, 0, 0),
                                             gsl_Vector(0, 0, 1), dtu_CSYS_SPHERICAL));
    bas_Mdb::Create(path)->Save("datums", set);
    // The set is loaded through a separate Open under the name it was saved with, into new objects
    // that the unique_ptr owns.
    std::unique_ptr<tst_DatumSet> read(bas_Mdb::Open(path)->LoadRoot<tst_DatumSet>("datums"));
    // Removed before the assertions, so a failed one does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Comparing the dynamic type shows that each record was rebuilt as its own class, which
        // the static casts below depend on along with the order of items.
        EXPECT_EQ(read->items[i]->DynTypeId(), set.items[i]->DynTypeId());
        EXPECT_EQ(read->items[i]->Type(), set.items[i]->Type());
        EXPECT_EQ(read->items[i]->DatumId(), set.items[i]->DatumId());
        EXPECT_EQ(read->items[i]->InstanceId(), set.items[i]->InstanceId());
    }
    gsl_Point p;
    gsl_Vector v, x, y, z;
    static_cast<dtu_DatumPoint&>(*read->items[0]).Geometry(p);
    ExpectPoint(p, 1, 2, 3);
    static_cast<dtu_DatumAxis&>(*read->items[1]).Geometry(p, v);
    ExpectPoint(p, 0, 1, 0);
    // The axis was built with a direction of length 2 and comes back with length 1.
    ExpectVector(v, 0, 0, 1);
    static_cast<dtu_DatumPlane&>(*read->items[2]).Geometry(p, v);
    // The normal (1, 1, 0) has length sqrt(2), so each component becomes sqrt(0.5).
    ExpectVector(v, std::sqrt(0.5), std::sqrt(0.5), 0);
    auto& csys = static_cast<dtu_DatumCsys&>(*read->items[3]);
    csys.Geometry(p, x, y, z);
    ExpectPoint(p, 1, 1, 1);
    // The stored frame is turned a quarter about z, so falling back to default axes on reading
    // would be noticed.
    ExpectVector(x, 0, 1, 0);
    ExpectVector(y, -1, 0, 0);
    ExpectVector(z, 0, 0, 1);
    EXPECT_EQ(csys.CsysType(), dtu_CSYS_SPHERICAL);
}

}  // namespace

}  // namespace CAE_TEST_FILE
