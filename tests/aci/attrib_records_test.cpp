// Kernel attribute records: the type-name chains, the field layout, restore of older record
// versions, and what is never written (back pointers, tracing-mark data).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyDimension.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PartPropHolder.h"
#include "aci/impl/aci_PartProperty.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_SidedSet.h"
#include "aci/impl/aci_TracingMark.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/text_match.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_test;
using kernel_fixtures::restore_entities;
using kernel_fixtures::save_entities;
using kernel_fixtures::without_save_date;

namespace {

// The back pointer and the tracing mark are given the addresses of gc and trace, so a Model has to
// outlive the attributes that Build hangs on its body.
struct Model {
    BODY* body = nullptr;
    aci_DynArray<void*> trace;
    int gc = 0;
};

// A cuboid carrying one attribute of every class.
void Build(Model& m) {
    m.body = kernel_fixtures::make_cuboid();
    // ASSERT macros expand to a plain return, which is why Build returns void and hands its result
    // back through m.
    ASSERT_NE(m.body, nullptr);
    ENTITY_LIST faces = Faces(m.body);
    ENTITY_LIST edges = Edges(m.body);
    FACE* f0 = static_cast<FACE*>(faces[0]);
    FACE* f1 = static_cast<FACE*>(faces[1]);
    aci_Set* set = new aci_Set(f0, 7, SPLIT_COPY, MERGE_EXPAND);
    set->AddFeatureId(12);
    new aci_PersAttrib(f0, 4, 10, 1, 2);
    new aci_BackPointer(f0, &m.gc, false, &m.gc);
    new aci_TracingMark(f0, &m.trace, 5);
    new aci_ModOp(f0, 15);
    // The level is above INT_MAX on purpose: it shows whether the unsigned value survives being
    // written as a signed integer.
    aci_Property* p = new aci_Property(f1, 4, SPLIT_VOLATILE, MERGE_STABLE, PROPERTY_MESH, 3000000000u);
    p->AddFeatureId(9);
    new aci_SidedSet(f1->loop()->start(), 8, SPLIT_COPY, MERGE_STABLE, 2);
    new aci_SeamTag(edges[0], 21);
    new aci_PartPropHolder(m.body);
    new aci_PartProperty(m.body, 31, PART_PROPERTY_SEED);
    new aci_BodyDimension(m.body, 3);
}

// The cast is sound because the lookup uses T's own class number; a failed lookup stays null
// through it.
template <class T>
T* FindLeaf(const ENTITY* e) {
    return static_cast<T*>(find_leaf_attrib(e, T::TypeNumber()));
}

// Reports a failed restore with EXPECT, since ASSERT cannot be used in a function that returns a
// value, and gives null unless exactly one entity came back. The cast relies on callers passing
// data that was saved from a single body.
BODY* RestoreBody(const std::string& data, bool text) {
    ENTITY_LIST back;
    const outcome o = restore_entities(data, text, back);
    EXPECT_TRUE(o.ok()) << o.error_number();
    if (!o.ok() || back.iteration_count() != 1) return nullptr;
    return static_cast<BODY*>(back[0]);
}

// The parameter picks the file form, true for text and false for binary, and must reach both the
// save and the restore.
class Records : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Start(); }
};

