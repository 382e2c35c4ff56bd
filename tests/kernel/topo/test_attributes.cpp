// Attribute chains, searches, owner events, the kernel's own attribute classes, entity lists,
// options and error texts.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/options.h"
#include "topo_test_util.h"

namespace CAE_TEST_FILE {

using topo_test::event_log;
using topo_test::TEST_ATTRIB;

namespace {

// Checks how attributes live on the entities that carry them: chain order, typed and named
// searches, and what a split, merge, copy, transform, rollback or loss does to them. The
// AttributeTest cases start the modeller, mostly hang attributes on a cuboid or one of its edges,
// run a topology call and read the chains back. The steps within a case build on each other, so a
// merge that undoes an earlier split must stay ahead of the counts that follow it. The
// KernelTables cases need no running modeller except for the allocator test, and cover entity
// lists, options, error texts, versions and memory routing, some of which is state shared by the
// whole process.
class AttributeTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// The body must have at least one edge, because entry 0 is cast without a test. The edge returned
// still belongs to the body.
EDGE* first_edge(BODY* b) {
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    return static_cast<EDGE*>(edges[0]);
}

TEST_F(AttributeTest, OwnerEventsReachTheAttribute) {
    // The attribute is handed the log's address, and the attributes made from it by split and copy
    // report to the same log. It is therefore declared before the bodies and cleared between
    // steps, so that each count covers one operation.
    event_log log;
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    EDGE* e = first_edge(b);
    TEST_ATTRIB* a = new TEST_ATTRIB(e, &log, 7);

    // Split: one event per new piece, the piece gets its own attribute.
    VERTEX* v = new VERTEX(new APOINT(interpolate(0.5, e->start_pos(), e->end_pos())));
    EDGE* piece = nullptr;
    ASSERT_TRUE(api_split_edge_at_vertex(e, v, piece).ok());
    EXPECT_EQ(log.count("split"), 1);
    // The cast relies on the search: only an attribute whose leaf type is TEST_ATTRIB's can come
    // back, or null, which the next line rules out.
    TEST_ATTRIB* on_piece = static_cast<TEST_ATTRIB*>(find_leaf_attrib(piece, TEST_ATTRIB::type_no()));
    ASSERT_NE(on_piece, nullptr);
    EXPECT_EQ(on_piece->value(), 7);

    // Merge: the piece's attribute hears the delete flag, the survivor's hears keep.
    log.events.clear();
    ASSERT_TRUE(api_merge_edges(e, piece).ok());
    EXPECT_EQ(log.count("merge:delete"), 1);
    EXPECT_EQ(log.count("merge:keep"), 1);
    EXPECT_EQ(find_leaf_attrib(e, TEST_ATTRIB::type_no()), a);

    // Copy of the body: the copy's edge gets an attribute through copy_owner.
    log.events.clear();
    BODY* c = nullptr;
    // The merge has to come before this copy. With the piece still there, two edges would carry an
    // attribute and both the copy event and the count below would be 2.
    ASSERT_TRUE(api_copy_body(b, c).ok());
    EXPECT_EQ(log.count("copy"), 1);
    ENTITY_LIST copied_edges;
    api_get_edges(c, copied_edges);
    int with_attrib = 0;
    for (ENTITY* ce : copied_edges)
        if (find_leaf_attrib(ce, TEST_ATTRIB::type_no())) ++with_attrib;
    EXPECT_EQ(with_attrib, 1);

    // Transform.
    log.events.clear();
    // Only b is moved. The copy's attribute writes to the same log, so a second event here would
    // mean that the transformation had reached the other body.
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(0, 0, 1))).ok());
    EXPECT_EQ(log.count("transform"), 1);

    // A failed bracket restores the attribute's field.
    {
        API_BEGIN
            a->set_value(100);
            // This leaves the bracket as a failure. API_END puts the error in `result` and rolls
            // the model back, so the 100 set just before is undone and the value is 7 again.
            sys_error(kernel_err::API_FAILED);
        API_END
        EXPECT_FALSE(result.ok());
    }
    EXPECT_EQ(a->value(), 7);

    // Lose removes it from the chain.
    log.events.clear();
    {
        API_BEGIN
            a->lose();
        API_END
        EXPECT_TRUE(result.ok());
    }
    EXPECT_EQ(log.count("lose"), 1);
    EXPECT_EQ(find_leaf_attrib(e, TEST_ATTRIB::type_no()), nullptr);
    // The lost attribute can still be asked, since losing it unhooks and marks the object but does
    // not free its memory at once.
    EXPECT_TRUE(a->is_deleted());
    api_del_entity(c);
    api_del_entity(b);
}

