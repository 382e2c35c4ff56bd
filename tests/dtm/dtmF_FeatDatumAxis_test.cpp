// Datum axes: each creation method regenerated against datum records of the part, the
// rotations and their parameter, the warning of the circle through three points and the stored
// record with its arrays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/omu/omu_ValueErrorException.h"
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

using dtm_test::Near;
using dtm_test::PartList;

// Collects the warnings the work-in-progress service posts.
class Warnings : public cmdC_WIPSink {
public:
    // The object is the sink from construction to destruction, so it has to exist before the
    // regeneration it watches. The service has one sink at a time here: a second object would take
    // over, and the destructor leaves none set.
    Warnings() { cmdC_WIP::Get().SetSink(this); }
    ~Warnings() override { cmdC_WIP::Get().SetSink(nullptr); }
    // Other kinds of event are dropped, so an empty list means no warning and not that nothing was
    // posted.
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kWarning) texts.push_back(e.text.AsStdString());
    }
    std::vector<std::string> texts;
};

// Null covers both a missing record and a record that is not an axis, because the cast of a null
// pointer is null too.
const dtu_DatumAxis* Result(const PartList& part, const ftr_Feature& f) {
    return dynamic_cast<const dtu_DatumAxis*>(part.store->GetDatum(f.GetID()));
}

const char* const kCollinear = "Selected points are collinear. Cannot create axis.";

// One row of the table. The two flags have defaults, so a row may end after its six numbers.
struct AxisCase {
    const char* what;
    // A function and not a finished feature, because the references it needs can be made only once
    // the part has its points, planes and lines.
    std::function<dtmF_FeatDatumAxis*(PartList&)> make;
    bool ok;
    double px, py, pz, dx, dy, dz;  // expected point and unit direction (sign free when dz says so)
    bool warned = false;
    // Set for the circles, whose normal may point either way. This flag alone frees the sign; dz
    // plays no part in that.
    bool eitherSense = false;
};