// Checks are made on the restored body, not on m.body, so a value that was never written cannot
// pass by accident.
TEST_P(Records, EveryClassSurvivesASaveAndRestore) {
    const bool text = GetParam();
    Model m;
    Build(m);
    ENTITY_LIST list;
    list.add(m.body);
    const std::string data = save_entities(list, text);
    ASSERT_FALSE(data.empty());
    BODY* back = RestoreBody(data, text);
    ASSERT_NE(back, nullptr);

    // Entities are found again by index, so these checks rely on the kernel listing faces and
    // edges in the same order as Build saw them.
    ENTITY_LIST faces = Faces(back);
    ENTITY_LIST edges = Edges(back);
    FACE* f0 = static_cast<FACE*>(faces[0]);
    FACE* f1 = static_cast<FACE*>(faces[1]);

    aci_Set* set = FindLeaf<aci_Set>(f0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetFeatureIdCount(), 2);
    EXPECT_EQ(set->GetFeatureId(0), 7);
    EXPECT_EQ(set->GetFeatureId(1), 12);
    EXPECT_EQ(set->SplitRule(), SPLIT_COPY);
    EXPECT_EQ(set->MergeRule(), MERGE_EXPAND);
    // A restore keeps the original flag, unlike a copy of the owner, which clears it.
    EXPECT_TRUE(set->IsOriginal());

    aci_PersAttrib* pid = aci_PersAttrib::Find(f0);
    ASSERT_NE(pid, nullptr);
    EXPECT_EQ(pid->GetPersId().first, 4);
    EXPECT_EQ(pid->GetPersId().second, 10);
    EXPECT_EQ(pid->GetParentPersId().first, 1);
    EXPECT_EQ(pid->GetParentPersId().second, 2);
    // Restoring does not count as a change: the state reads 0 here, although a newly built
    // identifier reads 1.
    EXPECT_EQ(pid->GetNewOrChanged(), 0);
    EXPECT_FALSE(aci_PersAttrib::IsNewOrChanged(f0));

    // Back pointers live only in memory; a tracing mark comes back without its list.
    EXPECT_EQ(aci_BackPointer::Find(f0), nullptr);
    aci_TracingMark* mark = FindLeaf<aci_TracingMark>(f0);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->TraceList(), nullptr);
    // Build set the key to 5, but the record has no field for it, so it falls back to 0.
    EXPECT_EQ(mark->Key(), 0);

    ASSERT_NE(aci_ModOp::Find(f0), nullptr);
    EXPECT_EQ(aci_ModOp::Find(f0)->Value(), 15);

    aci_Property* p = FindLeaf<aci_Property>(f1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropertyKind(), PROPERTY_MESH);
    EXPECT_EQ(p->DominanceLevel(), 3000000000u);
    // Build gave this property the ids 4 and 9. Index 0 yields 9 because properties answer with
    // their last id, where a plain set would answer 4.
    EXPECT_EQ(p->GetFeatureId(0), 9);
    EXPECT_EQ(p->SplitRule(), SPLIT_VOLATILE);

    aci_SidedSet* sided = FindLeaf<aci_SidedSet>(f1->loop()->start());
    ASSERT_NE(sided, nullptr);
    EXPECT_EQ(sided->Side(), 2);
    EXPECT_TRUE(sided->OnCoedge());

    aci_SeamTag* seam = FindLeaf<aci_SeamTag>(edges[0]);
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetFeatureId(0), 21);

    EXPECT_NE(aci_PartPropHolder::Find(back), nullptr);
    aci_PartProperty* pp = FindLeaf<aci_PartProperty>(back);
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->PartPropertyKind(), PART_PROPERTY_SEED);
    EXPECT_EQ(pp->CreatingFeatureId(), 31);
    aci_BodyDimension* dim = FindLeaf<aci_BodyDimension>(back);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->Dimension(), 3);

    // Written back, the restored body gives the same data.
    ENTITY_LIST again;
    again.add(back);
    // The save date differs between two saves and has to be removed before comparing; what remains
    // must match exactly, which also covers fields that have no check above.
    EXPECT_EQ(without_save_date(save_entities(again, text)), without_save_date(data));
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, Records, ::testing::Values(true, false));

// Saves the full model as text once per test. Edit returns a changed copy and leaves data_ alone,
// so each case of a loop starts from the same valid records.
class TextRecords : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        Build(m_);
        ENTITY_LIST list;
        list.add(m_.body);
        data_ = save_entities(list, true);
    }
    // The data with the fields after the first match of the pattern's group 1 replaced up to
    // the end of the match.
    std::string Edit(const std::string& pattern, const std::string& fields) const {
        // A missing pattern is recorded as a failure and the data comes back unedited, so the test
        // goes on with the current record instead of a broken one.
        const std::optional<text_match::Match> m = text_match::FindFirst(data_, pattern);
        EXPECT_TRUE(m) << pattern;
        if (!m) return data_;
        std::string out = data_;
        // This arithmetic holds only if group 1 starts where the match starts. For
        // "ModOp-wpj-attrib $12 1 2 15 #" group 1 is 21 characters and the match 29, so the last 8
        // characters are replaced and the owner reference stays.
        const std::size_t from = m->position[0] + m->length[1];
        out.replace(from, m->length[0] - m->length[1], fields);
        return out;
    }
    Model m_;
    std::string data_;
};