TEST_F(AttributeTest, ChainOrderAndSearchByLevel) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    // The chain becomes rgb, i1, s1, i2. Two integers share the name "n" with a string between
    // them, so each "next" search has to step over something that does not match.
    ATTRIB_RGB* rgb = new ATTRIB_RGB(b, 1, 0, 0);
    ATTRIB_GEN_INTEGER* i1 = new ATTRIB_GEN_INTEGER(b, "n", 1);
    ATTRIB_GEN_STRING* s1 = new ATTRIB_GEN_STRING(b, "s", "x");
    ATTRIB_GEN_INTEGER* i2 = new ATTRIB_GEN_INTEGER(b, "n", 2);
    // Chain in attachment order.
    EXPECT_EQ(b->attrib(), rgb);
    EXPECT_EQ(rgb->next(), i1);
    EXPECT_EQ(i1->next(), s1);
    EXPECT_EQ(s1->previous(), i1);
    // identity at each level; negative levels go up from the leaf.
    EXPECT_EQ(i1->identity(0), ATTRIB_GEN_INTEGER_TYPE);
    // Level 0 gives the leaf type. Positive levels count down from ATTRIB at 1, so this attribute
    // answers at 1, 2 and 3, and level 4 lies below its leaf and gives -1.
    EXPECT_EQ(i1->identity(1), ATTRIB_TYPE);
    EXPECT_EQ(i1->identity(2), ATTRIB_GEN_NAME_TYPE);
    EXPECT_EQ(i1->identity(3), ATTRIB_GEN_INTEGER_TYPE);
    EXPECT_EQ(i1->identity(4), -1);
    EXPECT_EQ(i1->identity(-1), ATTRIB_GEN_NAME_TYPE);
    EXPECT_TRUE(is_ATTRIB_GEN_NAME(i1));
    EXPECT_FALSE(is_ATTRIB_GEN_NAME(rgb));
    EXPECT_FALSE(is_ATTRIB_GEN_NAME(nullptr));
    // Searches.
    EXPECT_EQ(find_attrib(b, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE), rgb);
    // One type accepts everything derived from it, so the walk from i1 stops at the string s1.
    // Adding the integer type as second argument narrows it, and the walk then passes s1 and ends
    // at i2.
    EXPECT_EQ(find_attrib(b, ATTRIB_GEN_NAME_TYPE), i1);
    EXPECT_EQ(find_next_attrib(i1, ATTRIB_GEN_NAME_TYPE), s1);
    EXPECT_EQ(find_attrib(b, ATTRIB_GEN_NAME_TYPE, ATTRIB_GEN_INTEGER_TYPE), i1);
    EXPECT_EQ(find_next_attrib(i1, ATTRIB_GEN_NAME_TYPE, ATTRIB_GEN_INTEGER_TYPE), i2);
    EXPECT_EQ(find_leaf_attrib(b, ATTRIB_GEN_STRING_TYPE), s1);
    // No type is passed: it is taken from i1 itself. The named search below takes its name from i1
    // in the same way.
    EXPECT_EQ(find_next_leaf_attrib(i1), i2);
    EXPECT_EQ(find_named_attrib(b, "n"), i1);
    EXPECT_EQ(find_next_named_attrib(i1), i2);
    EXPECT_EQ(find_named_attrib(b, "none"), nullptr);
    // Removing from the middle keeps the chain linked.
    s1->lose();
    EXPECT_EQ(i1->next(), i2);
    EXPECT_EQ(i2->previous(), i1);
    // Moving to another entity appends there.
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    // i2 was the tail, so i1 is left with no successor. The face had no attributes, so appending
    // makes i2 the head of its chain.
    i2->move(faces[0]);
    EXPECT_EQ(i1->next(), nullptr);
    EXPECT_EQ(faces[0]->attrib(), i2);
    EXPECT_EQ(i2->entity(), faces[0]);
    api_del_entity(b);
}

