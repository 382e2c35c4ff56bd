// The line and plane references on model geometry: lines on edges and on the axes of cylindrical
// faces, planes of faces with their centroids, their records and copies.
#include <cmath>
#include <memory>
#include <string>

#include "app/cls/cls_ReadVisitor.h"
#include "app/nex/nex_TextException.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "gmu_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace gmu_test;

// The ends of the block's bottom edge along x. It is 10 long, hence the middle point (5, 0, 0)
// expected of the lines on it.
const gsl_Point O(0, 0, 0), X(10, 0, 0);

// The coedge between a and b that runs with its curve, its start and end.
struct Along {
    gml_BaseIGC<gml_CoedgeGI> coedge;
    gsl_Point start, end;
};
// Tries the coedge from a to b and takes the one from b to a if the first runs against its curve.
// The ends are read from the coedge chosen, so start may be b and not a. Tests must therefore use
// the returned start and end for directions, not the points they passed in.
Along WithCurve(const Part& part, const gsl_Point& a, const gsl_Point& b) {
    auto c = part.Coedge(a, b, false);
    if (!c->IncreasingParameter()) c = part.Coedge(b, a, false);
    Along r{c, {}, {}};
    c->StartPoint(r.start);
    c->EndPoint(r.end);
    return r;
}

::testing::AssertionResult NearV(const gsl_Vector& v, const gsl_Vector& w) {
    // Compares the components as if they were points, so the length counts as well as the
    // direction: a unit vector is not near a parallel one of length 10.
    return Near(gsl_Point(v.GetX(), v.GetY(), v.GetZ()), w.GetX(), w.GetY(), w.GetZ());
}

// Gives the first face of type 2, whose cone data the tests read, or null if there is none, so
// callers assert on it first. The face belongs to the model of the sheet, which must outlive the
// pointer.
const gml_FaceGI* Lateral(const Part& sheet) {
    for (int i = 0; i < sheet.model->GetComps(FACE_TYPE).length(); ++i) {
        const auto* f = static_cast<const gml_FaceGI*>(sheet.model->GetComps(FACE_TYPE).at(i));
        if (f->Type() == 2) return f;
    }
    return nullptr;
}

// Projects p onto the line through the root along the axis and measures the gap, so 0 means on the
// axis wherever along it p lies. The call fills all six outputs, of which two are used here.
double DistanceFromAxis(const gsl_Point& p, const gml_FaceGI& face) {
    gsl_Point root;
    gsl_Vector axis, major;
    double ratio, sine, cosine;
    face.GetConeSurfaceData(root, axis, major, ratio, sine, cosine);
    return p.GetDistance(p.ProjectOn(root, axis));
}

TEST(GmuStLine, ALineOnAStraightEdge) {
    Part part;
    const Along e = WithCurve(part, O, X);
    const gsl_Vector along(e.start, e.end);
    // Everything is checked for both senses, before and after regeneration, because regenerating
    // computes the line again from the edge and must not lose the flip.
    for (bool flip : {false, true}) {
        gmu_StLine line(e.coedge, part.list, flip);
        EXPECT_EQ(line.GetMethod(), 1);
        EXPECT_TRUE(Near(line.PointOn(), 5, 0, 0));
        EXPECT_TRUE(NearV(line.Direction(), flip ? along * -1.0 : along)) << flip;
        EXPECT_TRUE(NearV(line.DirectionForDatum(), line.Direction()));
        ASSERT_EQ(line.ParentIds().size(), 1u);
        EXPECT_EQ(line.ParentIds()[0], line.OwnerFeatID());
        ASSERT_TRUE(line.Regenerate(&part.list));
        EXPECT_TRUE(line.IsOk());
        EXPECT_TRUE(Near(line.PointOn(), 5, 0, 0));
        EXPECT_TRUE(NearV(line.Direction(), flip ? along * -1.0 : along)) << flip;
        // Pointing away from the nearer end.
        const gsl_Vector unit = along.NormalizedCopy();
        // Half a unit inside each end, so it is clear which end is nearer. If the edge starts at
        // O, the point (9.5, 0, 0) gives (-1, 0, 0) and (0.5, 0, 0) gives (1, 0, 0). The result is
        // the same for both values of flip, and it is a unit vector, while Direction is compared
        // with the full vector between the ends.
        EXPECT_TRUE(NearV(line.DirectionAt(&part.list, e.end + unit * -0.5), unit * -1.0));
        EXPECT_TRUE(NearV(line.DirectionAt(&part.list, e.start + unit * 0.5), unit));
        EXPECT_EQ(line.GetEdge(), e.coedge.Component());
        EXPECT_EQ(line.GetFace(), nullptr);
    }
}

