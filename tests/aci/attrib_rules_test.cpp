// Split, merge, copy and dominance rules of the feature, set and property attributes, and the
// roll-back of every attribute change in a failed bracket.

#include <gtest/gtest.h>

#include <cstring>

#include "aci/impl/aci_PartPropHolder.h"
#include "aci/impl/aci_PartProperty.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_SidedSet.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_test;

// A property leaf with a value and switchable custom rules, built like the system's leaves.
class tst_Prop : public aci_Property {
    // The level 6 is one below aci_Property's 5 and must agree with the level that SavePart
    // writes.
    ACI_ATTRIB_FUNCTIONS(tst_Prop, aci_Property, 6, "tst_Prop")
public:
    tst_Prop() = default;
    // The kind is fixed to PROPERTY_LOAD, so these leaves do not compete by dominance with the
    // mesh properties in the same test.
    tst_Prop(ENTITY* owner, int id, int split, int merge, unsigned dominance)
        : aci_Property(owner, id, split, merge, PROPERTY_LOAD, dominance) {}
    // The base property makes no copy, so without this override a split would have nothing to
    // place on the new piece. The duplicate is made without an owner and then moved, and it must
    // carry value along, since CustomSplit reads it from the copy.
    AttribWPJ* CopyOnto(ENTITY* target) override {
        tst_Prop* c = DuplicateUnowned<tst_Prop>();
        c->move(target);
        return c;
    }
    // The custom rules receive this address as a void pointer and cast it back to int, so the type
    // of value and those casts must change together.
    void* GetData() override { return &value; }
    // The old piece stays for any value but 0 and the copy only for values above 1. The copy's
    // data may be null, in which case no copy is kept.
    void CustomSplit(ENTITY*, ENTITY*, void* own, void* copy, bool& keepOwn, bool& keepCopy) override {
        keepOwn = static_cast<int*>(own)[0] != 0;
        keepCopy = copy && static_cast<int*>(copy)[0] > 1;
    }
    void CustomMerge(ENTITY*, ENTITY*, void* data, bool& keep) override { keep = *static_cast<int*>(data) != 0; }
    int value = 1;
};
ACI_ATTRIB_DEFINE(tst_Prop, aci_Property, aci_Property::Subtypes())
void tst_Prop::SavePart() const {
    // The leaf's level goes out before the base's part, which gives the type-name chain its order
    // from the leaf to the base. The field value is not written.
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
}
void tst_Prop::RestorePart() { aci_Property::RestorePart(); }

namespace {

// Each test gets its own cuboid with two faces that share an edge, so attributes left by one test
// cannot affect another.
class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
        AdjacentFaces(body_, a_, b_);
    }
    // Compares level 0, the exact class, so a property is not counted as a set although it derives
    // from one. Deleted attributes can still hang in the chain and are skipped.
    template <class T>
    static int Count(const ENTITY* e) {
        int n = 0;
        for (ATTRIB* x = e->attrib(); x; x = x->next())
            if (!x->is_deleted() && x->identity(0) == T::TypeNumber()) ++n;
        return n;
    }
    template <class T>
    static T* Leaf(const ENTITY* e) {
        return static_cast<T*>(find_leaf_attrib(e, T::TypeNumber()));
    }
    BODY* body_ = nullptr;
    FACE* a_ = nullptr;
    FACE* b_ = nullptr;
};

// Calls the split notification directly, with the neighbouring face playing the new piece, so no
// geometry is changed. A plain set has no custom rule of its own, and SPLIT_CUSTOM acts on it like
// SPLIT_COPY.
TEST_F(Rules, SetSplitRules) {
    struct Case {
        int rule;
        bool onBoth;
    } cases[] = {{SPLIT_VOLATILE, false}, {SPLIT_COPY, true}, {SPLIT_CUSTOM, true}};
    for (const Case& c : cases) {
        // A new body for each case keeps the sets of earlier cases out of the counts.
        BODY* body = kernel_fixtures::make_cuboid();
        FACE *x, *y;
        AdjacentFaces(body, x, y);
        aci_Set* s = new aci_Set(x, 7, c.rule, MERGE_EXPAND);
        s->AddFeatureId(12);
        split_attrib(x, y);
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Count<aci_Set>(x), c.onBoth ? 1 : 0);
        EXPECT_EQ(Count<aci_Set>(y), c.onBoth ? 1 : 0);
        // Under the volatile rule the set is gone from both faces, so there is no piece to look at
        // and s must not be examined further.
        if (!c.onBoth) continue;
        aci_Set* piece = Leaf<aci_Set>(y);
        EXPECT_TRUE(piece->IsSameSet(s));
        EXPECT_FALSE(s->IsOriginal());
        EXPECT_FALSE(piece->IsOriginal());
        // With true only sets that are still original qualify. The split cleared the flag on both
        // pieces, so the same search succeeds only with false.
        EXPECT_EQ(s->FindSameSet(y, true), nullptr);
        EXPECT_EQ(s->FindSameSet(y, false), piece);
    }
}

