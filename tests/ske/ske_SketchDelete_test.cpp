// Entities leaving the old sketch: destroying with what hangs on them, marking for deletion,
// unused references and tidying.
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// Each test builds its own sketch here, so none sees geometry or dimensions left by another.
std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

// The ids of the interesting points, each with whether it names g.
std::vector<std::pair<int, bool>> IPsOf(const ske_Sketch& s, const ske_Geom* g) {
    std::vector<std::pair<int, bool>> out;
    // Interesting points are numbered from 1 up to and including the count, unlike GeomAt and
    // VertexAt, which the tests index from 0.
    for (int i = 1; i <= s.NmrInterestingPoints(); ++i) {
        gsl_Point p, q;
        int kind = 0, id = 0;
        ske_Geom *a = nullptr, *b = nullptr;
        s.GetInterestingPoint(i, p, kind, q, id, a, b);
        // A crossing names two geometries and g can be either of them, so both pointers are
        // compared. They start as null on every round, so nothing carries over from the previous
        // point.
        out.emplace_back(id, a == g || b == g);
    }
    return out;
}

int Id(const ske_SkVertex* v) { return static_cast<int>(v->GetID()); }

// Two lines meet at (1, 0) and share one vertex with two owners. Deleting the first line only
// lowers the use count to 1; deleting the second takes the vertex, and with it the dimension that
// hangs on it.
TEST(SkeDelete, ASharedVertexStaysUntilItsLastOwnerGoesAndTakesItsDimensions) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(1, 0), P(1, 1), FOREGROUND, 0);
    // The corner is fetched through the line that is deleted first. The pointer can still be used
    // after that deletion because the second line keeps the vertex alive.
    ske_SkVertex* corner = s->GetGeom(a)->GetHandle2nd();
    const int cornerId = Id(corner);
    const int far = Id(s->GetGeom(b)->GetHandle2nd());
    // Both vertices of this dimension belong to the second line, so it has to survive the first
    // deletion and go with the second.
    ASSERT_NE(s->CreateDimVer(cornerId, far, P(2, 0.5)), 0);
    s->DeleteGeom(a);
    EXPECT_EQ(s->NmrGeoms(), 1);
    ASSERT_EQ(s->GetVert(cornerId), corner);
    EXPECT_EQ(corner->UseCount(), 1);
    EXPECT_EQ(s->NmrDimensions(), 1);
    s->DeleteGeom(b);
    EXPECT_EQ(s->NmrVertices(), 0);
    EXPECT_EQ(s->NmrDimensions(), 0);
    // By now only the saved id may be used, since the object behind the corner pointer is gone.
    EXPECT_EQ(s->GetVert(cornerId), nullptr);
}

// The ids of all points are recorded with whether they name the line. After the deletion the
// remaining ids must equal the recorded ones that did not name it, in the same order.
TEST(SkeDelete, DeletingAGeometryRemovesExactlyTheInterestingPointsNamingIt) {
    auto s = NewSketch();
    s->SetIPCalculationsMode(2);  // crossings too: an entry that names two geometries
    const int a = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    s->CreateLine(P(2, -1), P(2, 3), FOREGROUND, 0);
    // The circle has radius 1.5 about (3, 0). It cuts the first line at (1.5, 0) and the upright
    // line near (2, 1.118), so some crossings name the first line and others do not.
    s->CreateCircle(P(3, 0), P(4.5, 0), FOREGROUND);
    s->SetIPCalculationsMode(1);
    s->CreateLine(P(10, 10), P(12, 10), FOREGROUND, 0);  // ends and middle, naming the line alone
    const ske_Geom* ga = s->GetGeom(a);
    const auto before = IPsOf(*s, ga);
    std::vector<std::pair<int, bool>> kept;
    int naming = 0;
    for (const auto& e : before) {
        if (e.second)
            ++naming;
        else
            kept.push_back(e);
    }
    // These two checks keep the test from passing with nothing to remove or nothing to keep.
    ASSERT_GE(naming, 2);
    ASSERT_FALSE(kept.empty());
    s->DeleteGeom(a);
    std::vector<int> keptIds, afterIds;
    for (const auto& e : kept) keptIds.push_back(e.first);
    // Only the ids are compared here, so any live geometry will do as the argument; the old
    // pointer now refers to a deleted line.
    for (const auto& e : IPsOf(*s, s->GeomAt(0))) afterIds.push_back(e.first);
    EXPECT_EQ(afterIds, keptIds);  // the others, in their order, with their ids
}