TEST_F(AttributeTest, GenericNamedAttributesFollowTheirActions) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    EDGE* e = first_edge(b);
    // The four actions are given in the order split, merge, transform, copy. Each name states the
    // outcome expected of it, so the three attributes part ways at the split below.
    ASSERT_TRUE(api_add_generic_named_attribute(e, "copied", "tag", SplitCopy, MergeKeepAll, TransIgnore, CopyCopy).ok());
    ASSERT_TRUE(api_add_generic_named_attribute(e, "kept", 5, SplitKeep, MergeKeepKept, TransIgnore, CopyCopy).ok());
    ASSERT_TRUE(api_add_generic_named_attribute(e, "gone", 1, SplitLose, MergeLose, TransLose, CopyLose).ok());
    // No actions are given here, so the defaults apply. They let the position stay on e through
    // split and merge and move with the transformation.
    ASSERT_TRUE(api_add_generic_named_attribute(e, "where", SPAposition(1, 0, 0)).ok());
    EXPECT_FALSE(api_add_generic_named_attribute(nullptr, "x", 1).ok());
    EXPECT_FALSE(api_add_generic_named_attribute(e, "", 1).ok());

    VERTEX* v = new VERTEX(new APOINT(interpolate(0.5, e->start_pos(), e->end_pos())));
    EDGE* piece = nullptr;
    // After the split "copied" is on both edges, "kept" only on e, and "gone" on neither, not even
    // on the edge that was there before.
    ASSERT_TRUE(api_split_edge_at_vertex(e, v, piece).ok());
    EXPECT_NE(find_named_attrib(piece, "copied"), nullptr);
    EXPECT_EQ(find_named_attrib(piece, "kept"), nullptr);
    EXPECT_NE(find_named_attrib(e, "kept"), nullptr);
    EXPECT_EQ(find_named_attrib(e, "gone"), nullptr);
    EXPECT_EQ(find_named_attrib(piece, "gone"), nullptr);

    // Merging back: both "copied" stay on the survivor (keep all).
    ASSERT_TRUE(api_merge_edges(e, piece).ok());
    // Each edge brought its own "copied", so the survivor now has two attributes of the same name,
    // and the second is reachable only by continuing from the first.
    ATTRIB_GEN_NAME* c1 = find_named_attrib(e, "copied");
    ASSERT_NE(c1, nullptr);
    EXPECT_NE(find_next_named_attrib(c1), nullptr);

    // Transform applies to positions only.
    ASSERT_TRUE(api_apply_transf(e, translate_transf(SPAvector(0, 1, 0))).ok());
    // The position was created with y = 0 and the edge has just been moved by (0, 1, 0), which
    // makes its y value 1.
    ATTRIB_GEN_NAME* where = nullptr;
    ASSERT_TRUE(api_find_named_attribute(e, "where", where).ok());
    EXPECT_NEAR(static_cast<ATTRIB_GEN_POSITION*>(where)->value().y(), 1.0, 1e-12);

    // Copy: CopyCopy ones come along.
    BODY* c = nullptr;
    ASSERT_TRUE(api_copy_body(b, c).ok());
    ENTITY_LIST copied;
    api_get_edges(c, copied);
    int kept = 0;
    for (ENTITY* ce : copied)
        if (find_named_attrib(ce, "kept")) ++kept;
    EXPECT_EQ(kept, 1);

    // The edge holds two attributes of this name since the merge. One call removes them both,
    // which is why the search finds nothing and a second removal fails.
    ASSERT_TRUE(api_remove_generic_named_attribute(e, "copied").ok());
    EXPECT_EQ(find_named_attrib(e, "copied"), nullptr);
    EXPECT_FALSE(api_remove_generic_named_attribute(e, "copied").ok());
    ATTRIB_GEN_NAME* none = nullptr;
    EXPECT_FALSE(api_find_named_attribute(e, "copied", none).ok());
    // A failed search is an error outcome and leaves the caller's pointer null.
    EXPECT_EQ(none, nullptr);
    api_del_entity(c);
    api_del_entity(b);
}