// Stable needs the set on both entities, expand on either one, and volatile never survives. A
// plain set under the custom rule moves over from the deleted entity.
TEST_F(Rules, SetMergeRules) {
    // rule, set on survivor, set on the deleted entity -> sets on the survivor afterwards
    struct Case {
        int rule;
        bool onSurvivor, onGone;
        int after;
    } cases[] = {
        {MERGE_STABLE, true, true, 1},  {MERGE_STABLE, false, true, 0},  {MERGE_STABLE, true, false, 0},
        {MERGE_EXPAND, false, true, 1}, {MERGE_EXPAND, true, true, 1},   {MERGE_EXPAND, true, false, 1},
        {MERGE_VOLATILE, true, true, 0}, {MERGE_CUSTOM, false, true, 1},
    };
    for (const Case& c : cases) {
        BODY* body = kernel_fixtures::make_cuboid();
        FACE *survivor, *gone;
        AdjacentFaces(body, survivor, gone);
        // Both sets carry id 3 and so are the same set: when both entities hold it, the survivor
        // ends up with one, not two.
        if (c.onSurvivor) new aci_Set(survivor, 3, SPLIT_COPY, c.rule);
        if (c.onGone) new aci_Set(gone, 3, SPLIT_COPY, c.rule);
        merge_attrib(survivor, gone, TRUE);
        EXPECT_EQ(Count<aci_Set>(survivor), c.after) << c.rule << " " << c.onSurvivor << c.onGone;
        // The flag is cleared even where the survivor already had the set and nothing was moved.
        if (c.after) {
            EXPECT_FALSE(Leaf<aci_Set>(survivor)->IsOriginal());
        }
    }
}

TEST_F(Rules, SidedSetKeepsItsSideAndLosesTheCoedgeFlagInAMerge) {
    COEDGE* c = a_->loop()->start();
    // Any second coedge serves as the new piece, and the next one in the loop is at hand.
    COEDGE* other = c->next();
    aci_SidedSet* s = new aci_SidedSet(c, 4, SPLIT_COPY, MERGE_EXPAND, -1);
    EXPECT_TRUE(s->OnCoedge());
    // The flag comes from the owner, so a set built without one does not have it.
    EXPECT_FALSE(aci_SidedSet(nullptr, 4, SPLIT_COPY, MERGE_EXPAND, 1).OnCoedge());
    split_attrib(c, other);
    aci_SidedSet* piece = Leaf<aci_SidedSet>(other);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Side(), -1);
    EXPECT_TRUE(piece->OnCoedge());
    // Only the coedge holds a set, and MERGE_EXPAND lets it move to the survivor; under
    // MERGE_STABLE it would be dropped.
    merge_attrib(a_, c, TRUE);   // onto a face: the set moves and is no longer on a coedge
    ASSERT_NE(Leaf<aci_SidedSet>(a_), nullptr);
    EXPECT_FALSE(Leaf<aci_SidedSet>(a_)->OnCoedge());
}

// Attaching a new property (ids "theirs/ours" as [x] lists) onto an entity that holds one of the
// same kind.
TEST_F(Rules, DominanceTable) {
    // The last id is the one compared when levels are equal. Identical id lists are checked before
    // the levels, so the old property stays at level 1 against 9. Read as signed, 0x80000000 would
    // be negative and lose to 1.
    struct Case {
        const char* what;
        unsigned oldLevel;
        int oldIds[2];
        unsigned newLevel;
        int newIds[2];
        int kind;
        bool attached, oldStays;
    } cases[] = {
        {"higher old level wins", 5, {1, 9}, 3, {2, 12}, PROPERTY_MESH, false, true},
        {"higher new level wins", 3, {1, 9}, 5, {2, 7}, PROPERTY_MESH, true, false},
        {"equal: greater feature id wins", 4, {1, 9}, 4, {2, 12}, PROPERTY_MESH, true, false},
        {"equal: smaller feature id loses", 4, {1, 12}, 4, {2, 9}, PROPERTY_MESH, false, true},
        {"equal feature ids: the existing stays", 4, {1, 9}, 4, {2, 9}, PROPERTY_MESH, false, true},
        {"level 0 on both: both stay", 0, {1, 9}, 0, {2, 12}, PROPERTY_MESH, true, true},
        {"same ids: already there", 1, {2, 12}, 9, {2, 12}, PROPERTY_MESH, false, true},
        {"another kind: both stay", 9, {1, 9}, 1, {2, 12}, PROPERTY_SECTION, true, true},
        {"unsigned levels", 1, {1, 9}, 0x80000000u, {2, 3}, PROPERTY_MESH, true, false},
    };
    for (const Case& c : cases) {
        BODY* body = kernel_fixtures::make_cuboid();
        ENTITY* target = Faces(body)[0];
        aci_Property* old = new aci_Property(target, c.oldIds[0], SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, c.oldLevel);
        old->AddFeatureId(c.oldIds[1]);
        // Built without an owner and with only its first id, because AttachTo supplies the full
        // list and decides whether the property gets an owner at all.
        aci_Property* made = new aci_Property(nullptr, c.newIds[0], SPLIT_COPY, MERGE_EXPAND, c.kind, c.newLevel);
        int ids[2] = {c.newIds[0], c.newIds[1]};
        const cax_IntArray array{2, ids};
        EXPECT_EQ(made->AttachTo(target, &array), c.attached) << c.what;
        EXPECT_EQ(!old->is_deleted() && old->entity() == target, c.oldStays) << c.what;
        if (c.attached) {
            EXPECT_EQ(made->entity(), target) << c.what;
            // The property began with one id and the array holds two. A count of 2 shows that the
            // array was not simply appended, which would give 3.
            EXPECT_EQ(made->GetFeatureIdCount(), 2);
        } else {
            // AttachTo disposes of a property it refuses, so a caller must not use it after a
            // false result.
            EXPECT_TRUE(made->is_deleted()) << c.what;
        }
    }
}