TEST(DtmFeatDatumAxis, EachMethodGivesItsAxis) {
    // Fills each fresh part with the same records, and the rows below refer to them by ID.
    auto setUp = [](PartList& p) {
        p.Point(501, 0, 0, 0);
        p.Point(502, 2, 0, 0);
        p.Point(503, 0, 0, 0);  // coincides with 501
        p.Point(504, 4, 0, 0);  // collinear with 501 and 502
        // on the circle of radius 5 about (0, 0, 5) in the plane z = 5
        p.Point(511, 5, 0, 5);
        p.Point(512, 0, 5, 5);
        p.Point(513, -5, 0, 5);
        // on the circle of radius 5 about the origin in the plane x = 0
        p.Point(521, 0, 5, 0);
        p.Point(522, 0, 0, 5);
        p.Point(523, 0, -5, 0);
        // not collinear for the core-geometry check, but spanning next to no area
        p.Point(531, 0, 0, 0);
        p.Point(532, 1e-3, 0, 0);
        // With legs of 1e-3 and 1e-4 at a right angle, the triangle has an area of only 5e-8,
        // which is what the warned case needs.
        p.Point(533, 0, 1e-4, 0);
        p.Point(540, 7, 8, 9);
        p.Plane(550, gsl_Point(1, 0, 0), gsl_Vector(1, 0, 0));
        p.Plane(551, gsl_Point(0, 2, 0), gsl_Vector(0, 1, 0));
        // The normal is opposite to that of plane 550, so the pair tests that planes facing each
        // other still count as parallel.
        p.Plane(552, gsl_Point(3, 0, 0), gsl_Vector(-1, 0, 0));
        p.Axis(560, gsl_Point(0, 0, 1), gsl_Vector(0, 1, 0));
    };
    // Returns a factory for one principal axis. The inner function copies a, since it runs long
    // after this call has returned.
    auto principal = [](dtmF_PrincipalAxis a) {
        return [a](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, dtmF_PrincipalAxisEnm(a), 1000); };
    };
    // The two-point row names 502 before 501, so the axis runs from (2, 0, 0) to the origin:
    // midpoint (1, 0, 0), direction -x. In the last row the line's point (0, 0, 1) lies at (-2, 0,
    // 1) from the centre (2, 0, 0). A quarter turn about z takes that to (0, -2, 1), which is (2,
    // -2, 1) in the part, and turns the direction y into -x.
    const AxisCase cases[] = {
        {"principal X", principal(dtmF_XAXIS), true, 0, 0, 0, 1, 0, 0},
        {"principal Y", principal(dtmF_YAXIS), true, 0, 0, 0, 0, 1, 0},
        {"principal Z", principal(dtmF_ZAXIS), true, 0, 0, 0, 0, 0, 1},
        {"principal unknown fails", principal(dtmF_UNKNOWNAXIS), false, 0, 0, 0, 0, 0, 0},
        {"two coincident points fail",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.DotOf(501), p.DotOf(503), 1000); }, false, 0, 0, 0, 0, 0, 0},
        {"two points: midpoint, first to second",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.DotOf(502), p.DotOf(501), 1000); }, true, 1, 0, 0, -1, 0, 0},
        {"circle in z = 5 (XY solve)",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.DotOf(511), p.DotOf(512), p.DotOf(513), 1000); }, true, 0,
         0, 5, 0, 0, 1, false, true},
        {"circle in x = 0 (YZ solve)",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.DotOf(521), p.DotOf(522), p.DotOf(523), 1000); }, true, 0,
         0, 0, 1, 0, 0, false, true},
        {"collinear for the core geometry: silent",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.DotOf(501), p.DotOf(502), p.DotOf(504), 1000); }, false, 0,
         0, 0, 0, 0, 0},
        {"collinear only within the tolerance: warned",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.DotOf(531), p.DotOf(532), p.DotOf(533), 1000); }, false, 0,
         0, 0, 0, 0, 0, true},
        {"planes x = 1 and y = 2",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.PlaneOf(550), p.PlaneOf(551), 1000); }, true, 1, 2, 0, 0, 0,
         1},
        {"parallel planes fail",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.PlaneOf(550), p.PlaneOf(552), 1000); }, false, 0, 0, 0, 0, 0,
         0},
        {"through a line", [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.LineOf(560), 1000); }, true, 0, 0, 1, 0, 1,
         0},
        {"normal to a plane through a point",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.PlaneOf(551), p.DotOf(540), 1000); }, true, 7, 8, 9, 0, 1, 0},
        {"parallel to a line through a point",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.LineOf(560), p.DotOf(540), 1000); }, true, 7, 8, 9, 0, 1, 0},
        {"line rotated by 0 about a line",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.LineOf(560), p.LineOf(560), 0.0, 1000); }, true, 0, 0, 1, 0,
         1, 0},
        {"line rotated about a point: about global Z",
         [](PartList& p) { return new dtmF_FeatDatumAxis(&p.list, p.LineOf(560), p.DotOf(502), 90.0, 1000); }, true, 2, -2, 1,
         -1, 0, 0},
    };
    for (const AxisCase& c : cases) {
        // Each case gets its own part and its own sink, so a failed feature or a posted warning
        // cannot reach the next one.
        PartList part;
        setUp(part);
        Warnings warnings;
        // make runs only now, after setUp has created the records that it looks up.
        ftr_Feature* f = part.list.Insert(c.make(part));
        part.list.Regenerate();
        EXPECT_EQ(f->IsOk(false), c.ok) << c.what;
        // Checked for every case, so a good axis or a silent failure that posts a warning is
        // caught too.
        EXPECT_EQ(warnings.texts, c.warned ? std::vector<std::string>{kCollinear} : std::vector<std::string>{}) << c.what;
        const dtu_DatumAxis* r = Result(part, *f);
        // A feature that failed must leave no record behind, and there is then no geometry to
        // compare.
        if (!c.ok) {
            EXPECT_EQ(r, nullptr) << c.what;
            continue;
        }
        // This one stops the whole test and not just the case, since r is used directly below.
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_TRUE(Near(r->Point(), c.px, c.py, c.pz, 1e-7)) << c.what;
        const gsl_Vector& d = r->Direction();
        // A negative dot product means the axis came out the other way round; the expected
        // direction is then negated before the comparison.
        const bool flipped = c.eitherSense && d.Dot(gsl_Vector(c.dx, c.dy, c.dz)) < 0;
        EXPECT_TRUE(flipped ? Near(d, -c.dx, -c.dy, -c.dz, 1e-7) : Near(d, c.dx, c.dy, c.dz, 1e-7)) << c.what;
    }
}

