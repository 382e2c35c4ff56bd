// Datum coordinate systems: the default frame, two lines that meet (also in a plane through the
// origin), parallel and skew lines, the offset from a parent system, the methods without a
// routine, the description and the stored record.
#include <gtest/gtest.h>

#include <memory>

#include "app/aio/aio_Streams.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_ValueErrorException.h"
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

using dtm_test::Near;
using dtm_test::PartList;

// Gives null both when the store holds no record under the feature's ID and when the record there
// is of another datum kind, so one null check covers both. The tests call it again after each
// regeneration instead of keeping a pointer across runs.
const dtu_DatumCsys* Result(const PartList& part, const ftr_Feature& f) {
    return dynamic_cast<const dtu_DatumCsys*>(part.store->GetDatum(f.GetID()));
}

// The direction goes in as given, without scaling, so a test can pass a vector of another length
// or sense on purpose. Nothing in this file deletes the line; it is handed straight to a feature's
// constructor.
gsl_StLine* Line(const gsl_Point& p, const gsl_Vector& d) {
    auto* l = new gsl_StLine();
    l->SetPointOn(p);
    l->SetDirection(d);
    return l;
}

// Inserts the feature into the part's list and hands back the same object, so the static_cast from
// the list's general feature pointer is sound. The array lives only for this call; the two lines
// it points to live on.
dtmF_FeatDatumCsys* TwoLines(PartList& part, gsl_StLine* a, gsl_StLine* b) {
    gsl_StLine* lines[2] = {a, b};
    return static_cast<dtmF_FeatDatumCsys*>(
        part.list.Insert(new dtmF_FeatDatumCsys(&part.list, lines, 1000, dtu_CSYS_CARTESIAN)));
}

TEST(DtmFeatDatumCsys, TheDefaultIsTheGlobalFrameOfTheStoredKind) {
    PartList part;
    auto* f = static_cast<dtmF_FeatDatumCsys*>(
        part.list.Insert(new dtmF_FeatDatumCsys(&part.list, 1000, dtu_CSYS_CYLINDRICAL)));
    EXPECT_EQ(f->GetFeatureType(), 32);
    // The second run shows that regenerating over a record that already exists gives the same
    // frame again.
    for (int run = 0; run < 2; ++run) {
        part.list.Regenerate();
        const dtu_DatumCsys* r = Result(part, *f);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(Near(r->Origin(), 0, 0, 0));
        EXPECT_TRUE(Near(r->XAxis(), 1, 0, 0));
        EXPECT_TRUE(Near(r->YAxis(), 0, 1, 0));
        EXPECT_TRUE(Near(r->ZAxis(), 0, 0, 1));
        EXPECT_EQ(r->CsysType(), dtu_CSYS_CYLINDRICAL);
    }
}

TEST(DtmFeatDatumCsys, TwoLinesThatMeet) {
    struct Case {
        const char* what;
        double z;  // both lines at this height; 0 puts them in a plane through the origin
    } cases[] = {{"above the origin", 1}, {"in z = 0 (coordinate-plane solve)", 0}};
    for (const Case& c : cases) {
        PartList part;
        // The first line fixes y = 1 and the second x = 2, so they meet at (2, 1, z). Neither
        // line's own point is the expected origin for both, since the first one starts at x = 5.
        // The first line runs along X, the second along Y, and Z is their cross product (0, 0, 1).
        auto* f = TwoLines(part, Line(gsl_Point(5, 1, c.z), gsl_Vector(1, 0, 0)), Line(gsl_Point(2, 1, c.z), gsl_Vector(0, 1, 0)));
        part.list.Regenerate();
        ASSERT_TRUE(f->IsOk(false)) << c.what;
        const dtu_DatumCsys* r = Result(part, *f);
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_TRUE(Near(r->Origin(), 2, 1, c.z)) << c.what;
        EXPECT_TRUE(Near(r->XAxis(), 1, 0, 0)) << c.what;
        EXPECT_TRUE(Near(r->YAxis(), 0, 1, 0)) << c.what;
        EXPECT_TRUE(Near(r->ZAxis(), 0, 0, 1)) << c.what;
    }
    // Lines in the plane y = 0 (the XY solve has no denominator there): the YZ or XZ solve.
    PartList part;
    // The first line holds z = 3 while x runs, the second holds x = 1 while z runs, so they meet
    // at (1, 0, 3). Seen along z the second line shrinks to a point, which is why x and y alone
    // cannot solve this pair.
    auto* f = TwoLines(part, Line(gsl_Point(4, 0, 3), gsl_Vector(1, 0, 0)), Line(gsl_Point(1, 0, 7), gsl_Vector(0, 0, 1)));
    part.list.Regenerate();
    ASSERT_TRUE(f->IsOk(false));
    EXPECT_TRUE(Near(Result(part, *f)->Origin(), 1, 0, 3));
}

