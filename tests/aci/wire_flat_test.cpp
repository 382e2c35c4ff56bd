// Flat interface of wires: constructors leave null and the worker's text on failure, the wire of
// a list of edges, the open and self-intersection answers, covering and uniting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxWire.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

std::string Error() { return cax_GetErrorString() ? cax_GetErrorString() : ""; }

// The error text is cleared before each test, so a text read in a test was set during it. Bodies
// and free edges registered through Keep are deleted afterwards, whether or not the test passed.
class WireFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void SetUp() override { cax_ClearError(); }
    void TearDown() override {
        for (ENTITY* e : made)
            if (!e->is_deleted()) api_del_entity(e);
    }
    template <class T>
    T* Keep(T* e) {
        // Null is passed through but not recorded, so a constructor's result can be wrapped
        // directly in an assertion and TearDown need not check for null.
        if (e) made.push_back(e);
        return e;
    }
    std::vector<ENTITY*> made;
};

EDGE* Line(double x0, double y0, double x1, double y1) {
    EDGE* e = nullptr;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns one.
    EXPECT_TRUE(api_mk_ed_line(SPAposition(x0, y0, 0), SPAposition(x1, y1, 0), e).ok());
    return e;
}

int Edges(BODY* b) {
    ENTITY_LIST l;
    api_get_edges(b, l);
    return l.iteration_count();
}

TEST_F(WireFlat, EdgesAndArcs) {
    cax_Point p{1, 2, 3};
    cax_Vector v{4, 0, 0};
    cax_EDGE edge{};
    EXPECT_EQ(cax_Wire_MakeStraight(&p, &v, 1, &edge), 0);
    ASSERT_NE(Keep(edge.edge), nullptr);
    EXPECT_NEAR(edge.edge->start_pos().x(), 5.0, 1e-12);   // reversed: from p + v to p

    cax_Vector n{0, 0, 1};
    cax_EDGE ellipse{};
    EXPECT_EQ(cax_Wire_MakeEllipse(&p, &n, &v, 0, 0.5, 0, M_PI, &ellipse), 0);
    EXPECT_NE(Keep(ellipse.edge), nullptr);

    cax_BODY arc{};
    cax_Vector x{1, 0, 0};
    EXPECT_EQ(cax_Wire_MakeArcAtOrigin(2.0, &x, &n, 90.0, &arc), 0);
    ASSERT_NE(Keep(arc.body), nullptr);
    EXPECT_EQ(Edges(arc.body), 1);

    cax_Point centre{0, 0, 0}, start{3, 0, 0};
    cax_BODY arc2{};
    // This call is given the centre before the start, while aci_Wire::MakeArcCenteredAtPoint in
    // wire_build_test.cpp is given the start first.
    EXPECT_EQ(cax_Wire_MakeArcCenteredAtPoint(&centre, &start, &n, 180.0, &arc2), 0);
    EXPECT_NE(Keep(arc2.body), nullptr);

    cax_BODY helix{};
    EXPECT_EQ(cax_Wire_MakeHelixAtOrigin(1.0, &centre, &x, &n, 720.0, 2.0, &helix), 0);
    EXPECT_NE(Keep(helix.body), nullptr);

    // Missing arguments: 1 and the out handle null.
    cax_EDGE stale{reinterpret_cast<EDGE*>(0x1)};
    EXPECT_EQ(cax_Wire_MakeStraight(nullptr, &v, 0, &stale), 1);
    EXPECT_EQ(stale.edge, nullptr);
    cax_BODY staleBody{reinterpret_cast<BODY*>(0x1)};
    EXPECT_EQ(cax_Wire_MakeArcAtOrigin(2.0, nullptr, &n, 90.0, &staleBody), 1);
    EXPECT_EQ(staleBody.body, nullptr);
}

