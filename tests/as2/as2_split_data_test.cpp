// The subdivider's split candidates and their array: refusal of candidates that touch a held
// one, growth, equality, cost order, deep copies and the debug output.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "as2/as2_debug_level.h"
#include "gml/debug_capture.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"

namespace CAE_TEST_FILE {

namespace {

using Capture = DebugCapture;

using DebugLevel = As2DebugLevel;

// A strip of four triangles t0 | t1 | t2 | t3 with the Delaunay edges between neighbours:
// e01 borders t0 and t1, e12 t1 and t2, e23 t2 and t3.
struct Strip {
    // Triangle i takes points i, i+1 and i+2, and edge i joins points i+1 and i+2, the side shared
    // by triangles i and i+1. So e[1] joins p2 and p3, between t1 (p1, p2, p3) and t2 (p2, p3,
    // p4).
    Strip() {
        for (int i = 0; i < 6; ++i)
            p.push_back(std::make_unique<dtr_DelPoint>(i, 0, 0, gsl_Point(i, i % 2, 0), i, dtr_DPInternal, nullptr));
        for (int i = 0; i < 4; ++i)
            t.push_back(std::make_unique<dtr_DelTri>(p[i].get(), p[i + 1].get(), p[i + 2].get(), nullptr, nullptr,
                                                     nullptr, i));
        for (int i = 0; i < 3; ++i) {
            e.push_back(std::make_unique<dtr_DelEdge>(p[i + 1].get(), p[i + 2].get()));
            e.back()->set_adj_tri(0, t[i].get());
            e.back()->set_adj_tri(1, t[i + 1].get());
        }
        // an edge on the boundary beside t3 only
        e.push_back(std::make_unique<dtr_DelEdge>(p[3].get(), p[5].get()));
        // Only side 0 is filled, so code that walks both adjacent triangles meets an unset one
        // here. The edge shares t3 with e[2].
        e.back()->set_adj_tri(0, t[3].get());
    }
    // The points go last, when the members are destroyed after this body. Clearing here keeps the
    // order right even if the members are declared in another order.
    ~Strip() {
        e.clear();  // edges leave their points' rings first
        t.clear();
    }
    dtr_DelPoint* P(int i) { return p[static_cast<std::size_t>(i)].get(); }
    dtr_DelEdge* E(int i) { return e[static_cast<std::size_t>(i)].get(); }
    std::vector<std::unique_ptr<dtr_DelPoint>> p;
    std::vector<std::unique_ptr<dtr_DelTri>> t;
    std::vector<std::unique_ptr<dtr_DelEdge>> e;
};

// The caller owns the new record until Append returns true, and keeps it when Append refuses.
// Tests that ignore the result of Append pass records it accepts.
as2_SplitDataForm* Record(Strip& s, int a, int b, dtr_DelEdge* edge, double bsqm, double penalty) {
    return new as2_SplitDataForm(s.P(a), s.P(b), nullptr, nullptr, nullptr, nullptr, nullptr, edge, bsqm, penalty);
}

// Reads up to Count(), not Capacity(): slots beyond the count hold no record.
std::vector<double> Costs(const as2_SplitDataArray& a) {
    std::vector<double> out;
    for (int i = 0; i < a.Count(); ++i) out.push_back(a.GetItems()[i]->Cost());
    return out;
}

}  // namespace

TEST(As2SplitDataArray, GrowthAndLengths) {
    Strip s;
    DebugLevel quiet(0);
    // Spans both blocks below, so the check after them covers the growth and the ignored lengths
    // together.
    Capture capture;
    {   // capacity 0: no storage until the first append, which makes room for 50
        as2_SplitDataArray a(0);
        EXPECT_EQ(a.GetItems(), nullptr);
        EXPECT_EQ(a.Capacity(), 0);
        EXPECT_TRUE(a.Append(Record(s, 0, 1, nullptr, 1, 0)));
        EXPECT_EQ(a.Capacity(), 50);
        EXPECT_EQ(a.Count(), 1);
    }
    {   // capacity 3 holding 3: the next accepted append doubles it
        as2_SplitDataArray a(3);
        for (int i = 0; i < 3; ++i) a.Append(Record(s, i, i + 1, nullptr, i, 0));
        EXPECT_EQ(a.Capacity(), 3);
        as2_SplitDataForm** before = a.GetItems();
        // Read before the append, since growth may replace the pointer block. Finding the same
        // address afterwards shows that records keep their identity when the array grows.
        as2_SplitDataForm* first = before[0];
        a.Append(Record(s, 3, 4, nullptr, 3, 0));
        EXPECT_EQ(a.Capacity(), 6);
        EXPECT_EQ(a.Count(), 4);
        EXPECT_EQ(a.GetItems()[0], first);
        // lengths that change nothing, silently below debug level 2
        a.SetLength(0);
        a.SetLength(-4);
        // 6 equals the capacity, 5 lies between the count of 4 and the capacity: neither shrinks
        // the storage.
        a.SetLength(6);
        a.SetLength(5);
        EXPECT_EQ(a.Capacity(), 6);
        EXPECT_EQ(a.Count(), 4);
        // An explicit length is taken as it is, 6 to 7, whereas an append to a full array doubles.
        a.SetLength(7);
        EXPECT_EQ(a.Capacity(), 7);
        EXPECT_EQ(Costs(a), (std::vector<double>{0, 1, 2, 3}));
    }
    EXPECT_EQ(capture.Text(), "");
    {
        DebugLevel loud(2);
        Capture notes;
        as2_SplitDataArray a(4);
        a.SetLength(0);
        // A length equal to the capacity is reported like a reduction, not passed over in silence.
        a.SetLength(4);
        const std::string text = notes.Text();
        EXPECT_NE(text.find("Error in as2_SplitDataArray::SetLength\ncannot allocate an array of size 0\n"),
                  std::string::npos);
        EXPECT_NE(text.find("Error in as2_SplitDataArray::SetLength\ncannot reduce the size of an already allocate array\n"),
                  std::string::npos);
        EXPECT_NE(text.find("as2/impl/as2_SplitDataArray"), std::string::npos);
    }
}

TEST(As2SplitDataArray, CandidatesTouchingAHeldOneAreRefused) {
    Strip s;
    struct Case {
        const char* name;
        // The value -2, used by the first case, appends no held record at all, unlike -1, which
        // holds one without an edge.
        int held;       // edge of the held record (-1: none)
        int candidate;  // edge of the candidate (-1: none)
        bool accepted;
    };
    // Two edges conflict when they border a common triangle. e[0] (t0, t1) and e[1] (t1, t2) share
    // t1, so the second is refused; e[0] and e[2] (t2, t3) share none. A record without an edge
    // neither blocks nor is blocked.
    const std::vector<Case> cases = {
        {"the first record of an empty array", -2, 1, true},
        {"borders a triangle of the held edge", 0, 1, false},
        {"the same edge", 1, 1, false},
        {"two triangles away", 0, 2, true},
        {"a boundary edge beside the held edge's triangle", 2, 3, false},
        {"no Delaunay edge, however close", 1, -1, true},
        {"beside a held record without an edge", -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        as2_SplitDataArray a(2);
        if (c.held != -2) a.Append(Record(s, 0, 1, c.held >= 0 ? s.E(c.held) : nullptr, 1, 0));
        // The smart pointer frees a refused candidate. An accepted one belongs to the array and
        // must be released below, or it would be deleted twice.
        std::unique_ptr<as2_SplitDataForm> candidate(Record(s, 2, 3, c.candidate >= 0 ? s.E(c.candidate) : nullptr, 1, 0));
        const int before = a.Count();
        const bool added = a.Append(candidate.get());
        EXPECT_EQ(added, c.accepted);
        EXPECT_EQ(a.Count(), before + (c.accepted ? 1 : 0));
        if (added) candidate.release();
    }
    as2_SplitDataArray a(1);
    EXPECT_FALSE(a.TouchesHeldEdge(nullptr));
    a.Append(Record(s, 0, 1, s.E(1), 1, 0));
    // e[0] is not held itself, but shares t1 with the held e[1].
    EXPECT_TRUE(a.TouchesHeldEdge(s.E(0)));
    EXPECT_FALSE(a.TouchesHeldEdge(nullptr));
}

TEST(As2SplitDataForm, EqualityAndFields) {
    Strip s;
    as2_SplitDataForm a(s.P(0), s.P(1), nullptr, nullptr, nullptr, nullptr, nullptr, s.E(0), 10.0, 300.0);
    gsl_Point p;
    a.GetEndPoint(p);
    EXPECT_TRUE(p.X() == 1 && p.Y() == 1 && p.Z() == 0);
    EXPECT_EQ(a.GetDPoint1(), s.P(0));
    EXPECT_EQ(a.GetDPoint2(), s.P(1));
    EXPECT_FALSE(a.HasNonDelaunayEnd());
    EXPECT_EQ(a, a);

    // the same positions from other Delaunay points, another edge, BSQM 0.0005 off: equal
    dtr_DelPoint twin0(9, 9, 0, gsl_Point(0, 0, 0), 7, dtr_DPInternal, nullptr);
    dtr_DelPoint twin1(9, 9, 0, gsl_Point(1, 1, 0), 8, dtr_DPInternal, nullptr);
    as2_SplitDataForm b(&twin0, &twin1, nullptr, nullptr, nullptr, nullptr, nullptr, s.E(2), 10.0005, 300.0);
    EXPECT_EQ(a, b);
    // A difference of 0.0005 passed above and 0.01 must not, so the tolerance lies between them.
    b.SetBSQM(10.01);
    EXPECT_NE(a, b);
    // Back to equal BSQM first, so that the penalty alone is compared next.
    b.SetBSQM(10.0);
    b.SetPenalty(300.0005);
    EXPECT_EQ(a, b);

    // a free end: the flag, no end point; the short form has BSQM 0 and no references
    const int dummy = 0;
    // Serves only as a non-null face address that differs from null. Records may store and compare
    // it, but nothing may read through it.
    const auto* face = reinterpret_cast<const gml_FaceGI*>(&dummy);
    as2_SplitDataForm free(s.P(0), gsl_Point(1, 1, 0), face, nullptr, nullptr, nullptr, nullptr, nullptr, 10, 300);
    EXPECT_TRUE(free.HasNonDelaunayEnd());
    EXPECT_EQ(free.GetDPoint2(), nullptr);
    EXPECT_NE(a, free);  // another face
    as2_SplitDataForm centre(s.P(0), gsl_Point(1, 1, 0), face, 42.0);
    // This form takes a plain end position too, yet leaves the flag unset: the flag does not
    // simply mean that the end was given as a position.
    EXPECT_FALSE(centre.HasNonDelaunayEnd());
    EXPECT_EQ(centre.GetBSQM(), 0.0);
    EXPECT_EQ(centre.GetPenalty(), 42.0);
    EXPECT_EQ(centre.GetDelEdge(), nullptr);
    // Set refills a record as the two-point constructor does
    free.Set(s.P(0), s.P(1), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 10.0, 300.0);
    EXPECT_FALSE(free.HasNonDelaunayEnd());
    EXPECT_EQ(free, a);
    as2_SplitDataForm other(s.P(0), s.P(2), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 10.0, 300.0);
    EXPECT_NE(a, other);  // another end position
}

TEST(As2SplitDataArray, SortCopiesAndEquality) {
    Strip s;
    as2_SplitDataArray a(3);
    a.Append(Record(s, 0, 1, nullptr, 5, 0));
    // Cost is BSQM plus penalty, here 1 + 1 = 2, which sorts before 5 and 9.
    a.Append(Record(s, 0, 2, nullptr, 1, 1));
    a.Append(Record(s, 0, 3, nullptr, 9, 0));
    a.Sort();
    EXPECT_EQ(Costs(a), (std::vector<double>{2, 5, 9}));
    {   // equal costs keep their order
        as2_SplitDataArray b(0);
        // Point i has X = i, so the end's X names the record. The costs run 3, 1, 3, 1, 3; a
        // stable sort gives 2, 4 and then 1, 3, 5.
        for (int i = 1; i <= 5; ++i) b.Append(Record(s, 0, i, nullptr, i % 2 ? 3.0 : 1.0, 0));
        b.Sort();
        std::vector<double> ends;
        for (int i = 0; i < b.Count(); ++i) {
            gsl_Point p;
            b.GetItems()[i]->GetEndPoint(p);
            ends.push_back(p.X());
        }
        EXPECT_EQ(ends, (std::vector<double>{2, 4, 1, 3, 5}));
    }
    // copies are deep
    as2_SplitDataArray copy(a);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Capacity(), a.Capacity());
    EXPECT_EQ(copy, a);
    EXPECT_NE(copy.GetItems()[0], a.GetItems()[0]);
    // Changes the record in a only; its cost becomes 101 while the copy's stays 2.
    a.GetItems()[0]->SetBSQM(100);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy.GetItems()[0]->Cost(), 2);
    EXPECT_TRUE(a.Contains(*a.GetItems()[2]));
    // The copy's first record still has BSQM 1, and its counterpart in a now has 100, so a holds
    // no equal record.
    EXPECT_FALSE(a.Contains(*copy.GetItems()[0]));
    // assignment deletes what the array held
    as2_SplitDataArray target(50);
    target.Append(Record(s, 1, 2, nullptr, 1, 0));
    target.Append(Record(s, 1, 3, nullptr, 1, 0));
    target.Append(Record(s, 1, 4, nullptr, 1, 0));
    // Counted after the appends, so that the three records to be deleted are included.
    const long before = mem_LiveBlockCount();
    target = copy;
    EXPECT_EQ(mem_LiveBlockCount(), before - 3 + 3);  // three records out, three copies in
    EXPECT_EQ(target, copy);
    // The capacity comes from the source, so assignment can lower it, here from 50 to 3, which
    // SetLength refuses to do.
    EXPECT_EQ(target.Capacity(), 3);
    // Assignment deletes the held records, so without a check for the same object it would destroy
    // its own source.
    target = target;
    EXPECT_EQ(target.Count(), 3);
    as2_SplitDataArray shorter(1);
    shorter.Append(Record(s, 0, 1, nullptr, 1, 0));
    EXPECT_NE(shorter, copy);
}

TEST(As2SplitDataForm, PrintAtDebugLevelTwo) {
    dtr_DelPoint p0(0, 0, 0, gsl_Point(0, 0, 0), 0, dtr_DPInternal, nullptr);
    dtr_DelPoint p1(0, 0, 0, gsl_Point(1, 2, 3), 1, dtr_DPInternal, nullptr);
    as2_SplitDataForm r(&p0, &p1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 10, 300);
    {
        DebugLevel quiet(1);
        Capture capture;
        r.Print();
        EXPECT_EQ(capture.Text(), "");
    }
    DebugLevel loud(2);
    Capture capture;
    r.Print();
    const std::string text = capture.Text();
    // The text is matched exactly, including the missing space before BSQM.
    const std::string line = "Start gsl_Point (0,0,0)  end gsl_Point (1,2,3)BSQM: 10   Penalty: 300\n";
    const auto at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    // Only the start of the header is fixed; the rest of that line may vary. The next check allows
    // nothing but the footer after the record's line.
    EXPECT_EQ(text.find("--- debug as2/impl/as2_SplitDataForm"), 0u);
    EXPECT_EQ(text.substr(at + line.size()), "--- end debug ---\n");
}

}  // namespace CAE_TEST_FILE