TEST_F(AttributeTest, ColourFollowsSplitsAndCopies) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    EDGE* e = first_edge(b);
    new ATTRIB_RGB(e, 0.1, 0.2, 0.3);
    VERTEX* v = new VERTEX(new APOINT(interpolate(0.25, e->start_pos(), e->end_pos())));
    EDGE* piece = nullptr;
    ASSERT_TRUE(api_split_edge_at_vertex(e, v, piece).ok());
    ATTRIB_RGB* c = static_cast<ATTRIB_RGB*>(find_attrib(piece, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE));
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->blue(), 0.3);
    // Both edges carry a colour at this point. The piece and the attribute c on it go away with
    // the merge, so the colour is looked up afresh on the survivor.
    ASSERT_TRUE(api_merge_edges(e, piece).ok());
    ATTRIB* first = find_attrib(e, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find_next_attrib(first, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE), nullptr);   // one colour
    api_del_entity(b);
}

logical double_it(ATTRIB* a, const METHOD_ARGS& args);

// The string from id() matches the second half of the METHOD_ID used for registration. The target
// stays owned by the caller, and the method writes its answer through it.
struct int_args : METHOD_ARGS {
    int* target;
    const char* id() const override { return "int_args"; }
};

// The downcast is valid only because the function is registered under the argument type
// "int_args". Registering it under another type would make it read a foreign object as int_args.
logical double_it(ATTRIB* a, const METHOD_ARGS& args) {
    (void)a;
    *static_cast<const int_args&>(args).target *= 2;
    return TRUE;
}

TEST_F(AttributeTest, MethodTableCalls) {
    BODY* b = nullptr;
    api_body(b);
    ATTRIB_SYS* a = new ATTRIB_SYS(b);
    // The method is registered at ATTRIB but called on an ATTRIB_SYS, so it has to be found for a
    // derived class as well.
    ATTRIB::method_table().add(METHOD_ID("double", "int_args"), double_it);
    int x = 4;
    int_args args;
    args.target = &x;
    EXPECT_TRUE(a->call_method(METHOD_ID("double", "int_args"), args));
    EXPECT_EQ(x, 8);
    EXPECT_FALSE(a->call_method(METHOD_ID("double", "other_args"), args));   // argument type differs
    EXPECT_FALSE(a->call_method(METHOD_ID("triple", "int_args"), args));
    // Neither of the refused calls ran the method; otherwise x would have gone on to 16.
    EXPECT_EQ(x, 8);
    api_del_entity(b);
}

TEST_F(AttributeTest, EntityListKeepsOrderWithoutRepeats) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    ENTITY_LIST l;
    // add returns the entity's index. A repeat gives back the index it already has, and null is
    // turned away with -1 without taking a slot.
    EXPECT_EQ(l.add(faces[0]), 0);
    EXPECT_EQ(l.add(faces[1]), 1);
    EXPECT_EQ(l.add(faces[0]), 0);
    EXPECT_EQ(l.add(nullptr), -1);
    EXPECT_EQ(l.count(), 2);
    l.add(faces[2]);
    EXPECT_EQ(l.remove(faces[1]), 1);
    EXPECT_EQ(l.count(), 3);               // the hole keeps indices
    EXPECT_EQ(l.iteration_count(), 2);
    EXPECT_EQ(l[1], nullptr);
    EXPECT_EQ(l.lookup(faces[2]), 2);
    l.init();
    EXPECT_EQ(l.next(), faces[0]);
    EXPECT_EQ(l.next(), faces[2]);
    EXPECT_EQ(l.next(), nullptr);
    // Adding and removing a fourth face leaves a hole at the end, so the list is face 0, hole,
    // face 2, hole. Reversed with its holes it reads hole, face 2, hole, face 0, which moves face
    // 0 from index 0 to 3.
    l.add(faces[3]);
    l.remove(faces[3]);
    l.reverse(false);                      // holes travel with the entries
    EXPECT_EQ(l.count(), 4);
    EXPECT_EQ(l[0], nullptr);
    EXPECT_EQ(l[1], faces[2]);
    EXPECT_EQ(l[2], nullptr);
    EXPECT_EQ(l.lookup(faces[0]), 3);
    EXPECT_EQ(l.iteration_count(), 2);
    // The first call restores the earlier order with both holes. The second compresses as it
    // reverses, so two entries remain and face 0 is found at 1.
    l.reverse(false);
    l.reverse();                           // compressed: the holes are gone
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l[0], faces[2]);
    EXPECT_EQ(l[1], faces[0]);
    EXPECT_EQ(l.lookup(faces[0]), 1);
    l.clear();
    EXPECT_TRUE(l.empty());
    api_del_entity(b);
}

