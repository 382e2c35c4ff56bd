// Datum attributes: construction rules, records in kernel save data (text and binary), copies
// and reactions to transformations of the body.

#include <gtest/gtest.h>

#include "aci/impl/aci_AxisDatum.h"
#include "aci/impl/aci_CoordSysDatum.h"
#include "aci/impl/aci_DatumHolder.h"
#include "aci/impl/aci_PlaneDatum.h"
#include "aci/impl/aci_PointDatum.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/text_match.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

// Allows 1e-12 per component because normalised directions come out of a square root and a
// division. Values stored as given, such as points, are compared exactly with EXPECT_EQ instead.
// The label tells apart several vectors checked in a row.
void ExpectVec(const cax_Vector& v, double x, double y, double z, const char* what = "") {
    EXPECT_NEAR(v.x, x, 1e-12) << what;
    EXPECT_NEAR(v.y, y, 1e-12) << what;
    EXPECT_NEAR(v.z, z, 1e-12) << what;
}

// Gives each test a fresh cuboid to hang datums on. A fatal failure in SetUp makes gtest skip the
// test body, so the tests use body_ without checking it for null.
class Datums : public ::testing::Test {
protected:
    void SetUp() override {
        datum_test::Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
    }
    BODY* body_ = nullptr;
};

TEST_F(Datums, ConstructorsNormaliseAndOrthogonalise) {
    // After the null come the id 1, the point (1, 2, 3) and the direction (0, 0, 5), which must be
    // read back with length 1 as (0, 0, 1).
    aci_AxisDatum axis(nullptr, 1, 1, 2, 3, 0, 0, 5);
    cax_Point p{};
    cax_Vector d{};
    axis.GetAxis(&p, &d);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
    ExpectVec(d, 0, 0, 1);

    // The normal (3, 0, 4) has length 5, so it is read back as (0.6, 0, 0.8).
    aci_PlaneDatum plane(nullptr, 2, 0, 0, 0, 3, 0, 4);
    plane.GetPlane(&p, &d);
    ExpectVec(d, 0.6, 0, 0.8);

    // Type before id; first axis normalised, second made perpendicular to it.
    aci_CoordSysDatum csys(nullptr, 2, 7, 1, 1, 1, 2, 0, 0, 1, 1, 0);
    EXPECT_EQ(csys.DatumId(), 7);
    cax_Vector a{}, b{}, c{};
    int type = 0;
    csys.GetFrame(&p, &a, &b, &c, &type);
    EXPECT_EQ(type, 2);
    // The first axis (2, 0, 0) becomes (1, 0, 0). The second, (1, 1, 0), loses its part along the
    // first and becomes (0, 1, 0). The third is never passed in: it is the cross product of the
    // two, (0, 0, 1).
    ExpectVec(a, 1, 0, 0, "first");
    ExpectVec(b, 0, 1, 0, "second");
    ExpectVec(c, 0, 0, 1, "third");
}

TEST_F(Datums, DefaultsAndTypes) {
    aci_CoordSysDatum csys;
    cax_Vector a{}, b{}, c{};
    int type = 0;
    // The default frame is not x, y, z but z, x, y, which is still right-handed because z cross x
    // is y. The null shows that an output the caller does not want may be left out.
    csys.GetFrame(nullptr, &a, &b, &c, &type);
    EXPECT_EQ(type, 1);
    ExpectVec(a, 0, 0, 1);
    ExpectVec(b, 1, 0, 0);
    ExpectVec(c, 0, 1, 0);
    cax_Vector d{};
    aci_AxisDatum().GetAxis(nullptr, &d);
    ExpectVec(d, 0, 0, 1);
    aci_PlaneDatum().GetPlane(nullptr, &d);
    ExpectVec(d, 0, 0, 1);

    // The plain base class reports -1 and the four kinds 1 to 4. DatumCount takes the same numbers
    // as its type filter, with 0 for all kinds, so changing one here changes what such counts
    // find.
    EXPECT_EQ(aci_DatumFeature().Type(), -1);
    EXPECT_EQ(aci_PointDatum().Type(), 1);
    EXPECT_EQ(aci_AxisDatum().Type(), 2);
    EXPECT_EQ(aci_PlaneDatum().Type(), 3);
    EXPECT_EQ(csys.Type(), 4);
    EXPECT_EQ(csys.DatumReserved(), 0);
    // Identity at each level: the datum level and the class level.
    aci_PointDatum point;
    // Levels count along the class chain starting with attrib as 1, so aci_DatumFeature is level 4
    // and the concrete kind level 5.
    EXPECT_EQ(point.identity(4), aci_DatumFeature::TypeNumber());
    EXPECT_EQ(point.identity(5), aci_PointDatum::TypeNumber());
    EXPECT_TRUE(aci_DatumFeature::IsA(&point));
    EXPECT_FALSE(aci_AxisDatum::IsA(&point));
}

