// The coedge and face lists over the block [0, 10]^3, square sheets and a cone: indexing and its
// errors, membership, appending assignment, reversal, lengths and feet, growth of the face
// array, the vertices and coedges of a group, connectedness and shared edges.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "coedge_fixture.h"
#include "fixtures/sheet_fixtures.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceList.h"

namespace CAE_TEST_FILE {

namespace {

using coedge_test::Components;

class Lists : public ::testing::Test {
protected:
    // Runs ahead of the first SetUp of a suite, which matters because CoedgeLists already builds a
    // block there. CoedgeLists inherits it, so both suites start the modeller.
    static void SetUpTestSuite() { coedge_test::Start(); }
};

gsl_Point P(double x, double y, double z) { return gsl_Point(x, y, z); }

// The face all of whose vertices satisfy the test (null when none).
const gml_FaceGI* FaceWhere(const Components& comps, const std::function<bool(const gsl_Point&)>& test) {
    // Returns the first match. The vertex array belongs to the caller, so it is freed on each
    // pass, before the possible return.
    for (const gml_FaceGI* f : comps.Faces()) {
        int n = 0;
        gml_VertexGI** vertices = f->Vertices(n);
        // Starting from n > 0 keeps a face without vertices from passing a test that was never
        // applied to it.
        bool all = n > 0;
        for (int i = 0; i < n; ++i) {
            gsl_Point p;
            vertices[i]->GetCoords(p);
            all = all && test(p);
        }
        mem_Free(vertices);
        if (all) return f;
    }
    return nullptr;
}

// The block's coedge from a to b (in that direction) on the face that holds all of `on`.
const gml_CoedgeGI* CoedgeFromTo(const Components& comps, const gsl_Point& a, const gsl_Point& b) {
    // The direction counts: a coedge running from b to a does not match, so callers must be ready
    // for null.
    for (const gml_CoedgeGI* c : comps.Coedges()) {
        gsl_Point s, t;
        c->StartPoint(s);
        c->EndPoint(t);
        if (s.GetDistance(a) < 1e-6 && t.GetDistance(b) < 1e-6) return c;
    }
    return nullptr;
}

std::vector<const gml_CoedgeGI*> Contents(const gml_CoedgeList& list) {
    std::vector<const gml_CoedgeGI*> out;
    for (const gml_CoedgeListNode* n = list.First(); n; n = n->Next()) out.push_back(n->Data());
    return out;
}

// Walks the Previous links from the last node and puts each item in front, so the result equals
// Contents exactly when the two link directions agree.
std::vector<const gml_CoedgeGI*> ContentsBackwards(const gml_CoedgeList& list) {
    std::vector<const gml_CoedgeGI*> out;
    for (const gml_CoedgeListNode* n = list.Last(); n; n = n->Previous()) out.insert(out.begin(), n->Data());
    return out;
}

// --- coedge list -------------------------------------------------------------------------------

class CoedgeLists : public Lists {
protected:
    void SetUp() override {
        comps = std::make_unique<Components>(coedge_test::Block());
        // Three coedges running round the bottom of the block and one up a side.
        a = CoedgeFromTo(*comps, P(0, 0, 0), P(10, 0, 0));
        // Which way a coedge runs depends on the face that owns it, so the opposite direction is
        // tried too. The tests rely on the edge, not on the sense of a.
        if (!a) a = CoedgeFromTo(*comps, P(10, 0, 0), P(0, 0, 0));
        b = comps->CoedgeBetween(P(10, 0, 0), P(10, 10, 0));
        c = comps->CoedgeBetween(P(10, 10, 0), P(0, 10, 0));
        up = comps->CoedgeBetween(P(0, 0, 0), P(0, 0, 10));
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can
        // dereference the four pointers unchecked.
        ASSERT_TRUE(a && b && c && up);
    }
    std::unique_ptr<Components> comps;
    const gml_CoedgeGI *a = nullptr, *b = nullptr, *c = nullptr, *up = nullptr;
};

TEST_F(CoedgeLists, IndexingOutsideTheListThrowsNotFound) {
    gml_CoedgeList list(*a);
    list.Append(*b);
    EXPECT_EQ(list.GetCoedge(0), a);
    EXPECT_EQ(&list[1], b);
    // The list holds two coedges, so 2 is the first index past the end. Both access forms must
    // throw, since the bracket operator returns a reference and has no null to give.
    for (int i : {-1, 2, 7}) {
        EXPECT_THROW(list.GetCoedge(i), gml_NotFoundException) << i;
        EXPECT_THROW(list[i], gml_NotFoundException) << i;
    }
    gml_CoedgeList empty;
    EXPECT_THROW(empty.GetCoedge(0), gml_NotFoundException);
}

TEST_F(CoedgeLists, MemberGivesThePositionOrTheSizeWhenAbsent) {
    gml_CoedgeList list;
    int index = 42;
    EXPECT_FALSE(list.Member(*a, index));
    EXPECT_EQ(index, 42);   // an empty list leaves the index alone
    list.Append(*a);
    list.Append(*b);
    list.Append(*a);
    EXPECT_TRUE(list.Member(*b, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(list.Member(*a, index));
    EXPECT_EQ(index, 0);   // the first node holding it
    // For an absent coedge the index becomes the size, here 3 for {a, b, a}. It is a position only
    // when Member returns true.
    EXPECT_FALSE(list.Member(*c, index));
    EXPECT_EQ(index, 3);
}

TEST_F(CoedgeLists, AppendInsertRemoveKeepBothDirectionsLinked) {
    gml_CoedgeList list;
    list.Append(*b);
    // Insert puts the coedge in front, so the list goes from {b} to {a, b} and, with the
    // assignment, to {c, a, b}.
    list.Insert(*a);
    list = *c;   // assigning a coedge inserts it
    EXPECT_EQ(Contents(list), (std::vector<const gml_CoedgeGI*>{c, a, b}));
    EXPECT_FALSE(list.Remove(*up));
    EXPECT_TRUE(list.Remove(*a));
    EXPECT_EQ(Contents(list), (std::vector<const gml_CoedgeGI*>{c, b}));
    EXPECT_EQ(ContentsBackwards(list), Contents(list));
    EXPECT_TRUE(list.Remove(*b));   // the last node: the new last is c
    // Appending right after the last node was removed would link to a dead node if the end pointer
    // had not moved back to c.
    list.Append(*up);
    EXPECT_EQ(ContentsBackwards(list), (std::vector<const gml_CoedgeGI*>{c, up}));
    EXPECT_TRUE(list.Remove(*c));
    EXPECT_TRUE(list.Remove(*up));
    EXPECT_FALSE(list.Remove(*up));
    EXPECT_EQ(list.Size(), 0);
    // Removing the final node must reset both ends, not just the size.
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
}

TEST_F(CoedgeLists, AssigningAListAppendsIt) {
    gml_CoedgeList three(*a);
    three.Append(*b);
    three.Append(*c);
    gml_CoedgeList two(*up);
    two.Append(*a);
    // Assignment adds to what is there: three plus two nodes give five, with a in the list twice.
    // Code that wants a replacement has to call EmptyList first.
    three = two;
    EXPECT_EQ(three.Size(), 5);
    EXPECT_EQ(Contents(three), (std::vector<const gml_CoedgeGI*>{a, b, c, up, a}));
    EXPECT_EQ(Contents(two), (std::vector<const gml_CoedgeGI*>{up, a}));
    const gml_CoedgeList& self = two;
    // Assigning the list to itself is the exception to appending; otherwise the size would become
    // 4.
    two = self;   // the list itself: unchanged
    EXPECT_EQ(two.Size(), 2);
    const gml_CoedgeList copy(three);
    EXPECT_TRUE(copy == three);
    EXPECT_FALSE(copy != three);
    EXPECT_TRUE(copy != two);
    three.EmptyList();
    EXPECT_EQ(three.Size(), 0);
    EXPECT_EQ(copy.Size(), 5);   // the copy has nodes of its own
}

TEST_F(CoedgeLists, FlipOrientationReversesTheNodesOnly) {
    gml_CoedgeList one(*a);
    // With one node the first and last node are the same, and the reversal must leave it unlinked
    // on both sides.
    one.FlipOrientation();
    EXPECT_EQ(Contents(one), (std::vector<const gml_CoedgeGI*>{a}));
    gml_CoedgeList list(*a);
    list.Append(*b);
    list.Append(*c);
    list.FlipOrientation();
    EXPECT_EQ(Contents(list), (std::vector<const gml_CoedgeGI*>{c, b, a}));
    // The backward walk catches a reversal that swaps the Next links but forgets the Previous
    // links or the end pointer.
    EXPECT_EQ(ContentsBackwards(list), Contents(list));
    EXPECT_EQ(list.GetCoedge(2), a);
    list.Append(*up);   // the flipped links still take new nodes at the end
    EXPECT_EQ(ContentsBackwards(list), (std::vector<const gml_CoedgeGI*>{c, b, a, up}));
    gsl_Point s;
    list.GetCoedge(0)->StartPoint(s);
    gsl_Point expected;
    c->StartPoint(expected);
    EXPECT_LT(s.GetDistance(expected), 1e-9);   // the coedge keeps its own sense
}

TEST_F(CoedgeLists, LengthIsTheSumOfTheEdgeLengths) {
    gml_CoedgeList list;
    EXPECT_EQ(list.Length(), 0.0);
    list.Append(*a);
    list.Append(*b);
    list.Append(*up);
    // Three edges of the block at 10 each. The tolerance allows for rounding in the measured edge
    // lengths.
    EXPECT_NEAR(list.Length(), 30.0, 1e-9);
}

TEST_F(CoedgeLists, ClosestFootPointTakesTheNearestFootAndTheFirstOfEqualOnes) {
    const gml_CoedgeGI* alongX = comps->CoedgeBetween(P(0, 0, 0), P(10, 0, 0));
    const gml_CoedgeGI* alongY = comps->CoedgeBetween(P(0, 0, 0), P(0, 10, 0));
    ASSERT_TRUE(alongX && alongY);
    // A value that lies on no edge of the block, so any write by the empty list would show.
    gsl_Point foot(-1, -1, -1);
    gml_CoedgeList empty;
    empty.ClosestFootPoint(P(3, 3, 3), foot);
    EXPECT_EQ(foot.GetDistance(P(-1, -1, -1)), 0.0);   // untouched

    gml_CoedgeList list(*alongX);
    list.Append(*alongY);
    // The foot on the x edge is (2, 0, 0) at distance 6, the one on the y edge is (0, 6, 0) at
    // distance 2, so the second member wins.
    list.ClosestFootPoint(P(2, 6, 0), foot);   // nearer the y edge
    EXPECT_LT(foot.GetDistance(P(0, 6, 0)), 1e-6);
    list.ClosestFootPoint(P(5, 5, 0), foot);   // as near to both: the first member's foot
    EXPECT_LT(foot.GetDistance(P(5, 0, 0)), 1e-6);
    // The same two edges in the other order give the other foot. The distance is 5 to both, so a
    // later member replaces the earlier only when it is strictly nearer.
    gml_CoedgeList reversed(*alongY);
    reversed.Append(*alongX);
    reversed.ClosestFootPoint(P(5, 5, 0), foot);
    EXPECT_LT(foot.GetDistance(P(0, 5, 0)), 1e-6);
}

TEST_F(CoedgeLists, EdgeAndVertexSharing) {
    gml_CoedgeList empty;
    EXPECT_FALSE(empty.EdgeInList(*a));
    EXPECT_FALSE(empty.ShareCommonVertex(*a));

    gml_CoedgeList list(*b);   // (10, 0, 0) -> (10, 10, 0) either way round
    // The other coedge on the same edge. It is not a member of the list itself, so finding it
    // shows that edges are compared and not coedges.
    const gml_CoedgeGI* partner = b->NextOnEdge();
    ASSERT_NE(partner, nullptr);
    ASSERT_NE(partner, b);
    EXPECT_TRUE(list.EdgeInList(*partner));
    EXPECT_TRUE(list.CommonEdge(*b));
    EXPECT_FALSE(list.EdgeInList(*c));

    // The coedge's start vertex is compared with both ends of every member; its end vertex is not.
    const gml_VertexGI* corner = comps->VertexAt(P(10, 0, 0));
    const gml_VertexGI* far = comps->VertexAt(P(0, 10, 10));
    ASSERT_TRUE(corner && far);
    const gml_CoedgeGI* fromCorner = nullptr;
    const gml_CoedgeGI* intoCorner = nullptr;
    for (const gml_CoedgeGI* k : comps->Coedges()) {
        // The edge of b is left out because its coedges would share a vertex with the list
        // trivially.
        if (k->SameEdge(b)) continue;
        if (k->StartVertex() == corner && !fromCorner) fromCorner = k;
        // Such a coedge starts at (0, 0, 0) or (10, 0, 10), neither of which is an end of b. It
        // touches the list with its end vertex only, which is the case expected to give false.
        if (k->EndVertex() == corner && k->StartVertex() != corner && !intoCorner) intoCorner = k;
    }
    ASSERT_TRUE(fromCorner && intoCorner);
    EXPECT_TRUE(list.ShareCommonVertex(*fromCorner));
    EXPECT_FALSE(list.ShareCommonVertex(*intoCorner));
    const gml_CoedgeGI* away = comps->CoedgeBetween(P(0, 10, 10), P(0, 0, 10));
    ASSERT_NE(away, nullptr);
    EXPECT_FALSE(list.ShareCommonVertex(*away));
}

// --- face list ---------------------------------------------------------------------------------

TEST_F(Lists, FaceIndexingOutsideTheListGivesNull) {
    Components comps(coedge_test::Block());
    const gml_FaceGI* f = comps.Faces()[0];
    gml_FaceList list(*f);
    EXPECT_EQ(list.GetFace(0), f);
    EXPECT_EQ(&list[0], f);
    // GetFace answers a bad index with null, while the bracket operator throws because it returns
    // a reference. The coedge list throws in both cases.
    EXPECT_EQ(list.GetFace(-1), nullptr);
    EXPECT_EQ(list.GetFace(1), nullptr);
    EXPECT_THROW(list[1], gml_NotFoundException);
    EXPECT_THROW(list[-1], gml_NotFoundException);
    gml_FaceList none(0);
    EXPECT_EQ(none.GetFace(0), nullptr);
}

TEST_F(Lists, FaceArrayStartsAt128AndDoubles) {
    Components comps(coedge_test::Block());
    const auto& faces = comps.Faces();
    // A count of 0 allocates nothing; the first Append then brings the capacity to 128.
    gml_FaceList list(0);
    EXPECT_EQ(list.Capacity(), 0);
    list.Append(*faces[0]);
    EXPECT_EQ(list.Capacity(), 128);
    // The remainder cycles through the few faces of the block, since the list accepts duplicates.
    // This fills the array exactly to 128 without growing it.
    for (int i = 1; i < 128; ++i) list.Append(*faces[i % faces.size()]);
    EXPECT_EQ(list.Capacity(), 128);
    // The 129th face does not fit, so the array doubles to 256. The checks below cover the new
    // last element at 128 and the old one at 127, which had to be copied.
    list.Append(*faces[5]);
    EXPECT_EQ(list.Capacity(), 256);
    EXPECT_EQ(list.NumFaces(), 129);
    EXPECT_EQ(list.Cursor(), 128);
    EXPECT_EQ(list.GetFace(128), faces[5]);
    EXPECT_EQ(list.GetFace(127), faces[127 % faces.size()]);   // moved across

    // A requested capacity is kept as given and doubled from there, 2 to 4, not raised to 128.
    gml_FaceList small(2);
    small.Append(*faces[0]);
    small.Append(*faces[1]);
    small.Insert(*faces[2]);   // full: doubles the count
    EXPECT_EQ(small.Capacity(), 4);
    // Insert moves the others up, giving f2, f0, f1, and leaves the cursor on the new face at 0;
    // Append leaves it on the last one.
    EXPECT_EQ(small.GetFace(0), faces[2]);
    EXPECT_EQ(small.GetFace(2), faces[1]);
    EXPECT_EQ(small.Cursor(), 0);
    // A negative count acts like 0, and a first Insert allocates the same 128 as a first Append.
    gml_FaceList empty(-3);
    empty.Insert(*faces[3]);
    EXPECT_EQ(empty.Capacity(), 128);
    EXPECT_EQ(empty.NumFaces(), 1);
}

TEST_F(Lists, FaceRemoveMemberClearAndAssignment) {
    Components comps(coedge_test::Block());
    const auto& f = comps.Faces();
    gml_FaceList list(4);
    int index = 42;
    EXPECT_FALSE(list.Member(*f[0], index));
    EXPECT_EQ(index, 42);
    EXPECT_FALSE(list.Remove(*f[0]));
    for (int i : {0, 1, 2, 1}) list.Append(*f[i]);
    EXPECT_TRUE(list.Member(*f[1], index));
    EXPECT_EQ(index, 1);
    // For an absent face the index becomes 0, not the size as in the coedge list. Since 0 is also
    // a valid position, only the return value tells whether the face was found.
    EXPECT_FALSE(list.Member(*f[3], index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.Remove(*f[3]));
    // From {f0, f1, f2, f1} the first f1 goes and the rest close up to {f0, f2, f1}. Index 3 then
    // gives null although the capacity is still 4: the limit is the count, not the array.
    EXPECT_TRUE(list.Remove(*f[1]));   // the first occurrence
    EXPECT_EQ(list.NumFaces(), 3);
    EXPECT_EQ(list.GetFace(0), f[0]);
    EXPECT_EQ(list.GetFace(1), f[2]);
    EXPECT_EQ(list.GetFace(2), f[1]);
    EXPECT_EQ(list.GetFace(3), nullptr);

    gml_FaceList copy(list);
    EXPECT_TRUE(copy == list);
    // The copy takes over the capacity as well as the three faces.
    EXPECT_EQ(copy.Capacity(), 4);
    gml_FaceList big(300);
    big.Append(*f[4]);
    // Unlike the coedge list, assigning a face list replaces the contents.
    list = big;   // replaces, growing to the other's capacity
    EXPECT_EQ(list.NumFaces(), 1);
    EXPECT_EQ(list.Capacity(), 300);
    EXPECT_EQ(list.GetFace(0), f[4]);
    EXPECT_TRUE(list == big);
    EXPECT_TRUE(list != copy);
    // The three faces become four, which just fills the capacity of 4, so the array does not grow
    // here.
    copy = *f[5];   // a face is inserted in front
    EXPECT_EQ(copy.GetFace(0), f[5]);
    EXPECT_EQ(copy.NumFaces(), 4);
    // Clear drops the faces but keeps the array, so the capacity stays 4 and the list can be
    // filled again.
    copy.Clear();
    EXPECT_EQ(copy.NumFaces(), 0);
    EXPECT_EQ(copy.Capacity(), 4);
    EXPECT_EQ(copy.GetFace(0), nullptr);
    copy.Append(*f[0]);
    EXPECT_EQ(copy.NumFaces(), 1);
}

TEST_F(Lists, FaceGroupsAreConnectedAcrossSharedEdges) {
    Components block(coedge_test::Block());
    // Every vertex has to pass, so only the face in z = 10 matches: each side face also has
    // vertices at z = 0.
    auto top = FaceWhere(block, [](const gsl_Point& p) { return p.GetZ() > 9.999; });
    auto bottom = FaceWhere(block, [](const gsl_Point& p) { return p.GetZ() < 1e-3; });
    auto side = FaceWhere(block, [](const gsl_Point& p) { return p.GetX() < 1e-3; });
    ASSERT_TRUE(top && bottom && side);
    Components strip(kernel_fixtures::make_square_sheet(4, 1));
    auto square = [&](int i) {
        // Square i covers x from i to i + 1. The margin of 1e-3 admits its own corners, while a
        // neighbour always has two corners a full unit away.
        return FaceWhere(strip, [i](const gsl_Point& p) { return p.GetX() > i - 1e-3 && p.GetX() < i + 1 + 1e-3; });
    };
    ASSERT_TRUE(square(0) && square(1) && square(3));

    struct Case {
        const char* what;
        std::vector<const gml_FaceGI*> faces;
        bool connected;
    };
    // The last case needs more than one pass in list order. Starting from square 3, square 0
    // touches nothing yet, square 2 joins, then square 1 joins and finally links square 0.
    // Likewise top and bottom meet only through the side that follows them.
    const Case cases[] = {
        {"empty", {}, true},
        {"one face", {top}, true},
        {"two sharing an edge", {top, side}, true},
        {"two opposite", {top, bottom}, false},
        {"three joined through the middle one", {top, bottom, side}, true},
        {"third touching neither", {square(0), square(1), square(3)}, false},
        {"chain given out of order", {square(3), square(0), square(2), square(1)}, true},
    };
    for (const Case& c : cases) {
        gml_FaceList list(0);
        for (const gml_FaceGI* f : c.faces) list.Append(*f);
        EXPECT_EQ(list.IsConnected(), c.connected) << c.what;
    }
}

TEST_F(Lists, FaceGroupVerticesAndCoedges) {
    Components sheet(kernel_fixtures::make_square_sheet(2, 1));
    ASSERT_EQ(sheet.Faces().size(), 2u);
    gml_FaceList list(*sheet.Faces()[0]);
    int n = 0;
    // The array is allocated for the caller, who returns it with mem_Free, as done after each call
    // here.
    const gml_VertexGI** one = list.GetVertices(n);
    EXPECT_EQ(n, 4);
    mem_Free(one);
    list.Append(*sheet.Faces()[1]);
    const gml_VertexGI** vertices = list.GetVertices(n);
    // Two squares have 4 + 4 corners, of which the 2 on the shared edge are counted once: 6.
    ASSERT_EQ(n, 6);
    const std::set<const gml_VertexGI*> distinct(vertices, vertices + n);
    EXPECT_EQ(distinct.size(), 6u);
    EXPECT_EQ(distinct, std::set<const gml_VertexGI*>(sheet.Vertices().begin(), sheet.Vertices().end()));
    mem_Free(vertices);
    const gml_CoedgeGI** coedges = list.GetCoedges(n);
    EXPECT_EQ(n, 8);   // the shared edge once per face
    EXPECT_EQ(std::set<const gml_CoedgeGI*>(coedges, coedges + n).size(), 8u);
    mem_Free(coedges);
    gml_FaceList none(0);
    // An empty list returns null and also sets the count, which still held 8 from the call above.
    EXPECT_EQ(none.GetVertices(n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(none.GetCoedges(n), nullptr);
    EXPECT_EQ(n, 0);

    for (const gml_VertexGI* v : sheet.Vertices()) EXPECT_TRUE(list.IsVertexInFaceList(*v));
    gml_FaceList left(*sheet.Faces()[0]);
    // One square holds 4 of the 6 vertices, so the 2 far corners of the other square are outside.
    int outside = 0;
    for (const gml_VertexGI* v : sheet.Vertices()) outside += left.IsVertexInFaceList(*v) ? 0 : 1;
    EXPECT_EQ(outside, 2);
}

TEST_F(Lists, VertexLoopCountsForTheFaceList) {
    Components cone(coedge_test::Cone());
    const gml_FaceGI* mantle = nullptr;
    const gml_FaceGI* base = nullptr;
    // The conditional chooses which pointer receives the face. A kind that does not occur leaves
    // its pointer null, which the assertion below catches.
    for (const gml_FaceGI* f : cone.Faces()) (f->Type() == 2 ? mantle : base) = f;
    ASSERT_TRUE(mantle && base);
    const gml_VertexGI* apex = nullptr;
    // Loops are numbered from 1. The scan ends at the first loop that yields a vertex of its own.
    for (int l = 1; l <= mantle->LoopCount() && !apex; ++l) apex = mantle->LoopVertex(l);
    ASSERT_NE(apex, nullptr);
    // The apex is reached through LoopVertex, so a search that looked only at the ends of coedges
    // could miss it. The base face does not contain it.
    EXPECT_TRUE(gml_FaceList(*mantle).IsVertexInFaceList(*apex));
    EXPECT_FALSE(gml_FaceList(*base).IsVertexInFaceList(*apex));
}

TEST_F(Lists, CommonEdgeWithTheFirstMemberTouched) {
    Components block(coedge_test::Block());
    auto top = FaceWhere(block, [](const gsl_Point& p) { return p.GetZ() > 9.999; });
    auto bottom = FaceWhere(block, [](const gsl_Point& p) { return p.GetZ() < 1e-3; });
    auto sideX0 = FaceWhere(block, [](const gsl_Point& p) { return p.GetX() < 1e-3; });
    auto sideY0 = FaceWhere(block, [](const gsl_Point& p) { return p.GetY() < 1e-3; });
    ASSERT_TRUE(top && bottom && sideX0 && sideY0);
    gml_FaceList list(*bottom);
    list.Append(*sideX0);
    list.Append(*sideY0);
    // The members are tried in list order: the bottom shares no edge with the top, while both
    // sides do, so the edge comes from the x = 0 side, ahead of y = 0.
    const gml_CoedgeGI* shared = list.GetCommonEdge(*top);   // not the bottom; the x = 0 side first
    ASSERT_NE(shared, nullptr);
    // Compared by edge, because the returned coedge may belong to either of the two faces that
    // meet there.
    EXPECT_TRUE(shared->SameEdge(block.CoedgeBetween(P(0, 0, 10), P(0, 10, 10))));
    gml_FaceList far(*bottom);
    EXPECT_EQ(far.GetCommonEdge(*top), nullptr);
    gml_FaceList empty(0);
    EXPECT_EQ(empty.GetCommonEdge(*top), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
