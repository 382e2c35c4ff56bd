// Datum features over the part's geometry: the datum point hands its edited parameters to a
// model-geometry point before that regenerates, refuses a two-edge point whose edges left its
// face, projects onto a face's surface; a coordinate system from two model edges that meet.
#include <cmath>
#include <memory>

#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "cae/impl/CAE_Module.h"
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "gmu_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace gmu_test;

const gsl_Point O(0, 0, 0), X(10, 0, 0), Y(0, 10, 0);

// A part with a store for evaluated datums. Features put their result there when they regenerate,
// and the tests read it back by feature id.
struct DatumPart : Part {
    DatumPart() {
        // Static, so the count is shared by the DatumPart objects of the whole process, and the
        // initialisation is called only while it is zero.
        static int counter = 0;
        if (counter == 0) dtmF_initialize(counter);
        store = brp_InstallEvaluatedDatum(list.GetEvaluatedRep(), 1000);
    }
    // Null when the store holds nothing for the feature, as after a failed regeneration, or when
    // the datum is not a point.
    const dtu_DatumPoint* PointOf(const ftr_Feature& f) const {
        return dynamic_cast<const dtu_DatumPoint*>(store->GetDatum(f.GetID()));
    }
    // The coedge between a and b that runs with its curve.
    gml_BaseIGC<gml_CoedgeGI> WithCurve(const gsl_Point& a, const gsl_Point& b) const {
        auto c = Coedge(a, b, false);
        // An edge parameter counts along the curve, so a coedge running against it is swapped for
        // the one from b to a.
        return c->IncreasingParameter() ? c : Coedge(b, a, false);
    }
    ftr_EvaluatedDatum* store = nullptr;
};

TEST(GmuDatumPoint, EditedParametersReachTheModelPoint) {
    DatumPart part;
    const auto edge = part.WithCurve(O, X);
    gsl_Point start;
    // The curve may start at either end of the edge, so its start is read here to choose the
    // expected point below.
    edge->StartPoint(start);
    auto* atParam = static_cast<dtmF_FeatDatumPoint*>(
        part.list.Insert(new dtmF_FeatDatumPoint(&part.list, new gmu_Dot(edge, 0.25, part.list), 1000)));
    EXPECT_EQ(atParam->Method(), DTMPT_EDGE_PARAM);
    EXPECT_EQ(atParam->GetParamByName("edgeParameter").value, 0.25);

    const gsl_Point d(2, 3, 0);
    auto* twoEdges = static_cast<dtmF_FeatDatumPoint*>(part.list.Insert(new dtmF_FeatDatumPoint(
        &part.list, new gmu_Dot(part.Face(gsl_Point(5, 5, 0)), part.Coedge(O, X), part.Coedge(O, Y), &d, part.list),
        1000)));
    EXPECT_EQ(twoEdges->Method(), DTMPT_TWO_EDGES);
    part.list.Regenerate();
    ASSERT_TRUE(atParam->IsOk(false));
    ASSERT_TRUE(twoEdges->IsOk(false));
    // The edge is 10 long: 0.25 of it is x = 2.5 from O, or 10 - 2.5 = 7.5 from X.
    EXPECT_TRUE(Near(part.PointOf(*atParam)->Point(), start.X() == 0 ? 2.5 : 7.5, 0, 0));
    // Each distance is measured from its own edge: 2 from the edge along x gives y = 2, and 3 from
    // the edge along y gives x = 3.
    EXPECT_TRUE(Near(part.PointOf(*twoEdges)->Point(), 3, 2, 0));

    // The edits go through the feature's parameters, not to the gmu_Dot, and take effect at the
    // next Regenerate.
    atParam->GetParamByName("edgeParameter").value = 0.5;
    twoEdges->GetParamByName("dim1").value = 4;
    twoEdges->GetParamByName("dim2").value = 1;
    part.list.Regenerate();
    // Half way is x = 5 whichever end the curve starts from, so no case is needed here.
    EXPECT_TRUE(Near(part.PointOf(*atParam)->Point(), 5, 0, 0));
    // dim1 = 4 is now the distance from the x edge and dim2 = 1 that from the y edge, hence (1, 4,
    // 0).
    EXPECT_TRUE(Near(part.PointOf(*twoEdges)->Point(), 1, 4, 0));
    // Regenerated again without an edit: the same point.
    part.list.Regenerate();
    EXPECT_TRUE(Near(part.PointOf(*twoEdges)->Point(), 1, 4, 0));
}

