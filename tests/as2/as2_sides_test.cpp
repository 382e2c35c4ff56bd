// The sides of a face as the subdivider splits its loop at corners: how much a side turns, and the
// smallest radius of the medial axis beside a side (walked on a small stack on a long axis).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2_measure_sheets.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "fixtures/small_stack.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

using as2_measures::ArcSheet;
using as2_measures::Sheet;
using as2_measures::Strip;

// ---- sides of a face -------------------------------------------------------------------------

namespace {

// The sides of a face (the arrays own them) and their angles.
struct Sides {
    Sides(as2_AutoSubdivider2D& sub, const gml_FaceGI* face, double lo) { sub.SplitLoopIntoSides(face, lists, lo, 185.0, angles, count); }
    ~Sides() {
        lists.deleteAll();
        angles.deleteAll();
    }
    std::vector<const gml_CoedgeGI*> Coedges(int i) const {
        std::vector<const gml_CoedgeGI*> out;
        for (int k = 0; k < lists[i]->Size(); ++k) out.push_back(lists[i]->GetCoedge(k));
        return out;
    }
    std::vector<double> Angles(int i) const {
        std::vector<double> out;
        for (int k = 0; k < angles[i]->length(); ++k) out.push_back(angles[i]->at(k));
        return out;
    }
    omu_ObjVarray<gml_CoedgeList> lists;
    omu_ObjVarray<omu_Varray<double>> angles;
    int count = -1;
};

std::vector<double> RegularPolygon(int n, double radius) {
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) {
        xy.push_back(radius * std::cos(2 * M_PI * i / n));
        xy.push_back(radius * std::sin(2 * M_PI * i / n));
    }
    return xy;
}

std::vector<const gml_CoedgeGI*> LoopCoedges(const gml_FaceGI* face) {
    std::vector<const gml_CoedgeGI*> out;
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int k = 0; c && k < face->LoopCoedgeCount(1); ++k, c = c->Next()) out.push_back(c);
    return out;
}

gml_CoedgeList ListOf(const std::vector<const gml_CoedgeGI*>& coedges) {
    gml_CoedgeList list;
    for (const gml_CoedgeGI* c : coedges) list.Append(*c);
    return list;
}

omu_Varray<double> ValuesOf(const std::vector<double>& values) {
    omu_Varray<double> out;
    for (double v : values) out.append(v);
    return out;
}

}  // namespace

