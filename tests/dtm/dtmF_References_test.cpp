// The references to datums: points, lines and planes read again from the datum store of their
// instance, moved by the instance's placement, and what they do when the datum is gone.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/dtf/dtf_HitRecord.h"
#include "app/gsl/gsl_Matrix.h"
#include "dtm_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

using dtm_test::Near;
using dtm_test::PartList;

TEST(DtmDot, ParentsMethodsAndRegeneration) {
    PartList part;
    part.Point(501, 1, 2, 3);
    const auto& record = dynamic_cast<const dtu_DatumPoint&>(*part.store->GetDatum(501));
    for (unsigned instance : {1000u, 0u}) {
        dtmF_Dot own(record, instance);
        ASSERT_EQ(own.NumParentIds(), 1);
        EXPECT_EQ(own.GetParentId(0), 501u) << instance;  // the datum feature itself
    }
    dtmF_Dot inInstance(record, 7);
    EXPECT_EQ(inInstance.GetParentId(0), 7u);  // the instance
    EXPECT_THROW(inInstance.GetParentId(1), std::out_of_range);

    // The point follows the record; a copy keeps the id.
    dtmF_Dot dot(record, 1000);
    part.Point(501, 4, 5, 6);
    ASSERT_TRUE(dot.Regenerate(&part.list));
    EXPECT_TRUE(Near(dot.GetPoint(), 4, 5, 6));
    std::unique_ptr<gsl_Dot> copy(dot.Copy());
    EXPECT_EQ(static_cast<dtmF_Dot&>(*copy).Uid(), dot.Uid());

    // Another method, a missing datum and a missing store all answer false and keep the point.
    // (The store replaced the record the dots were made from: read it again.)
    dtmF_Dot other(dynamic_cast<const dtu_DatumPoint&>(*part.store->GetDatum(501)), 1000);
    other.SetMethod(gsl_DOT_MODEL_VERTEX);
    EXPECT_FALSE(other.Regenerate(&part.list));
    part.store->DeleteDatum(501, false);
    EXPECT_FALSE(dot.Regenerate(&part.list));
    EXPECT_TRUE(Near(dot.GetPoint(), 4, 5, 6));
    ftr_FeatureList bare;
    EXPECT_FALSE(dot.Regenerate(&bare));
    EXPECT_FALSE(dot.Regenerate(nullptr));
    EXPECT_TRUE(Near(dot.GetPoint(), 4, 5, 6));
}

TEST(DtmDot, CsysOriginFollowsTheInstancePlacement) {
    PartList part;
    auto* instanceStore = new ftr_EvaluatedDatum(7);
    part.list.GetEvaluatedRep().SetData(7, instanceStore);
    instanceStore->AddCsysDatum(dtu_DatumCsys(601, 7, gsl_Point(1, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0),
                                              gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN));
    part.list.GetEvaluatedRep().SetTransform(7, gsl_Matrix::Translation(gsl_Vector(0, 10, 0)));
    dtmF_Dot origin(dynamic_cast<const dtu_DatumCsys&>(*instanceStore->GetDatum(601)), 7);
    EXPECT_EQ(origin.GetMethod(), gsl_DOT_CSYS_ORIGIN);
    ASSERT_TRUE(origin.Regenerate(&part.list));
    EXPECT_TRUE(Near(origin.GetPoint(), 1, 10, 0));
}