TEST_F(Rules, FeatureIdOfPropertiesIsTheLastId) {
    // On the heap: the kernel's history owns the lost attributes.
    aci_Property& p = *new aci_Property(nullptr, 4, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 1);
    p.AddFeatureId(9);
    aci_Set& s = *new aci_Set(nullptr, 4, SPLIT_COPY, MERGE_EXPAND);
    s.AddFeatureId(9);
    EXPECT_EQ(p.GetFeatureId(0), 9);
    EXPECT_EQ(p.GetFeatureId(1), 9);
    // Two ids are stored, so index 2 is out of range and gives 0 instead of repeating the last id;
    // a negative index does the same.
    EXPECT_EQ(p.GetFeatureId(2), 0);
    EXPECT_EQ(s.GetFeatureId(0), 4);
    EXPECT_EQ(s.GetFeatureId(-1), 0);
    EXPECT_TRUE(s.RemoveLastFeatureId());
    EXPECT_TRUE(s.RemoveLastFeatureId());
    // Both ids are gone by now, and removing from an empty list reports false instead of failing.
    EXPECT_FALSE(s.RemoveLastFeatureId());
    p.lose();
    s.lose();
}

TEST_F(Rules, PropertySplitAndMergeRules) {
    // The base property makes no copy: SPLIT_COPY leaves it on the old piece only.
    aci_Property* p = new aci_Property(a_, 1, SPLIT_COPY, MERGE_STABLE, PROPERTY_MESH, 1);
    aci_Property* v = new aci_Property(a_, 2, SPLIT_VOLATILE, MERGE_STABLE, PROPERTY_LOAD, 1);
    split_attrib(a_, b_);
    EXPECT_FALSE(p->is_deleted());
    // The split clears the original flag even though no second piece was made.
    EXPECT_FALSE(p->IsOriginal());
    EXPECT_TRUE(v->is_deleted());
    EXPECT_EQ(aci_Property::FirstProperty(b_), nullptr);

    // A leaf with custom rules: the value decides which pieces keep it.
    struct Case {
        // Value 0 fails both tests of CustomSplit. Value 1 is nonzero but not above 1, so only the
        // old piece stays. Value 2 keeps both.
        int value;
        bool own, copy;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        BODY* body = kernel_fixtures::make_cuboid();
        FACE *x, *y;
        AdjacentFaces(body, x, y);
        tst_Prop* t = new tst_Prop(x, 5, SPLIT_CUSTOM, MERGE_CUSTOM, 1);
        t->value = c.value;
        split_attrib(x, y);
        EXPECT_EQ(Count<tst_Prop>(x), c.own ? 1 : 0) << c.value;
        EXPECT_EQ(Count<tst_Prop>(y), c.copy ? 1 : 0) << c.value;
    }

    // MERGE_CUSTOM: kept and moved when the leaf says so; MERGE_EXPAND: dominance decides.
    BODY* body = kernel_fixtures::make_cuboid();
    FACE *x, *y;
    AdjacentFaces(body, x, y);
    // keep and drop differ in value, 1 against 0, which is all CustomMerge looks at. strong and
    // weak are both mesh properties with levels 9 and 2, so moving strong onto x removes weak.
    tst_Prop* keep = new tst_Prop(y, 5, SPLIT_CUSTOM, MERGE_CUSTOM, 1);
    tst_Prop* drop = new tst_Prop(y, 6, SPLIT_CUSTOM, MERGE_CUSTOM, 1);
    drop->value = 0;
    aci_Property* strong = new aci_Property(y, 7, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 9);
    aci_Property* weak = new aci_Property(x, 8, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 2);
    merge_attrib(x, y, TRUE);
    EXPECT_EQ(keep->entity(), x);
    EXPECT_TRUE(drop->is_deleted());
    EXPECT_EQ(strong->entity(), x);
    EXPECT_TRUE(weak->is_deleted());
}

