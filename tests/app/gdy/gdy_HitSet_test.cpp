// The hit set's operations over single, bit-vector and depth-sorted hits: uniting by target,
// appending, subtracting, walking pick by pick, sorting by depth and the nearest hit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_Reinforcement.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/omi/omi_BlkBitVect.h"

namespace CAE_TEST_FILE {

namespace {

// Sets only the record kind, the hit code and the instance, leaving the other fields at their
// defaults. Two calls with the same instance therefore name the same target, while Face(2) differs
// from Face() in its instance alone.
gdy_CompositeHitCTX Face(unsigned instance = 1000) {
    gdy_CompositeHitCTX c;
    c.hitRecKind = gdy_HITREC_GEOMETRY;
    c.compHitCode = gdy_COMPHIT_FACES;
    c.instanceId = instance;
    return c;
}

// Differs from Face() in the hit code alone, so a test that mixes the two shows that the entity
// kind is part of the target.
gdy_CompositeHitCTX Edge() {
    gdy_CompositeHitCTX c = Face();
    c.compHitCode = gdy_COMPHIT_EDGES;
    return c;
}

// The caller hands the new hit to a set and never deletes it. Depth and point are zero because the
// cases using this helper compare only codes and indices.
gdy_SingleCompHit* Single(const gdy_CompositeHitCTX& c, int index) { return new gdy_SingleCompHit(c, index, 0.0, gsl_Point()); }

// Each pick of the set as "code:index".
std::vector<std::string> Picks(const gdy_CompositeHitSet& set) {
    // The instance is not part of the label, so hits on different instances can print alike:
    // Face(2) with index 4 also reads "10:4".
    std::vector<std::string> out;
    gdy_CompositeHitCTX c;
    int index = -1;
    gsl_Point p;
    // The number n runs over single picks across the whole set, not over composite hits. The loop
    // has no other bound, so it relies on GetNthHit returning false past the last pick.
    for (int n = 0; set.GetNthHit(n, c, index, p); ++n) out.push_back(std::to_string(c.compHitCode) + ":" + std::to_string(index));
    return out;
}

TEST(GdyHitSet, OperationsAsOneTable) {
    // The field hits counts composite hits, while picks has one entry for each entity in them. In
    // the first case one composite hit holds two entities.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // fills the empty set it is given.
        void (*build)(gdy_CompositeHitSet&);
        int hits;
        std::vector<std::string> picks;
    };
    const Case cases[] = {
        {"two single hits of one context unite into one hit holding both",
         [](gdy_CompositeHitSet& s) {
             // Index 7 goes in before 3, yet the picks read 3, 7: the united hit is walked by
             // ascending index, not in the order of adding.
             s.AddCompositeHit(Single(Face(), 7));
             s.AddCompositeHit(Single(Face(), 3));
         },
         1, {"10:3", "10:7"}},
        {"different contexts stay apart",
         [](gdy_CompositeHitSet& s) {
             s.AddCompositeHit(Single(Face(), 7));
             s.AddCompositeHit(Single(Edge(), 3));
             // Same entity kind as the first hit but another instance, so it becomes a third hit
             // instead of joining the first.
             s.AddCompositeHit(Single(Face(2), 4));
         },
         3, {"10:7", "11:3", "10:4"}},
        {"append always appends",
         [](gdy_CompositeHitSet& s) {
             // The two hits agree in context and index. AddCompositeHit would unite hits of one
             // target, whereas appending keeps both, and the same pick is listed twice.
             s.AppendCompositeHit(Single(Face(), 7));
             s.AppendCompositeHit(Single(Face(), 7));
         },
         2, {"10:7", "10:7"}},
        {"subtract removes the other's entities and drops emptied hits",
         [](gdy_CompositeHitSet& s) {
             auto* faces = new gdy_BitVecCompHit(Face());
             for (int i : {1, 2, 3}) faces->AddHit(i);
             s.AppendCompositeHit(faces);
             s.AppendCompositeHit(Single(Edge(), 5));
             // Shares index 2 with the face taken out below but sits on another instance, so it
             // must survive; it is the final "10:2".
             s.AppendCompositeHit(Single(Face(2), 2));
             gdy_CompositeHitSet other;
             // Takes 2 out of the faces 1, 2 and 3, leaving 1 and 3 in the same hit.
             other.AddCompositeHit(Single(Face(), 2));
             // Edge 5 is the only entity of its hit, so the hit is left empty and dropped, and the
             // count falls from 3 to 2.
             other.AddCompositeHit(Single(Edge(), 5));
             other.AddCompositeHit(Single(Face(), 9));  // held by no hit: nothing happens
             s.SubtractCompositeHitSet(other);
         },
         2, {"10:1", "10:3", "10:2"}},
        {"a depth-sorted hit takes a united hit's entries",
         [](gdy_CompositeHitSet& s) {
             auto* z = new gdy_ZsortCompHit(Face());
             z->AddHit(4, 2.0, gsl_Point(0, 0, 2));
             s.AddCompositeHit(z);
             // Has the same context as the depth-sorted hit, so it joins that hit and brings its
             // own depth of 1.0 along.
             s.AddCompositeHit(new gdy_SingleCompHit(Face(), 6, 1.0, gsl_Point(0, 0, 1)));
             // Puts depth 1.0 before 2.0, so the picks read 6, 4. By index they would read 4, 6,
             // which tells the two orders apart.
             s.Sort();
         },
         1, {"10:6", "10:4"}},
        {"a set added to another unites by target",
         [](gdy_CompositeHitSet& s) {
             s.AddCompositeHit(Single(Face(), 1));
             // This set is destroyed when the lambda returns, before s is examined, so what s took
             // over must not depend on it.
             gdy_CompositeHitSet other;
             other.AddCompositeHit(Single(Face(), 2));
             other.AddCompositeHit(Single(Edge(), 2));
             // Face 2 joins the face hit already in s. Edge 2 finds no hit of its target and
             // becomes a second one.
             s.AddCompositeHitSet(other);
         },
         2, {"10:1", "10:2", "11:2"}},
    };
    for (const Case& c : cases) {
        gdy_CompositeHitSet set;
        c.build(set);
        EXPECT_EQ(set.NumCompositeHits(), c.hits) << c.what;
        EXPECT_EQ(Picks(set), c.picks) << c.what;
    }
}

TEST(GdyHitSet, BitVectorHitsFromBitSetsUniteByTarget) {
    gdy_CompositeHitSet set;
    omi_BlkBitVect bits;
    bits.Set(3);
    bits.Set(700);  // beyond the first block
    gdy_CompositeHitCTX ctx = Face();
    ctx.compositeType = gdy_COMPOSITE_SINGLE;  // the hit made is a bit-vector hit whatever the context says
    set.AddBitVecHit(ctx, bits);
    ASSERT_EQ(set.NumCompositeHits(), 1);
    EXPECT_EQ(set.GetNthHit(0)->StorageForm(), gdy_COMPOSITE_BITVEC);
    EXPECT_EQ(set.GetNthHit(0)->NumHits(), 2);
    EXPECT_TRUE(set.GetNthHit(0)->HasHit(700));

    omi_BlkBitVect more;
    more.Set(5);
    set.AddBitVecHit(Face(), more);               // same target: united
    set.AddBitVecHit(Edge(), omi_BlkBitVect());  // another target, empty: kept as an empty hit
    ASSERT_EQ(set.NumCompositeHits(), 2);
    // Bits 3 and 700 of the first vector and bit 5 of the second.
    EXPECT_EQ(set.GetNthHit(0)->NumHits(), 3);
    EXPECT_EQ(set.GetNthHit(1)->CompHitType(), gdy_COMPHIT_EDGES);
    EXPECT_TRUE(set.GetNthHit(1)->IsEmpty());
}

TEST(GdyHitSet, NthHitWalksEntityByEntityAndStopsAtTheEnd) {
    gdy_CompositeHitSet set;
    auto* faces = new gdy_BitVecCompHit(Face());
    // Entered as 130, 2, 64 but walked as 2, 64, 130. Picks 0 to 2 are thus the faces, and pick 3
    // is the edge hit appended after them.
    for (int i : {130, 2, 64}) faces->AddHit(i);
    set.AppendCompositeHit(faces);
    set.AppendCompositeHit(new gdy_SingleCompHit(Edge(), 9, 0.5, gsl_Point(1, 2, 3)));
    gdy_CompositeHitCTX c;
    int index = -1;
    gsl_Point p;
    ASSERT_TRUE(set.GetNthHit(2, c, index, p));
    EXPECT_EQ(index, 130);
    EXPECT_EQ(c.compHitCode, gdy_COMPHIT_FACES);
    ASSERT_TRUE(set.GetNthHit(3, c, index, p));
    EXPECT_EQ(index, 9);
    EXPECT_EQ(c.compHitCode, gdy_COMPHIT_EDGES);
    EXPECT_EQ(c.compositeType, gdy_COMPOSITE_SINGLE);
    EXPECT_EQ(p.X(), 1.0);
    EXPECT_EQ(p.Z(), 3.0);
    // A value that no entity here has, so any write to the output by a failing call would show.
    index = -7;
    EXPECT_FALSE(set.GetNthHit(4, c, index, p)) << "past the end";
    EXPECT_FALSE(set.GetNthHit(-1, c, index, p));
    EXPECT_EQ(index, -7) << "outputs untouched";
    EXPECT_EQ(set.NumHits(), 4);
}

TEST(GdyHitSet, DepthSortedHitsAndTheClosest) {
    gdy_CompositeHitSet set;
    EXPECT_EQ(gdy_GetClosestZsortHitFromHitSet(set), nullptr) << "no depth-sorted hit";
    // The set takes the hit object itself, not a copy: the test goes on using edges and faces
    // after appending them, and sees the effect of the set's Sort through these pointers.
    auto* edges = new gdy_ZsortCompHit(Edge());
    edges->AddHit(1, 5.0, gsl_Point(0, 0, 5));
    edges->AddHit(2, -1.0, gsl_Point(0, 0, -1));
    edges->AddHit(3, 2.0, gsl_Point(0, 0, 2));
    edges->AddHit(3, 7.0, gsl_Point(0, 0, 7));  // again, farther: the nearer entry stays
    auto* faces = new gdy_ZsortCompHit(Face());
    faces->AddHit(8, -1.0005, gsl_Point());
    faces->AddHit(9, -3.0, gsl_Point(0, 0, -3));
    // A bit-vector hit placed first carries no depth, so the search for the closest must pass over
    // it.
    set.AppendCompositeHit(new gdy_BitVecCompHit(Face(5)));
    set.GetNthHit(0)->AddHit(1);
    set.AppendCompositeHit(edges);
    set.AppendCompositeHit(faces);
    // Sorts the entries inside each depth-sorted hit: the depths 5, -1, 2 of the edges become -1,
    // 2, 5.
    set.Sort();
    std::vector<double> depths;
    for (const auto& e : edges->Entries()) depths.push_back(e.depth);
    EXPECT_EQ(depths, (std::vector<double>{-1.0, 2.0, 5.0}));
    EXPECT_EQ(edges->Depth(), -1.0);

    // The result belongs to the caller, who must delete it, and it stays apart from the hits in
    // the set. A smaller depth is nearer, so face 9 at -3.0 beats edge 2 at -1.0.
    std::unique_ptr<gdy_ZsortCompHit> closest(gdy_GetClosestZsortHitFromHitSet(set));
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->NumHits(), 1);
    EXPECT_TRUE(closest->HasHit(9));
    EXPECT_EQ(closest->CompHitType(), gdy_COMPHIT_FACES);
    // Within the tolerance the first hit in order wins: the edge over the face nearly as near.
    faces->RemoveHit(9);
    // Edge 2 at -1.0 and face 8 at -1.0005 lie 0.0005 apart, which is less than 0.001, so the edge
    // found first is kept.
    closest.reset(gdy_GetClosestZsortHitFromHitSet(set, 1e-3));
    EXPECT_TRUE(closest->HasHit(2));
    EXPECT_EQ(closest->CompHitType(), gdy_COMPHIT_EDGES);
    // With no tolerance the same gap of 0.0005 decides, and face 8 wins.
    closest.reset(gdy_GetClosestZsortHitFromHitSet(set, 0.0));
    EXPECT_TRUE(closest->HasHit(8));