TEST_F(WireFlat, ConstructorsFailWithNullAndTheWorkersText) {
    cax_BODY out{reinterpret_cast<BODY*>(0x1)};
    double bad[12] = {0, 0, 0, 1, 0, 0, NAN, 0, 0, 1, 1, 0};
    cax_PointArray points{12, bad};
    EXPECT_EQ(cax_Wire_MakeLinearFromPoints(&points, &out, 0), 1);
    EXPECT_EQ(out.body, nullptr);
    EXPECT_EQ(Error(), "failed to create polygonal wire");

    double p0[3] = {0, 0, 0};
    double* one[] = {p0};
    // The call before has already set the handle to null, so the marker is put back; otherwise the
    // next check would pass without the call writing anything.
    out.body = reinterpret_cast<BODY*>(0x1);
    // One point is too few for a spline. The points are passed as an array of pointers to triples,
    // unlike the flat array of doubles used for polylines.
    EXPECT_EQ(cax_Wire_MakeCubicSplineFromPoints(1, one, nullptr, nullptr, 0.0, &out), 1);
    EXPECT_EQ(out.body, nullptr);
    EXPECT_EQ(Error(), "failed to create cubic edge");

    // A figure of eight: the edges given are used up, the section refused.
    const double eight[12] = {0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0};
    cax_EDGE given[4];
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        // Each corner is joined to the next, and the modulo joins the last to the first. The first
        // and third edges cross at (1, 1).
        given[i] = Cax(Line(eight[3 * i], eight[3 * i + 1], eight[3 * j], eight[3 * j + 1]));
    }
    out.body = reinterpret_cast<BODY*>(0x1);
    EXPECT_EQ(cax_Wire_MakeFromEdgesAndPoints(nullptr, 1, 4, 4, const_cast<double*>(eight), 0, 1, given, &out), 1);
    EXPECT_EQ(out.body, nullptr);
    EXPECT_EQ(Error(), "section self-intersects");
    // The emptied slots tell the caller that the edges are no longer its own, even though the call
    // failed. That is why they are not registered with Keep.
    for (const cax_EDGE& e : given) EXPECT_EQ(e.edge, nullptr);

    // A branched section cannot be covered.
    ENTITY* tee[] = {Line(0, 0, 1, 0), Line(1, 0, 2, 0), Line(1, 0, 1, 1)};
    cax_ENTITY_LIST list{tee, 3};
    cax_BODY branched{};
    ASSERT_EQ(cax_Wire_MakeWire(&list, &branched, 0), 1);   // three edges at a vertex make no one wire
    // MakeWire refused the list without returning a body, so the three edges are still the test's
    // to delete.
    for (ENTITY* e : tee) Keep(e);
}

TEST_F(WireFlat, SplinesAndPolylines) {
    double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 0}, p2[3] = {2, 0, 0};
    double* three[] = {p0, p1, p2};
    cax_Vector up{0, 1, 0};
    cax_BODY spline{};
    EXPECT_EQ(cax_Wire_MakeCubicSplineFromPoints(3, three, &up, nullptr, 0.0, &spline), 0);
    ASSERT_NE(Keep(spline.body), nullptr);
    // The spline is one edge through the three points, whereas a polyline has one edge for each
    // pair of points.
    EXPECT_EQ(Edges(spline.body), 1);

    double square[15] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 7, 7, 7};
    cax_PointArray points{15, square};
    cax_BODY poly{};
    EXPECT_EQ(cax_Wire_MakeLinearFromPoints(&points, &poly, 1), 0);
    ASSERT_NE(Keep(poly.body), nullptr);
    // (0,0,0)-(1,0,0) and (1,0,0)-(1,1,0) are the two edges; the fifth point has no partner and is
    // dropped.
    EXPECT_EQ(Edges(poly.body), 2);

    ENTITY_LIST coedges;
    api_get_coedges(poly.body, coedges);
    cax_ENTITY c{coedges[0]};
    cax_BODY copy{};
    EXPECT_EQ(cax_Wire_MakeFromCoedge(&c, &copy), 0);
    // The copy is a body of its own, so it is kept in addition to the polyline it came from.
    ASSERT_NE(Keep(copy.body), nullptr);
    EXPECT_EQ(Edges(copy.body), 1);
}

