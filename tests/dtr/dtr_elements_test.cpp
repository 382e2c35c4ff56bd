// Delaunay points, edges and triangles: virtual coordinates, stretches, radial rings, triangle
// slots, circumcentres and the circumradius reliability test.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr_test_util.h"
#include "fixtures/mut_face_fixture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"

namespace CAE_TEST_FILE {

namespace {

std::unique_ptr<dtr_DelPoint> Pt(double u, double v, int index = 0) {
    return std::make_unique<dtr_DelPoint>(u, v, 0.0, gsl_Point(u, v, 0.0), index, dtr_DPInternal, nullptr);
}

TEST(DtrDelPoint, VirtualCoordinatesAndStretch) {
    struct Case {
        double su, sv, tu, tv, ou, ov;
    };
    for (const Case& c : {Case{1, 1, 0, 0, 0, 0}, Case{2, 3, 0, 0, 0, 0}, Case{0.5, 4, 6.28, 0, 1, -2},
                          Case{1, 1, 0, 3.14, 0.5, 0.5}}) {
        auto p = Pt(0.25, -0.75);
        p->ScaleStretch(c.su, c.sv);
        p->SetVirtualTranslate(c.tu, c.tv);
        p->SetOriginTranslate(c.ou, c.ov);
        EXPECT_EQ(p->x(false), 0.25);
        EXPECT_EQ(p->y(false), -0.75);
        EXPECT_DOUBLE_EQ(p->x(true), (0.25 + c.tu - c.ou) * c.su);
        EXPECT_DOUBLE_EQ(p->y(true), (-0.75 + c.tv - c.ov) * c.sv);
    }
    auto fresh = Pt(0.25, -0.75);
    EXPECT_EQ(fresh->x(true), 0.25);
    EXPECT_EQ(fresh->y(true), -0.75);

    // Scaling from a zero stretch sets it; from (1, 1) it multiplies.
    auto zero = Pt(0, 0);
    zero->SetStretch(0.0);
    EXPECT_TRUE(zero->ScaleStretch(2, 3));
    EXPECT_EQ(zero->GetStretchU(), 2.0);
    EXPECT_EQ(zero->GetStretchV(), 3.0);
    auto unit = Pt(0, 0);
    EXPECT_FALSE(unit->ScaleStretch(2, 3));
    EXPECT_FALSE(unit->ScaleStretch(2, 3));
    EXPECT_EQ(unit->GetStretchU(), 4.0);
    EXPECT_EQ(unit->GetStretchV(), 9.0);
}

TEST(DtrDelPoint, DefaultsAndAssignmentKeepPosition) {
    dtr_DelPoint d;
    EXPECT_EQ(d.GetIndex(), -1);
    EXPECT_EQ(d.BdyElementType(), dtr_DPUnknown);
    EXPECT_EQ(d.GetAuxValue(), -1.0);
    EXPECT_FALSE(d.IsValueCached());
    EXPECT_EQ(d.GetDelEdge(), nullptr);

    dtr_DelPoint a(1, 2, 0.5, gsl_Point(7, 8, 9), 4, dtr_DPOnEdge, &d);
    a.SetStretch(3);
    dtr_DelPoint b(5, 6, 0.0, gsl_Point(-1, -1, -1), 9, nullptr);
    EXPECT_EQ(b.BdyElementType(), dtr_DPUnknown);
    b = a;
    EXPECT_EQ(b.x(false), 1.0);
    EXPECT_EQ(b.GetIndex(), 4);
    EXPECT_EQ(b.BdyElementOwner(), &d);
    EXPECT_EQ(b.GetStretchV(), 3.0);
    EXPECT_EQ(b.GetPosition3D().X(), -1.0);   // the position is not copied
}

TEST(DtrDelEdge, RingsLinkUnlinkAndEntryEdges) {
    auto p = Pt(0, 0), a = Pt(1, 0), b = Pt(0, 1), c = Pt(-1, 0);
    auto* pa = new dtr_DelEdge(p.get(), a.get());
    EXPECT_EQ(p->GetDelEdge(), pa);
    EXPECT_EQ(a->GetDelEdge(), pa);
    EXPECT_EQ(pa->next_around_pt(p.get()), pa);
    // Removing the only edge leaves both points without entry edge.
    delete pa;
    EXPECT_EQ(p->GetDelEdge(), nullptr);
    EXPECT_EQ(a->GetDelEdge(), nullptr);

    pa = new dtr_DelEdge(p.get(), a.get());
    auto* pb = new dtr_DelEdge(p.get(), b.get());
    auto* cp = new dtr_DelEdge(c.get(), p.get());
    pa->radial_attach(pb);   // p: pa -> pb -> pa
    pb->radial_attach(cp);   // p: pa -> pb -> cp -> pa
    EXPECT_EQ(pa->next_around_pt(p.get()), pb);
    EXPECT_EQ(pb->next_around_pt(p.get()), cp);
    EXPECT_EQ(cp->next_around_pt(p.get()), pa);
    EXPECT_EQ(pa->prev_around_pt(p.get()), cp);
    EXPECT_EQ(cp->prev_around_pt(p.get()), pb);
    EXPECT_EQ(cp->other_end(p.get()), c.get());
    // The far ends' rings are untouched.
    EXPECT_EQ(pb->next_around_pt(b.get()), pb);

    // Deleting the entry edge moves the entry to its successor and closes the ring.
    EXPECT_EQ(p->GetDelEdge(), pa);
    delete pa;
    EXPECT_EQ(p->GetDelEdge(), pb);
    EXPECT_EQ(a->GetDelEdge(), nullptr);
    EXPECT_EQ(pb->next_around_pt(p.get()), cp);
    EXPECT_EQ(cp->next_around_pt(p.get()), pb);
    EXPECT_EQ(pb->prev_around_pt(p.get()), cp);

    // The linking form: b -> c after pb around b, before cp around c.
    auto* bc = new dtr_DelEdge(pb, b.get(), cp, c.get(), false);
    EXPECT_EQ(pb->next_around_pt(b.get()), bc);
    EXPECT_EQ(bc->next_around_pt(b.get()), pb);
    EXPECT_EQ(bc->next_around_pt(c.get()), cp);
    EXPECT_EQ(cp->next_around_pt(c.get()), bc);
    delete bc;
    delete cp;
    delete pb;
    EXPECT_EQ(p->GetDelEdge(), nullptr);
}

TEST(DtrDelEdge, ErrorsCarryTheirTexts) {
    auto p = Pt(0, 0), a = Pt(1, 0), stranger = Pt(5, 5);
    dtr_DelEdge e(p.get(), a.get());
    EXPECT_EQ(MesReason([&] { e.AdjTri(2); }), "dtr_DelEdge*** Array bound exceeded");
    EXPECT_EQ(MesReason([&] { e.set_adj_tri(-1, nullptr); }), "dtr_DelEdge*** Array bound exceeded");
    dtr_DelEdge e1(p.get(), a.get()), e2(p.get(), a.get());
    dtr_DelTri t1(p.get(), a.get(), stranger.get(), &e, &e1, &e2, 0);
    dtr_DelTri t2(p.get(), a.get(), stranger.get(), &e, &e1, &e2, 1);
    e.attach_adj_tri(&t1);
    e.attach_adj_tri(&t2);
    EXPECT_EQ(e.AdjTri(0), &t1);
    EXPECT_EQ(e.AdjTri(1), &t2);
    EXPECT_EQ(MesReason([&] { e.attach_adj_tri(&t1); }), "dtr_DelEdge: data corruption detected");
    EXPECT_EQ(MesReason([&] { e.other_end(stranger.get()); }), "dtr_DelEdge: data corruption detected");
    EXPECT_EQ(MesReason([&] { e.other_end(nullptr); }), "dtr_DelEdge: Null dtr_DelPoint detected");
    EXPECT_EQ(MesReason([&] { e.next_around_pt(stranger.get()); }),
              "dtr_DelEdge: corrrupted data detected - dtr_DelEdge, dtr_DelPoint mismatch");
    EXPECT_EQ(MesReason([&] { dtr_DelEdge bad(p.get(), nullptr); }),
              "dtr_DelEdge: NULL dtr_DelPoint passed to dtr_DelEdge constructor ");
    EXPECT_EQ(MesReason([&] { dtr_DelEdge bad(nullptr, p.get(), &e, a.get(), false); }),
              "dtr_DelEdge*** NULL argument passed to constructor");
    dtr_DelEdge far(stranger.get(), stranger.get());
    EXPECT_EQ(MesReason([&] { e.radial_attach(&far); }), "dtr_DelEdge*** Data corruption detected in radial_attach");

    // Domain tests read the triangles' letters.
    EXPECT_FALSE(e.IsDomainEdge());
    t1.SetType(dtr_INSIDE_TYPE);
    EXPECT_TRUE(e.IsDomainEdge());
    EXPECT_FALSE(e.DInternal());
    t2.SetType(dtr_T_TYPE);
    EXPECT_TRUE(e.DInternal());
    t2.SetExcluded(true);
    EXPECT_FALSE(e.DInternal());
    EXPECT_EQ(t2.type(), dtr_OUTSIDE_TYPE);
    EXPECT_FALSE(t2.IsDomainTri());
}

// A triangle over three points with throwaway edges.
struct Tri {
    std::unique_ptr<dtr_DelPoint> p[3];
    std::unique_ptr<dtr_DelEdge> e[3];
    std::unique_ptr<dtr_DelTri> t;
    Tri(double x0, double y0, double x1, double y1, double x2, double y2) {
        p[0] = Pt(x0, y0);
        p[1] = Pt(x1, y1);
        p[2] = Pt(x2, y2);
        for (int i = 0; i < 3; ++i) e[i] = std::make_unique<dtr_DelEdge>(p[(i + 1) % 3].get(), p[(i + 2) % 3].get());
        t = std::make_unique<dtr_DelTri>(p[0].get(), p[1].get(), p[2].get(), e[0].get(), e[1].get(), e[2].get(), 0);
    }
};

TEST(DtrDelTri, CircumcentreInTheVirtualPlane) {
    Tri right(0, 0, 2, 0, 0, 2);
    EXPECT_NEAR(right.t->VirtCCentre().X(), 1.0, 1e-12);
    EXPECT_NEAR(right.t->VirtCCentre().Y(), 1.0, 1e-12);
    EXPECT_NEAR(right.t->GetVirtualRadiusSquared(), 2.0, 1e-12);
    EXPECT_NEAR(right.t->GetVirtualRadius(), std::sqrt(2.0), 1e-12);
    // The parametric centre follows the stretch: stretching u by 2 maps the virtual centre back.
    Tri stretched(0, 0, 2, 0, 0, 2);
    for (auto& p : stretched.p) p->ScaleStretch(2, 1);
    EXPECT_NEAR(stretched.t->VirtCCentre().X(), 2.0, 1e-12);
    EXPECT_NEAR(stretched.t->CCentre(nullptr).X(), 1.0, 1e-12);
    EXPECT_NEAR(stretched.t->CCentre(nullptr).Y(), 1.0, 1e-12);
}

TEST(DtrDelTri, CollinearCornersThrowUntilClassified) {
    Tri flat(0, 0, 1, 0, 3, 0);
    EXPECT_EQ(MesReason([&] { flat.t->VirtCCentre(); }), "dtr_DelTri in computing circumcentre -- two points collinear");

    // Classified without neighbours: the centroid.
    Tri alone(0, 0, 1, 0, 3, 0);
    alone.t->SetType(dtr_INSIDE_TYPE);
    EXPECT_NEAR(alone.t->VirtCCentre().X(), 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(alone.t->VirtCCentre().Y(), 0.0, 1e-12);
    EXPECT_FALSE(alone.t->IsDegenerate());

    // A neighbour that reads OUTSIDE does not qualify for an inside triangle; an inside one does.
    Tri flat2(0, 0, 1, 0, 3, 0);
    flat2.t->SetType(dtr_INSIDE_TYPE);
    Tri outside(0, 0, 4, 0, 0, 4);
    outside.t->SetType(dtr_OUTSIDE_TYPE);
    Tri inside(0, 0, 2, 0, 0, 2);
    inside.t->SetType(dtr_INSIDE_TYPE);
    flat2.t->SetNgbrTri(0, outside.t.get());
    flat2.t->SetNgbrTri(2, inside.t.get());
    EXPECT_NEAR(flat2.t->VirtCCentre().X(), 1.0, 1e-12);
    EXPECT_NEAR(flat2.t->VirtCCentre().Y(), 1.0, 1e-12);

    // An OUTSIDE triangle takes an OUTSIDE neighbour's centre.
    Tri flat3(0, 0, 1, 0, 3, 0);
    flat3.t->SetType(dtr_OUTSIDE_TYPE);
    flat3.t->SetNgbrTri(1, inside.t.get());
    flat3.t->SetNgbrTri(2, outside.t.get());
    EXPECT_NEAR(flat3.t->VirtCCentre().X(), 2.0, 1e-12);
    EXPECT_NEAR(flat3.t->VirtCCentre().Y(), 2.0, 1e-12);
}

TEST(DtrDelTri, ReliabilityWithoutGeometry) {
    // No face is given: a test that evaluated geometry would crash.
    for (dtr_TriType t : {dtr_J_TYPE, dtr_T_TYPE, dtr_NT_TYPE, dtr_FJ_TYPE, dtr_E_TYPE}) {
        Tri tri(0, 0, 1, 0, 0, 1);
        tri.t->SetType(t);
        EXPECT_TRUE(tri.t->IsCircumRadReliable(nullptr)) << t;
    }
    for (dtr_TriType t : {dtr_C_TYPE, dtr_F_TYPE, dtr_CE_TYPE, dtr_OUTSIDE_TYPE, dtr_UNKNOWN_TYPE}) {
        Tri tri(0, 0, 1, 0, 0, 1);
        tri.t->SetType(t);
        EXPECT_FALSE(tri.t->IsCircumRadReliable(nullptr)) << t;
    }
    Tri inner(0, 0, 1, 0, 0, 1);   // internal corners: no two on one boundary element
    inner.t->SetType(dtr_INSIDE_TYPE);
    EXPECT_TRUE(inner.t->IsCircumRadReliable(nullptr));
}

TEST(DtrDelPoint, BoundaryElementsOnARealFace) {
    mut_test::PlanarFace square(mut_test::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_NE(square.Face(), nullptr);
    const gml_CoedgeGI* bottom = square.CoedgeFrom(0, 0, 10, 0);
    const gml_CoedgeGI* right = square.CoedgeFrom(10, 0, 10, 10);
    const gml_CoedgeGI* top = square.CoedgeFrom(10, 10, 0, 10);
    ASSERT_TRUE(bottom && right && top);
    const gml_VertexGI* corner = bottom->EndVertex();   // (10, 0)

    dtr_DelPoint onBottom(5, 0, 0.5, gsl_Point(5, 0, 0), 3, dtr_DPOnEdge, bottom);
    dtr_DelPoint onBottom2(7, 0, 0.7, gsl_Point(7, 0, 0), 4, dtr_DPOnEdge, bottom);
    dtr_DelPoint onTop(5, 10, 0.5, gsl_Point(5, 10, 0), 5, dtr_DPOnEdge, top);
    dtr_DelPoint atCorner(10, 0, 0.0, gsl_Point(10, 0, 0), 6, dtr_DPOnVertex, corner);
    dtr_DelPoint inside(5, 5, 0.0, gsl_Point(5, 5, 0), 7, dtr_DPInternal, nullptr);

    EXPECT_TRUE(onBottom.IsOnSameBdyElement(&onBottom2));
    EXPECT_FALSE(onBottom.IsOnSameBdyElement(&onTop));
    // Not symmetric: the edge point never matches a vertex point, the vertex point matches.
    EXPECT_FALSE(onBottom.IsOnSameBdyElement(&atCorner));
    EXPECT_TRUE(atCorner.IsOnSameBdyElement(&onBottom));
    EXPECT_FALSE(atCorner.IsOnSameBdyElement(&onTop));
    EXPECT_FALSE(inside.IsOnSameBdyElement(&onBottom));

    EXPECT_TRUE(onBottom.IsOnCoedge(bottom));
    EXPECT_FALSE(onBottom.IsOnCoedge(right));
    EXPECT_TRUE(atCorner.IsOnCoedge(bottom));
    EXPECT_TRUE(atCorner.IsOnCoedge(right));
    EXPECT_FALSE(atCorner.IsOnCoedge(top));
    EXPECT_TRUE(onBottom.IsOnEdge(bottom));

    // Edge ends on boundary elements that meet at the corner.
    dtr_DelPoint onRight(10, 5, 0.5, gsl_Point(10, 5, 0), 8, dtr_DPOnEdge, right);
    EXPECT_TRUE(dtr_DelEdge(&atCorner, &onBottom).BdyElementsTouch());
    EXPECT_TRUE(dtr_DelEdge(&onRight, &onBottom).BdyElementsTouch());
    EXPECT_FALSE(dtr_DelEdge(&onTop, &onBottom).BdyElementsTouch());
    EXPECT_FALSE(dtr_DelEdge(&inside, &onBottom).BdyElementsTouch());

    // The radiating coedge of the corner point: the first far end on a coedge at the corner.
    dtr_DelEdge toInside(&atCorner, &inside);
    dtr_DelEdge toRight(&atCorner, &onRight);
    toInside.radial_attach(&toRight);
    EXPECT_EQ(atCorner.GetRadiatingBndrCoedge(), right);
    EXPECT_EQ(onRight.GetRadiatingBndrCoedge(), nullptr);

    // A triangle with two corners on one coedge: reliability is measured on the face, with the
    // corners at their own (u, v) on it.
    auto onFace = [&](double x, double y, const void* owner, dtr_DPType type) {
        gsl_Point uv;
        square.Face()->EvaluateParameters(uv, gsl_Point(x, y, 0));
        return std::make_unique<dtr_DelPoint>(uv.X(), uv.Y(), 0.0, gsl_Point(x, y, 0), 0, type, owner);
    };
    auto q0 = onFace(5, 0, bottom, dtr_DPOnEdge), q1 = onFace(7, 0, bottom, dtr_DPOnEdge);
    auto q2 = onFace(5, 5, nullptr, dtr_DPInternal);
    dtr_DelEdge e0(q1.get(), q2.get()), e1(q2.get(), q0.get()), e2(q0.get(), q1.get());
    dtr_DelTri t(q0.get(), q1.get(), q2.get(), &e0, &e1, &e2, 0);
    t.SetType(dtr_INSIDE_TYPE);
    // The centre (6, 2.5) lies 2.5 from the chord's mid-point (6, 0), radius sqrt(7.25): half
    // that distance is well below 0.667 radii, so the radius is not trusted.
    EXPECT_FALSE(t.IsCircumRadReliable(square.Face()));
    gsl_Point centre;
    square.Face()->EvaluatePositionAtUV(centre, t.CCentre(square.Face()).X(), t.CCentre(square.Face()).Y());
    EXPECT_NEAR(centre.X(), 6.0, 1e-9);
    EXPECT_NEAR(centre.Y(), 2.5, 1e-9);
    EXPECT_GT(t.ApproxCircumRadius(square.Face()), 0.0f);
}

}  // namespace

}  // namespace CAE_TEST_FILE