TEST(DtmFeatDatumCsys, ParallelAndSkewLinesFailSilently) {
    for (bool skew : {false, true}) {
        PartList part;
        // The parallel pair runs in opposite senses and with different lengths, (1, 0, 0) and (-2,
        // 0, 0), so a plain comparison of directions would not find it. The skew pair crosses at x
        // = 0, y = 0 when seen along z, but lies 1 apart in height, so a solve in x and y must
        // still check z.
        auto* f = TwoLines(part, Line(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0)),
                           skew ? Line(gsl_Point(0, 0, 1), gsl_Vector(0, 1, 0)) : Line(gsl_Point(0, 1, 0), gsl_Vector(-2, 0, 0)));
        // No debug flag is set here, so the failure must show only in the feature's state and in
        // the absent record, with nothing on the error stream.
        dtm_test::Capture err(aio_cerr);
        part.list.Regenerate();
        EXPECT_FALSE(f->IsOk(false)) << skew;
        EXPECT_EQ(Result(part, *f), nullptr);
        EXPECT_TRUE(err.Text().empty()) << err.Text();
    }
}

TEST(DtmFeatDatumCsys, AnOffsetSystemFollowsItsParent) {
    PartList part;
    part.Point(501, 3, 4, 5);
    // The parent is turned by 90 degrees about z and sits at (1, 1, 1), so its axes differ from
    // the global ones and its origin from point 501. The checks below can then tell which input
    // each part of the result came from.
    part.store->AddCsysDatum(dtu_DatumCsys(520, 1000, gsl_Point(1, 1, 1), gsl_Vector(0, 1, 0), gsl_Vector(-1, 0, 0),
                                           gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN));
    const auto* parent = dynamic_cast<const dtu_DatumCsys*>(part.store->GetDatum(520));
    auto* f = static_cast<dtmF_FeatDatumCsys*>(part.list.Insert(
        new dtmF_FeatDatumCsys(&part.list, part.DotOf(501), 1000, dtu_CSYS_SPHERICAL, 1000, *parent)));
    // The feature keeps the parent's datum ID and instance, 520 and 1000, rather than numbers of
    // its own.
    EXPECT_EQ(f->CsysId(), 520u);
    EXPECT_EQ(f->InstId(), 1000u);
    EXPECT_EQ(f->NmrParentIDs(), 2);
    part.list.Regenerate();
    ASSERT_TRUE(f->IsOk(false));
    // The origin comes from point 501, the axes from the parent and the kind from the
    // constructor's argument: the parent is Cartesian, the result spherical.
    EXPECT_TRUE(Near(Result(part, *f)->Origin(), 3, 4, 5));
    EXPECT_TRUE(Near(Result(part, *f)->XAxis(), 0, 1, 0));
    EXPECT_EQ(Result(part, *f)->CsysType(), dtu_CSYS_SPHERICAL);
    // The parent turned: the axes follow at the next regeneration.
    part.store->AddCsysDatum(dtu_DatumCsys(520, 1000, gsl_Point(1, 1, 1), gsl_Vector(0, 0, 1), gsl_Vector(0, 1, 0),
                                           gsl_Vector(-1, 0, 0), dtu_CSYS_CARTESIAN));
    // The new record stands under the same ID 520 with X = (0, 0, 1) and Z = (-1, 0, 0). The
    // feature itself was not edited, so its axes can only turn if regeneration reads the parent's
    // present record.
    part.list.Regenerate();
    ASSERT_TRUE(f->IsOk(false));
    EXPECT_TRUE(Near(Result(part, *f)->XAxis(), 0, 0, 1));
    EXPECT_TRUE(Near(Result(part, *f)->ZAxis(), -1, 0, 0));
    // Without its parent it fails.
    part.store->RemoveDatum(520);
    part.list.Regenerate();
    EXPECT_FALSE(f->IsOk(false));
}