// The parameter is the save format: true for text, false for binary.
class DatumRecords : public Datums, public ::testing::WithParamInterface<bool> {};

TEST_P(DatumRecords, EveryKindRoundTripsWithTheBody) {
    const bool text = GetParam();
    ASSERT_TRUE(aci_DatumHolder::CreateDatumPoint(body_, 1, cax_Point{1.5, -2, 3}));
    // The direction (0, 3, 4) has length 5 and must come back from the file as (0, 0.6, 0.8).
    ASSERT_TRUE(aci_DatumHolder::CreateDatumAxis(body_, 2, cax_Point{0, 1, 0}, cax_Vector{0, 3, 4}));
    ASSERT_TRUE(aci_DatumHolder::CreateDatumPlane(body_, 3, cax_Point{0, 0, 9}, cax_Vector{0, 0, 1}));
    // Type 6 comes before id 4 here, while the reading call further down takes the id first and
    // hands the type back. Swapping the two would still compile, as both are ints.
    ASSERT_TRUE(aci_DatumHolder::CreateDatumCsys(body_, 6, 4, cax_Point{1, 2, 3}, cax_Vector{2, 0, 0},
                                                 cax_Vector{1, 1, 0}));
    ASSERT_TRUE(aci_DatumHolder::CreateDatumPoint(body_, 3, cax_Point{7, 7, 7}));   // same id as the plane

    // The restored body is a separate object, so every check from here on reads back and not
    // body_.
    BODY* back = datum_test::RestoreBody(datum_test::SaveBody(body_, text), text);
    ASSERT_NE(back, nullptr);
    aci_DatumHolder* holder = aci_DatumHolder::Find(back);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->HolderReserved(), 0);
    // The owner pointer has to be rebuilt on restore and must lead to the restored body, not to
    // the one that was saved.
    EXPECT_EQ(holder->entity(), back);
    // Type 0 counts all kinds. Five means that point 3 did not replace plane 3, since a datum is
    // replaced only by one with the same id and type.
    EXPECT_EQ(aci_DatumHolder::DatumCount(back, 0), 5);

    cax_Point p{};
    cax_Vector d{}, a{}, b{}, c{};
    ASSERT_TRUE(aci_DatumHolder::GetDatumPoint(back, 1, &p));
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    ASSERT_TRUE(aci_DatumHolder::GetDatumAxis(back, 2, &p, &d));
    ExpectVec(d, 0, 0.6, 0.8);
    ASSERT_TRUE(aci_DatumHolder::GetDatumPlane(back, 3, &p, &d));
    EXPECT_EQ(p.z, 9.0);
    ExpectVec(d, 0, 0, 1);
    ASSERT_TRUE(aci_DatumHolder::GetDatumPoint(back, 3, &p));
    EXPECT_EQ(p.x, 7.0);
    int type = 0;
    ASSERT_TRUE(aci_DatumHolder::GetDatumCsys(back, 4, &type, &p, &a, &b, &c));
    EXPECT_EQ(type, 6);
    EXPECT_EQ(p.y, 2.0);
    ExpectVec(a, 1, 0, 0);
    ExpectVec(b, 0, 1, 0);
    ExpectVec(c, 0, 0, 1);
    // Every datum still hangs on the holder, none on the body; reserved ints come back as 0.
    for (aci_DatumFeature* f = holder->FirstDatum(); f; f = aci_DatumHolder::NextDatum(f)) {
        EXPECT_EQ(f->entity(), holder);
        EXPECT_EQ(f->DatumReserved(), 0);
    }
    // The search names the chain only as far as aci_DatumFeature, so it would match a datum of
    // whichever kind on the body itself.
    EXPECT_EQ(find_attrib(back, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_DatumFeature::TypeNumber()),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, DatumRecords, ::testing::Values(true, false));