TEST_F(WireFlat, MakeWireOpenAndSelfIntersection) {
    // An open chain given out of order.
    ENTITY* chain[] = {Line(1, 0, 2, 1), Line(0, 0, 1, 0)};
    cax_ENTITY_LIST list{chain, 2};
    cax_BODY wire{};
    ASSERT_EQ(cax_Wire_MakeWire(&list, &wire, 1), 0);
    ASSERT_NE(Keep(wire.body), nullptr);
    for (ENTITY* e : chain) Keep(e);   // on copies: the given edges stay free
    EXPECT_EQ(Edges(wire.body), 2);
    int answer = -1;
    cax_ENTITY whole{wire.body};
    EXPECT_EQ(cax_Wire_IsOpen(&whole, &answer), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(cax_Wire_SelfIntersects(&wire, &answer), 0);
    EXPECT_EQ(answer, 0);

    ENTITY* ring[] = {Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0)};
    cax_ENTITY_LIST ringList{ring, 4};
    cax_BODY closed{};
    // With 0 as the last argument the given edges themselves go into the wire. They are therefore
    // not kept one by one as the chain above was; deleting the body takes them along.
    ASSERT_EQ(cax_Wire_MakeWire(&ringList, &closed, 0), 0);
    Keep(closed.body);
    cax_ENTITY closedEntity{closed.body};
    EXPECT_EQ(cax_Wire_IsOpen(&closedEntity, &answer), 0);
    EXPECT_EQ(answer, 0);
    // There is no output handle: the cover is applied to the body passed in, which stays the one
    // kept for deletion.
    EXPECT_EQ(cax_Wire_CoverWires(&closed), 0);

    // Failing leaves the output as it was: a list holding a body is no list of edges.
    ENTITY* notEdges[] = {closed.body};
    cax_ENTITY_LIST bad{notEdges, 1};
    // Unlike the constructors above that set the output to null on failure, MakeWire leaves it
    // alone, so a caller cannot use a null handle as the sign of failure here and must look at the
    // return value.
    cax_BODY kept{reinterpret_cast<BODY*>(0x1)};
    EXPECT_EQ(cax_Wire_MakeWire(&bad, &kept, 0), 1);
    EXPECT_EQ(kept.body, reinterpret_cast<BODY*>(0x1));
}

TEST_F(WireFlat, UniteIntoNullTakesTheSource) {
    ENTITY* a[] = {Line(0, 0, 1, 0)};
    ENTITY* b[] = {Line(0, 3, 1, 3)};
    cax_ENTITY_LIST la{a, 1}, lb{b, 1};
    cax_BODY wa{}, wb{};
    ASSERT_EQ(cax_Wire_MakeWire(&la, &wa, 0), 0);
    ASSERT_EQ(cax_Wire_MakeWire(&lb, &wb, 0), 0);
    cax_BODY target{nullptr};
    int flag = -1;
    EXPECT_EQ(cax_Wire_UniteWires(&wa, &target, &flag), 0);
    // Both handles now name one body, and the second call adds wb's edge to it. The test therefore
    // keeps just the target; the lines at y = 0 and y = 3 do not touch but count as two edges of
    // that body.
    EXPECT_EQ(target.body, wa.body);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(cax_Wire_UniteWires(&wb, &target, &flag), 0);
    EXPECT_EQ(flag, 1);
    Keep(target.body);
    EXPECT_EQ(Edges(target.body), 2);
}