TEST(KernelTables, EntityListIndexSurvivesGrowthRemovalAndCopies) {
    // Keys only: the list never looks into its entities.
    static char pool[6000];
    // Each byte of the pool gives a distinct address to use as a key. None of these pointers may
    // be dereferenced, as there is no entity behind them.
    auto key = [](int i) { return reinterpret_cast<ENTITY*>(&pool[i]); };
    ENTITY_LIST l;
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(l.add(key(i)), i);
    // Every third key goes, 2000 in all, which leaves 4000 live entries spread over 6000 unchanged
    // indices.
    for (int i = 0; i < 6000; i += 3) ASSERT_EQ(l.remove(key(i)), i);
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(l.lookup(key(i)), i % 3 == 0 ? -1 : i) << i;
    EXPECT_EQ(l.iteration_count(), 4000);
    // Added again: a new index at the end; without check an entity is listed twice but keeps
    // its first index.
    EXPECT_EQ(l.add(key(0)), 6000);
    EXPECT_EQ(l.add(key(1), false), 6001);
    EXPECT_EQ(l.lookup(key(1)), 1);
    // At this point l has 4002 live entries: the 4000 left over, key 0 again at 6000 and the
    // second listing of key 1 at 6001. Removing key 1 from the copy takes two of them, and l keeps
    // its own.
    ENTITY_LIST copy(l);
    EXPECT_EQ(copy.lookup(key(0)), 6000);
    EXPECT_EQ(copy.lookup(key(3000)), -1);
    EXPECT_EQ(copy.lookup(key(5999)), 5999);
    EXPECT_EQ(copy.remove(key(1)), 1);   // both listings go
    EXPECT_EQ(copy.iteration_count(), l.iteration_count() - 2);
    l.clear();
    EXPECT_EQ(l.lookup(key(2)), -1);
    // Clearing drops the holes too, so numbering starts again from 0.
    EXPECT_EQ(l.add(key(2)), 0);
}

TEST(KernelTables, OptionsPushPopAndDefaults) {
    option_header* merge = find_option("merge_spline_vertex");
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->count(), 0);
    // Pushed values stack on top of the default. pop uncovers the value below and stops at the
    // default.
    merge->push(1);
    EXPECT_EQ(merge->count(), 1);
    merge->pop();
    EXPECT_EQ(merge->count(), 0);
    merge->pop();   // nothing pushed: no change
    EXPECT_EQ(merge->count(), 0);
    EXPECT_EQ(find_option("no_such_option"), nullptr);
    EXPECT_EQ(find_option("binary_read_format")->count(), -1);
    EXPECT_EQ(find_option("check_level")->count(), 20);
    EXPECT_TRUE(api_set_int_option("ct_validity_check", 0).ok());
    EXPECT_EQ(find_option("ct_validity_check")->count(), 0);
    EXPECT_TRUE(api_set_int_option("ct_validity_check", 1).ok());
    // This option holds a string, so setting it as an integer is refused, just as an unknown name
    // is.
    EXPECT_FALSE(api_set_int_option("mmgrfile", 3).ok());
    EXPECT_TRUE(api_set_str_option("mmgrfile", "log.txt").ok());
    EXPECT_STREQ(find_option("mmgrfile")->string(), "log.txt");
    EXPECT_FALSE(api_set_int_option("no_such_option", 1).ok());
}