TEST(GmuDatumPoint, APickedVertexHasNoParameters) {
    DatumPart part;
    const auto v = part.Vertex(gsl_Point(10, 10, 0));
    auto* f = static_cast<dtmF_FeatDatumPoint*>(
        part.list.Insert(new dtmF_FeatDatumPoint(&part.list, new gmu_Dot(v, part.list), 1000)));
    EXPECT_EQ(f->Method(), DTMPT_FROM_POINT);
    // These names belong to points defined in other ways; a picked vertex offers none of them for
    // editing.
    for (const char* name : {"xValue", "edgeParameter", "dim1", "xOffset"}) EXPECT_FALSE(f->HasParam(name)) << name;
    EXPECT_EQ(f->NmrParentIDs(), 1);
    // Parents are numbered from 1 here, while gmu_Dot::GetParentId counts from 0. The one parent
    // is the feature the vertex reports as its maker.
    EXPECT_EQ(f->GetNthParentID(1), static_cast<unsigned>(v->GetModOpId(true)));
    part.list.Regenerate();
    ASSERT_TRUE(f->IsOk(false));
    EXPECT_TRUE(Near(part.PointOf(*f)->Point(), 10, 10, 0));
}

TEST(GmuDatumPoint, EdgesThatLeftTheFaceFailTheTwoEdgePoint) {
    DatumPart part;
    const gsl_Point d(2, 3, 0);
    // The first edge does not bound the face (the block's top edge over the bottom face).
    auto* f = part.list.Insert(new dtmF_FeatDatumPoint(
        &part.list,
        new gmu_Dot(part.Face(gsl_Point(5, 5, 0)), part.Coedge(gsl_Point(0, 0, 10), gsl_Point(10, 0, 10)),
                    part.Coedge(O, Y), &d, part.list),
        1000));
    part.list.Regenerate();
    EXPECT_FALSE(f->IsOk(false));
    // A failed feature leaves no point in the store, so nothing can pick up a stale position.
    EXPECT_EQ(part.PointOf(*f), nullptr);
}

TEST(GmuDatumPoint, ProjectionOntoAFace) {
    DatumPart part;
    auto* onFace = part.list.Insert(new dtmF_FeatDatumPoint(
        &part.list, new gmu_Plane(part.Face(gsl_Point(5, 5, 10)), part.list, false, false),
        new gmu_Dot(part.Vertex(gsl_Point(10, 10, 0)), part.list), 1000));
    part.list.Regenerate();
    ASSERT_TRUE(onFace->IsOk(false));
    // The vertex at (10, 10, 0) moves along the face's normal onto the plane z = 10, keeping x and
    // y.
    EXPECT_TRUE(Near(part.PointOf(*onFace)->Point(), 10, 10, 10));
}

TEST(GmuDatumCsys, TwoModelEdgesThatMeetAtAVertex) {
    DatumPart part;
    // Both lines run with their curves, so the direction of the second one may be +y or -y.
    gsl_StLine* lines[2] = {new gmu_StLine(part.WithCurve(O, X), part.list, false),
                            new gmu_StLine(part.WithCurve(O, Y), part.list, false)};
    auto* f = part.list.Insert(new dtmF_FeatDatumCsys(&part.list, lines, 1000, dtu_CSYS_CARTESIAN));
    part.list.Regenerate();
    ASSERT_TRUE(f->IsOk(false));
    const auto* r = dynamic_cast<const dtu_DatumCsys*>(part.store->GetDatum(f->GetID()));
    ASSERT_NE(r, nullptr);
    // The origin is the vertex the two edges share, not an end of the first line chosen by its
    // direction.
    EXPECT_TRUE(Near(r->Origin(), 0, 0, 0));
    // X towards the middle of the first edge, Z = X x (second edge's direction).
    EXPECT_TRUE(Near(gsl_Point(r->XAxis().GetX(), r->XAxis().GetY(), r->XAxis().GetZ()), 1, 0, 0));
    // Only the size is compared: (1, 0, 0) x (0, 1, 0) is +z, but with the second edge running
    // towards O it is -z.
    EXPECT_NEAR(std::fabs(r->ZAxis().GetZ()), 1.0, 1e-9);
}

}  // namespace

}  // namespace CAE_TEST_FILE
