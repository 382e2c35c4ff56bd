// Datum planes: each creation method regenerated against datum records of the part, the
// parameters, the description, the stored record, and the way results (and failures) reach the
// datum references of later features.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/aio/aio_Streams.h"
#include "app/omu/omu_ValueErrorException.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

using dtm_test::Near;
using dtm_test::PartList;

// The plane a feature wrote into the store, null when there is none.
const dtu_DatumPlane* Result(const PartList& part, const ftr_Feature& f) {
    // A record of another datum kind under this ID also gives null, not just a missing one.
    return dynamic_cast<const dtu_DatumPlane*>(part.store->GetDatum(f.GetID()));
}

// The feature is made by a function because each case runs in a part of its own: its references
// can only be built once that part holds its records. With ok false the six numbers are
// placeholders and are not read.
struct PlaneCase {
    const char* what;
    std::function<dtmF_FeatDatumPlane*(PartList&)> make;
    bool ok;
    double px, py, pz, nx, ny, nz;  // the expected point and unit normal
};

TEST(DtmFeatDatumPlane, EachMethodGivesItsPlane) {
    // Records the references read: points, an axis along x through (0, 0, 1), the plane z = 1.
    auto setUp = [](PartList& p) {
        // The ID of each record is chosen here by hand, and the cases below ask for their
        // references by these same numbers.
        p.Point(501, 0, 0, 0);
        p.Point(502, 2, 0, 0);
        p.Point(503, 0, 2, 0);
        p.Point(504, 4, 0, 0);
        p.Point(505, 0, 0, 0);  // coincides with 501
        p.Point(506, 3, 0, 1);  // on the axis
        p.Point(507, 0, 5, 1);
        p.Axis(510, gsl_Point(0, 0, 1), gsl_Vector(1, 0, 0));
        p.Plane(530, gsl_Point(0, 0, 1), gsl_Vector(0, 0, 1));
    };
    // Three points, taken as 503, 501, 502: (0, -2, 0) x (2, -2, 0) = (0, 0, 4), so the unit
    // normal is (0, 0, 1); another order could turn it round. Line and point: the line's direction
    // (1, 0, 0) crossed with (0, 5, 0), the way from its point to 507, gives (0, 0, 5) and again
    // (0, 0, 1). The negative offset moves the plane from z = 1 to z = -1 but leaves the normal's
    // sense alone.
    const PlaneCase cases[] = {
        {"plane through point", [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.PlaneOf(530), p.DotOf(502), 1000); },
         true, 2, 0, 0, 0, 0, 1},
        {"offset 0 is the base plane", [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.PlaneOf(530), 0.0, 1000); },
         true, 0, 0, 1, 0, 0, 1},
        {"negative offset goes against the normal",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.PlaneOf(530), -2.0, 1000); }, true, 0, 0, -1, 0, 0, 1},
        {"principal XZ offset 2",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, dtmF_PrincipalPlaneEnm(dtmF_XZPLANE), 2.0, 1000); },
         true, 0, 2, 0, 0, 1, 0},
        {"principal XY offset 0",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, dtmF_PrincipalPlaneEnm(dtmF_XYPLANE), 0.0, 1000); },
         true, 0, 0, 0, 0, 0, 1},
        {"principal unknown fails",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, dtmF_PrincipalPlaneEnm(dtmF_UNKNOWNPLANE), 0.0, 1000); },
         false, 0, 0, 0, 0, 0, 0},
        {"two coincident points fail",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.DotOf(501), p.DotOf(505), 1000); }, false, 0, 0, 0, 0, 0, 0},
        {"two points: midway, first to second",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.DotOf(502), p.DotOf(501), 1000); }, true, 1, 0, 0, -1, 0, 0},
        {"three collinear points fail",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.DotOf(501), p.DotOf(502), p.DotOf(504), 1000); }, false, 0,
         0, 0, 0, 0, 0},
        {"three points: through the first, (p2-p1)x(p3-p1)",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.DotOf(503), p.DotOf(501), p.DotOf(502), 1000); }, true, 0,
         2, 0, 0, 0, 1},
        {"line and point", [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.LineOf(510), p.DotOf(507), 1000); },
         true, 0, 5, 1, 0, 0, 1},
        {"point on the line fails",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.LineOf(510), p.DotOf(506), 1000); }, false, 0, 0, 0, 0, 0, 0},
        {"point and normal", [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.DotOf(507), p.LineOf(510), 1000); },
         true, 0, 5, 1, 1, 0, 0},
        {"rotation by 0 keeps the normal",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.PlaneOf(530), p.LineOf(510), 0.0, 1000); }, true, 0, 0, 1,
         0, 0, 1},
        {"rotation by 90 about a line in the plane",
         [](PartList& p) { return new dtmF_FeatDatumPlane(&p.list, p.PlaneOf(530), p.LineOf(510), 90.0, 1000); }, true, 0, 0, 1,
         0, -1, 0},
    };
    for (const PlaneCase& c : cases) {
        PartList part;
        // The records must be in the store before c.make runs, since the references it builds look
        // them up.
        setUp(part);
        dtm_test::Capture err(aio_cerr);
        ftr_Feature* f = part.list.Insert(c.make(part));
        part.list.Regenerate();
        EXPECT_EQ(f->IsOk(false), c.ok) << c.what;
        EXPECT_TRUE(err.Text().empty()) << c.what << ": " << err.Text();  // failures are silent
        const dtu_DatumPlane* r = Result(part, *f);
        if (!c.ok) {
            // A failed method must leave no record at all, and the rest of the pass, which
            // compares geometry, is skipped.
            EXPECT_EQ(r, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->InstanceId(), 1000u) << c.what;
        // The exact point is compared, not just one somewhere on the plane. For line and point it
        // is the picked point (0, 5, 1), not the line's own (0, 0, 1), although both lie on the
        // result.
        EXPECT_TRUE(Near(r->Point(), c.px, c.py, c.pz)) << c.what;
        EXPECT_TRUE(Near(r->Normal(), c.nx, c.ny, c.nz)) << c.what;
    }
}