TEST(DtmStLine, AxisAndCsysAxesWithFlip) {
    PartList part;
    part.Axis(510, gsl_Point(1, 1, 0), gsl_Vector(0, 0, 2));
    part.store->AddCsysDatum(dtu_DatumCsys(520, 1000, gsl_Point(5, 0, 0), gsl_Vector(0, 1, 0), gsl_Vector(-1, 0, 0),
                                           gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN));
    const struct {
        dtf_HitRecord hit;
        bool flip;
        int method;
        double px, py, pz, dx, dy, dz;
    } cases[] = {
        {dtf_HitRecord(dtu_DATUM_AXIS, 510, 1000), false, 3, 1, 1, 0, 0, 0, 1},
        {dtf_HitRecord(dtu_DATUM_AXIS, 510, 1000), true, 3, 1, 1, 0, 0, 0, -1},
        {dtf_HitRecord(dtu_DATUM_CSYS, 520, 1000, gdy_CSYS_X_AXIS), false, 7, 5, 0, 0, 0, 1, 0},
        {dtf_HitRecord(dtu_DATUM_CSYS, 520, 1000, gdy_CSYS_Y_AXIS), true, 7, 5, 0, 0, 1, 0, 0},
        {dtf_HitRecord(dtu_DATUM_CSYS, 520, 1000, gdy_CSYS_Z_AXIS), false, 7, 5, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        dtmF_StLine line(part.list, c.hit, c.flip);  // regenerates at once
        EXPECT_EQ(line.GetMethod(), c.method);
        EXPECT_TRUE(line.IsDefined());
        EXPECT_TRUE(Near(line.PointOn(), c.px, c.py, c.pz)) << c.hit.GetCsysAxis();
        EXPECT_TRUE(Near(line.Direction(), c.dx, c.dy, c.dz)) << c.hit.GetCsysAxis() << " flip " << c.flip;
        EXPECT_EQ(line.ParentIds(), std::vector<unsigned>{c.hit.GetDatumId()});
        std::unique_ptr<gsl_StLine> copy(line.Copy());
        EXPECT_EQ(static_cast<dtmF_StLine&>(*copy).Uid(), line.Uid());
    }

    // A datum that is gone: false, ok cleared, the line unchanged.
    dtmF_StLine line(part.list, cases[0].hit, false);
    part.store->DeleteDatum(510, false);
    EXPECT_FALSE(line.Regenerate(&part.list));
    EXPECT_FALSE(line.IsDefined());
    EXPECT_TRUE(Near(line.PointOn(), 1, 1, 0));
    EXPECT_TRUE(Near(line.Direction(), 0, 0, 1));
    // A reference to a datum in another instance has the instance as its parent.
    dtmF_StLine elsewhere(part.list, dtf_HitRecord(dtu_DATUM_AXIS, 510, 7), false);
    EXPECT_EQ(elsewhere.ParentIds(), std::vector<unsigned>{7});
    EXPECT_FALSE(elsewhere.IsDefined());  // instance 7 has no store
}

TEST(DtmPlane, CentroidFromTheRecordAndAfterAMove) {
    PartList part;
    part.Plane(530, gsl_Point(0, 0, 3), gsl_Vector(0, 0, 1));
    std::unique_ptr<dtmF_Plane> plane(part.PlaneOf(530));
    EXPECT_EQ(plane->GetMethod(), gsl_PLANE_DATUM_PLANE);
    EXPECT_EQ(plane->ParentIds(), std::vector<unsigned>{530});
    EXPECT_TRUE(Near(plane->StoredCentroid(), 0, 0, 3));  // the record's box centre, on the plane
    ASSERT_NE(plane->CentroidLocal(), nullptr);

    // Reset, then the part moves: the next regeneration puts the centroid where the instance
    // takes the local one.
    plane->ResetCentroid(gsl_Point(2, 2, 3), &part.list);
    part.list.GetEvaluatedRep().SetTransform(1000, gsl_Matrix::Translation(gsl_Vector(10, 0, 0)));
    ASSERT_TRUE(plane->Regenerate(&part.list));
    EXPECT_TRUE(Near(plane->StoredCentroid(), 12, 2, 3));
    EXPECT_TRUE(Near(plane->PointOn(), 10, 0, 3));

    // Centroid projects the stored centroid onto the current plane.
    part.list.GetEvaluatedRep().SetTransform(1000, gsl_Matrix());
    part.Plane(530, gsl_Point(0, 0, 5), gsl_Vector(0, 0, 1));
    dtmF_Plane moved(*plane);
    moved.SetPointOn(gsl_Point(0, 0, 5));
    EXPECT_TRUE(Near(moved.Centroid(), 12, 2, 5));

    // A copy draws a fresh id; assignment keeps the target's.
    EXPECT_NE(moved.Uid(), plane->Uid());
    dtmF_Plane target;
    const cls_Uid targetId = target.Uid();
    target = *plane;
    EXPECT_EQ(target.Uid(), targetId);
    EXPECT_TRUE(Near(target.StoredCentroid(), 12, 2, 3));

    // Gone from the store: false, ok cleared, plane and centroid unchanged.
    part.store->DeleteDatum(530, false);
    EXPECT_FALSE(plane->Regenerate(&part.list));
    EXPECT_FALSE(plane->IsDefined());
    EXPECT_TRUE(Near(plane->StoredCentroid(), 12, 2, 3));
    EXPECT_TRUE(Near(plane->PointOn(), 10, 0, 3));
    // A wrong method fails the same way.
    dtmF_Plane wrong(*plane);
    wrong.SetMethod(5);
    EXPECT_FALSE(wrong.Regenerate(&part.list));
}

// A plane reference as an older record holds it: no "centroidLocal".
dtmF_Plane* ReadWithoutLocalCentroid(dtm_test::Mdb& mdb, const gsl_Point& centroid) {
    gsl_Plane base;
    base.SetMethod(gsl_PLANE_DATUM_PLANE);
    base.SetDefined(true);
    return mdb.WriteAndRead<dtmF_Plane>([&](const cls_WriteVisitor& v) {
        if (!v.StartWrite(dtmF_Plane::TypeId(), cls_Uid())) return;
        {
            cls_WriteVisitor b(v, gsl_Plane::TypeId());
            base.DBWrite(b);
        }
        v.Write(cls_FieldHandle(0, "datum_id"), 540);
        v.Write(cls_FieldHandle(1, "instId"), 1000u);
        v.WriteObject(cls_FieldHandle(2, "centroid"), &centroid);
    });
}

TEST(DtmPlane, ReadWithoutALocalCentroid) {
    PartList part;
    part.Plane(540, gsl_Point(1, 0, 0), gsl_Vector(1, 0, 0));
    part.list.GetEvaluatedRep().SetTransform(1000, gsl_Matrix::Translation(gsl_Vector(0, 0, 1)));
    dtm_test::Mdb mdb;

    // The first regeneration makes the local centroid from the current one (moved back by the
    // placement), and places the centroid from it again.
    std::unique_ptr<dtmF_Plane> read(ReadWithoutLocalCentroid(mdb, gsl_Point(1, 5, 5)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CentroidLocal(), nullptr);
    ASSERT_TRUE(read->Regenerate(&part.list));
    ASSERT_NE(read->CentroidLocal(), nullptr);
    EXPECT_TRUE(Near(*read->CentroidLocal(), 1, 5, 4));
    EXPECT_TRUE(Near(read->StoredCentroid(), 1, 5, 5));
    EXPECT_TRUE(Near(read->PointOn(), 1, 0, 1));

    // A reset before any regeneration creates it from the given point.
    std::unique_ptr<dtmF_Plane> reset(ReadWithoutLocalCentroid(mdb, gsl_Point(1, 5, 5)));
    reset->ResetCentroid(gsl_Point(1, 2, 3), &part.list);
    ASSERT_NE(reset->CentroidLocal(), nullptr);
    EXPECT_TRUE(Near(*reset->CentroidLocal(), 1, 2, 2));
    EXPECT_TRUE(Near(reset->StoredCentroid(), 1, 2, 3));
}

TEST(DtmReferences, RecordsReadBackAsTheirOwnClasses) {
    dtm_test::StartModule();
    PartList part;
    part.Point(501, 1, 2, 3);
    part.Plane(530, gsl_Point(0, 0, 3), gsl_Vector(0, 0, 1));
    part.Axis(510, gsl_Point(1, 1, 0), gsl_Vector(0, 0, 1));
    dtm_test::Mdb mdb;

    std::unique_ptr<dtmF_Dot> dot(part.DotOf(501));
    std::unique_ptr<gsl_Dot> dotBack(mdb.RoundTrip<gsl_Dot>(*dot));
    auto* d = dynamic_cast<dtmF_Dot*>(dotBack.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Uid(), dot->Uid());
    EXPECT_EQ(d->GetParentId(0), 501u);
    EXPECT_TRUE(Near(d->GetPoint(), 1, 2, 3));

    dtmF_StLine line(part.list, dtf_HitRecord(dtu_DATUM_CSYS, 520, 1000, gdy_CSYS_Z_AXIS), true);
    std::unique_ptr<gsl_StLine> lineBack(mdb.RoundTrip<gsl_StLine>(line));
    auto* l = dynamic_cast<dtmF_StLine*>(lineBack.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->CsysAxis(), gdy_CSYS_Z_AXIS);
    EXPECT_EQ(l->DatumId(), 520);
    EXPECT_TRUE(l->IsFlipped());

    std::unique_ptr<dtmF_Plane> plane(part.PlaneOf(530));
    std::unique_ptr<gsl_Plane> planeBack(mdb.RoundTrip<gsl_Plane>(*plane));
    auto* p = dynamic_cast<dtmF_Plane*>(planeBack.get());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->CentroidLocal(), nullptr);
    EXPECT_TRUE(Near(p->StoredCentroid(), 0, 0, 3));
    EXPECT_EQ(p->DatumId(), 530);
}

TEST(DtmReferences, HitRecords) {
    PartList part;
    part.Point(501, 0, 0, 0);
    part.Axis(510, gsl_Point(), gsl_Vector(1, 0, 0));
    part.Plane(530, gsl_Point(), gsl_Vector(1, 0, 0));
    part.store->AddCsysDatum(dtu_DatumCsys(520, 1000, gsl_Point(), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0),
                                           gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN));
    auto hit = [&](const gsl_Dot& r) { return std::unique_ptr<gdy_HitRecord>(r.CreateHitRecord(&part.list)); };
    auto hitL = [&](const gsl_StLine& r) { return std::unique_ptr<gdy_HitRecord>(r.CreateHitRecord(&part.list)); };

    auto point = hit(dtmF_Dot(dynamic_cast<const dtu_DatumPoint&>(*part.store->GetDatum(501)), 1000));
    auto origin = hit(dtmF_Dot(dynamic_cast<const dtu_DatumCsys&>(*part.store->GetDatum(520)), 1000));
    auto axis = hitL(dtmF_StLine(part.list, dtf_HitRecord(dtu_DATUM_AXIS, 510, 1000), false));
    auto csysAxis = hitL(dtmF_StLine(part.list, dtf_HitRecord(dtu_DATUM_CSYS, 520, 1000, gdy_CSYS_Y_AXIS), false));
    dtmF_StLine odd(part.list, dtf_HitRecord(dtu_DATUM_AXIS, 510, 1000), false);
    odd.SetMethod(2);
    std::unique_ptr<dtmF_Plane> plane(part.PlaneOf(530));
    std::unique_ptr<gdy_HitRecord> planeHit(plane->CreateHitRecord(&part.list));

    const struct {
        const gdy_HitRecord* record;
        dtu_DatumType kind;
        unsigned id;
        bool origin;
        gdy_CsysAxisType axis;
    } cases[] = {
        {point.get(), dtu_DATUM_POINT, 501, false, gdy_CSYS_NO_AXIS},
        {origin.get(), dtu_DATUM_CSYS, 520, true, gdy_CSYS_NO_AXIS},
        {axis.get(), dtu_DATUM_AXIS, 510, false, gdy_CSYS_NO_AXIS},
        {csysAxis.get(), dtu_DATUM_CSYS, 520, false, gdy_CSYS_Y_AXIS},
        {planeHit.get(), dtu_DATUM_PLANE, 530, false, gdy_CSYS_NO_AXIS},
    };
    for (const auto& c : cases) {
        const auto* r = dynamic_cast<const dtf_HitRecord*>(c.record);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->GetDatumType(), c.kind) << c.id;
        EXPECT_EQ(r->GetDatumId(), c.id);
        EXPECT_EQ(r->GetInstanceId(), 1000u);
        EXPECT_EQ(r->IsOrigin(), c.origin) << c.id;
        EXPECT_EQ(r->GetCsysAxis(), c.axis) << c.id;
    }
    EXPECT_EQ(odd.CreateHitRecord(&part.list), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
