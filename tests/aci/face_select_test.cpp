// Face selection by feature angle, overlap by ray tests, sliver choice and the same-surface
// test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxFaceSelect.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Checks how faces are chosen and compared: the angle between neighbours, the spread of a
// selection up to an angle limit, ray hits, the smaller of two faces, and equal surfaces.
// SharedCoedges finds the pair of coedges where two faces meet, and SevenSamples turns the edge's
// parameter range into places to measure the angle. Expected values come from shapes whose angles
// and areas are known, such as cuboids, a cylinder and a partitioned block with coplanar
// neighbours. The last test repeats part of this through the flat cax_ functions, which take small
// handle structs and return ints.
FACE* FaceOf(const COEDGE* c) { return c->loop()->face(); }

// A coedge of face a whose partner ring reaches face b (the pair of coedges), or nulls.
std::pair<COEDGE*, COEDGE*> SharedCoedges(FACE* a, FACE* b) {
    for (LOOP* l = a->loop(); l; l = l->next()) {
        COEDGE* first = l->start();
        // A closed loop is a ring, so the walk ends when the next coedge is the first one again;
        // an open chain ends at a null next instead.
        for (COEDGE* c = first; c; c = c->next()) {
            // The partner ring is followed all the way round, because an edge where more than two
            // faces meet has more than two coedges. A free edge has a null partner and is passed
            // over.
            for (COEDGE* d = c->partner(); d && d != c; d = d->partner())
                if (FaceOf(d) == b) return {c, d};
            if (c->next() == first) break;
        }
    }
    return {nullptr, nullptr};
}

// Takes the midpoints of 1, 2 and then 4 equal parts of the range, 1 + 2 + 4 = 7 values. A range
// of 0 to 8 gives 4, 2, 6, 1, 3, 5, 7, so the first sample is the middle of the edge and the ends
// are never used.
std::vector<double> SevenSamples(const COEDGE* c) {
    double s = 0.0, e = 0.0;
    aci_Edge::GetParamRange(c->edge(), &s, &e);
    std::vector<double> out;
    for (int k = 1; k <= 4; k *= 2)
        for (int i = 0; i < k; ++i) out.push_back(s + (2 * i + 1) * (e - s) / (2.0 * k));
    return out;
}

class FaceSelect : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(FaceSelect, RightAngleAndSmoothContinuation) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE *a = nullptr, *b = nullptr;
    attrib_test::AdjacentFaces(box, a, b);
    auto [c, d] = SharedCoedges(a, b);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(aci_Face::FeatureAngle(c, d, SevenSamples(c)[0]), M_PI / 2, 1e-9);
    // The limits 1.5 and 1.6 lie on either side of pi/2, about 1.5708, so the two checks pin the
    // comparison from both sides.
    EXPECT_TRUE(aci_Face::AngleGreaterThan(c, d, 1.5));
    EXPECT_FALSE(aci_Face::AngleGreaterThan(c, d, 1.6));
    EXPECT_FALSE(aci_Face::AngleGreaterThan(nullptr, d, 0.1));

    // A curved face meets its cap at a right angle: seven samples, each of them pi/2.
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    FACE* cap = kernel_fixtures::first_face_of_type(cyl, PLANE_TYPE);
    auto [s1, s2] = SharedCoedges(side, cap);
    ASSERT_NE(s1, nullptr);
    for (double t : SevenSamples(s1)) EXPECT_NEAR(aci_Face::FeatureAngle(s1, s2, t), M_PI / 2, 1e-9) << t;
    EXPECT_TRUE(aci_Face::AngleGreaterThan(s1, s2, 1.5));
    EXPECT_FALSE(aci_Face::AngleGreaterThan(s2, s1, 1.6));

    // Coplanar faces of the partitioned block meet smoothly across the partition's edges.
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    int smooth = 0;
    for (ENTITY* e : attrib_test::Faces(block)) {
        FACE* f = static_cast<FACE*>(e);
        for (ENTITY* g : attrib_test::Faces(block)) {
            auto [p, q] = SharedCoedges(f, static_cast<FACE*>(g));
            // Pairs without a common edge are skipped, and so is a face paired with itself unless
            // it uses an edge twice. Pairs that involve the internal partition face are left out
            // as well.
            if (!p || !aci_Face::IsPlanar(f) || aci_Face::IsSolidInside(f) || aci_Face::IsSolidInside(FaceOf(q))) continue;
            // Both loops run over the same faces, so a smooth edge is met once from each side.
            // Only a count above 0 is required, which keeps the test from passing without having
            // compared anything.
            if (aci_Face::FeatureAngle(p, q, SevenSamples(p)[0]) < 1e-9) {
                ++smooth;
                EXPECT_FALSE(aci_Face::AngleGreaterThan(p, q, 1e-6));
            }
        }
    }
    EXPECT_GT(smooth, 0);
    api_del_entity(box);
    api_del_entity(cyl);
    api_del_entity(block);
}