TEST(DtmFeatDatumPlane, APointOffTheLineWithADegenerateNormalSaysSo) {
    // A line of the application's own (it keeps its direction when it regenerates) so short
    // that the cross product's weight falls below the tolerance while the point is off the line.
    PartList part;
    // With the line running through the origin, a direction of length 1e-3 and a distance of 1e-4
    // give a cross product of length 1e-7. The point is truly off the line, but the normal is too
    // short to be used.
    part.Point(507, 0, 1e-4, 0);
    auto* line = new gsl_StLine();
    line->SetDirection(gsl_Vector(1e-3, 0, 0));
    auto* plane = part.list.Insert(new dtmF_FeatDatumPlane(&part.list, line, part.DotOf(507), 1000));
    dtm_test::Capture err(aio_cerr);
    {
        // The inner block ends the flag before the second regeneration, while the capture goes on.
        // That is why the second check compares the whole text with what was there before and does
        // not expect it to be empty.
        dtm_test::DebugFlag flag(587, 2);
        part.list.Regenerate();
    }
    EXPECT_FALSE(plane->IsOk(false));
    EXPECT_NE(err.Text().find("The point lies on the edge. Can not construct Plane.\n"), std::string::npos) << err.Text();
    // Without the debug flag the failure is silent.
    const std::string before = err.Text();
    part.list.Regenerate();
    EXPECT_FALSE(plane->IsOk(false));
    EXPECT_EQ(err.Text(), before);
}