TEST(GmuStLine, APartialEdgeMatchStillRegenerates) {
    Part part;
    const Along e = WithCurve(part, O, X);
    geu_EdgeDescriptor d(e.coedge, true);
    d.SetVertexIds({4242, 2}, {4243, 2});   // the end vertices are not the recorded ones
    gmu_StLine line(d, part.list);
    EXPECT_EQ(line.GetEdge(), nullptr);   // nothing before the first regeneration
    // Has to exist before the regeneration whose message it picks up. The match is partial because
    // the parent and entity ids still fit and only the end vertices do not.
    Flag815 flag(2);
    ASSERT_TRUE(line.Regenerate(&part.list));
    EXPECT_NE(flag.Text().find("partial edge match"), std::string::npos);
    EXPECT_TRUE(Near(line.PointOn(), 5, 0, 0));
    EXPECT_EQ(line.GetEdge(), e.coedge.Component());

    // With the vertex ids already replaced, changing the parent and entity ids as well leaves
    // nothing to find the edge by. Regeneration then fails and the line is no longer ok.
    d.SetParentId({4244, 2});
    d.SetEntityId({4245, 2});
    gmu_StLine gone(d, part.list);
    EXPECT_FALSE(gone.Regenerate(&part.list));
    EXPECT_FALSE(gone.IsOk());
}

TEST(GmuStLine, TheAxisOfACylindricalFace) {
    Part sheet(Body::Sheet);
    const gml_FaceGI* face = Lateral(sheet);
    ASSERT_NE(face, nullptr);
    gmu_StLine axis({1000, face}, sheet.list, false);
    EXPECT_EQ(axis.GetMethod(), 2);
    // Before the first regeneration the point is only held to lie somewhere on the axis.
    // Afterwards it must be the root point of the surface itself, as checked below.
    EXPECT_LT(DistanceFromAxis(axis.PointOn(), *face), 1e-6);
    const gsl_Vector before = axis.Direction();
    ASSERT_TRUE(axis.Regenerate(&sheet.list));
    gsl_Point root;
    gsl_Vector a, major;
    double ratio, sine, cosine;
    face->GetConeSurfaceData(root, a, major, ratio, sine, cosine);
    EXPECT_TRUE(Near(axis.PointOn(), root.X(), root.Y(), root.Z()));
    EXPECT_TRUE(NearV(axis.Direction(), before));
    EXPECT_EQ(axis.GetFace(), face);
    gmu_StLine flipped({1000, face}, sheet.list, true);
    EXPECT_TRUE(NearV(flipped.Direction(), before * -1.0));

    Part block;
    // Written as a try block and not as EXPECT_THROW because the text and the place carried by the
    // exception are checked too. FAIL is reached only if the constructor accepts the planar face.
    try {
        gmu_StLine({1000, block.Face(gsl_Point(5, 5, 0)).Component()}, block.list, false);
        FAIL() << "a planar face was taken";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), "Selected face is not conical/cylindrical.");
        EXPECT_EQ(std::string(e.File().c_str()), "gmu/impl/gmu_StLine");
        EXPECT_EQ(e.Line(), 74);
    }
}