// Seam tags take no rules: a split always copies them, and unlike sets both pieces stay original.
TEST_F(Rules, SeamTagsFollowSplitsAndMerges) {
    aci_SeamTag* t = new aci_SeamTag(a_, 3);
    t->AddFeatureId(4);
    split_attrib(a_, b_);
    aci_SeamTag* piece = Leaf<aci_SeamTag>(b_);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->HasSameIds(t));
    EXPECT_TRUE(t->IsOriginal());
    EXPECT_TRUE(piece->IsOriginal());
    merge_attrib(b_, a_, TRUE);   // b already has the same tag: a's stays with a
    // The merge is only announced and face a still exists, so the tag that was not needed can be
    // checked on its old owner.
    EXPECT_EQ(t->entity(), a_);
    EXPECT_EQ(Count<aci_SeamTag>(b_), 1);
    // Once b's own tag is gone, the same merge finds no equal tag there and moves t across.
    piece->lose();
    merge_attrib(b_, a_, TRUE);
    EXPECT_EQ(t->entity(), b_);
}

TEST_F(Rules, CopiesOfTheOwnerCarryCopiesWithoutTheOriginalFlag) {
    aci_Set* s = new aci_Set(a_, 7, SPLIT_COPY, MERGE_EXPAND);
    new aci_Property(a_, 8, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 1);
    new aci_PersAttrib(a_, 4, 10, 0, 0);
    new aci_PartPropHolder(body_);
    new aci_PartProperty(body_, 9, PART_PROPERTY_SEED);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(body_, copy).ok());
    // The copy is assumed to list its faces in the same order, so index 0 is the counterpart of
    // a_.
    ENTITY* a2 = Faces(copy)[0];
    aci_Set* c = Leaf<aci_Set>(a2);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsSameSet(s));
    EXPECT_FALSE(c->IsOriginal());
    EXPECT_TRUE(s->IsOriginal());
    EXPECT_EQ(aci_Property::FirstProperty(a2), nullptr);   // the base property makes no copy
    // The identifier is copied with its numbers, so the face and its copy share the second number
    // 10.
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(a2, false).second, 10);
    EXPECT_EQ(aci_PartPropHolder::Find(copy), nullptr);    // the holder stays on its body
    aci_PartProperty* pp = Leaf<aci_PartProperty>(copy);
    ASSERT_NE(pp, nullptr);
    EXPECT_FALSE(pp->IsOriginal());
}

// The pointers taken before the bracket are used again after it, so the roll-back has to revive
// the same objects and not build equal ones.
TEST_F(Rules, AFailedBracketRestoresEveryChange) {
    aci_Set* s = new aci_Set(a_, 7, SPLIT_COPY, MERGE_EXPAND);
    aci_Property* weak = new aci_Property(a_, 1, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 1);
    aci_PersAttrib* pid = new aci_PersAttrib(a_, 4, 10, 0, 0);
    InFailingBracket([&] {
        s->AddFeatureId(12);
        split_attrib(a_, b_);   // the set's flag and a new piece on b
        aci_Property* strong = new aci_Property(nullptr, 2, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 5);
        // No ids are needed here: level 5 against 1 already decides in favour of the new property.
        const cax_IntArray none{0, nullptr};
        EXPECT_TRUE(strong->AttachTo(a_, &none));   // removes the weak one
        aci_PersAttrib::SetPersIds(pid, 99, 98, false);
        // A new identifier starts at state 1, so setting 0 is a real change that the roll-back has
        // to undo.
        aci_PersAttrib::SetNewOrChanged(pid, 0);
    });
    EXPECT_EQ(s->GetFeatureIdCount(), 1);
    EXPECT_TRUE(s->IsOriginal());
    EXPECT_EQ(Count<aci_Set>(b_), 0);
    EXPECT_FALSE(weak->is_deleted());
    EXPECT_EQ(weak->entity(), a_);
    // One property means that weak came back and strong went away; either half failing would
    // change the count.
    EXPECT_EQ(Count<aci_Property>(a_), 1);
    // The persistent identifier and its state come back too.
    EXPECT_EQ(pid->GetPersId().first, 4);
    EXPECT_EQ(pid->GetPersId().second, 10);
    EXPECT_EQ(pid->GetNewOrChanged(), 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