TEST(DtmFeatDatumAxis, RotationsAndTheirAngle) {
    PartList part;
    part.Axis(560, gsl_Point(0, 0, 1), gsl_Vector(0, 1, 0));  // line 1: along y through (0, 0, 1)
    part.Axis(561, gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1));  // the z axis, which line 1 does not meet
    part.Axis(562, gsl_Point(5, 0, 0), gsl_Vector(0, 0, 1));  // vertical, through (5, 0, 0)
    part.Point(570, 0, 0, 0);
    auto* aboutLine = static_cast<dtmF_FeatDatumAxis*>(
        part.list.Insert(new dtmF_FeatDatumAxis(&part.list, part.LineOf(560), part.LineOf(561), 0.0, 1000)));
    // A vertical line turned about a point stays vertical: the turn is about global Z.
    auto* vertical = static_cast<dtmF_FeatDatumAxis*>(
        part.list.Insert(new dtmF_FeatDatumAxis(&part.list, part.LineOf(562), part.DotOf(570), 90.0, 1000)));
    part.list.Regenerate();
    EXPECT_TRUE(Near(Result(part, *aboutLine)->Point(), 0, 0, 1));
    EXPECT_TRUE(Near(Result(part, *aboutLine)->Direction(), 0, 1, 0));
    // A quarter turn about global z through the origin takes (5, 0, 0) to (0, 5, 0).
    EXPECT_TRUE(Near(Result(part, *vertical)->Point(), 0, 5, 0, 1e-9));
    EXPECT_TRUE(Near(Result(part, *vertical)->Direction(), 0, 0, 1));

    // The value is written into the feature's own parameter and shows in the record only after the
    // next regeneration.
    aboutLine->GetParamByName("angle").value = 90.0;
    part.list.Regenerate();
    // Turned by 90 degrees about z, the direction y becomes -x.
    EXPECT_TRUE(Near(Result(part, *aboutLine)->Direction(), -1, 0, 0, 1e-9));
    EXPECT_EQ(aboutLine->GetSpecDescription(), "Datum Axis: Rotate from Line");
    // The text names what is rotated, so a turn about a point reads the same as one about a line.
    EXPECT_EQ(vertical->GetSpecDescription(), "Datum Axis: Rotate from Line");
    EXPECT_EQ(aboutLine->GetParamByName("angle").label, "Angle of Rotation");
}

TEST(DtmFeatDatumAxis, MethodNamesTypeAndSlots) {
    PartList part;
    part.Axis(560, gsl_Point(0, 0, 1), gsl_Vector(0, 1, 0));
    auto* cylinderAxis = new gsl_StLine();
    // The number set on the line is what separates the two methods below: ofCylinder and ofEdge
    // use the same constructor, yet one reports DTMAXIS_CYL_FACE and the other DTMAXIS_THRU_EDGE.
    cylinderAxis->SetMethod(2);  // the axis of a cone or cylinder
    std::unique_ptr<dtmF_FeatDatumAxis> ofCylinder(new dtmF_FeatDatumAxis(&part.list, cylinderAxis, 1000));
    std::unique_ptr<dtmF_FeatDatumAxis> ofEdge(new dtmF_FeatDatumAxis(&part.list, part.LineOf(560), 1000));
    std::unique_ptr<dtmF_FeatDatumAxis> principal(
        new dtmF_FeatDatumAxis(&part.list, dtmF_PrincipalAxisEnm(dtmF_ZAXIS), 1000));
    EXPECT_EQ(ofCylinder->Method(), DTMAXIS_CYL_FACE);
    EXPECT_EQ(ofEdge->Method(), DTMAXIS_THRU_EDGE);
    EXPECT_TRUE(principal->HasFixInSpaceParam());
    EXPECT_FALSE(ofEdge->HasFixInSpaceParam());
    EXPECT_EQ(principal->GetFeatureType(), 30);
    EXPECT_EQ(principal->DatumType(), 2);
    EXPECT_EQ(principal->GetDescription(), "Datum axis");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(principal->GetName().rfind("Datum axis-", 0), 0u);
    EXPECT_EQ(ofCylinder->GetSpecDescription(), "Datum Axis: Axis of Cylinder");
    EXPECT_EQ(ofEdge->NmrParentIDs(), 1);
    // Parents are numbered from 1, and the ID is that of the record the line was taken from.
    EXPECT_EQ(ofEdge->GetNthParentID(1), 560u);
}