TEST_F(WireFlat, OffsetAndNestedCover) {
    ENTITY* ring[] = {Line(0, 0, 4, 0), Line(4, 0, 4, 4), Line(4, 4, 0, 4), Line(0, 4, 0, 0)};
    cax_ENTITY_LIST list{ring, 4};
    cax_BODY outer{};
    ASSERT_EQ(cax_Wire_MakeWire(&list, &outer, 0), 0);
    Keep(outer.body);
    cax_Vector n{0, 0, 1};
    cax_BODY inner{};
    // The sign decides the side, but either way one square lies within the other at a distance of
    // 1, which is all the nested cover needs.
    ASSERT_EQ(cax_Wire_MakeOffsetCurve(&outer, -1.0, &n, 0, &inner), 0);
    ASSERT_NE(inner.body, nullptr);
    Keep(inner.body);
    ENTITY* wires[] = {outer.body, inner.body};
    cax_ENTITY_LIST both{wires, 2};
    cax_BODY sheet{};
    EXPECT_EQ(cax_Wire_CoverNestedWires(&both, &sheet), 0);
    ASSERT_NE(Keep(sheet.body), nullptr);
    ENTITY_LIST faces;
    api_get_faces(sheet.body, faces);
    // Covering the two wires separately would give two faces. A single one shows that the smaller
    // square became a hole in the larger.
    EXPECT_EQ(faces.iteration_count(), 1);
}

// Like Line, but with free z values, for the sections that do not lie in z = 0.
EDGE* Line3(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

TEST_F(WireFlat, CoplanarWires) {
    // Two edges on one line span no plane: the wire made goes again, with the edges it took.
    EDGE* a = Line(0, 0, 1, 0);
    EDGE* b = Line(1, 0, 2, 0);
    ENTITY* line[] = {a, b};
    cax_ENTITY_LIST onLine{line, 2};
    cax_Vector normal{5, 5, 5};
    cax_BODY wire{reinterpret_cast<BODY*>(0x1)};
    EXPECT_EQ(cax_Wire_CoplanarWires(&onLine, &normal, &wire), 1);
    EXPECT_EQ(wire.body, nullptr);
    // The edges are used up even though the call fails, unlike with MakeWire, so they are not kept
    // and must not be used again.
    EXPECT_TRUE(a->is_deleted());
    EXPECT_TRUE(b->is_deleted());

    // A closed polygon in the plane x + z = 1.
    const SPAposition p[] = {SPAposition(0, 0, 1), SPAposition(1, 0, 0), SPAposition(1, 2, 0), SPAposition(0, 3, 1)};
    ENTITY* ring[4];
    for (int i = 0; i < 4; ++i) ring[i] = Line3(p[i], p[(i + 1) % 4]);
    cax_ENTITY_LIST polygon{ring, 4};
    EXPECT_EQ(cax_Wire_CoplanarWires(&polygon, &normal, &wire), 0);
    ASSERT_NE(Keep(wire.body), nullptr);
    EXPECT_EQ(Edges(wire.body), 4);
    // The unit normal of x + z = 1 is (1, 0, 1) / sqrt(2) or its opposite, and the test accepts
    // both. The absolute value drops the sign, and the product x * z is +0.5 for either one, while
    // opposite signs in x and z would give -0.5.
    const double s = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(std::fabs(normal.x), s, 1e-9);
    EXPECT_NEAR(normal.y, 0.0, 1e-9);
    EXPECT_NEAR(normal.x * normal.z, 0.5, 1e-9);   // the same sign in x and z

    // Not in one plane.
    const SPAposition q[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0), SPAposition(0, 1, 1)};
    ENTITY* skew[4];
    for (int i = 0; i < 4; ++i) skew[i] = Line3(q[i], q[(i + 1) % 4]);
    cax_ENTITY_LIST bent{skew, 4};
    EXPECT_EQ(cax_Wire_CoplanarWires(&bent, &normal, &wire), 1);
    // Before this call the handle still named the polygon's body, so null shows that it was reset.
    // That body is not lost, since Keep has recorded it.
    EXPECT_EQ(wire.body, nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