TEST(GmuPlane, APlaneOfAFace) {
    Part part;
    const auto bottom = part.Face(gsl_Point(5, 5, 0));
    gmu_Plane plane(bottom, part.list, false, true);
    EXPECT_TRUE(plane.IsDefined());
    EXPECT_TRUE(Near(plane.PointOn(), 5, 5, 0));
    EXPECT_TRUE(Near(plane.StoredCentroid(), 5, 5, 0));
    // The normal may point to either side of the face, so only its size along z is fixed here. The
    // checks below compare with the stored n instead of assuming a sign.
    EXPECT_NEAR(std::fabs(plane.Normal().GetZ()), 1.0, 1e-9);
    const gsl_Vector n = plane.Normal();
    ASSERT_TRUE(plane.Regenerate(&part.list));
    EXPECT_TRUE(NearV(plane.Normal(), n));
    gmu_Plane flipped(bottom, part.list, true, true);
    EXPECT_TRUE(NearV(flipped.Normal(), n * -1.0));
    ASSERT_TRUE(flipped.Regenerate(&part.list));
    EXPECT_TRUE(NearV(flipped.Normal(), n * -1.0));
    EXPECT_EQ(plane.GetFace(&part.list), bottom.Component());

    // The centroid kept for drawing is projected onto the current plane.
    plane.ResetCentroid(gsl_Point(2, 3, 4), nullptr);
    // The point (2, 3, 4) drops onto the plane z = 0 and gives (2, 3, 0), while the local centroid
    // keeps the height of 4 it was given.
    EXPECT_TRUE(Near(plane.Centroid(), 2, 3, 0));
    EXPECT_TRUE(Near(*plane.CentroidLocal(), 2, 3, 4));
}

TEST(GmuPlane, CurvedFacesAndOnlyPlanar) {
    Part sheet(Body::Sheet);
    const gml_FaceGI* face = Lateral(sheet);
    ASSERT_NE(face, nullptr);
    gmu_Plane any({1000, face}, sheet.list, false, false);
    EXPECT_TRUE(any.Regenerate(&sheet.list));
    EXPECT_TRUE(any.IsDefined());
    // The last argument asks for planar faces only. It takes effect at regeneration, which refuses
    // the curved face and leaves the plane undefined, although it was defined after construction.
    gmu_Plane planarOnly({1000, face}, sheet.list, false, true);
    EXPECT_TRUE(planarOnly.IsDefined());   // the construction does not check
    EXPECT_FALSE(planarOnly.Regenerate(&sheet.list));
    EXPECT_FALSE(planarOnly.IsDefined());
}

TEST(GmuPlane, AFaceMatchedByPointKeepsItsSide) {
    Part part;
    gmu_Plane plane(part.Face(gsl_Point(5, 5, 0)), part.list, false, false);
    const gsl_Vector n = plane.Normal();
    // The stored normal on the other side, as if the face had come back the other way round.
    plane.SetDirection(n * -1.0);
    ASSERT_TRUE(plane.Regenerate(&part.list));   // matched by ids: the face's own normal
    EXPECT_TRUE(NearV(plane.Normal(), n));
    EXPECT_FALSE(plane.IsFlipped());
    // The regeneration above put the face's normal back, so it has to be turned again before the
    // second case.
    plane.SetDirection(n * -1.0);
    // Makes the descriptor match by point instead of by ids. The accessor hands out a const
    // pointer, hence the cast. With a match by point the stored normal decides the side: the plane
    // counts as flipped and keeps -n, where the match by ids returned to n.
    const_cast<geu_SurfDescriptor*>(plane.SurfDescriptor())->SetUsePoint(true);
    ASSERT_TRUE(plane.Regenerate(&part.list));
    EXPECT_TRUE(plane.IsFlipped());
    EXPECT_TRUE(NearV(plane.Normal(), n * -1.0));
}

