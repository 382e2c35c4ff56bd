// Boolean marks: the four fixed tags of the flat interface, values and position, what splits,
// merges, copies and transforms do to a mark, its record, and roll-back.

#include <gtest/gtest.h>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "fixtures/kernel_fixtures.h"
#include "aci/impl/aci_ValidMesh.h"
#include "attrib_flat_test_util.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_flat_test;

namespace {

// Each test gets a cuboid of its own and two distinct edges of it: a_ is the usual owner of a
// mark, b_ the partner for splits, merges and comparisons.
class BoolMark : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        body_ = kernel_fixtures::make_cuboid();
        // A fatal failure here ends the set-up and keeps the test itself from running, so no test
        // meets null edges.
        ASSERT_NE(body_, nullptr);
        ENTITY_LIST edges = attrib_test::Edges(body_);
        a_ = static_cast<EDGE*>(edges[0]);
        b_ = static_cast<EDGE*>(edges[1]);
    }
    BODY* body_ = nullptr;
    EDGE* a_ = nullptr;
    EDGE* b_ = nullptr;
};

TEST_F(BoolMark, FlatTagsAreFoundOnTheEdgeOfACoedge) {
    using Create = int (*)(cax_ENTITY*);
    using Query = int (*)(cax_ENTITY*);
    // Each row ties a creator to its query and to the first value the creator stores. The row
    // number also picks the edge, so every tag is tested on an edge without other marks.
    const struct {
        Create create;
        Query query;
        int value0;
    } tags[] = {
        {cax_BoolMark_CreateNonMeshable, cax_BoolMark_HasNonMeshable, 13},
        {cax_BoolMark_CreateAttachmentPt, cax_BoolMark_IsAttachmentPt, 14},
        {cax_BoolMark_CreateAttachmentLine, cax_BoolMark_IsAttachmentLine, 15},
        {cax_BoolMark_CreateAttachment, cax_BoolMark_IsAttachment, 16},
    };
    ENTITY_LIST edges = attrib_test::Edges(body_);
    for (std::size_t i = 0; i < 4; ++i) {
        EDGE* edge = static_cast<EDGE*>(edges[static_cast<int>(i)]);
        cax_ENTITY e = CaxEntity(edge);
        cax_ENTITY coedge = CaxEntity(edge->coedge());
        // Asked before the mark exists, so that the 1 further down can only come from the new mark
        // on the edge.
        EXPECT_EQ(tags[i].query(&coedge), 0);
        EXPECT_EQ(tags[i].create(&e), 0);
        EXPECT_EQ(tags[i].query(&e), 1);
        EXPECT_EQ(tags[i].query(&coedge), 1) << "a coedge stands for its edge";
        const aci_BoolMark* m = aci_BoolMark::First(edge);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetValue(0), tags[i].value0);
        EXPECT_EQ(m->GetValue(1), -1);
        EXPECT_EQ(m->GetValue(2), -1);
        // No other tag answers for this edge.
        for (std::size_t j = 0; j < 4; ++j) {
            if (j != i) {
                // The queries tell tags apart by their first value: an edge marked 14 must answer
                // 0 to the queries for 13, 15 and 16.
                EXPECT_EQ(tags[j].query(&e), 0);
            }
        }
    }
    EXPECT_EQ(cax_BoolMark_HasNonMeshable(nullptr), 0);
}

TEST_F(BoolMark, CreatorsMarkTheCoedgeItselfAndAddSecondMarks) {
    cax_ENTITY coedge = CaxEntity(a_->coedge());
    EXPECT_EQ(cax_BoolMark_CreateNonMeshable(&coedge), 0);
    // Creator and query treat a coedge differently. The creator puts the mark on the entity it is
    // given, while the query goes on to the edge, so a mark on the coedge itself stays unseen.
    EXPECT_TRUE(aci_BoolMark::HasValue0(a_->coedge(), 13));
    EXPECT_EQ(cax_BoolMark_HasNonMeshable(&coedge), 0) << "the query looks at the edge only";

    // A mark whose first value is 2 does not count as the tag 13. The two creator calls then each
    // add a mark without reusing one, which makes 1 + 2 = 3 on the edge.
    new aci_BoolMark(b_, 2, 0, 7);
    cax_ENTITY e = CaxEntity(b_);
    EXPECT_EQ(cax_BoolMark_HasNonMeshable(&e), 0);
    EXPECT_EQ(cax_BoolMark_CreateNonMeshable(&e), 0);
    EXPECT_EQ(cax_BoolMark_CreateNonMeshable(&e), 0);
    EXPECT_EQ(cax_BoolMark_HasNonMeshable(&e), 1);
    EXPECT_EQ(Count<aci_BoolMark>(b_), 3);
}

