// Datum points: each creation method regenerated against datum records and references of the
// application's own, the parameters and how edits reach the point, the description and the
// stored record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/aio/aio_Streams.h"
#include "app/atr/atr_Translate.h"
#include "app/omu/omu_ValueErrorException.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

using dtm_test::Near;
using dtm_test::PartList;

// Null stands for a missing record and for one that is not a point alike.
const dtu_DatumPoint* Result(const PartList& part, const ftr_Feature& f) {
    return dynamic_cast<const dtu_DatumPoint*>(part.store->GetDatum(f.GetID()));
}

// A point typed as coordinates (method 0).
gsl_Dot* Typed(double x, double y, double z) {
    // This dot has no datum record behind it, unlike the ones from DotOf. The feature tells the
    // two apart: only typed coordinates become editable parameters.
    auto* d = new gsl_Dot();
    d->SetPoint(gsl_Point(x, y, z));
    return d;
}
gsl_StLine* Line(const gsl_Point& p, const gsl_Vector& d) {
    auto* l = new gsl_StLine();
    l->SetPointOn(p);
    l->SetDirection(d);
    return l;
}
// The normal is stored with the length given, which lets a case below use one that is not a unit
// vector.
gsl_Plane* Plane(const gsl_Point& p, const gsl_Vector& n) {
    auto* l = new gsl_Plane();
    l->SetPointOn(p);
    l->SetDirection(n);
    return l;
}

// Besides the point, each case names the method expected, since the constructor picks it from the
// types and number of its arguments.
struct PointCase {
    const char* what;
    std::function<dtmF_FeatDatumPoint*(PartList&)> make;
    int method;
    double x, y, z;
};

TEST(DtmFeatDatumPoint, EachMethodGivesItsPoint) {
    auto setUp = [](PartList& p) {
        p.Point(501, 1, 2, 3);
        p.Point(502, 5, 6, 7);
    };
    // With 501 at (1, 2, 3) and 502 at (5, 6, 7) the midpoint is (3, 4, 5), and the last offset
    // gives (1 + 1, 2 - 1, 3 + 0.5) = (2, 1, 3.5). Two equal points are a good midpoint, although
    // the same pair makes no datum plane.
    const PointCase cases[] = {
        {"a datum point", [](PartList& p) { return new dtmF_FeatDatumPoint(&p.list, p.DotOf(501), 1000); },
         DTMPT_FROM_POINT, 1, 2, 3},
        {"typed coordinates", [](PartList& p) { return new dtmF_FeatDatumPoint(&p.list, Typed(4, 5, 6), 1000); },
         DTMPT_FROM_POINT, 4, 5, 6},
        {"midpoint", [](PartList& p) { return new dtmF_FeatDatumPoint(&p.list, p.DotOf(501), p.DotOf(502), 1000); },
         DTMPT_MIDPT, 3, 4, 5},
        {"midpoint of equal points",
         [](PartList& p) { return new dtmF_FeatDatumPoint(&p.list, p.DotOf(501), p.DotOf(501), 1000); }, DTMPT_MIDPT, 1,
         2, 3},
        {"projection onto a plane",
         [](PartList& p) {
             // The normal has length 2 on purpose. The point lies 2 above the plane, so its
             // projection is (1, 2, 1); using the normal without dividing out its length would
             // move the point too far.
             return new dtmF_FeatDatumPoint(&p.list, Plane(gsl_Point(0, 0, 1), gsl_Vector(0, 0, 2)), p.DotOf(501), 1000);
         },
         DTMPT_PLANE_POINT, 1, 2, 1},
        {"a point on the plane is its own projection",
         [](PartList& p) {
             // The plane passes through z = 3, the height of point 501, so the distance is 0 and
             // the point must come back unchanged, not as a failure.
             return new dtmF_FeatDatumPoint(&p.list, Plane(gsl_Point(0, 0, 3), gsl_Vector(0, 0, 1)), p.DotOf(501), 1000);
         },
         DTMPT_PLANE_POINT, 1, 2, 3},
        {"projection onto a line, far from its point",
         [](PartList& p) {
             // The foot of the perpendicular is 250 direction lengths from the line's point. The
             // line therefore counts as endless and the result is not cut off at a span near that
             // point.
             return new dtmF_FeatDatumPoint(&p.list, Line(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0)), Typed(250, 3, 4), 1000);
         },
         DTMPT_LINE_POINT, 250, 0, 0},
        {"a line too short to span: the point A",
         [](PartList& p) {
             // A true projection of (9, 9, 9) would be (9, 1, 1). The line is too short for that,
             // and the expected x is 1 + 100 x 4e-5 = 1.004, a point reached along the direction
             // from the line's own point. The feature still succeeds.
             return new dtmF_FeatDatumPoint(&p.list, Line(gsl_Point(1, 1, 1), gsl_Vector(4e-5, 0, 0)), Typed(9, 9, 9), 1000);
         },
         DTMPT_LINE_POINT, 1.004, 1, 1},
        {"offset (0, 0, 0)", [](PartList& p) { return new dtmF_FeatDatumPoint(&p.list, p.DotOf(501), 0, 0, 0, 1000); },
         DTMPT_POINT_OFFSET, 1, 2, 3},
        {"offset", [](PartList& p) { return new dtmF_FeatDatumPoint(&p.list, p.DotOf(501), 1, -1, 0.5, 1000); },
         DTMPT_POINT_OFFSET, 2, 1, 3.5},
    };
    for (const PointCase& c : cases) {
        PartList part;
        setUp(part);
        dtm_test::Capture err(aio_cerr);
        auto* f = static_cast<dtmF_FeatDatumPoint*>(part.list.Insert(c.make(part)));
        // The method is settled at construction, so it is checked before the first regeneration.
        EXPECT_EQ(f->Method(), c.method) << c.what;
        part.list.Regenerate();
        ASSERT_TRUE(f->IsOk(false)) << c.what;
        EXPECT_TRUE(err.Text().empty()) << c.what << ": " << err.Text();
        const dtu_DatumPoint* r = Result(part, *f);
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->InstanceId(), 1000u) << c.what;
        // The tolerance of 1e-7 is far below the 0.004 that separates the short line's result from
        // the line's own point.
        EXPECT_TRUE(Near(r->Point(), c.x, c.y, c.z, 1e-7)) << c.what;
    }
}