TEST(DtmFeatDatumCsys, MethodsWithoutARoutineFailEveryTime) {
    PartList part;
    // The references may all be null, because this method has to fail before it needs any of them.
    gsl_Dot* points[3] = {nullptr, nullptr, nullptr};
    gsl_StLine* lines[2] = {nullptr, nullptr};
    auto* faces = static_cast<dtmF_FeatDatumCsys*>(part.list.Insert(new dtmF_FeatDatumCsys(
        &part.list, points, lines, 1000, dtu_CSYS_CARTESIAN, dtmF_DtmcsysType(DTMCSYS_THREE_FACES))));
    auto* odd = static_cast<dtmF_FeatDatumCsys*>(part.list.Insert(new dtmF_FeatDatumCsys(&part.list, 1000, dtu_CSYS_CARTESIAN)));
    // The number is set after construction, past the enumeration that the constructors take, so
    // that regeneration meets a method it has no case for.
    odd->SetMethodValue(11);
    dtm_test::Capture err(aio_cerr);
    for (int run = 0; run < 2; ++run) {
        // The flag lives for one pass of the loop, while the capture outside it gathers the text
        // of both runs. The check after the loop therefore asks for the message at least once, not
        // once per run.
        dtm_test::DebugFlag flag(587, 2);
        part.list.Regenerate();
        EXPECT_FALSE(faces->IsOk(false));
        EXPECT_FALSE(odd->IsOk(false));
    }
    EXPECT_NE(err.Text().find("- Error - dtmF_FeatDatumCsys::Regenerate - invalid type"), std::string::npos);
}

TEST(DtmFeatDatumCsys, DescriptionAndRecord) {
    PartList part;
    auto* f = TwoLines(part, Line(gsl_Point(5, 1, 1), gsl_Vector(1, 0, 0)), Line(gsl_Point(2, 1, 1), gsl_Vector(0, 1, 0)));
    // The text joins the method's name and the feature's own ID; the ID is read from the feature
    // because the list gave it.
    EXPECT_EQ(f->GetSpecDescription(), "Datum Csys: Two Lines CSYS ID = " + std::to_string(f->GetID()));
    EXPECT_EQ(f->GetDescription(), "Datum csys");
    dtm_test::Mdb mdb;
    // The read returns a new object that the test owns, hence the unique_ptr.
    std::unique_ptr<dtmF_FeatDatumCsys> read(mdb.RoundTrip<dtmF_FeatDatumCsys>(*f));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Method(), DTMCSYS_TWO_EDGES);
    EXPECT_EQ(read->CsysId(), 0u);
    EXPECT_EQ(read->InstId(), 0u);
    ASSERT_NE(read->LineRef(0), nullptr);
    ASSERT_NE(read->LineRef(1), nullptr);
    EXPECT_EQ(read->DotRef(0), nullptr);
    // The second line must come back second: its point is (2, 1, 1), while the first line's is (5,
    // 1, 1).
    EXPECT_TRUE(Near(read->LineRef(1)->PointOn(), 2, 1, 1));

    // The stored record holds two lines and three points, whatever the method.
    auto* def = static_cast<dtmF_FeatDatumCsys*>(part.list.Insert(new dtmF_FeatDatumCsys(&part.list, 1000, dtu_CSYS_CARTESIAN)));
    std::unique_ptr<dtmF_FeatDatumCsys> readDef(mdb.RoundTrip<dtmF_FeatDatumCsys>(*def));
    ASSERT_NE(readDef, nullptr);
    EXPECT_EQ(readDef->Method(), DTMCSYS_DEFAULT);
    EXPECT_EQ(readDef->LineRef(0), nullptr);

    // The record is written by hand up to the method's name, which the enumeration does not
    // accept, so the read has to throw there. Here the field is called _type, while the plane and
    // point records call it type. The unique_ptr frees the object should the read succeed after
    // all.
    EXPECT_THROW(std::unique_ptr<dtmF_FeatDatumCsys>(mdb.WriteAndRead<dtmF_FeatDatumCsys>([&](const cls_WriteVisitor& v) {
                     if (!v.StartWrite(dtmF_FeatDatumCsys::TypeId(), cls_Uid())) return;
                     v.Write(cls_FieldHandle(0, "_type"), "DTMCSYS_NONE");
                 })),
                 omu_ValueErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