TEST_F(BoolMark, ValuesOutsideTheIndexRangeAreIgnored) {
    aci_BoolMark* m = new aci_BoolMark(a_, 1, 2, 3);
    // Valid indices are 0 to 2, so -1 and 3 lie just outside either end. A read there gives -1 and
    // a write is dropped; the three checks after the loop would show a 99 that had landed in a
    // neighbouring value.
    for (int bad : {-1, 3, 100}) {
        EXPECT_EQ(m->GetValue(bad), -1);
        m->SetValue(99, bad);
    }
    EXPECT_EQ(m->GetValue(0), 1);
    EXPECT_EQ(m->GetValue(1), 2);
    EXPECT_EQ(m->GetValue(2), 3);
    m->SetValue(42, 2);
    EXPECT_EQ(m->GetValue(2), 42);
    EXPECT_TRUE(m->IsOriginal());
    // A mark made without an owner starts with the value -1 and no position.
    const aci_BoolMark fresh;
    EXPECT_EQ(fresh.GetValue(0), -1);
    EXPECT_FALSE(fresh.HasPosition());
}

TEST_F(BoolMark, ChangesAreRolledBack) {
    aci_BoolMark* m = new aci_BoolMark(a_, 1, 2, 3);
    // Both setters run in a bracket that fails, so each must have noted the old state beforehand.
    // The first value returns from 9 to 1 and the position is unset again.
    attrib_test::InFailingBracket([&] {
        m->SetValue(9, 0);
        m->SetPosition(SPAposition(1, 2, 3));
    });
    EXPECT_EQ(m->GetValue(0), 1);
    EXPECT_FALSE(m->HasPosition());
}

TEST_F(BoolMark, SplitGivesTheNewPieceTheValuesOnly) {
    aci_BoolMark* m = new aci_BoolMark(a_, 4, 5, 6);
    m->SetPosition(SPAposition(1, 2, 3));
    // The split copies the value triple to b_ but neither the position nor the original flag. The
    // source mark on a_ keeps both.
    split_attrib(a_, b_);
    const aci_BoolMark* piece = aci_BoolMark::First(b_);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetValue(0), 4);
    EXPECT_EQ(piece->GetValue(1), 5);
    EXPECT_EQ(piece->GetValue(2), 6);
    EXPECT_FALSE(piece->HasPosition());
    EXPECT_FALSE(piece->IsOriginal());
    EXPECT_TRUE(m->IsOriginal());
    EXPECT_TRUE(m->HasPosition());
    EXPECT_EQ(m->Position().y(), 2.0);
}

TEST_F(BoolMark, MergeKeepsOneMarkPerValueTriple) {
    new aci_BoolMark(a_, 1, 1, 1);
    aci_BoolMark* gone = new aci_BoolMark(b_, 1, 1, 1);
    // TRUE says that b_ is about to go. Its mark equals the one on a_, so it is not moved over,
    // yet it loses its original flag.
    merge_attrib(a_, b_, TRUE);
    EXPECT_EQ(Count<aci_BoolMark>(a_), 1);
    EXPECT_EQ(aci_BoolMark::First(b_), gone) << "the equal mark goes with its owner";
    EXPECT_FALSE(gone->IsOriginal());

    aci_BoolMark* other = new aci_BoolMark(b_, 2, 2, 2);
    // The equal mark (1, 1, 1) is still on b_ and is passed over again, so only (2, 2, 2) moves
    // and the count on a_ goes from 1 to 2.
    merge_attrib(a_, b_, TRUE);
    EXPECT_EQ(Count<aci_BoolMark>(a_), 2);
    EXPECT_EQ(other->entity(), a_);
    EXPECT_FALSE(other->IsOriginal());

    // Without deleting the owner, a different mark stays where it is.
    aci_BoolMark* kept = new aci_BoolMark(b_, 3, 3, 3);
    merge_attrib(a_, b_, FALSE);
    EXPECT_EQ(kept->entity(), b_);
}