TEST(As2Sides, SplittingTheFirstLoopAtCorners) {
    // No corner below the bound: one side of every coedge from the loop's first coedge, with the
    // angle at each vertex (157.5 degrees).
    Sheet round(RegularPolygon(16, 10));
    ASSERT_TRUE(round.face);
    {
        Sides sides(round.sub, round.face, 150.0);
        ASSERT_EQ(sides.count, 1);
        EXPECT_EQ(sides.Coedges(0), LoopCoedges(round.face));
        ASSERT_EQ(sides.Angles(0).size(), 16u);
        for (double a : sides.Angles(0)) EXPECT_NEAR(a, 157.5, 1e-6);
    }
    // A corner at every vertex: one side per coedge, in loop order.
    {
        Sides sides(round.sub, round.face, 160.0);
        ASSERT_EQ(sides.count, 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(sides.Coedges(i), std::vector<const gml_CoedgeGI*>{LoopCoedges(round.face)[i]});
    }

    // The loop starts in the middle of the bottom side, at a flat vertex: the run that closes
    // the loop is put in front of the first side, and so are its angles.
    // (The kernel chooses the loop's first coedge: the corner list is turned until it is the
    // one from the flat vertex.)
    std::vector<double> corners = {5, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    std::unique_ptr<Sheet> held;
    for (int turn = 0; turn < 5; ++turn) {
        held = std::make_unique<Sheet>(corners);
        ASSERT_TRUE(held->face);
        if (held->face->LoopFirstCoedge(1) == held->CoedgeFrom(5, 0)) break;
        std::rotate(corners.begin(), corners.begin() + 2, corners.end());
    }
    Sheet& square = *held;
    const gml_CoedgeGI* first = square.CoedgeFrom(5, 0);
    ASSERT_EQ(square.face->LoopFirstCoedge(1), first);
    const gml_CoedgeGI* last = square.CoedgeFrom(0, 0);
    Sides sides(square.sub, square.face, 150.0);
    ASSERT_EQ(sides.count, 4);
    EXPECT_EQ(sides.Coedges(0), (std::vector<const gml_CoedgeGI*>{last, first}));
    ASSERT_EQ(sides.Angles(0).size(), 2u);
    EXPECT_NEAR(sides.Angles(0)[0], 180.0, 1e-6);
    EXPECT_NEAR(sides.Angles(0)[1], 90.0, 1e-6);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(sides.Coedges(i).size(), 1u);
        ASSERT_EQ(sides.Angles(i).size(), 1u);
        EXPECT_NEAR(sides.Angles(i)[0], 90.0, 1e-6);
    }
    // The plain form divides alike; sides are appended after what the arrays hold.
    omu_ObjVarray<gml_CoedgeList> plain;
    int count = -1;
    square.sub.SplitLoopIntoSidesPlain(square.face, plain, 150.0, 185.0, count);
    square.sub.SplitLoopIntoSidesPlain(square.face, plain, 150.0, 185.0, count);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(plain.length(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(*plain[i] == *sides.lists[i]);
        EXPECT_TRUE(*plain[i + 4] == *sides.lists[i]);
    }
    plain.deleteAll();
}

TEST(As2Sides, HowMuchASideTurns) {
    // Left side, convex bottom arc of 90 degrees, right side: three coedges on different curves.
    Sheet arc = ArcSheet(true);
    ASSERT_TRUE(arc.face);
    const gml_CoedgeGI* bottom = arc.CoedgeFrom(0, 0);
    ASSERT_TRUE(bottom && bottom->Type() == 2);
    const gml_CoedgeList bend = ListOf({bottom->Previous(), bottom, bottom->Next()});
    Sheet concaveArc = ArcSheet(false);
    ASSERT_TRUE(concaveArc.face);
    const gml_CoedgeGI* hollow = concaveArc.CoedgeFrom(0, 0);
    const gml_CoedgeList inward = ListOf({hollow->Previous(), hollow, hollow->Next()});
    // Nine straight coedges of a 16-gon, and two collinear ones on one line.
    Sheet round(RegularPolygon(16, 10));
    ASSERT_TRUE(round.face);
    std::vector<const gml_CoedgeGI*> nine = LoopCoedges(round.face);
    nine.resize(9);
    const gml_CoedgeList polygon = ListOf(nine);
    Sheet split(std::vector<double>{0, 0, 5, 0, 10, 0, 10, 10, 0, 10});
    ASSERT_TRUE(split.face);
    const gml_CoedgeList collinear = ListOf({split.CoedgeFrom(0, 0), split.CoedgeFrom(5, 0)});

    struct Case {
        Sheet& sheet;
        const gml_CoedgeList& side;
        std::vector<double> angles;
        bool tooCurved;
        bool excess;
        double excessSum;
    } cases[] = {
        // limit 120: the arc's 90 is within
        {arc, bend, {170, 170, 90}, false, true, 90},
        // one inner vertex above 175: limit 96
        {arc, bend, {178, 170, 90}, false, true, 90},
        // two: limit 120 x 0.8 x 0.8 = 76.8, and 178 adds no curvature
        {arc, bend, {178, 178, 90}, true, true, 90},
        // reflex inner vertices add what they exceed 180 by
        {arc, bend, {185, 190, 90}, true, true, 105},
        // a concave arc is within any limit and adds nothing
        {concaveArc, inward, {170, 170, 90}, false, false, 0},
        // straight, no reflex vertex: no turn at all
        {round, polygon, {176, 176, 176, 176, 176, 176, 176, 176, 90}, false, false, 0},
        // eight vertices above 175 take the limit to 20.1, raised to 30: 28 is within, 32 not
        {round, polygon, {176, 176, 176, 176, 176, 176, 176, 208, 90}, false, true, 28},
        {round, polygon, {176, 176, 176, 176, 176, 176, 176, 212, 90}, true, true, 32},
        // coedges on one curve: the vertex between them does not count
        {split, collinear, {200, 90}, false, false, 0},
    };
    for (const Case& c : cases) {
        const omu_Varray<double> angles = ValuesOf(c.angles);
        EXPECT_EQ(c.sheet.sub.IsSideTooCurved(c.sheet.face, c.side, angles), c.tooCurved) << c.angles[0] << " " << c.angles[1];
        double sum = -1;
        EXPECT_EQ(c.sheet.sub.SideTurnExcess(c.sheet.face, c.side, angles, sum), c.excess) << c.angles[0];
        EXPECT_NEAR(sum, c.excessSum, 1e-6) << c.angles[0];
    }

    // The larger of the bend away from the face and the bend into it.
    struct Bend {
        Sheet& sheet;
        const gml_CoedgeList& side;
        std::vector<double> angles;
        double expected;
    } bends[] = {
        {arc, bend, {170, 170, 90}, 110},         // 90 + 10 + 10 away
        {arc, bend, {200, 200, 90}, 90},          // 40 into it against 90 away
        {arc, bend, {240, 240, 90}, 120},         // 120 into it
        {concaveArc, inward, {190, 190, 90}, 110},  // 90 + 10 + 10 into it
    };
    for (const Bend& b : bends)
        EXPECT_NEAR(b.sheet.sub.SideSubtendedAngle(b.sheet.face, b.side, ValuesOf(b.angles)), b.expected, 1e-6)
            << b.angles[0];
}

TEST(As2Sides, SmallestRadiusBesideASide) {
    Strip s;
    ASSERT_TRUE(s.face);
    const gml_CoedgeList bottom = ListOf({s.CoedgeFrom(0, 0)});
    const double r = s.sub.SmallestRadiusAlongSide(bottom, s.Axis(), s.face);
    // The strip is 4 wide: the triangles beside its bottom are about as wide.
    EXPECT_GT(r, 0.5);
    EXPECT_LT(r, 3.0);
    // No node lies beside a coedge of another face.
    Sheet other(std::vector<double>{0, 0, 1, 0, 0, 1});
    ASSERT_TRUE(other.face);
    EXPECT_EQ(s.sub.SmallestRadiusAlongSide(ListOf({other.face->LoopFirstCoedge(1)}), s.Axis(), s.face), 1e21);
}

namespace {

// A hand-made medial axis: a chain of `count` nodes, each on a triangle with a corner on the
// coedge, joined by edges of two triangles. Node radii are 1 except the last (0.5); the node at
// `cornerAt` (when not negative) is a C node.
struct LongAxis {
    LongAxis(const gml_CoedgeGI* coedge, int count, int cornerAt) {
        for (int i = 0; i < count; ++i) {
            const double r = i == count - 1 ? 0.5 : 1.0;
            const double x = 0.1 * i, y = 5.0;
            dtr_DelPoint* p[3];
            for (int k = 0; k < 3; ++k) {
                const double a = (90.0 + 120.0 * k) * M_PI / 180.0;
                const double u = x + r * std::cos(a), v = y + r * std::sin(a);
                points.push_back(std::make_unique<dtr_DelPoint>(u, v, 0.0, gsl_Point(u, v, 0.0), 0,
                                                                k == 0 ? dtr_DPOnEdge : dtr_DPInternal,
                                                                k == 0 ? coedge : nullptr));
                p[k] = points.back().get();
            }
            tris.push_back(std::make_unique<dtr_DelTri>(p[0], p[1], p[2], nullptr, nullptr, nullptr, i));
            tris.back()->SetType(i == cornerAt ? dtr_C_TYPE : dtr_I_TYPE);
            nodes.push_back(std::make_unique<max_MedialAxisNode>(tris.back().get()));
        }
        for (int i = 0; i + 1 < count; ++i) {
            const dtr_DelTri* pair[2] = {tris[i].get(), tris[i + 1].get()};
            edges.push_back(std::make_unique<max_MedialAxisEdge>(nodes[i].get(), nodes[i + 1].get(), pair, 2));
            nodes[i]->AttachEdge(edges.back().get());
            nodes[i + 1]->AttachEdge(edges.back().get());
        }
    }
    std::vector<std::unique_ptr<dtr_DelPoint>> points;
    std::vector<std::unique_ptr<dtr_DelTri>> tris;
    std::vector<std::unique_ptr<max_MedialAxisNode>> nodes;
    std::vector<std::unique_ptr<max_MedialAxisEdge>> edges;
};


}  // namespace

// The walk from a node goes through every node beside the coedge however long the axis is, on a
// small stack, and stops at a skipped node.
TEST(As2Sides, SmallestRadiusWalkOnALongAxis) {
    Sheet square(std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10});
    ASSERT_TRUE(square.face);
    const gml_CoedgeGI* coedge = square.face->LoopFirstCoedge(1);
    const int n = 20000;
    LongAxis whole(coedge, n, -1), cut(coedge, n, n / 2);
    const double last = whole.tris.back()->ApproxCircumRadius(square.face);
    const double first = whole.tris.front()->ApproxCircumRadius(square.face);
    ASSERT_LT(last, first);
    double wholeRadius = 1e21, cutRadius = 1e21, fromEnd = 1e21;
    ASSERT_TRUE(OnSmallStack([&] {
        square.sub.SmallestRadiusFrom(coedge, whole.nodes.front().get(), square.face, wholeRadius);
        square.sub.SmallestRadiusFrom(coedge, cut.nodes.front().get(), square.face, cutRadius);
        // Every edge is marked now: a second walk stays at its node.
        square.sub.SmallestRadiusFrom(coedge, whole.nodes[1].get(), square.face, fromEnd);
    }));
    EXPECT_EQ(wholeRadius, last);
    EXPECT_EQ(cutRadius, first);
    EXPECT_EQ(fromEnd, whole.tris[1]->ApproxCircumRadius(square.face));
    for (const auto& e : whole.edges) ASSERT_TRUE(e->Visited());
    EXPECT_TRUE(cut.edges[n / 2 - 1]->Visited());
    EXPECT_FALSE(cut.edges[n / 2]->Visited());
}

}  // namespace CAE_TEST_FILE