TEST_F(TextRecords, ChainsAndFieldsAreWrittenAsSpecifiedAndBackPointersNever) {
    // After the kernel's common part (the owner): the base's 1, then the feature part (version 1,
    // reserved 0, count 2, ids 7 12, original 1), then the set part (reserved 0, rules 1 and 5).
    EXPECT_TRUE(text_match::Contains(data_, R"(aci_Set-aci_Feature-wpj-attrib \$\d+ 1 1 0 2 7 12 1 0 1 5 #)"))
        << data_;
    // After the base's 1 comes the record version 2, then the identifier pair 4 10 and the parent
    // pair 1 2.
    EXPECT_TRUE(text_match::Contains(data_, R"(PersId-wpj-attrib \$\d+ 1 2 4 10 1 2 #)"));
    EXPECT_TRUE(text_match::Contains(data_, R"(ModOp-wpj-attrib \$\d+ 1 2 15 #)"));
    // The record ends right after the base's 1: neither the list nor the key 5 is written.
    EXPECT_TRUE(text_match::Contains(data_, R"(TracingMark-wpj-attrib \$\d+ 1 #)"));
    // The set part is 0 0 4 (reserved, volatile, stable). The level 3000000000 is printed as a
    // signed 32-bit number: 3000000000 - 4294967296 = -1294967296.
    EXPECT_TRUE(text_match::Contains(data_, R"(aci_Property-aci_Set-aci_Feature-wpj-attrib \$\d+ 1 1 0 2 4 9 1 0 0 4 0 6 -1294967296 #)"));
    // The last two fields are the side, 2, and the coedge flag, 1, which is set because the owner
    // is a coedge.
    EXPECT_TRUE(text_match::Contains(data_, R"(aci_SidedSet-aci_Set-aci_Feature-wpj-attrib \$\d+ 1 1 0 1 8 1 0 1 4 0 2 1 #)"));
    // The feature id 31 appears twice, once in the feature part and once as the creating feature
    // at the end.
    EXPECT_TRUE(text_match::Contains(data_, R"(aci_PartProperty-aci_Feature-wpj-attrib \$\d+ 1 1 0 1 31 1 0 1 31 #)"));
    // A seam tag derives straight from the feature class, so no split or merge rule follows the
    // feature part.
    EXPECT_TRUE(text_match::Contains(data_, R"(aci_SeamTag-aci_Feature-wpj-attrib \$\d+ 1 1 0 1 21 1 0 #)"));
    EXPECT_TRUE(text_match::Contains(data_, R"(aci_PartPropHolder-wpj-attrib \$\d+ 1 0 #)"));
    EXPECT_TRUE(text_match::Contains(data_, R"(BodyDimension-wpj-attrib \$\d+ 1 3 #)"));
    EXPECT_EQ(data_.find("BackPointerAttrib"), std::string::npos);
}

// The second field is the record version and selects the conversion. In version 1 the value sits
// above bit 20: 3145728 / 1048576 = 3 and -2097152 / 1048576 = -2. Version 0 is packed
// differently, as the same division would turn 1310720 into 1, not 3.
TEST_F(TextRecords, OlderModOpRecordsConvertToTheFeaturePart) {
    struct Case {
        const char* fields;
        int value;
    } cases[] = {
        {"1 0 1310720 #", 3},    // version 0: 0x140000
        {"1 1 3145728 #", 3},    // version 1: 0x300000
        {"1 2 9 #", 9},          // version 2 keeps its value
        {"1 1 -2097152 #", -2},  // the sign stays
    };
    for (const Case& c : cases) {
        const std::string edited = Edit(R"((ModOp-wpj-attrib \$\d+ )1 2 15 #)", c.fields);
        BODY* back = RestoreBody(edited, true);
        ASSERT_NE(back, nullptr);
        aci_ModOp* mark = aci_ModOp::Find(Faces(back)[0]);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->Value(), c.value) << c.fields;
    }
}