TEST_F(FaceSelect, SelectionByFeatureAngle) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST faces = attrib_test::Faces(box);
    FACE* start = static_cast<FACE*>(faces[0]);
    ENTITY_LIST none;
    {
        ENTITY_LIST out;
        // The limit 0.5 is below the pi/2 of the box edges, so no edge can be crossed and only the
        // start face is returned.
        aci_Face::SelectFaceByFeatAngle(start, 0.5, true, false, out, none);
        ASSERT_EQ(out.iteration_count(), 1);
        EXPECT_EQ(out[0], start);
    }
    {   // a candidate list without the start face still returns it
        ENTITY_LIST candidates, out;
        candidates.add(faces[1]);
        aci_Face::SelectFaceByFeatAngle(start, 0.5, true, false, out, candidates);
        ASSERT_EQ(out.iteration_count(), 1);
        EXPECT_EQ(out[0], start);
    }
    {
        ENTITY_LIST out;
        // With a limit of pi the selection spreads over every edge, reaching the face opposite the
        // start through its neighbours. The empty candidate list places no restriction on it.
        aci_Face::SelectFaceByFeatAngle(start, M_PI, true, false, out, none);
        EXPECT_EQ(out.iteration_count(), 6);
        EXPECT_EQ(out[0], start);
        ENTITY_LIST onlyInternal;
        aci_Face::SelectFaceByFeatAngle(start, M_PI, false, true, onlyInternal, none);
        EXPECT_EQ(onlyInternal.iteration_count(), 1) << "no internal face to cross";
    }
    {   // limit pi/2 + a little: every face of the box, breadth first
        ENTITY_LIST out;
        aci_Face::SelectFaceByFeatAngle(start, 1.6, true, false, out, none);
        EXPECT_EQ(out.iteration_count(), 6);
    }

    // The partition's internal face is crossed only with the internal flag.
    BODY* block = kernel_fixtures::make_partitioned_block();
    ENTITY_LIST all = attrib_test::Faces(block);
    FACE* outer = nullptr;
    int internalFaces = 0;
    for (ENTITY* e : all) {
        if (aci_Face::IsSolidInside(static_cast<FACE*>(e)))
            ++internalFaces;
        else if (!outer)
            outer = static_cast<FACE*>(e);
    }
    ASSERT_EQ(internalFaces, 1);
    ASSERT_NE(outer, nullptr);
    // The start is an outer face. Ordinary crossing alone reaches all faces but the internal one,
    // both flags together reach them all, and with neither flag only the start remains.
    const struct {
        bool ordinary, internal;
        int expected;
    } cases[] = {
        {true, false, all.iteration_count() - 1},
        {true, true, all.iteration_count()},
        {false, false, 1},
    };
    for (const auto& c : cases) {
        ENTITY_LIST out;
        // The limit 4.0 is larger than pi, so the angle holds nothing back and the flags alone
        // decide the result.
        aci_Face::SelectFaceByFeatAngle(outer, 4.0, c.ordinary, c.internal, out, none);
        EXPECT_EQ(out.iteration_count(), c.expected) << c.ordinary << c.internal;
        int in = 0;
        for (ENTITY* e : out) in += aci_Face::IsSolidInside(static_cast<FACE*>(e)) ? 1 : 0;
        EXPECT_EQ(in, c.internal && c.ordinary ? 1 : 0);
    }
    api_del_entity(box);
    api_del_entity(block);
}