TEST(DtmFeatDatumAxis, StoredRecordKeepsEverySlotAndTheArrayIdentities) {
    PartList part;
    part.Point(501, 0, 0, 0);
    part.Point(502, 2, 0, 0);
    std::unique_ptr<dtmF_FeatDatumAxis> axis(new dtmF_FeatDatumAxis(&part.list, part.DotOf(501), part.DotOf(502), 1000));
    dtm_test::Mdb mdb;
    std::unique_ptr<dtmF_FeatDatumAxis> back(mdb.RoundTrip<dtmF_FeatDatumAxis>(*axis));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Method(), DTMAXIS_TWO_VTX);
    EXPECT_EQ(back->PrincipalAxis(), dtmF_UNKNOWNAXIS);
    // Slots that the two-point method does not use must come back null.
    EXPECT_EQ(back->PlaneRef(0), nullptr);
    EXPECT_EQ(back->PlaneRef(1), nullptr);
    EXPECT_EQ(back->LineRef(0), nullptr);
    EXPECT_EQ(back->DotRef(2), nullptr);
    // The reference must return as its real type, and in its own slot: slot 1 holds the second
    // point, 502.
    ASSERT_NE(dynamic_cast<const dtmF_Dot*>(back->DotRef(1)), nullptr);
    EXPECT_TRUE(Near(back->DotRef(1)->GetPoint(), 2, 0, 0));
    // All six array identities are compared, including those of arrays whose slots are empty in
    // this method.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->ArrayUid(i), axis->ArrayUid(i)) << i;
    // A second write of what was read keeps the identities again.
    std::unique_ptr<dtmF_FeatDatumAxis> again(mdb.RoundTrip<dtmF_FeatDatumAxis>(*back));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(again->ArrayUid(i), axis->ArrayUid(i)) << i;
    // The regeneration of what was read gives the same axis.
    auto* readAxis = part.list.Insert(back.release());
    part.list.Regenerate();
    EXPECT_TRUE(Near(Result(part, *readAxis)->Point(), 1, 0, 0));

    // A principal axis stores its axis; names outside the tables fail the read.
    std::unique_ptr<dtmF_FeatDatumAxis> principal(new dtmF_FeatDatumAxis(&part.list, dtmF_PrincipalAxisEnm(dtmF_YAXIS), 1000));
    std::unique_ptr<dtmF_FeatDatumAxis> principalBack(mdb.RoundTrip<dtmF_FeatDatumAxis>(*principal));
    EXPECT_EQ(principalBack->PrincipalAxis(), dtmF_YAXIS);
    // One bad name at a time: first a wrong type with a valid axis, then a valid type with a wrong
    // axis. Each error can then come from one field only.
    for (bool badType : {true, false}) {
        auto write = [&](const cls_WriteVisitor& v) {
            if (!v.StartWrite(dtmF_FeatDatumAxis::TypeId(), cls_Uid())) return;
            {
                // The base part is written through its own visitor, whose life ends with the
                // block, before the two fields of this class go out through v.
                cls_WriteVisitor base(v, dtmF_FeatDatum::TypeId());
                axis->dtmF_FeatDatum::DBWrite(base);
            }
            v.Write(cls_FieldHandle(0, "type"), badType ? "DTMAXIS_BENT" : "DTMAXIS_TWO_VTX");
            v.Write(cls_FieldHandle(1, "princ_axis"), badType ? "XAXIS" : "WAXIS");
        };
        try {
            // The read is expected to throw, so the delete matters only if a feature does come
            // back; the next line then reports it.
            delete mdb.WriteAndRead<dtmF_FeatDatumAxis>(write);
            ADD_FAILURE() << "a bad name was read";
        } catch (const omu_ValueErrorException& e) {
            // The message must quote the rejected name followed by the permitted ones. For the
            // type only the first permitted name is compared, for the axis the full list of four.
            EXPECT_NE(e.AsString().AsStdString().find(badType ? "DTMAXIS_BENT  Permissible: DTMAXIS_PRINC_AXIS"
                                                               : "WAXIS  Permissible: XAXIS, YAXIS, ZAXIS, UNKNOWNAXIS"),
                      std::string::npos)
                << e.AsString();
        }
    }
}

TEST(DtmFeatDatumAxis, ResultsReachLaterLineReferences) {
    PartList part;
    part.Point(540, 7, 8, 9);
    auto* x = static_cast<dtmF_FeatDatumAxis*>(
        part.list.Insert(new dtmF_FeatDatumAxis(&part.list, dtmF_PrincipalAxisEnm(dtmF_XAXIS), 1000)));
    // x is regenerated before LineOf is asked for its ID, so that its record is there to refer to.
    part.list.Regenerate();
    auto* parallel = part.list.Insert(new dtmF_FeatDatumAxis(&part.list, part.LineOf(x->GetID()), part.DotOf(540), 1000));
    part.list.Regenerate();
    // Parallel to the principal X axis, so the direction is x although the line passes through (7,
    // 8, 9).
    EXPECT_TRUE(Near(Result(part, *parallel)->Direction(), 1, 0, 0));
    // Suppressing the first takes its record away; the second then fails in the same run.
    x->Suppress(true);
    part.list.Regenerate();
    EXPECT_FALSE(parallel->IsOk(false));
    // This feature had a record after the previous run, so null shows that a failure also removes
    // the old result.
    EXPECT_EQ(Result(part, *parallel), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