// Unlike DeleteGeom, Delete leaves the geometry in the sketch and changes its draw type, so the
// count of geometries stays at four to the end.
TEST(SkeDelete, DeleteMarksAndRecalculatesAndPassesOverVertexIds) {
    auto s = NewSketch();
    s->CreateRectangle(P(0, 0), P(4, 3), 0.0, FOREGROUND);
    const int first = static_cast<int>(s->GeomAt(0)->GetID());
    const int second = static_cast<int>(s->GeomAt(1)->GetID());
    // The first angle names sides 0 and 1, the second names sides 1 and 2. Deleting side 0 must
    // therefore mark the first angle and leave the second alone.
    const int ang = s->CreateDimAng(first, second, P(1, 1));
    const int other = s->CreateDimAng(second, static_cast<int>(s->GeomAt(2)->GetID()), P(3, 2));
    ASSERT_NE(ang, 0);
    ASSERT_NE(other, 0);

    const double before = s->GetTimeStamp();
    // A vertex id marks nothing, so all four sides stay visible, yet the time stamp still changes.
    s->Delete(Id(s->VertexAt(0)));
    EXPECT_NE(s->GetTimeStamp(), before);
    EXPECT_EQ(s->NmrVisibleGeoms(), 4);

    s->Delete(first);
    EXPECT_EQ(s->GeomAt(0)->GetDrawType(), DOOMED);
    // Each corner of the marked side also belongs to a side that is still live, so no vertex is
    // marked.
    for (int i = 0; i < s->NmrVertices(); ++i) EXPECT_EQ(s->VertexAt(i)->GetDrawType(), NORMAL_VERTEX);
    EXPECT_EQ(s->GetDim(ang)->GetDrawType(), DOOMED_DIM);
    EXPECT_EQ(s->GetDim(other)->GetDrawType(), NORMAL_DIM);
    EXPECT_EQ(s->NmrGeoms(), 4);
}

TEST(SkeDelete, UnusedReferencesGoExceptTheFirstOnesKept) {
    auto s = NewSketch();
    // The lines run from x = 0, 10 and 20 and touch nowhere, so none is in use. Keeping two
    // removes the third, and the second still starts at (10, 0).
    for (int i = 0; i < 3; ++i) s->CreateLine(P(i * 10, 0), P(i * 10 + 1, 0), BACKGROUND, 0);
    s->DeleteUnusedReferences(2);
    ASSERT_EQ(s->NmrGeoms(), 2);
    EXPECT_EQ(s->GeomAt(1)->Start(), P(10, 0));

    // Shared with a foreground line: in use; shared only with background lines: not.
    auto t = NewSketch();
    AddLine(*t, P(0, 0), P(1, 0), BACKGROUND);
    t->CreateLine(P(1, 0), P(1, 1), FOREGROUND, 0);
    AddLine(*t, P(5, 0), P(6, 0), BACKGROUND);
    // This line meets the previous one at (6, 0), but both are background, so neither puts the
    // other in use and both go.
    AddLine(*t, P(6, 0), P(6, 1), BACKGROUND);
    t->DeleteUnusedReferences(0);
    ASSERT_EQ(t->NmrGeoms(), 2);
    EXPECT_EQ(t->GeomAt(0)->GetDrawType(), BACKGROUND);
    EXPECT_EQ(t->GeomAt(1)->GetDrawType(), FOREGROUND);
}