TEST_F(FaceSelect, RayRadiusFollowsSmallTargets) {
    // The space diagonal of a cube is its side times the square root of 3, so this side gives a
    // diagonal of 0.5. The expected radius, 0.05, is a tenth of that.
    const double side = 0.5 / std::sqrt(3.0);
    BODY* half = kernel_fixtures::make_cuboid(side, side, side);   // diagonal 0.5
    BODY* tiny = kernel_fixtures::make_cuboid(0.008 / std::sqrt(3.0), 0.008 / std::sqrt(3.0), 0.008 / std::sqrt(3.0));
    BODY* big = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY* halfOnly[] = {half};
    EXPECT_NEAR(aci_Face::FitRayRadius(1, halfOnly, 0.1), 0.05, 1e-6);   // boxes carry a tolerance
    ENTITY* tinyFirst[] = {tiny, half};
    // A tenth of the 0.008 diagonal would be 0.0008, yet 0.001 is expected, so the radius has a
    // lower bound. The larger second target must not raise it again.
    EXPECT_DOUBLE_EQ(aci_Face::FitRayRadius(2, tinyFirst, 0.1), 0.001);
    ENTITY* large[] = {big};
    // The diagonal is about 17.3 and a tenth of it 1.73, but the radius passed in is only ever
    // reduced, so 0.1 stays.
    EXPECT_DOUBLE_EQ(aci_Face::FitRayRadius(1, large, 0.1), 0.1);
    // A target whose box cannot be had leaves the radius as it is.
    ENTITY* missing[] = {nullptr, big};
    EXPECT_DOUBLE_EQ(aci_Face::FitRayRadius(2, missing, 0.1), 0.1);
    api_del_entity(half);
    api_del_entity(tiny);
    api_del_entity(big);
}

TEST_F(FaceSelect, OverlapByRays) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY* targets[] = {box};
    const cax_Point starts[] = {{10, 20, 0}, {-10, 0, 0}};   // a miss, then a hit
    const cax_Vector dirs[] = {{1, 0, 0}, {1, 0, 0}};
    ENTITY_LIST hits;
    EXPECT_TRUE(aci_Face::Overlap(2, starts, dirs, 1, targets, hits, 0.01, true));
    EXPECT_EQ(hits.iteration_count(), 0) << "faces only collects nothing";
    // With a count of 1 only the first ray is used, the one that passes the box at y = 20.
    EXPECT_FALSE(aci_Face::Overlap(1, starts, dirs, 1, targets, hits, 0.01, true));

    EXPECT_TRUE(aci_Face::Overlap(2, starts, dirs, 1, targets, hits, 0.01, false));
    EXPECT_GE(hits.iteration_count(), 2) << "the box is entered and left";
    // This ray misses, yet the answer is true because the list still holds the hits of the call
    // before. A caller who wants the answer for one call must pass an empty list.
    EXPECT_TRUE(aci_Face::Overlap(1, starts, dirs, 1, targets, hits, 0.01, false)) << "earlier hits count";

    // A failed ray test stores its error and counts as no hit; the next ray still runs.
    const cax_Point twice[] = {{-10, 0, 0}, {-10, 0, 0}};
    const cax_Vector bad[] = {{0, 0, 0}, {1, 0, 0}};
    // A different error is stored first, so that finding BAD_ARGUMENT afterwards proves it came
    // from the ray with the zero direction.
    aci_StoreAcisError(kernel_err::BAD_STATE);
    ENTITY_LIST fresh;
    EXPECT_FALSE(aci_Face::Overlap(1, twice, bad, 1, targets, fresh, 0.01, true));
    EXPECT_EQ(aci_GetErrorNumber(), kernel_err::BAD_ARGUMENT);
    EXPECT_TRUE(aci_Face::Overlap(2, twice, bad, 1, targets, fresh, 0.01, true));
    EXPECT_FALSE(aci_Face::Overlap(1, twice, bad, 1, targets, fresh, 0.01, false));
    EXPECT_EQ(fresh.iteration_count(), 0);
    api_del_entity(box);
}

TEST_F(FaceSelect, SliverIsTheSmallerOfTwo) {
    // The faces of a 1 by 2 by 3 cuboid have areas 2, 3 and 6, two of each, which supplies both a
    // clear smaller face and an exact tie.
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST faces = attrib_test::Faces(box);
    FACE* small = nullptr;
    FACE* large = nullptr;
    FACE* twin = nullptr;   // a face of the same area as `large`
    for (ENTITY* e : faces) {
        double area = 0.0, acc = 0.0;
        ASSERT_TRUE(api_ent_area(e, 0.01, area, acc).ok());
        if (std::fabs(area - 2.0) < 1e-6 && !small) small = static_cast<FACE*>(e);
        // The conditional picks the variable to assign: the first face of area 6 goes to large and
        // the second to twin.
        if (std::fabs(area - 6.0) < 1e-6) (large ? twin : large) = static_cast<FACE*>(e);
    }
    ASSERT_TRUE(small && large && twin);
    const struct {
        std::vector<ENTITY*> in;
        ENTITY* expected;
    } cases[] = {
        {{large, small}, small},
        {{small, large}, small},
        {{large, twin}, twin},   // equal areas: the second
        {{small}, nullptr},
        {{small, large, twin}, nullptr},
    };
    for (const auto& c : cases) {
        ENTITY_LIST in, out;
        for (ENTITY* e : c.in) in.add(e);
        aci_Face::PickSliver(in, out);
        // A null expectation means that the output must stay empty, which is the case for any
        // input that is not exactly two faces.
        if (!c.expected) {
            EXPECT_EQ(out.iteration_count(), 0) << c.in.size();
        } else {
            ASSERT_EQ(out.iteration_count(), 1);
            EXPECT_EQ(out[0], c.expected);
        }
    }
    api_del_entity(box);
}