TEST_F(BoolMark, CopyAndTransformOfTheOwner) {
    aci_BoolMark* m = new aci_BoolMark(a_, 7, 8, 9);
    // The copied mark keeps the position, unlike the piece made by a split, but it too is no
    // longer original.
    m->SetPosition(SPAposition(1, 0, 0));
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(body_, copy).ok());
    ENTITY_LIST copies = attrib_test::Edges(copy);
    int found = 0;
    for (int i = 0; i < copies.iteration_count(); ++i)
        for (const aci_BoolMark* c = aci_BoolMark::First(copies[i]); c; c = aci_BoolMark::Next(c)) {
            ++found;
            EXPECT_EQ(c->GetValue(0), 7);
            EXPECT_TRUE(c->HasPosition());
            EXPECT_FALSE(c->IsOriginal());
        }
    // One mark over all edges of the copy: it was neither lost nor doubled.
    EXPECT_EQ(found, 1);
    // The position is plain data and does not follow its owner. After a move by (5, 5, 5) x is
    // still 1, not 6, and z is still 0, not 5.
    ASSERT_TRUE(api_apply_transf(body_, translate_transf(SPAvector(5, 5, 5))).ok());
    ASSERT_TRUE(api_change_body_trans(body_, nullptr).ok());
    EXPECT_EQ(m->Position().x(), 1.0);
    EXPECT_EQ(m->Position().z(), 0.0);
}

TEST_F(BoolMark, EqualityIgnoresThePosition) {
    aci_BoolMark* x = new aci_BoolMark(a_, 1, 2, 3);
    aci_BoolMark* y = new aci_BoolMark(b_, 1, 2, 3);
    EXPECT_TRUE(*x == *y);
    x->SetPosition(SPAposition(1, 1, 1));
    // Having a position counts in the comparison, its coordinates do not. With a position on x
    // only the marks differ; once y has one too they are equal, although (1, 1, 1) and (9, 9, 9)
    // are far apart.
    EXPECT_TRUE(*x != *y);
    y->SetPosition(SPAposition(9, 9, 9));
    EXPECT_TRUE(*x == *y);
    // The value comes first and the index second, so this turns (1, 2, 3) into (1, 2, 0).
    y->SetValue(0, 2);
    EXPECT_FALSE(*x == *y);
}

class BoolMarkRecord : public BoolMark, public ::testing::WithParamInterface<bool> {};

TEST_P(BoolMarkRecord, SaveAndRestoreKeepPositionAndFlags) {
    const bool text = GetParam();
    aci_BoolMark* m = new aci_BoolMark(a_, 11, -12, 13);
    // These coordinates have exact binary forms, so they can be compared without a tolerance after
    // the round trip.
    m->SetPosition(SPAposition(1.5, -2.5, 3.25));
    split_attrib(a_, b_);   // the piece on b_: not original, no position
    ENTITY_LIST list;
    // Only the body is listed; its edges and their marks have to be saved along with it.
    list.add(body_);
    const std::string data = kernel_fixtures::save_entities(list, text);
    ASSERT_FALSE(data.empty());
    // The type name is looked for in the text form only.
    if (text) {
        EXPECT_NE(data.find("aci_BoolMark-wpj-attrib"), std::string::npos);
    }
    ENTITY_LIST back;
    ASSERT_TRUE(kernel_fixtures::restore_entities(data, text, back).ok());
    ENTITY_LIST edges = attrib_test::Edges(back[0]);
    int withPosition = 0, copies = 0;
    for (int i = 0; i < edges.iteration_count(); ++i)
        for (const aci_BoolMark* r = aci_BoolMark::First(edges[i]); r; r = aci_BoolMark::Next(r)) {
            EXPECT_EQ(r->GetValue(0), 11);
            EXPECT_EQ(r->GetValue(1), -12);
            EXPECT_EQ(r->GetValue(2), 13);
            // The position tells the two restored marks apart: the source mark has one and is
            // original, the split piece has none and is not. A flag lost or swapped in the record
            // would break this pairing.
            if (r->HasPosition()) {
                ++withPosition;
                EXPECT_TRUE(r->IsOriginal());
                EXPECT_EQ(r->Position().x(), 1.5);
                EXPECT_EQ(r->Position().y(), -2.5);
                EXPECT_EQ(r->Position().z(), 3.25);
            } else {
                ++copies;
                EXPECT_FALSE(r->IsOriginal());
            }
        }
    // Exactly one mark of each kind, so the checks in the loop cannot pass by finding nothing.
    EXPECT_EQ(withPosition, 1);
    EXPECT_EQ(copies, 1);
}

// Runs the round trip once with text false and once with text true.
INSTANTIATE_TEST_SUITE_P(TextAndBinary, BoolMarkRecord, ::testing::Bool());

}  // namespace

}  // namespace CAE_TEST_FILE