TEST(DtmFeatDatumPoint, ParametersAndEdits) {
    PartList part;
    part.Point(501, 1, 2, 3);
    auto* picked = static_cast<dtmF_FeatDatumPoint*>(part.list.Insert(new dtmF_FeatDatumPoint(&part.list, part.DotOf(501), 1000)));
    // A picked point follows its datum, so it offers no coordinates to edit, while the typed one
    // below does.
    EXPECT_FALSE(picked->HasParam("xValue"));
    EXPECT_TRUE(picked->HasFixInSpaceParam());
    EXPECT_EQ(picked->GetFeatureType(), 29);
    EXPECT_EQ(picked->NmrParentIDs(), 1);
    EXPECT_EQ(picked->GetNthParentID(1), 501u);

    auto* typed = static_cast<dtmF_FeatDatumPoint*>(part.list.Insert(new dtmF_FeatDatumPoint(&part.list, Typed(4, 5, 6), 1000)));
    EXPECT_EQ(typed->GetParamByName("xValue").label, "X-Value");
    // Only y is edited; x and z must keep the typed 4 and 6 in the result (4, -5, 6).
    typed->GetParamByName("yValue").value = -5;
    auto* offset = static_cast<dtmF_FeatDatumPoint*>(
        part.list.Insert(new dtmF_FeatDatumPoint(&part.list, part.DotOf(501), 1, 1, 1, 1000)));
    // The offsets are now (1, 1, 10), and from (1, 2, 3) that leads to (2, 3, 13).
    offset->GetParamByName("zOffset").value = 10;
    part.list.Regenerate();
    EXPECT_TRUE(Near(Result(part, *typed)->Point(), 4, -5, 6));
    EXPECT_TRUE(Near(Result(part, *offset)->Point(), 2, 3, 13));
}

TEST(DtmFeatDatumPoint, FailuresDescriptionsAndTheRecord) {
    PartList part;
    part.Point(501, 1, 2, 3);
    auto* f = static_cast<dtmF_FeatDatumPoint*>(part.list.Insert(new dtmF_FeatDatumPoint(&part.list, part.DotOf(501), 2, 0, 0, 1000)));
    // The first check builds the text through the translation calls, the second fixes the plain
    // wording that results when no translation applies.
    EXPECT_EQ(f->GetSpecDescription(), atr_TranslateFormat1("Datum point: %s", atr_TranslatedString("Offset From Point")).AsStdString());
    EXPECT_EQ(f->GetSpecDescription(), "Datum point: Offset From Point");
    EXPECT_EQ(f->GetDescription(), "Datum pt");
    part.list.Regenerate();
    ASSERT_TRUE(f->IsOk(false));

    dtm_test::Mdb mdb;
    std::unique_ptr<dtmF_FeatDatumPoint> read(mdb.RoundTrip<dtmF_FeatDatumPoint>(*f));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Method(), DTMPT_POINT_OFFSET);
    ASSERT_NE(read->DotRef(0), nullptr);
    // The datum reference must come back as its derived class and not as a bare gsl_Dot, which
    // would have lost its link to the record.
    EXPECT_EQ(read->DotRef(0)->DynTypeId(), dtmF_Dot::TypeId());
    EXPECT_EQ(read->DotRef(1), nullptr);
    EXPECT_EQ(read->PlaneRef(), nullptr);
    EXPECT_EQ(read->GetParamByName("xOffset").value, 2.0);

    // A copy has references of its own; an invalid method fails and says so under the flag.
    std::unique_ptr<ftr_Feature> copy(f->Copy());
    EXPECT_NE(static_cast<dtmF_FeatDatumPoint*>(copy.get())->DotRef(0), f->DotRef(0));
    // The feature had succeeded before, so the failure below can only come from the method number.
    f->SetMethodValue(9);
    EXPECT_EQ(f->GetSpecDescription(), "Datum point: ");
    dtm_test::Capture err(aio_cerr);
    {
        // The flag covers just this regeneration. Without it the same failure would leave the
        // error stream empty.
        dtm_test::DebugFlag flag(587, 2);
        part.list.Regenerate();
    }
    EXPECT_FALSE(f->IsOk(false));
    EXPECT_NE(err.Text().find("- Error - dtmF_FeatDatumPoint::Regenerate - invalid type"), std::string::npos);

    // A record whose method name is not in the table.
    EXPECT_THROW(std::unique_ptr<dtmF_FeatDatumPoint>(mdb.WriteAndRead<dtmF_FeatDatumPoint>([&](const cls_WriteVisitor& v) {
                     if (!v.StartWrite(dtmF_FeatDatumPoint::TypeId(), cls_Uid())) return;
                     // Nothing is written after the bad name, so the read has to stop at this
                     // field.
                     v.Write(cls_FieldHandle(0, "type"), "DTMPT_NOWHERE");
                 })),
                 omu_ValueErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
