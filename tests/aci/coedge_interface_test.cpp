// Flat interface of coedges on a block and a cylinder: walks and evaluations against the kernel
// model's own answers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_caxCoedge.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class CoedgeInterface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

// Copies the coedges into a vector in the order the kernel lists them. The wire test below relies
// on that order when it takes the first entry as the start of the chain.
std::vector<COEDGE*> CoedgesOf(ENTITY* e) {
    ENTITY_LIST l;
    api_get_coedges(e, l);
    std::vector<COEDGE*> out;
    for (ENTITY* x : l) out.push_back(static_cast<COEDGE*>(x));
    return out;
}

SPAposition P(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }

double Dist(const cax_Point& a, const SPAposition& b) { return distance_to_point(P(a), b); }

TEST_F(CoedgeInterface, BlockWalksMatchTheKernel) {
    BODY* body = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(body, nullptr);
    const std::vector<COEDGE*> coedges = CoedgesOf(body);
    // Twelve edges with two coedges each, one for each neighbouring face.
    ASSERT_EQ(coedges.size(), 24u);
    for (COEDGE* c : coedges) {
        cax_COEDGE h = Cax(c);
        int n = 0;
        EXPECT_EQ(cax_Coedge_CountLoopCoedges(&h, &n), 0);
        EXPECT_EQ(n, 4);

        cax_COEDGE next{}, prev{}, back{};
        EXPECT_EQ(cax_Coedge_GetAdjacent(&h, 1, &next), 0);
        EXPECT_EQ(next.coedge, c->next());
        EXPECT_EQ(cax_Coedge_GetAdjacent(&h, 0, &prev), 0);
        EXPECT_EQ(prev.coedge, c->previous());
        EXPECT_EQ(cax_Coedge_GetAdjacent(&h, 2, &back), 0);  // only 1 means next
        EXPECT_EQ(back.coedge, c->previous());

        cax_FACE face{};
        EXPECT_EQ(cax_Coedge_GetFace(&h, &face), 0);
        EXPECT_EQ(face.face, c->loop()->face());
        cax_ENTITY partner{};
        EXPECT_EQ(cax_Coedge_GetPartner(&h, &partner), 0);
        // The partner comes back as a general entity, whereas the next coedge on the edge comes
        // back as a coedge. With two coedges on an edge, both calls must name the same one.
        EXPECT_EQ(partner.entity, c->partner());
        cax_COEDGE onEdge{};
        EXPECT_EQ(cax_Coedge_GetNextOnEdge(&h, &onEdge), 0);
        EXPECT_EQ(onEdge.coedge, c->partner());
        cax_EDGE edge{};
        EXPECT_EQ(cax_Coedge_GetEdge(&h, &edge), 0);
        EXPECT_EQ(edge.edge, c->edge());

        cax_VERTEX s{}, e{}, s2{}, e2{}, common{};
        EXPECT_EQ(cax_Coedge_GetStartVertex(&h, &s), 0);
        EXPECT_EQ(cax_Coedge_GetEndVertex(&h, &e), 0);
        EXPECT_EQ(cax_Coedge_Get_Vertices(&h, &s2, &e2), 0);
        EXPECT_EQ(s.vertex, c->start());
        EXPECT_EQ(e.vertex, c->end());
        EXPECT_EQ(s2.vertex, s.vertex);
        EXPECT_EQ(e2.vertex, e.vertex);
        EXPECT_EQ(cax_Coedge_GetCommonVertex(&h, &next, &common), 0);
        // The next coedge starts where this one ends, so the end vertex is the one they share.
        EXPECT_EQ(common.vertex, c->end());
        // Coedge and partner share both vertices: the first one's start wins.
        cax_COEDGE p = Cax(c->partner());
        EXPECT_EQ(cax_Coedge_GetCommonVertex(&h, &p, &common), 0);
        EXPECT_EQ(common.vertex, c->start());

        // Starts at -1, a value none of the checks expects, so a first call that wrote nothing
        // would be noticed.
        int flag = -1;
        cax_Coedge_GetSense(&h, &flag);
        EXPECT_EQ(flag, c->sense() == FORWARD ? 1 : 0);
        cax_Coedge_IsIncreasing(&h, &flag);
        // The coedge's sense is relative to the edge and the edge's sense is relative to the
        // curve. If the two are equal, the coedge runs with the curve; two reversals cancel out.
        EXPECT_EQ(flag, c->sense() == c->edge()->sense() ? 1 : 0);
        cax_Coedge_SameEdge(&h, &p, &flag);
        EXPECT_EQ(flag, 1);
        cax_Coedge_SameEdge(&h, &next, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_SameLoop(&h, &next, &flag);
        EXPECT_EQ(flag, 1);
        // The partner belongs to the neighbouring face, so it shares the edge and the curve but
        // not the loop.
        cax_Coedge_SameLoop(&h, &p, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_SameCurve(&h, &p, &flag);
        EXPECT_EQ(flag, 1);
        cax_Coedge_SameCurve(&h, &next, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_IsSeam(&h, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_IsShell(&h, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_IsPureShell(&h, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_IsPureSolid(&h, 1, &flag);
        EXPECT_EQ(flag, 1);
        cax_Coedge_IsPureSolid(&h, 0, &flag);
        EXPECT_EQ(flag, 1);
        // The only loop of a block face is its outer one, so the answer is 0; the test with a hole
        // covers the other case.
        cax_Coedge_InternalLoopType(&h, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_IsCurveClosed(&h, &flag);
        EXPECT_EQ(flag, 0);
        cax_Coedge_HasPcurve(&h, &flag);
        // Whether the kernel gives block coedges a parameter-space curve is left open; the flag
        // only has to agree with the coedge.
        EXPECT_EQ(flag, c->geometry() ? 1 : 0);

        double angle = 0.0;
        EXPECT_EQ(cax_Coedge_GetApproxAngleBetweenFaces(&h, &p, &angle), 0);
        EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    }
}

TEST_F(CoedgeInterface, BlockEvaluationsFollowTheCoedgeDirection) {
    BODY* body = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(body, nullptr);
    int reversed = 0;
    for (COEDGE* c : CoedgesOf(body)) {
        cax_COEDGE h = Cax(c);
        const SPAposition a = c->start()->position();
        const SPAposition b = c->end()->position();
        const double len = distance_to_point(a, b);
        // Counts the coedges that run against their curve. If there were none, the checks of
        // direction in this loop would prove nothing, so the count is tested at the end.
        if (c->sense() != c->edge()->sense()) ++reversed;

        cax_Point sp{}, ep{};
        cax_Coedge_GetStartPoint(&h, &sp);
        cax_Coedge_GetEndPoint(&h, &ep);
        EXPECT_LT(Dist(sp, a), 1e-9);
        EXPECT_LT(Dist(ep, b), 1e-9);

        // The coedge's range runs from its start to its end.
        double t0 = 0, t1 = 0;
        EXPECT_EQ(cax_Coedge_GetParamRange(&h, &t0, &t1), 0);
        cax_Point q{};
        cax_Coedge_EvalPosition(&h, &q, t0);
        EXPECT_LT(Dist(q, a), 1e-9);
        cax_Coedge_EvalPosition(&h, &q, t1);
        EXPECT_LT(Dist(q, b), 1e-9);
        double param = 0;
        cax_Coedge_EvalParam(&h, &ep, &param);
        // The way back from point to parameter: the end point must give the end of the range.
        EXPECT_NEAR(param, t1, 1e-9);

        cax_Vector tan{};
        cax_Coedge_EvalTangent(&h, &tan, 0.5 * (t0 + t1));
        const SPAvector dir = (b - a) / len;
        // The product of two unit vectors is 1 only if they point the same way. A tangent taken
        // from the curve without regard to the coedge's sense would give -1 on a reversed coedge.
        EXPECT_NEAR(tan.x * dir.x() + tan.y * dir.y() + tan.z * dir.z(), 1.0, 1e-9);

        double l = 0;
        cax_Coedge_EvalBoundedLength(&h, t1, t0, &l);  // order does not matter
        EXPECT_NEAR(l, len, 1e-9);
        EXPECT_NEAR(l, c->edge()->length(), 1e-9);
        double tq = 0;
        // Goes a quarter of the length along from the start parameter. On an edge 20 long that is
        // 5 units from the coedge's start, whichever way the curve runs.
        cax_Coedge_EvalArcLengthParam(&h, t0, 0.25 * len, &tq);
        cax_Coedge_EvalPosition(&h, &q, tq);
        EXPECT_LT(distance_to_point(P(q), interpolate(0.25, a, b)), 1e-7);

        cax_Point mid{};
        double tm = 0;
        cax_Coedge_EvalPoint(&h, 0.5, &mid, &tm);
        EXPECT_LT(distance_to_point(P(mid), interpolate(0.5, a, b)), 1e-7);

        // Percentage along the coedge; with an offset, into the coedge's own face.
        cax_Point at{};
        // With 1 as the last argument the distance is a percentage, so 25.0 means a quarter of the
        // way.
        cax_Coedge_EvalPointAtDistance(&h, &at, 25.0, 0.0, 1);
        EXPECT_LT(distance_to_point(P(at), interpolate(0.25, a, b)), 1e-7);
        cax_Coedge_EvalPointAtDistance(&h, &at, 50.0, 1.0, 1);
        const SPAposition m = interpolate(0.5, a, b);
        EXPECT_NEAR(distance_to_point(P(at), m), 1.0, 1e-7);
        const FACE* f = c->loop()->face();
        // The moved point lies on the face's plane, towards the face's interior (the loop's
        // centroid of vertices).
        std::vector<COEDGE*> ring;
        c->loop()->coedges(ring);
        SPAvector sum(0, 0, 0);
        for (COEDGE* x : ring) sum += x->start()->position() - SPAposition(0, 0, 0);
        // For a rectangular face the average of its corners is its centre. From the middle of a
        // long side of a 10 x 20 face the centre is 5 away, and after an offset of 1 into the face
        // it is 4 away; an offset the other way would make it 6.
        const SPAposition centre = SPAposition(0, 0, 0) + sum / static_cast<double>(ring.size());
        EXPECT_LT(distance_to_point(P(at), centre), distance_to_point(m, centre));
        const SPAunit_vector n = f->geometry()->equation().point_normal(m);
        // The offset has no part along the face normal, so the point has stayed in the plane of
        // the face.
        EXPECT_NEAR((P(at) - m) % n, 0.0, 1e-9);

        // A straight edge facets to its two ends, in the coedge's direction.
        cax_PointArray pts{};
        EXPECT_EQ(cax_Coedge_GetFacets(&h, 0.01, &pts), 0);
        // The count is the number of coordinates, not of points: two points with three values
        // each.
        ASSERT_EQ(pts.count, 6);
        EXPECT_LT(distance_to_point(SPAposition(pts.values), a), 1e-9);
        EXPECT_LT(distance_to_point(SPAposition(pts.values + 3), b), 1e-9);
        // The caller owns the array that the call filled and has to clear it for every coedge.
        cax_ClearPointArray(&pts);
    }
    EXPECT_GT(reversed, 0);  // both senses were exercised
}

TEST_F(CoedgeInterface, CylinderCirclesAndSeams) {
    BODY* body = kernel_fixtures::make_cylinder(2.0, 5.0);
    ASSERT_NE(body, nullptr);
    int circles = 0, seams = 0;
    for (COEDGE* c : CoedgesOf(body)) {
        cax_COEDGE h = Cax(c);
        const curve& crv = c->edge()->geometry()->equation();
        int flag = -1;
        cax_Coedge_IsSeam(&h, &flag);
        const FACE* f = c->loop()->face();
        // A seam is an edge whose two coedges lie on the same face. A missing partner, or a coedge
        // that is its own partner, does not count.
        const bool kernelSeam = c->partner() && c->partner() != c && c->partner()->loop()->face() == f;
        EXPECT_EQ(flag, kernelSeam ? 1 : 0);
        seams += flag;
        // The checks below need a circle, so coedges on any other kind of curve are only tested
        // for the seam.
        if (crv.type() != ellipse_type) continue;
        ++circles;
        cax_Coedge_IsCurveClosed(&h, &flag);
        EXPECT_EQ(flag, 1);

        double t0 = 0, t1 = 0;
        cax_Coedge_GetParamRange(&h, &t0, &t1);
        // The range of a reversed coedge may run downwards, so only its size is compared with a
        // full turn.
        EXPECT_NEAR(std::fabs(t1 - t0), 2 * M_PI, 1e-9);
        double len = 0;
        cax_Coedge_EvalBoundedLength(&h, t0, t1, &len);
        // The circumference for radius 2 is 2 x pi x 2.
        EXPECT_NEAR(len, 4 * M_PI, 1e-6);

        // Half-way round from the start: the opposite point.
        double th = 0;
        // On radius 2 an arc of length 2 pi is pi radians, half a turn. The point reached is one
        // diameter, 4 units, from the start.
        cax_Coedge_EvalArcLengthParam(&h, t0, 2 * M_PI, &th);
        cax_Point half{}, start{};
        cax_Coedge_EvalPosition(&h, &half, th);
        cax_Coedge_GetStartPoint(&h, &start);
        EXPECT_NEAR(distance_to_point(P(half), P(start)), 4.0, 1e-6);
        // ... and a parameter beyond the range comes back into it.
        double tw = 0;
        // A length of 5 pi is 2.5 pi radians, a turn and a quarter, so the plain sum would leave
        // the range by a quarter turn.
        cax_Coedge_EvalArcLengthParam(&h, t0, 5 * M_PI, &tw);
        EXPECT_GE(tw, std::min(t0, t1) - 1e-9);
        EXPECT_LE(tw, std::max(t0, t1) + 1e-9);

        cax_Vector k{};
        cax_Coedge_EvalCurvature(&h, &k, 0.5 * (t0 + t1));
        // The curvature of a circle is one over its radius, 1 / 2.
        EXPECT_NEAR(std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z), 0.5, 1e-9);

        cax_Point on{};
        cax_Coedge_EvalPosition(&h, &on, t0 + 1.0);
        double tp = 0;
        cax_Coedge_EvalParam(&h, &on, &tp);
        cax_Point back{};
        cax_Coedge_EvalPosition(&h, &back, tp);
        // Points are compared instead of parameters: on a closed curve a parameter and the same
        // one shifted by a full turn give the same point.
        EXPECT_LT(distance_to_point(P(back), P(on)), 1e-9);

        // Circle edge between a disk and the cylinder: a right angle.
        cax_COEDGE p = Cax(c->partner());
        double angle = 0;
        EXPECT_EQ(cax_Coedge_GetApproxAngleBetweenFaces(&h, &p, &angle), 0);
        EXPECT_NEAR(angle, M_PI / 2, 1e-6);

        // Facets on the circle within the chord tolerance, closed, in the coedge's direction.
        cax_PointArray pts{};
        EXPECT_EQ(cax_Coedge_GetFacets(&h, 0.01, &pts), 0);
        const int n = pts.count / 3;
        ASSERT_GT(n, 8);
        EXPECT_LT(distance_to_point(SPAposition(pts.values), P(start)), 1e-9);
        EXPECT_LT(distance_to_point(SPAposition(pts.values + 3 * (n - 1)), P(start)), 1e-9);
        for (int i = 0; i + 1 < n; ++i) {
            const SPAposition a(pts.values + 3 * i), b(pts.values + 3 * i + 3);
            const SPAposition m = interpolate(0.5, a, b);
            const double r = std::hypot(m.x(), m.y());
            // The middle of a chord is where it lies furthest from the circle. For radius 2 and a
            // tolerance of 0.01 a chord may span about 0.2 radians, so a full circle needs at
            // least 32 of them. The cylinder's axis is the z axis, so the distance from it depends
            // on x and y alone.
            EXPECT_LT(2.0 - r, 0.01 + 1e-9);
        }
        cax_Vector tan{};
        cax_Coedge_EvalTangent(&h, &tan, t0);
        const SPAvector step = SPAposition(pts.values + 3) - SPAposition(pts.values);
        // The first and last points coincide, so they cannot show the direction; the first step
        // has to point the same way as the tangent at the start.
        EXPECT_GT(step % SPAvector(tan.x, tan.y, tan.z), 0.0);
        cax_ClearPointArray(&pts);

        // Facets and parameters over a part of the range.
        cax_PointArray part{};
        cax_DoubleArray params{};
        // The part is given from the lower to the higher parameter whatever the coedge's
        // direction, and the parameters must come back in that order with both limits exact.
        const double lo = std::min(t0, t1);
        EXPECT_EQ(cax_Coedge_GetFacetsAndParams(&h, lo, lo + 1.0, 0.001, &part, &params), 0);
        ASSERT_EQ(part.count, 3 * params.count);
        EXPECT_DOUBLE_EQ(params.values[0], lo);
        EXPECT_DOUBLE_EQ(params.values[params.count - 1], lo + 1.0);
        for (int i = 0; i < params.count; ++i) {
            // Point i has to be the curve's own position at parameter i, so the two arrays must
            // stay in step.
            const SPAposition x = crv.eval_position(params.values[i]);
            EXPECT_LT(distance_to_point(x, SPAposition(part.values + 3 * i)), 1e-9);
        }
        cax_ClearPointArray(&part);
        cax_ClearDoubleArray(&params);

        cax_DisplayMesh* mesh = nullptr;
        EXPECT_EQ(cax_Coedge_GetWireFacets(&h, &mesh, 1.0), 0);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->nodeCount, 8);
        // A wire has no surface elements. Its mesh is a single polyline that passes through all
        // the nodes, which is why the last entry of the node list is the last node index.
        EXPECT_EQ(mesh->elementCount, 0);
        ASSERT_EQ(mesh->edgeCount, 1);
        EXPECT_EQ(mesh->edgeNodeCounts[0], mesh->nodeCount);
        EXPECT_EQ(mesh->edgeNodes[0][mesh->nodeCount - 1], mesh->nodeCount - 1);
        // The polyline is recorded under the edge and not under the coedge that was asked.
        EXPECT_EQ(mesh->edgeEntities[0], static_cast<ENTITY*>(c->edge()));
        // The mesh is handed over to the caller, who deletes it.
        cax_DisplayMesh_Delete(mesh);
    }
    EXPECT_EQ(circles, 4);  // two circles, two coedges each
    int kernelSeamCoedges = 0;
    for (COEDGE* c : CoedgesOf(body))
        if (c->edge()->geometry()->equation().type() == straight_type) ++kernelSeamCoedges;
    EXPECT_EQ(seams, kernelSeamCoedges);
    // Without a seam edge the loop above compares zeros only; the test that follows builds a face
    // that has one.
    EXPECT_EQ(seams, 0);  // the side face is bounded by its two circles, no seam edge
}

TEST_F(CoedgeInterface, SeamOfAPeriodicFace) {
    // A cylindrical face closed by a seam: bottom circle, seam up, top circle back, seam down.
    FACE* patch = nullptr;
    // A cone with sine 0 and cosine 1 is a cylinder, here of radius 2 and height 3 over a full
    // turn. The patch only lends its surface to the face built by hand below.
    ASSERT_TRUE(api_make_cnface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0, 1.0,
                                0.0, 2 * M_PI, 3.0, patch)
                    .ok());
    FACE* face = nullptr;
    COEDGE* c[4] = {};
    ASSERT_TRUE(aci_InModifyBracket([&](outcome&) {
                    VERTEX* v0 = new VERTEX(new APOINT(2, 0, 0));
                    VERTEX* v1 = new VERTEX(new APOINT(2, 0, 3));
                    const SPAunit_vector z(0, 0, 1);
                    // Each circle starts and ends at one vertex, so the four coedges need just two
                    // vertices: v0 below and v1 above, joined by the seam.
                    EDGE* bottom = new EDGE(v0, v0, new ELLIPSE(SPAposition(0, 0, 0), z, SPAvector(2, 0, 0)));
                    EDGE* top = new EDGE(v1, v1, new ELLIPSE(SPAposition(0, 0, 3), z, SPAvector(2, 0, 0)));
                    EDGE* seam = new EDGE(v0, v1, new STRAIGHT(SPAposition(2, 0, 0), z));
                    // Each later coedge names the one before it, and the last also names c[0] as
                    // its next, which closes the ring. The seam edge is used twice, once forward
                    // going up and once reversed coming down, and that makes it a seam.
                    c[0] = new COEDGE(bottom, FORWARD, nullptr, nullptr);
                    c[1] = new COEDGE(seam, FORWARD, c[0], nullptr);
                    c[2] = new COEDGE(top, REVERSED, c[1], nullptr);
                    c[3] = new COEDGE(seam, REVERSED, c[2], c[0]);
                    face = new FACE(new LOOP(c[0]), nullptr, patch->geometry());
                }).ok());
    const int expected[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        cax_COEDGE h = Cax(c[i]);
        int flag = -1;
        cax_Coedge_IsSeam(&h, &flag);
        EXPECT_EQ(flag, expected[i]) << i;
    }
    int n = 0;
    cax_COEDGE h0 = Cax(c[0]);
    cax_Coedge_CountLoopCoedges(&h0, &n);
    // The ring has four coedges although there are only three edges, because the seam counts
    // twice.
    EXPECT_EQ(n, 4);
    // The seam's two coedges lie on one loop and one edge.
    cax_COEDGE s1 = Cax(c[1]), s3 = Cax(c[3]);
    int flag = -1;
    cax_Coedge_SameLoop(&s1, &s3, &flag);
    EXPECT_EQ(flag, 1);
    cax_Coedge_SameEdge(&s1, &s3, &flag);
    EXPECT_EQ(flag, 1);

    // A parameter-space curve on the bottom circle: (0, 0) at t = 0 to (0, 2 pi) at t = 1.
    ASSERT_TRUE(aci_InModifyBracket([&](outcome&) {
                    c[0]->set_geometry(new PCURVE(pcurve(SPApar_pos(0, 0), SPApar_pos(0, 2 * M_PI))));
                }).ok());
    cax_Coedge_HasPcurve(&h0, &flag);
    EXPECT_EQ(flag, 1);
    cax_Point uv{};
    cax_Coedge_EvalPcurvePositionUV(&h0, &uv, 0.5);
    EXPECT_NEAR(uv.x, 0.0, 1e-12);
    // Half-way along a line from (0, 0) to (0, 2 pi), the second parameter is pi.
    EXPECT_NEAR(uv.y, M_PI, 1e-9);
    double r0 = 0, r1 = 0, p0 = 0, p1 = 0;
    cax_Coedge_GetParamRange(&h0, &r0, &r1);
    cax_Coedge_GetPcurveParamRange(&h0, &p0, &p1);
    // The range that comes back is equal to the coedge's own range, although the parameter-space
    // curve was built from 0 to 1.
    EXPECT_DOUBLE_EQ(p0, r0);
    EXPECT_DOUBLE_EQ(p1, r1);
    double untouched = 42;
    // The first seam coedge was given no parameter-space curve, so the value 42 has to survive the
    // call.
    cax_Coedge_GetPcurveParamRange(&s1, &untouched, &untouched);  // no pcurve: nothing written
    EXPECT_EQ(untouched, 42);
    api_del_entity(face);
    api_del_entity(patch);
}

TEST_F(CoedgeInterface, HoleLoopsAndSheets) {
    // A block with a hole along z: the hole's circles are internal loops of the top and bottom.
    BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* cyl = kernel_fixtures::make_cylinder(5, 40);
    // The cylinder is 40 long and moved down by 20, so it reaches past the cube at both ends. The
    // cut goes right through and no end face of the tool coincides with a face of the cube.
    ASSERT_TRUE(api_apply_transf(cyl, translate_transf(SPAvector(0, 0, -20))).ok());
    ASSERT_TRUE(api_boolean(cyl, cube, SUBTRACTION).ok());
    int internal = 0, external = 0;
    for (COEDGE* c : CoedgesOf(cube)) {
        const FACE* f = c->loop()->face();
        // The wall of the hole is bounded by the same two circles, but it is not plane. Leaving it
        // out means each circle is counted once, on the flat face it cuts.
        if (f->geometry()->equation().type() != plane_type) continue;
        cax_COEDGE h = Cax(c);
        int flag = -1;
        EXPECT_EQ(cax_Coedge_InternalLoopType(&h, &flag), 0);
        const bool onCircle = c->edge()->geometry()->equation().type() == ellipse_type;
        EXPECT_EQ(flag, onCircle ? 1 : 0);
        (onCircle ? internal : external) += 1;
    }
    EXPECT_EQ(internal, 2);
    // Six plane faces with four straight coedges each; the two circles are counted separately.
    EXPECT_EQ(external, 24);
    api_del_entity(cube);

    // A sheet body: every face round every coedge is a sheet face.
    BODY* sheet = kernel_fixtures::make_cuboid(1, 2, 3);
    // Turns the faces of the solid into sheet faces. The shape stays that of a closed block, so
    // the answers below must come from how the faces are marked and not from the geometry.
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    for (COEDGE* c : CoedgesOf(sheet)) {
        cax_COEDGE h = Cax(c);
        int shell = -1, pure = -1, solid = -1, solidBeside = -1;
        cax_Coedge_IsShell(&h, &shell);
        cax_Coedge_IsPureShell(&h, &pure);
        cax_Coedge_IsPureSolid(&h, 1, &solid);
        cax_Coedge_IsPureSolid(&h, 0, &solidBeside);
        EXPECT_EQ(shell, 1);
        EXPECT_EQ(pure, 1);
        EXPECT_EQ(solid, 0);
        EXPECT_EQ(solidBeside, 0);
    }
    api_del_entity(sheet);
}

TEST_F(CoedgeInterface, FacetsLeaveNoBlocksBehind) {
    BODY* body = kernel_fixtures::make_cylinder(2.0, 5.0);
    ASSERT_NE(body, nullptr);
    // Taken after the cylinder is made, so only blocks from the calls in the loop can make a
    // difference.
    const long before = mem_LiveBlockCount();
    for (COEDGE* c : CoedgesOf(body)) {
        cax_COEDGE h = Cax(c);
        cax_PointArray pts{};
        cax_Coedge_GetFacets(&h, 0.001, &pts);
        cax_ClearPointArray(&pts);
        cax_DoubleArray params{};
        // The point array is used again here, which is sound only because it was cleared just
        // before.
        cax_Coedge_GetFacetsAndParams(&h, 0.0, 1.0, 0.001, &pts, &params);
        cax_ClearPointArray(&pts);
        cax_ClearDoubleArray(&params);
        cax_DisplayMesh* mesh = nullptr;
        cax_Coedge_GetWireFacets(&h, &mesh, 1.0);
        cax_DisplayMesh_Delete(mesh);
    }
    EXPECT_EQ(mem_LiveBlockCount(), before);
    api_del_entity(body);
}

TEST_F(CoedgeInterface, ClassifyParamAndShortEdges) {
    // Each row gives a parameter, the two ends of a range in either order, a period (0 for none),
    // the expected code and the parameter afterwards. Code 0 is inside, 2 near an end and 1
    // outside: 10.005 still counts as the end 10, 10.02 does not. With a period, -0.5 becomes 5.78
    // and is inside, while -7 is shifted by one period only, to -0.72, and stays outside.
    struct Case {
        double t, a, b, period;
        int code;
        double after;
    } cases[] = {
        {0.005, 10, 0, 0, 2, 0.005},   {5, 10, 0, 0, 0, 5},         {9.995, 10, 0, 0, 2, 9.995},
        {10.005, 10, 0, 0, 2, 10.005}, {10.02, 10, 0, 0, 1, 10.02}, {-0.02, 10, 0, 0, 1, -0.02},
        {-0.5, 0, 2 * M_PI, 2 * M_PI, 0, 2 * M_PI - 0.5},           {-7, 0, 2 * M_PI, 2 * M_PI, 1, -7 + 2 * M_PI},
    };
    for (const Case& k : cases) {
        // The call may shift the parameter, so it works on a copy and the table row keeps the
        // original.
        double t = k.t;
        EXPECT_EQ(aci_Coedge::ClassifyParam(&t, k.a, k.b, k.period), k.code) << k.t;
        EXPECT_NEAR(t, k.after, 1e-12) << k.t;
    }

    // An edge shorter than 10 x the linear tolerance: its two ends, reached-end false.
    EDGE* tiny = nullptr;
    // The length 5e-6 is below the limit of 1e-5, ten times 1e-6.
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(5e-6, 0, 0), tiny).ok());
    aci_DynArray<void*> points;
    EXPECT_FALSE(aci_Coedge::GetFacets(tiny, 1e-3, points, false));
    ASSERT_EQ(points.Count(), 2);
    EXPECT_DOUBLE_EQ(static_cast<double*>(points[1])[0], 5e-6);
    // Each point is a separate block that the caller has to free; clearing the array drops only
    // the pointers.
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();

    // Reversed facets are the same points in the other order.
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(3, 0, 0), 1.0, 0.0, 2.0,
                                  arc)
                    .ok());
    aci_DynArray<void*> fwd, rev;
    EXPECT_TRUE(aci_Coedge::GetFacets(arc, 1e-3, fwd, false));
    EXPECT_TRUE(aci_Coedge::GetFacets(arc, 1e-3, rev, true));
    // Equal counts come first, because the loop below reads the second list from its end.
    ASSERT_EQ(fwd.Count(), rev.Count());
    for (int i = 0; i < fwd.Count(); ++i)
        EXPECT_DOUBLE_EQ(static_cast<double*>(fwd[i])[1], static_cast<double*>(rev[rev.Count() - 1 - i])[1]);
    for (int i = 0; i < fwd.Count(); ++i) {
        mem_Free(fwd[i]);
        mem_Free(rev[i]);
    }
    EXPECT_EQ(aci_Coedge::GetWireFacets(nullptr, 1.0), nullptr);
    api_del_entity(tiny);
    api_del_entity(arc);
}