TEST(DtmFeatDatumPlane, ParametersDescriptionNameAndType) {
    PartList part;
    part.Plane(530, gsl_Point(0, 0, 1), gsl_Vector(0, 0, 1));
    part.Axis(510, gsl_Point(0, 0, 1), gsl_Vector(1, 0, 0));
    // Both features start with a value of 0, so whatever moves later comes from the parameter
    // edits and not from the constructors.
    auto* principal = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, dtmF_PrincipalPlaneEnm(dtmF_YZPLANE), 0.0, 1000)));
    auto* rotated = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, part.PlaneOf(530), part.LineOf(510), 0.0, 1000)));
    part.list.Regenerate();
    EXPECT_TRUE(Near(Result(part, *principal)->Point(), 0, 0, 0));

    // Only the parameter's value changes; no setter tells the feature. The next regeneration must
    // take the number from the parameter, not from a copy made at construction.
    principal->GetParamByName("offset").value = 2.0;
    rotated->GetParamByName("angle").value = 90.0;
    part.list.Regenerate();
    // The YZ plane has its normal along x, so an offset of 2 puts its point at (2, 0, 0).
    EXPECT_TRUE(Near(Result(part, *principal)->Point(), 2, 0, 0));
    // The angle is in degrees. Turning (0, 0, 1) about the x axis by 90 gives (0, -sin 90, cos 90)
    // = (0, -1, 0), which follows the right-hand rule about the line's direction.
    EXPECT_TRUE(Near(Result(part, *rotated)->Normal(), 0, -1, 0));

    // The offset from a principal plane counts as fixed in space, while the angle from another
    // datum does not.
    EXPECT_TRUE(principal->HasFixInSpaceParam());
    EXPECT_FALSE(rotated->HasFixInSpaceParam());
    EXPECT_EQ(principal->GetFeatureType(), 31);
    // The names are numbered in order of insertion, and planes made by different methods share one
    // count.
    EXPECT_EQ(principal->GetName(), "Datum plane-1");
    EXPECT_EQ(rotated->GetName(), "Datum plane-2");
    EXPECT_EQ(principal->GetDescription(), "Datum plane");
    EXPECT_EQ(principal->GetSpecDescription(), "Datum Plane: Offset From Principal Plane");
    EXPECT_EQ(rotated->GetSpecDescription(), "Datum Plane: Rotate From Plane");
    EXPECT_EQ(principal->GetParamByName("offset").label, "Offset");
    EXPECT_EQ(rotated->GetParamByName("angle").label, "Angle of Rotation");
    // The parents of the references are the feature's permanent parents.
    ASSERT_EQ(rotated->NmrParentIDs(), 2);
    // Parents are counted from 1 and come in the order of the constructor's arguments, the plane
    // before the line.
    EXPECT_EQ(rotated->GetNthParentID(1), 530u);
    EXPECT_EQ(rotated->GetNthParentID(2), 510u);
    EXPECT_TRUE(rotated->IsNthParentPermanent(1));

    // A method outside the table: no text, failure, ok false.
    principal->SetMethodValue(9);
    EXPECT_EQ(principal->GetSpecDescription(), "Datum Plane: ");
    EXPECT_FALSE(principal->Regenerate(&part.list, false));
    EXPECT_FALSE(principal->IsOk(false));
    // An earlier run had written a record for this feature, so null here means that the failure
    // took it out.
    EXPECT_EQ(Result(part, *principal), nullptr);
}

TEST(DtmFeatDatumPlane, StoredRecord) {
    PartList part;
    part.Point(501, 0, 0, 0);
    part.Point(502, 2, 0, 0);
    // Page 7 differs from the 1000 used elsewhere, so a page that was not read back could not pass
    // unnoticed.
    auto* plane =
        static_cast<dtmF_FeatDatumPlane*>(part.list.Insert(new dtmF_FeatDatumPlane(&part.list, part.DotOf(501), part.DotOf(502), 7)));
    auto* principal = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, dtmF_PrincipalPlaneEnm(dtmF_XZPLANE), 2.0, 1000)));
    // The features regenerate before they are written, so the outcome stored with them is that of
    // a real run.
    part.list.Regenerate();
    dtm_test::Mdb mdb;

    std::unique_ptr<dtmF_FeatDatumPlane> back(mdb.RoundTrip<dtmF_FeatDatumPlane>(*plane));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Method(), DTMPLN_TWO_POINT);
    // A method that uses no principal plane stores the unknown one, and the references it does not
    // use come back null.
    EXPECT_EQ(back->PrincipalPlane(), dtmF_UNKNOWNPLANE);
    EXPECT_EQ(back->PageNum(), 7u);
    EXPECT_TRUE(back->Ok());
    EXPECT_EQ(back->PlaneRef(), nullptr);
    EXPECT_EQ(back->LineRef(), nullptr);
    EXPECT_EQ(back->DotRef(2), nullptr);
    // The reference is held through a base pointer, so the cast checks that the record brings back
    // the derived class and not just a point.
    ASSERT_NE(dynamic_cast<const dtmF_Dot*>(back->DotRef(0)), nullptr);
    EXPECT_TRUE(Near(back->DotRef(1)->GetPoint(), 2, 0, 0));
    EXPECT_EQ(back->DatumUid(), plane->DatumUid());

    std::unique_ptr<dtmF_FeatDatumPlane> principalBack(mdb.RoundTrip<dtmF_FeatDatumPlane>(*principal));
    EXPECT_EQ(principalBack->PrincipalPlane(), dtmF_XZPLANE);
    EXPECT_DOUBLE_EQ(principalBack->GetParamByName("offset").value, 2.0);

    // A name outside its table fails the read with the enumeration's text.
    for (const char* field : {"type", "princ_plane"}) {
        // Rebuilds the record by hand in the order the reader expects: the base class part first,
        // then the two enumeration names. On each pass one of the names is bad and the other good,
        // so the exception can be laid to the field under test.
        auto write = [&](const cls_WriteVisitor& v) {
            if (!v.StartWrite(dtmF_FeatDatumPlane::TypeId(), cls_Uid())) return;
            {
                // The inner block ends the base visitor before the class's own fields are written.
                cls_WriteVisitor base(v, dtmF_FeatDatum::TypeId());
                // The qualified call writes only the base class's fields; a plain virtual call
                // would write the whole plane, good names included.
                plane->dtmF_FeatDatum::DBWrite(base);
            }
            const bool badType = std::string(field) == "type";
            v.Write(cls_FieldHandle(0, "type"), badType ? "DTMPLN_NONE" : "DTMPLN_TWO_POINT");
            v.Write(cls_FieldHandle(1, "princ_plane"), badType ? "UNKNOWNPLANE" : "WPLANE");
        };
        try {
            // The delete matters only if the read wrongly succeeds; it frees the object before the
            // failure is reported.
            delete mdb.WriteAndRead<dtmF_FeatDatumPlane>(write);
            ADD_FAILURE() << field << ": a bad name was read";
        } catch (const omu_ValueErrorException& e) {
            // Only the start of the message is compared, because the rejected name and the
            // permitted ones differ between the two enumerations.
            EXPECT_NE(e.AsString().AsStdString().find("omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: "),
                      std::string::npos)
                << e.AsString();
        }
    }
}