TEST_F(FaceSelect, SameSurfaceWhateverTheSense) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(box, copy).ok());
    FACE* f = static_cast<FACE*>(attrib_test::Faces(box)[0]);
    FACE* g = static_cast<FACE*>(attrib_test::Faces(copy)[0]);
    EXPECT_TRUE(aci_Face::SameSurface(f, g));
    // Reversing the face flips its sense but leaves its surface where it is, so the comparison
    // must still hold.
    ASSERT_TRUE(api_reverse_face(g).ok());
    EXPECT_TRUE(aci_Face::SameSurface(f, g));
    EXPECT_FALSE(aci_Face::SameSurface(f, static_cast<FACE*>(attrib_test::Faces(box)[1])));
    EXPECT_FALSE(aci_Face::SameSurface(f, nullptr));
    api_del_entity(box);
    api_del_entity(copy);
}

TEST_F(FaceSelect, FlatInterface) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE *a = nullptr, *b = nullptr;
    attrib_test::AdjacentFaces(box, a, b);
    auto [c, d] = SharedCoedges(a, b);
    cax_COEDGE hc{c}, hd{d};
    EXPECT_EQ(cax_Face_AngleGreaterThan(&hc, &hd, 1.0), 1);
    EXPECT_EQ(cax_Face_AngleGreaterThan(&hc, &hd, 1.6), 0);

    BODY* block = kernel_fixtures::make_partitioned_block();
    int smoothPairs = 0;
    for (ENTITY* e : attrib_test::Faces(block))
        for (ENTITY* g : attrib_test::Faces(block)) {
            auto [p, q] = SharedCoedges(static_cast<FACE*>(e), static_cast<FACE*>(g));
            if (!p || aci_Face::IsSolidInside(FaceOf(p)) || aci_Face::IsSolidInside(FaceOf(q))) continue;
            // This keeps only neighbours on one common surface, whose angle is 0, so even the
            // limit 1e-6 must not be exceeded.
            if (!aci_Face::SameSurface(FaceOf(p), FaceOf(q))) continue;
            ++smoothPairs;
            cax_COEDGE hp{p}, hq{q};
            for (double limit : {1e-6, 0.5, 3.0}) EXPECT_EQ(cax_Face_AngleGreaterThan(&hp, &hq, limit), 0) << limit;
        }
    EXPECT_GT(smoothPairs, 0) << "coplanar faces meet across the partition";

    cax_FACE ha{a};
    cax_ENTITY_LIST out{nullptr, 0};
    ENTITY* allowedItems[] = {b};
    cax_ENTITY_LIST allowed{allowedItems, 1};
    // The start face comes back although the allowed list holds only b, and the other four faces
    // are shut out, which leaves two.
    ASSERT_EQ(cax_Face_SelectFaceByFeatAngle(&ha, M_PI, 1, 0, &out, &allowed), 0);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out.items[0], a);
    EXPECT_EQ(out.items[1], b);
    // The output list is emptied before it is used again, so the next count belongs to the next
    // call alone.
    cax_ClearEntityList(&out);
    cax_ENTITY_LIST none{nullptr, 0};
    ASSERT_EQ(cax_Face_SelectFaceByFeatAngle(&ha, M_PI, 1, 0, &out, &none), 0);
    EXPECT_EQ(out.count, 6);
    cax_ClearEntityList(&out);

    // Starting from -1, which is neither answer, shows that the call wrote the result. The return
    // value is only a status, and 0 means success even when the surfaces differ.
    int same = -1;
    cax_FACE hb{b};
    EXPECT_EQ(cax_Face_SameSurface(&ha, &ha, &same), 0);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(cax_Face_SameSurface(&ha, &hb, &same), 0);
    EXPECT_EQ(same, 0);
    api_del_entity(box);
    api_del_entity(block);
}

}  // namespace

}  // namespace CAE_TEST_FILE