TEST_F(CoedgeInterface, NullHandlesAndWireCoedges) {
    int n = 7;
    // A null handle pointer is accepted here: the call reports success and replaces the 7 with a
    // count of 0.
    EXPECT_EQ(cax_Coedge_CountLoopCoedges(nullptr, &n), 0);
    EXPECT_EQ(n, 0);
    cax_COEDGE none{nullptr};
    cax_COEDGE out{reinterpret_cast<COEDGE*>(1)};
    // A handle that holds no coedge makes this walk return 1, and the output is set to null
    // instead of keeping its old value.
    EXPECT_EQ(cax_Coedge_GetAdjacent(&none, 1, &out), 1);
    EXPECT_EQ(out.coedge, nullptr);
    cax_PointArray pts{};
    EXPECT_EQ(cax_Coedge_GetFacets(&none, 0.1, &pts), 1);
    double angle = 3;
    EXPECT_EQ(cax_Coedge_GetApproxAngleBetweenFaces(&none, &none, &angle), 1);

    // A wire coedge has no face; a wire of two edges walks as a chain of two.
    const SPAposition pts3[3] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(2, 0, 0)};
    BODY* wire = nullptr;
    // Three points give two straight edges of length 1, one after the other, with open ends at x =
    // 0 and x = 2.
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts3, wire).ok());
    std::vector<COEDGE*> coedges = CoedgesOf(wire);
    ASSERT_EQ(coedges.size(), 2u);
    cax_COEDGE h = Cax(coedges[0]);
    cax_FACE face{};
    EXPECT_EQ(cax_Coedge_GetFace(&h, &face), 1);
    EXPECT_EQ(face.face, nullptr);
    EXPECT_EQ(cax_Coedge_CountLoopCoedges(&h, &n), 0);
    // The count works on an open chain too, although the coedges form no loop.
    EXPECT_EQ(n, 2);
    cax_COEDGE next{}, prev{reinterpret_cast<COEDGE*>(1)};
    EXPECT_EQ(cax_Coedge_GetAdjacent(&h, 1, &next), 0);
    EXPECT_EQ(next.coedge, coedges[1]);
    EXPECT_EQ(cax_Coedge_GetAdjacent(&h, 0, &prev), 1);  // the chain's open end
    EXPECT_EQ(prev.coedge, nullptr);
    cax_COEDGE last = Cax(coedges[1]);
    // The walk does not jump from the last coedge back to the first, as it would in a closed loop.
    EXPECT_EQ(cax_Coedge_GetAdjacent(&last, 1, &next), 1);
    EXPECT_EQ(cax_Coedge_GetNextOnEdge(&h, &next), 1);  // no partner
    int flag = -1;
    cax_Coedge_IsPureSolid(&h, 1, &flag);
    EXPECT_EQ(flag, 0);   // a coedge without a face bounds no solid
    cax_Coedge_IsShell(&h, &flag);
    EXPECT_EQ(flag, 0);
    // No partner: the offset is ignored.
    cax_Point at{};
    // With 0 as the last argument the value 0.5 is not read as a percentage, which would put the
    // point at x = 0.005 on this edge of length 1.
    cax_Coedge_EvalPointAtDistance(&h, &at, 0.5, 1.0, 0);
    EXPECT_LT(distance_to_point(P(at), SPAposition(0.5, 0, 0)), 1e-9);
    api_del_entity(wire);
}

}  // namespace

}  // namespace CAE_TEST_FILE