TEST(SkeDelete, TidyRemovesGuidesOnlyWhenAskedAndRepairsLinks) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    const int doomed = s->CreateLine(P(0, 5), P(4, 5), FOREGROUND, 0);
    // Starting a line at the end of an existing one adds four guides, which brings the count from
    // 2 to 6.
    s->BeginLine(P(4, 0), line);
    s->Delete(doomed);
    ASSERT_EQ(s->NmrGeoms(), 6);
    // Only the second flag is set, so the guides go and the DOOMED line stays. The third flag, in
    // the next call, is the one that removes it along with its two vertices.
    s->Tidy(false, true, false, false);
    ASSERT_EQ(s->NmrGeoms(), 2);
    EXPECT_EQ(s->GeomAt(1)->GetDrawType(), DOOMED);
    s->Tidy(false, false, true, false);
    EXPECT_EQ(s->NmrGeoms(), 1);
    EXPECT_EQ(s->NmrVertices(), 2);

    // A vertex listing a geometry it is no handle of loses the entry, reported at level 2.
    const int other = s->CreateLine(P(0, 9), P(4, 9), FOREGROUND, 0);
    ske_SkVertex* v = s->GetGeomForEdit(line)->GetHandle1st();
    // These two calls forge an ownership entry: the vertex now lists the other line, though none
    // of that line's handles points to it.
    v->UseCountIncr(5);  // a role a line has no handle for
    v->SetOwner(s->GetGeomForEdit(other), 0);
    ASSERT_EQ(v->UseCount(), 2);
    std::ostringstream out;
    // The debug stream is shared, so its own buffer is kept and put back after the call. Without
    // that it would go on writing to a local string stream that is destroyed at the end of the
    // test.
    auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
    typ_DebugFlags::SetDebugFlags(779, 2);
    s->Tidy(true, false, false, false);
    typ_DebugFlags::SetDebugFlags(779, 0);
    pnt_debugPrint.rdbuf(old);
    EXPECT_EQ(v->UseCount(), 1);
    EXPECT_TRUE(v->IsOwnedBy(s->GetGeom(line)));
    const std::string expected = "Vert " + std::to_string(v->GetID()) + " refers to geom " + std::to_string(other) +
                                 " but geom does not refer to vert";
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();

    // A geometry whose handle does not list it is only reported.
    ske_SkVertex* end = s->GetGeomForEdit(other)->GetHandle2nd();
    // This is the opposite break: the line keeps its handle while the vertex no longer lists the
    // line.
    end->UseCountDecr(s->GetGeom(other));
    std::ostringstream out2;
    old = pnt_debugPrint.rdbuf(out2.rdbuf());
    typ_DebugFlags::SetDebugFlags(779, 2);
    s->Tidy(true, false, false, false);
    typ_DebugFlags::SetDebugFlags(779, 0);
    pnt_debugPrint.rdbuf(old);
    EXPECT_EQ(s->GetGeom(other)->GetHandle2nd(), end);
    const std::string reported = "Geom " + std::to_string(other) + " refers to vert " + std::to_string(end->GetID()) +
                                 " but vert does not refer to geom";
    EXPECT_NE(out2.str().find(reported), std::string::npos) << out2.str();
}

TEST(SkeDelete, ConstraintReferencesMarkOnlyTheNamedVertices) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0);
    ske_SkVertex* a = s->GetGeomForEdit(line)->GetHandle1st();
    ske_SkVertex* b = s->GetGeomForEdit(line)->GetHandle2nd();
    // The second id matches neither end of the line, so only the first end is marked.
    s->ResetConstraintReferences(Id(a), 999);
    EXPECT_TRUE(a->_isConstraining);
    EXPECT_FALSE(b->_isConstraining);
    // A new call replaces the earlier marks instead of adding to them: the first end loses its
    // mark when the second gets one.
    s->ResetConstraintReferences(0, Id(b));
    EXPECT_FALSE(a->_isConstraining);
    EXPECT_TRUE(b->_isConstraining);
}

}  // namespace

}  // namespace CAE_TEST_FILE