TEST_F(Datums, TextRecordsCarryTheChainsAndFields) {
    // The normal goes in as (0, 0, 2) but the record below ends in 0 0 1, so it is normalised
    // before it is saved.
    ASSERT_TRUE(aci_DatumHolder::CreateDatumPlane(body_, 3, cax_Point{1, 2, 3}, cax_Vector{0, 0, 2}));
    ASSERT_TRUE(aci_DatumHolder::CreateDatumCsys(body_, 2, 9, cax_Point{0, 0, 0}, cax_Vector{1, 0, 0},
                                                 cax_Vector{0, 1, 0}));
    const std::string data = datum_test::SaveBody(body_, true);
    // The \$\d+ part accepts a pointer to whichever record, so the order of records is left open,
    // but a null pointer, written $-1, would not match.
    EXPECT_TRUE(text_match::Contains(data, R"(aci_DatumHolder-wpj-attrib \$\d+ 1 0 #)")) << data;
    // base 1; feature part: version 1, reserved 0, one id 3, original 1; datum reserved 0;
    // plane reserved 0, point, normal.
    EXPECT_TRUE(text_match::Contains(data, R"(aci_PlaneDatum-aci_DatumFeature-aci_Feature-wpj-attrib \$\d+ 1 1 0 1 3 1 0 0 1 2 3 0 0 1 #)"))
        << data;
    // After the shared feature part with id 9 and the datum's reserved 0 come this class's
    // reserved 0, type 2, the origin and the first two axes. The third axis is not in the record,
    // as it follows from the other two.
    EXPECT_TRUE(text_match::Contains(data, R"(aci_CoordSysDatum-aci_DatumFeature-aci_Feature-wpj-attrib \$\d+ 1 1 0 1 9 1 0 0 2 0 0 0 1 0 0 0 1 0 #)"))
        << data;
}

TEST_F(Datums, TransformingTheBodyLeavesStoredGeometryUnchanged) {
    ASSERT_TRUE(aci_DatumHolder::CreateDatumAxis(body_, 5, cax_Point{1, 0, 0}, cax_Vector{1, 0, 0}));
    // If the datum followed the body, this move would take its point to (11, 0, 0), and the turn
    // by one radian about z would swing its direction away from x. Both must read back as stored.
    ASSERT_TRUE(api_apply_transf(body_, translate_transf(SPAvector(10, 0, 0))).ok());
    ASSERT_TRUE(api_apply_transf(body_, rotate_transf(1.0, SPAvector(0, 0, 1))).ok());
    cax_Point p{};
    cax_Vector d{};
    ASSERT_TRUE(aci_DatumHolder::GetDatumAxis(body_, 5, &p, &d));
    EXPECT_EQ(p.x, 1.0);
    ExpectVec(d, 1, 0, 0);
}

TEST_F(Datums, CopyOntoDuplicatesTheHolderWithItsDatumsButABodyCopyDoesNot) {
    ASSERT_TRUE(aci_DatumHolder::CreateDatumPoint(body_, 1, cax_Point{1, 2, 3}));
    ASSERT_TRUE(aci_DatumHolder::CreateDatumCsys(body_, 3, 2, cax_Point{0, 0, 0}, cax_Vector{0, 1, 0},
                                                 cax_Vector{0, 0, 1}));
    BODY* other = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_NE(other, nullptr);
    // CopyOnto returns the new holder, which must be the one Find meets on the target. The counts
    // of 2 on both bodies show that the datums were duplicated and not moved.
    AttribWPJ* made = aci_DatumHolder::Find(body_)->CopyOnto(other);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, aci_DatumHolder::Find(other));
    EXPECT_EQ(aci_DatumHolder::DatumCount(other, 0), 2);
    EXPECT_EQ(aci_DatumHolder::DatumCount(body_, 0), 2);
    int type = 0;
    cax_Vector a{};
    ASSERT_TRUE(aci_DatumHolder::GetDatumCsys(other, 2, &type, nullptr, &a, nullptr, nullptr));
    EXPECT_EQ(type, 3);
    ExpectVec(a, 0, 1, 0);
    // Equal pointers here would mean that both holders share one datum.
    EXPECT_NE(aci_DatumHolder::GetDatum(other, 1), aci_DatumHolder::GetDatum(body_, 1));

    BODY* copy = nullptr;
    // The kernel's own body copy succeeds but arrives without a holder, so code that needs the
    // datums on a copy has to call CopyOnto itself.
    ASSERT_TRUE(api_copy_body(body_, copy).ok());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(aci_DatumHolder::Find(copy), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