TEST(DtmFeatDatumPlane, ResultsReachLaterReferencesInTheSameRun) {
    PartList part;
    auto* base = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, dtmF_PrincipalPlaneEnm(dtmF_XYPLANE), 1.0, 1000)));
    // The base has to be regenerated first: the reference made next needs its record in the store.
    part.list.Regenerate();
    // A plane offset by 2 from the first, through a reference to its record.
    auto* offset = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, part.PlaneOf(base->GetID()), 2.0, 1000)));
    base->GetParamByName("offset").value = 5.0;
    part.list.Regenerate();
    ASSERT_TRUE(offset->IsOk(false));
    // The base now lies at 5 and the offset adds 2, which makes 7. Had the follower used the
    // record of the run before, the answer would be 1 + 2 = 3, so the base must run and write its
    // record before the follower reads it.
    EXPECT_TRUE(Near(Result(part, *offset)->Point(), 0, 0, 7));
}

TEST(DtmFeatDatumPlane, AFailedPlaneTakesItsRecordAndItsFollowersDown) {
    PartList part;
    part.Point(501, 0, 0, 0);
    part.Point(502, 2, 0, 0);
    auto* mid = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, part.DotOf(501), part.DotOf(502), 1000)));
    part.list.Regenerate();
    auto* follower = static_cast<dtmF_FeatDatumPlane*>(
        part.list.Insert(new dtmF_FeatDatumPlane(&part.list, part.PlaneOf(mid->GetID()), 1.0, 1000)));
    part.list.Regenerate();
    ASSERT_TRUE(follower->IsOk(false));

    // Putting a point under an ID already in use replaces the record; neither plane feature is
    // touched.
    part.Point(502, 0, 0, 0);  // the two points now coincide
    const ftr_RegenerationResult run = part.list.Regenerate();
    EXPECT_FALSE(mid->IsOk(false));
    EXPECT_EQ(Result(part, *mid), nullptr);
    EXPECT_FALSE(follower->IsOk(false));
    // The follower's own data is still good, but the plane it refers to has gone, so it fails in
    // the same run. The IDs are listed in the order of regeneration, cause before consequence.
    EXPECT_EQ(run.failed, (std::vector<unsigned>{mid->GetID(), follower->GetID()}));

    // The next successful regeneration writes it again.
    part.Point(502, 4, 0, 0);
    // The midpoint of (0, 0, 0) and (4, 0, 0) is (2, 0, 0). The follower recovers as well, without
    // an edit of its own, so a failure does not stick once the inputs are good again.
    part.list.Regenerate();
    EXPECT_TRUE(follower->IsOk(false));
    EXPECT_TRUE(Near(Result(part, *mid)->Point(), 2, 0, 0));
}

TEST(DtmFeatDatumPlane, WithoutAStoreRegenerationFails) {
    // No PartList is made in this test, so the module is started by hand before the first feature
    // is built.
    dtm_test::StartModule();
    ftr_FeatureList bare;
    auto* plane = bare.Insert(new dtmF_FeatDatumPlane(&bare, dtmF_PrincipalPlaneEnm(dtmF_XYPLANE), 0.0, 1000));
    // The principal plane needs no references and would succeed elsewhere; what fails here is that
    // there is no store to take the result. The run must end in an ordinary failed state and not
    // in a crash.
    bare.Regenerate();
    EXPECT_FALSE(plane->IsOk(false));
    EXPECT_TRUE(plane->IsFailed());
}

}  // namespace

}  // namespace CAE_TEST_FILE