TEST(GmuReferences, RecordsAndCopies) {
    Part part;
    // Both references are made flipped, so that a flip lost in the record or in the regeneration
    // after it would show up as a reversed direction.
    gmu_StLine line(WithCurve(part, O, X).coedge, part.list, true);
    gmu_Plane plane(part.Face(gsl_Point(5, 5, 0)), part.list, true, true);
    Mdb mdb;
    std::unique_ptr<gmu_StLine> readLine(mdb.RoundTrip<gmu_StLine>(line));
    ASSERT_NE(readLine, nullptr);
    EXPECT_EQ(readLine->Uid(), line.Uid());
    EXPECT_TRUE(readLine->IsOk());
    EXPECT_TRUE(readLine->IsFlipped());
    EXPECT_NE(readLine->EdgeDescriptor(), nullptr);
    EXPECT_EQ(readLine->SurfDescriptor(), nullptr);
    // The record brings back the descriptor but not the edge itself, so the line is ok yet has no
    // edge until Regenerate looks it up in the model.
    EXPECT_EQ(readLine->GetEdge(), nullptr);
    ASSERT_TRUE(readLine->Regenerate(&part.list));
    EXPECT_TRUE(NearV(readLine->Direction(), line.Direction()));
    EXPECT_TRUE(Near(readLine->PointOn(), 5, 0, 0));

    std::unique_ptr<gmu_Plane> readPlane(mdb.RoundTrip<gmu_Plane>(plane));
    ASSERT_NE(readPlane, nullptr);
    EXPECT_EQ(readPlane->Uid(), plane.Uid());
    EXPECT_TRUE(readPlane->OnlyPlanar());
    ASSERT_TRUE(readPlane->CentroidLocal().has_value());
    EXPECT_TRUE(Near(readPlane->StoredCentroid(), 5, 5, 0));
    ASSERT_TRUE(readPlane->Regenerate(&part.list));
    EXPECT_TRUE(NearV(readPlane->Normal(), plane.Normal()));

    // Copy returns the base type, and the cast shows that the copy is still the derived class. It
    // keeps the uid but has a descriptor of its own, so either object can be changed or destroyed
    // without the other.
    std::unique_ptr<gsl_StLine> lineCopy(line.Copy());
    auto* lc = dynamic_cast<gmu_StLine*>(lineCopy.get());
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->Uid(), line.Uid());
    EXPECT_NE(lc->EdgeDescriptor(), line.EdgeDescriptor());
    std::unique_ptr<gsl_Plane> planeCopy(plane.Copy());
    auto* pc = dynamic_cast<gmu_Plane*>(planeCopy.get());
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->Uid(), plane.Uid());
    EXPECT_NE(pc->SurfDescriptor(), plane.SurfDescriptor());
}

TEST(GmuPlane, ARecordWithoutALocalCentroidGetsOneAtItsFirstRegeneration) {
    Part part;
    gmu_Plane plane(part.Face(gsl_Point(5, 5, 0)), part.list, false, false);
    // Moves the centroid away from the face's centre (5, 5, 0), so the checks at the end can tell
    // the stored value from one computed afresh.
    plane.ResetCentroid(gsl_Point(1, 2, 0), nullptr);
    Mdb mdb;
    // The record as an older writer left it: no local centroid.
    std::unique_ptr<gmu_Plane> read(mdb.WriteAndRead<gmu_Plane>([&](const cls_WriteVisitor& v) {
        // Writes the base part first and then the fields 0 to 2 by hand. The planar-only setting
        // is left out on purpose, so reading has to fall back on false.
        if (!v.StartWrite(gmu_Plane::TypeId(), plane.Uid())) return;
        {
            cls_WriteVisitor base(v, gsl_Plane::TypeId());
            plane.gsl_Plane::DBWrite(base);
        }
        v.WriteObject(cls_FieldHandle(0, "_surf_descriptor"), plane.SurfDescriptor());
        {
            cls_WriteVisitor c(v, cls_FieldHandle(1, "_centroid"));
            plane.StoredCentroid().DBWrite(c);
        }
        v.WriteNull(cls_FieldHandle(2, "_centroidLocal"), gsl_Point::TypeId());
    }));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->CentroidLocal().has_value());
    EXPECT_FALSE(read->OnlyPlanar());   // missing: the default
    // Regeneration fills the missing local centroid from the stored one: both are (1, 2, 0)
    // afterwards, and the stored one is not reset to the centre of the face.
    ASSERT_TRUE(read->Regenerate(&part.list));
    ASSERT_TRUE(read->CentroidLocal().has_value());
    EXPECT_TRUE(Near(*read->CentroidLocal(), 1, 2, 0));
    EXPECT_TRUE(Near(read->StoredCentroid(), 1, 2, 0));
}

}  // namespace

}  // namespace CAE_TEST_FILE