    // The second argument is a position among the sorted entries, not an entity index: position 0
    // holds edge 2.
    const gdy_SingleCompHit first(*edges, 0);
    EXPECT_TRUE(first.HasHit(2));
    EXPECT_EQ(first.Depth(), -1.0);
    // The three entries have positions 0 to 2, so 3 is the first past the end and gives an empty
    // hit instead of an error.
    EXPECT_EQ(gdy_SingleCompHit(*edges, 3).NumHits(), 0) << "beyond the entries";
}

// A mesh record's context names its entity kind by composite-hit code, so that a set of such
// hits unites records of one kind on one instance and side.
TEST(GdyHitSet, MeshRecordsToContextsAndBack) {
    struct Case {
        int entity;
        int code;
    };
    for (const Case& c : {Case{1000, gdy_COMPHIT_NODES}, Case{1001, gdy_COMPHIT_ELEMENT_EDGES},
                          Case{1002, gdy_COMPHIT_ELEMENT_FACES}, Case{1003, gdy_COMPHIT_ELEMENTS}, Case{0, 0}}) {
        // As the checks below read them, 7 is the instance, 42 the entity index and 105 the side.
        const bmg_HitRecord record(c.entity, 7, 42, 105);
        gdy_CompositeHitCTX ctx;
        // Set beforehand to show that the conversion fills in an existing context and does not
        // reset it.
        ctx.name = cow_String("kept");
        bmg_HitRecordToGdyCompHitCTX(record, ctx);
        EXPECT_EQ(ctx.hitRecKind, gdy_HITREC_MESH) << c.entity;
        EXPECT_EQ(ctx.compHitCode, c.code) << c.entity;
        EXPECT_EQ(ctx.side, 105);
        EXPECT_EQ(ctx.instanceId, 7u);
        EXPECT_EQ(std::string(ctx.name.CStr()), "kept") << "other fields are left";
        // Entity 0 turns into code 0, which names no entity kind, so the way back is checked only
        // for the four real kinds.
        if (c.entity) {
            // The context has no entity index, so 42 must be supplied again to rebuild an equal
            // record.
            EXPECT_EQ(bmg_HitRecord(ctx, 42, 0.0, g3d_Point()), record) << "and back";
        }
    }
    // The third differs from the first in its number alone, which is enough to make them unequal
    // despite the same name.
    const gdy_Reinforcement a{3, cow_String("Skin-1")}, b{3, cow_String("Skin-1")}, c{4, cow_String("Skin-1")};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
}

}  // namespace

}  // namespace CAE_TEST_FILE