TEST(KernelTables, ErrorTextsAndVersions) {
    EXPECT_STREQ(find_err_mess(0), "No error");
    EXPECT_EQ(spaacis_api_errmod.message_code(0), kernel_err::API_FAILED);
    for (int n : {kernel_err::API_FAILED, kernel_err::CHECK_INSANE, kernel_err::NO_MEMORY,
                  kernel_err::EDGE_SELF_INTERSECT, kernel_err::INTERRUPT})
        EXPECT_STRNE(find_err_mess(n), "unknown error") << n;
    EXPECT_STREQ(find_err_mess(424242), "unknown error");
    // The version in force is remembered instead of written as a constant, so the last check holds
    // whatever version the kernel runs at.
    const AcisVersion own = GET_ALGORITHMIC_VERSION();
    {
        AcisVersion v16(16, 0, 1);
        // The span is given a pointer to v16, which is declared first and so outlives it. Leaving
        // the block puts the former version back, while a span built on null changes nothing.
        acis_version_span span(&v16);
        EXPECT_EQ(GET_ALGORITHMIC_VERSION(), v16);
        {
            acis_version_span none(nullptr);
            EXPECT_EQ(GET_ALGORITHMIC_VERSION(), v16);
        }
    }
    EXPECT_EQ(GET_ALGORITHMIC_VERSION(), own);
    EXPECT_LT(AcisVersion(16, 0, 1), AcisVersion(17, 0, 0));
    // Outcomes share their error information.
    error_info* info = new error_info(kernel_err::BAD_ARGUMENT, "bad");
    outcome a(kernel_err::BAD_ARGUMENT, info);
    outcome b = a;
    // The two outcomes account for the count of 2; the raw pointer held here is not a use.
    EXPECT_EQ(info->use_count(), 2);
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(b.get_error_info()->text(), "bad");
}

TEST(KernelTables, MemoryRoutingThroughTheConfiguredAllocator) {
    // The allocator hooks are plain functions without context, so they can reach these counters
    // only because they are static.
    static int allocs = 0, frees = 0;
    struct counting {
        static void* alloc(std::size_t n) {
            ++allocs;
            return std::malloc(n);
        }
        static void release(void* p) {
            ++frees;
            std::free(p);
        }
    };
    kernel_fixtures::start_modeller();
    base_configuration cfg;
    cfg.raw_allocator = counting::alloc;
    cfg.raw_destructor = counting::release;
    // Whether this branch runs depends on what ran earlier in the process. A block must be
    // released by the allocator that made it, so with live blocks only the refusal can be checked.
    if (kernel_allocated_blocks() != 0) {
        // Blocks of the present allocator are alive (other tests of this process): no switch.
        EXPECT_FALSE(initialize_base(&cfg));
        EXPECT_EQ(allocs, 0);
        return;
    }
    base_configuration half;
    half.raw_allocator = counting::alloc;   // an allocator without its destructor is refused
    EXPECT_FALSE(initialize_base(&half));
    ASSERT_TRUE(initialize_base(&cfg));
    BODY* b = nullptr;
    ASSERT_TRUE(api_body(b).ok());
    EXPECT_GT(allocs, 0);
    // The allocator cannot change while blocks of it live.
    EXPECT_FALSE(initialize_base(nullptr));
    ASSERT_TRUE(api_del_entity(b).ok());
    // Deleting the body does not yet free everything, since the history keeps what a rollback
    // would need. Closing the state and deleting it releases those blocks; only then can the live
    // count reach 0 and the two counters agree.
    DELTA_STATE* ds = nullptr;
    api_note_state(ds);
    api_delete_ds(ds);
    EXPECT_EQ(kernel_allocated_blocks(), 0u);
    EXPECT_EQ(allocs, frees);
    // With no block alive the default allocator may return, so later allocations no longer pass
    // through the counters.
    EXPECT_TRUE(initialize_base(nullptr));
}

}  // namespace

namespace {

// A subclass that forgot its own ENTITY_FUNCTIONS must not be rolled back as its base class.
class FORGETFUL_ATTRIB : public ATTRIB_SYS {
public:
    explicit FORGETFUL_ATTRIB(ENTITY* owner) : ATTRIB_SYS(owner) {}
    // The field that a rollback done as the base class would leave out: ATTRIB_SYS functions know
    // nothing of it.
    int extra = 0;
};

TEST_F(AttributeTest, ClassWithoutItsOwnRollBackFunctionsIsRefused) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_body(b).ok());
    FORGETFUL_ATTRIB* f = nullptr;
    {
        API_BEGIN
            f = new FORGETFUL_ATTRIB(b);
        API_END
        ASSERT_TRUE(result.ok());
    }
    {
        // Creation was accepted, but backup needs a copy of the object made by its own class. The
        // call fails, and the attribute stays attached to the body as it was.
        API_BEGIN
            f->backup();
        API_END
        EXPECT_FALSE(result.ok());   // refused with an error, nothing sliced
    }
    EXPECT_EQ(b->attrib(), f);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