TEST_F(TextRecords, OlderPersIdRecordsAndFormatVersions) {
    // Version 1 packs a pair into one integer: the low 20 bits are the first number and the rest
    // is the second. Here that gives 12 and 5 * 2 + 1 = 11, so the flag stays part of the second
    // number.
    const int old = (5 << 21) | (1 << 20) | 12;   // feature 5 with its flag, entity 12
    // The first field is the format version, which is kept as read, even 7 or 0; the second is the
    // record version. Version 0 has four numbers of which only the middle two are used, so both
    // 99s vanish. Version -1 yields zero pairs, yet the restore still succeeds.
    struct Case {
        std::string fields;
        cax_PersId id, parent;
        int format;
    } cases[] = {
        {"7 2 4 10 1 2 #", {4, 10}, {1, 2}, 7},
        {"0 2 4 10 1 2 #", {4, 10}, {1, 2}, 0},
        {"1 1 " + std::to_string(old) + " 13 #", {12, 11}, {13, 0}, 1},
        {"1 0 99 12 13 99 #", {12, 0}, {13, 0}, 1},
        {"1 -1 5 6 #", {0, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        const std::string edited = Edit(R"((PersId-wpj-attrib \$\d+ )1 2 4 10 1 2 #)", c.fields);
        BODY* back = RestoreBody(edited, true);
        ASSERT_NE(back, nullptr);
        aci_PersAttrib* a = aci_PersAttrib::Find(Faces(back)[0]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetPersId().first, c.id.first) << c.fields;
        EXPECT_EQ(a->GetPersId().second, c.id.second) << c.fields;
        EXPECT_EQ(a->GetParentPersId().first, c.parent.first) << c.fields;
        EXPECT_EQ(a->GetParentPersId().second, c.parent.second) << c.fields;
        EXPECT_EQ(a->FormatVersion(), c.format) << c.fields;
        EXPECT_EQ(a->GetNewOrChanged(), 0);
    }
}

// The edited part reads version 3, count 2, ids 7 and 12, original 0, then the set part 0 2 4. A
// reader that still expected the reserved integer would take 2 for it and 7 for the count.
TEST_F(TextRecords, FeaturePartOfAnotherVersionHasNoReservedInt) {
    const std::string edited =
        Edit(R"((aci_Set-aci_Feature-wpj-attrib \$\d+ 1 )1 0 2 7 12 1 0 1 5 #)", "3 2 7 12 0 0 2 4 #");
    BODY* back = RestoreBody(edited, true);
    ASSERT_NE(back, nullptr);
    aci_Set* set = FindLeaf<aci_Set>(Faces(back)[0]);
    ASSERT_NE(set, nullptr);
    // The version from the record is not kept: the restored attribute reports 1, not 3.
    EXPECT_EQ(set->FeaturePartVersion(), 1);
    EXPECT_EQ(set->Reserved(), 0);
    EXPECT_EQ(set->GetFeatureIdCount(), 2);
    EXPECT_FALSE(set->IsOriginal());
    EXPECT_EQ(set->SplitRule(), SPLIT_CUSTOM);
    EXPECT_EQ(set->MergeRule(), MERGE_STABLE);
}

// The count promises two ids but the record ends after 7. The whole restore has to fail, with no
// partly built body left in the list.
TEST_F(TextRecords, ATruncatedRecordFailsAndBuildsNothing) {
    const std::string edited = Edit(R"((aci_Set-aci_Feature-wpj-attrib \$\d+ 1 1 0 )2 7 12 1 0 1 5 #)", "2 7 #");
    ENTITY_LIST back;
    EXPECT_FALSE(restore_entities(edited, true, back).ok());
    EXPECT_EQ(back.iteration_count(), 0);
}

TEST(AttribIdentity, LevelsAnswerTheirClassNumbers) {
    Start();
    // On the heap: the kernel's history owns the lost attribute.
    aci_Property& p = *new aci_Property;
    // Level 0 means the object's own class, while positive levels count down from the kernel's
    // base: ATTRIB is 1, the property class 5.
    EXPECT_EQ(p.identity(0), aci_Property::TypeNumber());
    EXPECT_EQ(p.identity(5), aci_Property::TypeNumber());
    EXPECT_EQ(p.identity(4), aci_Set::TypeNumber());
    EXPECT_EQ(p.identity(3), aci_Feature::TypeNumber());
    EXPECT_EQ(p.identity(2), AttribWPJ::TypeNumber());
    EXPECT_EQ(p.identity(1), ATTRIB_TYPE);
    // A level deeper than the object's class gives -1 instead of the nearest class.
    EXPECT_EQ(p.identity(6), -1);
    // Negative levels count upwards from the object's own class, so -1 is its direct base.
    EXPECT_EQ(p.identity(-1), aci_Set::TypeNumber());
    EXPECT_STREQ(p.type_name(), "aci_Property");
    EXPECT_TRUE(aci_Set::IsA(&p));
    EXPECT_FALSE(aci_SidedSet::IsA(&p));
    // Distinct classes have distinct numbers.
    EXPECT_NE(aci_Set::TypeNumber(), aci_SidedSet::TypeNumber());
    EXPECT_NE(aci_PersAttrib::TypeNumber(), aci_ModOp::TypeNumber());
    p.lose();
}

// The id has to equal the second string of the METHOD_ID, because that is what call_method
// compares before the call.
struct Args : METHOD_ARGS {
    const char* id() const override { return "tst_args"; }
};
struct OtherArgs : METHOD_ARGS {
    const char* id() const override { return "other_args"; }
};
// A global, because the registered method is a plain function with no state of its own; the test
// resets it before counting.
int g_calls = 0;
logical Method(ATTRIB*, const METHOD_ARGS&) {
    ++g_calls;
    return TRUE;
}

TEST(AttribMethods, CallMethodChecksTheArgumentTypeFirst) {
    Start();
    const METHOD_ID id("tst_method", "tst_args");
    aci_Set::AddMethod(id, &Method);
    aci_Property& p = *new aci_Property;   // the method is found through the base's table
    g_calls = 0;
    EXPECT_TRUE(p.call_method(id, Args()));
    EXPECT_EQ(g_calls, 1);
    EXPECT_FALSE(p.call_method(id, OtherArgs()));
    EXPECT_FALSE(p.call_method(METHOD_ID("unknown", "tst_args"), Args()));
    // Method returns TRUE whenever it runs, so the unchanged count proves that both refusals
    // happened before the call.
    EXPECT_EQ(g_calls, 1);
    p.lose();
}

}  // namespace

}  // namespace CAE_TEST_FILE
