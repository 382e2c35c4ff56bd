/*
 * Drives the shared mesh undo stack with fake undo steps that record their own lifetime, runs and
 * failures. The fixture empties the stack before and after a test, and the tests post steps, undo
 * or redo them by feature list and key, and compare the remaining entries as text. A static set of
 * live steps is held against the stack's entries, which exposes both leaks and steps deleted too
 * early. A table of short scripts covers filing, eviction and lookup; the remaining tests cover
 * mesh records, re-entry, exceptions and the wrapper that hands over ownership.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "cae/impl/CAE_Module.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshUndoStack.h"

namespace CAE_TEST_FILE {

namespace {

// An undo step that records what happens to it. Every live one is in `s_Live`, so a test can
// check that the stack deletes what it drops and holds what it keeps.
class TestUndo : public gme_MeshUndoObject {
public:
    // Registering the address here and removing it in the destructor makes presence in s_Live mean
    // that the step has not been deleted yet.
    TestUndo(const std::string& label, unsigned key, double size)
        : gme_MeshUndoObject(atr_String(label), key), m_Name(label), m_Size(size) {
        s_Live.insert(this);
    }
    ~TestUndo() override { s_Live.erase(this); }
    double CacheSize() const override { return m_Size; }
    // The action runs before the failure flag is looked at, so a step can change things and still
    // fail. A failing step returns without the base Undo, and an exception from the action leaves
    // with the run already counted.
    bool Undo(ftr_FeatureList* featureList) override {
        ++m_Runs;
        if (m_Action) m_Action(featureList);
        if (m_Fail) return false;
        return gme_MeshUndoObject::Undo(featureList);
    }
    void PrePost(const gme_Mesh* mesh) override { m_PrePostMesh = mesh; }

    std::string m_Name;
    double m_Size;
    bool m_Fail = false;
    int m_Runs = 0;
    const gme_Mesh* m_PrePostMesh = nullptr;
    std::function<void(ftr_FeatureList*)> m_Action;
    static inline std::set<const TestUndo*> s_Live;
};

class GmeMeshUndoStack : public ::testing::Test {
protected:
    // The stack is a single instance shared by the whole process, so entries and settings from an
    // earlier test would otherwise leak into this one.
    void SetUp() override {
        gme_initialize(m_Counter);
        Stack().ClearAllCache();
        Stack().Reset();
    }
    // Clearing comes before the check, so a step still alive at that point belongs to nobody. The
    // set is then emptied, which keeps one leak from failing the tests that follow, and
    // gme_finalize comes last because the stack is used until then.
    void TearDown() override {
        Stack().ClearAllCache();
        Stack().Reset();
        EXPECT_TRUE(TestUndo::s_Live.empty());
        TestUndo::s_Live.clear();
        gme_finalize(m_Counter);
    }
    static gme_MeshUndoStack& Stack() { return gme_MeshUndoStack::Instance(); }
    void Enable(float max) {
        Stack().EnableCache(true);
        Stack().SetMaxCacheSize(max);
    }
    // The caller gets a raw pointer that is meant for Post, which takes the step over. m_ByLabel
    // does not own it, so an entry there dangles as soon as the stack deletes the step.
    TestUndo* Make(const std::string& label, unsigned key, double size) {
        auto* u = new TestUndo(label, key, size);
        m_ByLabel[label] = u;
        return u;
    }
    // The held entries, newest first, as "label:u" or "label:r".
    static std::string Entries() {
        // The cast holds because these tests post no other kind of step. Index 0 is the newest
        // entry.
        std::string out;
        for (int i = 0; i < Stack().NumEntries(); ++i) {
            const auto* u = static_cast<const TestUndo*>(Stack().Entry(i));
            if (!out.empty()) out += ' ';
            out += u->m_Name + (u->IsRedo() ? ":r" : ":u");
        }
        return out;
    }
    // The size bookkeeping and the ownership: every live step is held, and the current size is
    // the sum of the held ones.
    static void ExpectConsistent(const std::string& where) {
        double sum = 0.0;
        std::set<const TestUndo*> held;
        for (int i = 0; i < Stack().NumEntries(); ++i) {
            const auto* u = static_cast<const TestUndo*>(Stack().Entry(i));
            held.insert(u);
            sum += u->m_Size;
        }
        // Equality works in both directions: a live step that the stack does not hold is a leak,
        // and a held one that is not live has been deleted under it. The size gets a small
        // tolerance because values such as 0.05 have no exact binary form.
        EXPECT_EQ(held, TestUndo::s_Live) << where;
        EXPECT_NEAR(Stack().CurrentSize(), sum, 1e-4) << where;
        EXPECT_FALSE(Stack().IsBusy()) << where;
    }

    int m_Counter = 0;
    ftr_FeatureList m_List1, m_List2;
    std::map<std::string, TestUndo*> m_ByLabel;
};

// One scripted case: steps separated by ';' and the entries expected at the end.
//   E 0|1             EnableCache
//   M size            SetMaxCacheSize
//   P part label size result      post a new step (parts: A = list 1 key 1, B = list 1 key 2,
//                                  C = list 2 key 1)
//   S label result    post the same object again
//   U parts result    Undo with the keys of the parts (all on the first part's list)
//   R parts result    Redo
//   F label           the step's next Undo fails
//   H parts label|-   HasUndo gives that label (or nothing); h: HasRedo
//   C part            ClearCache of the part
struct ScriptCase {
    // The name goes into the trace of a failure, and entries uses the text format of Entries(),
    // with an empty string for an empty stack.
    const char* name;
    const char* steps;
    const char* entries;
};

// Eviction: 4 + 3 + 2 is 9, a further 3 makes 12, and dropping the oldest 4 gives 8, which fits
// 10. Slack: 5 + 5.05 is accepted under 10 while a single 10.2 is not. Redo chain: the two undos
// of A put a2 and a3 in front as redos, the undo of B puts b1 before them, and posting a4 deletes
// a2 and a3 but leaves b1, a redo of another part, and a1, which is still an undo.
const ScriptCase kScripts[] = {
    {"new stack caches nothing", "P A a 1 0; H A -", ""},
    {"maximum below the least usable fails every post and drops the part",
     "E 1; M 10; P A a 0.05 1; P C c 0.05 1; M 0.05; P A b 1 0", "c:u"},
    {"an object above maximum plus slack empties the cache", "E 1; M 10; P A a 1 1; P C c 1 1; P A big 10.2 0", ""},
    {"eviction takes only the oldest entries needed", "E 1; M 10; P A s4 4 1; P A s3 3 1; P A s2 2 1; P A n3 3 1",
     "n3:u s2:u s3:u"},
    {"an entry fits the slack above the maximum", "E 1; M 10; P A a 5 1; P A b 5.05 1", "b:u a:u"},
    {"posting the same object twice files it once", "E 1; M 10; P A a 1 1; S a 1", "a:u"},
    {"a new step ends the part's redo chain only",
     "E 1; M 10; P A a1 1 1; P A a2 1 1; P A a3 1 1; P B b1 1 1; U A 1; U A 1; U B 1; P A a4 1 1",
     "a4:u b1:r a1:u"},
    {"undo moves the newest undo to the front as redo, redo turns it back",
     "E 1; M 10; P A a1 1 1; P B b1 2 1; P A a2 3 1; U A 1; H A a1; h A a2; R A 1; H A a2", "a2:u b1:u a1:u"},
    {"undo of a key skips other keys and other lists", "E 1; M 10; P A a1 1 1; P C c1 1 1; P B b1 1 1; U A 1",
     "a1:r b1:u c1:u"},
    {"several keys find the newest matching entry", "E 1; M 10; P A a1 1 1; P B b1 1 1; P C c1 1 1; H AB b1; U AB 1",
     "b1:r c1:u a1:u"},
    {"nothing to undo or redo", "E 1; M 10; P A a1 1 1; R A 0; U B 0; h A -", "a1:u"},
    {"the search fails while the size is below the slack", "E 1; M 10; P A tiny 0.05 1; H A -; U A 0", "tiny:u"},
    {"a negative maximum changes nothing", "E 1; M 10; P A a 4 1; P A b 4 1; M -1; P A c 2 1", "c:u b:u a:u"},
    {"lowering the maximum evicts the oldest", "E 1; M 10; P A a 4 1; P A b 3 1; P A c 2 1; M 5", "c:u b:u"},
    {"enabling an enabled stack keeps the entries", "E 1; M 10; P A a 1 1; E 1", "a:u"},
    {"disabling clears the entries", "E 1; M 10; P A a 1 1; E 0; H A -", ""},
    {"a failing undo drops every entry of its part",
     "E 1; M 10; P A a1 1 1; P C c1 2 1; P A a2 3 1; P B b1 4 1; F a2; U A 0; H A -", "b1:u c1:u"},
    {"clearing a part leaves the others", "E 1; M 10; P A a1 1 1; P B b1 1 1; P A a2 1 1; C A", "b1:u"},
    {"an uncached step is dropped with its part's entries", "E 1; M 10; P A a1 0.05 1; P C c1 0.05 1; M 0; P A x 1 0",
     "c1:u"},
};

TEST_F(GmeMeshUndoStack, Scripts) {
    for (const ScriptCase& c : kScripts) {
        SCOPED_TRACE(c.name);
        Stack().ClearAllCache();
        Stack().Reset();
        // The labels point to steps that the clearing above has deleted, so they must not be
        // carried into the next script.
        m_ByLabel.clear();
        auto part = [&](char p) -> std::pair<ftr_FeatureList*, unsigned> {
            // A and C share key 1, and A and B share a list. A lookup that ignored either the list
            // or the key would therefore find the wrong entry in some script.
            return {p == 'C' ? &m_List2 : &m_List1, p == 'B' ? 2u : 1u};
        };
        auto keysOf = [&](const std::string& parts) {
            cow_List<int> keys;
            for (char p : parts) keys.Append(static_cast<int>(part(p).second));
            return keys;
        };
        std::stringstream script(c.steps);
        std::string step;
        while (std::getline(script, step, ';')) {
            // Each step gets a stream of its own, so a failed read cannot spoil the next step.
            // Reading with >> skips the blank after the semicolon, and an empty step leaves op
            // empty and does nothing.
            std::istringstream in(step);
            std::string op, a, b;
            in >> op;
            if (op == "E") {
                int on = 0;
                in >> on;
                Stack().EnableCache(on != 0);
            } else if (op == "M") {
                float max = 0;
                in >> max;
                Stack().SetMaxCacheSize(max);
            } else if (op == "P") {
                double size = 0;
                int result = 0;
                in >> a >> b >> size >> result;
                auto [list, key] = part(a[0]);
                // A refused post must delete the step as well. The consistency check at the end of
                // the loop would otherwise find it alive but not held.
                EXPECT_EQ(Stack().Post(Make(b, key, size), list, nullptr), result != 0) << step;
            } else if (op == "S") {
                int result = 0;
                in >> a >> result;
                TestUndo* u = m_ByLabel.at(a);
                // The script gives just a label here, so the list is derived from it: "c" stands
                // for part C and other labels for part A.
                auto [list, key] = part(a == "c" ? 'C' : 'A');
                EXPECT_EQ(Stack().Post(u, list, nullptr), result != 0) << step;
            } else if (op == "U" || op == "R") {
                int result = 0;
                in >> a >> result;
                // The list comes from the first letter and the keys from all of them, so AB means
                // keys 1 and 2 on list 1.
                ftr_FeatureList* list = part(a[0]).first;
                const bool done = op == "U" ? Stack().Undo(list, keysOf(a)) : Stack().Redo(list, keysOf(a));
                EXPECT_EQ(done, result != 0) << step;
            } else if (op == "F") {
                in >> a;
                m_ByLabel.at(a)->m_Fail = true;
            } else if (op == "H" || op == "h") {
                in >> a >> b;
                // The preset text shows that a lookup which finds nothing leaves the caller's
                // label as it was.
                atr_String label("untouched");
                const ftr_FeatureList* list = part(a[0]).first;
                const bool found = op == "H" ? Stack().HasUndo(list, keysOf(a), label)
                                             : Stack().HasRedo(list, keysOf(a), label);
                EXPECT_EQ(found, b != "-") << step;
                EXPECT_EQ(label.AsStdString(), found ? b : "untouched") << step;
            } else if (op == "C") {
                in >> a;
                auto [list, key] = part(a[0]);
                Stack().ClearCache(list, key);
            } else if (!op.empty()) {
                // A misspelt operation in the table becomes a failure instead of being skipped.
                ADD_FAILURE() << "unknown step " << step;
            }
            // Checking after each step names the step that broke the bookkeeping, which the final
            // comparison of entries could not do.
            ExpectConsistent(step);
        }
        EXPECT_EQ(Entries(), c.entries);
    }
}

TEST_F(GmeMeshUndoStack, NewObjectsAreUncachedUntilCachingIsUsable) {
    struct Row {
        bool enabled;
        float max;
        bool uncached;
    };
    // Both the switch and a maximum above zero are needed. A maximum of 0.05 is enough for a new
    // object to count as cached, although the scripts show that posting a step of size 1 under it
    // still fails.
    for (const Row& r : {Row{false, 10.0f, true}, Row{true, 0.0f, true}, Row{true, 0.05f, false}, Row{true, 10.0f, false}}) {
        Stack().Reset();
        Stack().EnableCache(r.enabled);
        Stack().SetMaxCacheSize(r.max);
        // This step is never posted, so the test has to delete it itself.
        std::unique_ptr<TestUndo> u(new TestUndo("u", 1, 1.0));
        EXPECT_EQ(u->IsUncached(), r.uncached) << r.enabled << " " << r.max;
        EXPECT_FALSE(u->IsRedo());
    }
}

TEST_F(GmeMeshUndoStack, UndoReFilesWithTheCurrentMeshAndKeepsTheSize) {
    Enable(10);
    m_List1.SetMesh(1, new gme_Mesh());
    const auto* mesh = static_cast<const gme_Mesh*>(m_List1.ConstGetMesh(1));
    // A mesh different from the one in the list, so that a changed record after the undo can be
    // noticed.
    gme_Mesh old;
    TestUndo* a = Make("a", 1, 2.5);
    TestUndo* b = Make("b", 1, 1.5);
    ASSERT_TRUE(Stack().Post(a, &m_List1, &old));
    ASSERT_TRUE(Stack().Post(b, &m_List1, &old));
    EXPECT_EQ(b->m_PrePostMesh, &old);
    // The sizes 2.5 and 1.5 add up to exactly 4, so the later comparisons can ask for equality
    // without a tolerance.
    const float before = Stack().CurrentSize();
    ASSERT_TRUE(Stack().Undo(&m_List1, 1u));
    EXPECT_EQ(Stack().Entry(0), b);
    EXPECT_TRUE(b->IsRedo());
    // Both entries of the part now record the list's current mesh.
    EXPECT_EQ(Stack().EntryMesh(0), mesh);
    EXPECT_EQ(Stack().EntryMesh(1), mesh);
    EXPECT_EQ(Stack().CurrentSize(), before);
    ASSERT_TRUE(Stack().Redo(&m_List1, 1u));
    EXPECT_EQ(Stack().Entry(0), b);
    EXPECT_FALSE(b->IsRedo());
    // Redo runs the same Undo method a second time, hence two runs after one undo and one redo.
    EXPECT_EQ(b->m_Runs, 2);
    EXPECT_EQ(Stack().CurrentSize(), before);

    // Replacing the part's mesh destroys the recorded one, which drops the part's entries.
    m_List1.SetMesh(1, new bme_Mesh());
    EXPECT_EQ(Stack().NumEntries(), 0);
    // A mesh of the plain record type is not a gme_Mesh: a re-filed entry records none.
    ASSERT_TRUE(Stack().Post(Make("c", 1, 1), &m_List1, &old));
    ASSERT_TRUE(Stack().Undo(&m_List1, 1u));
    EXPECT_EQ(Stack().EntryMesh(0), nullptr);
    ExpectConsistent("plain record");
}

TEST_F(GmeMeshUndoStack, AnUndoThatReentersCannotWipeItsOwnPart) {
    Enable(10);
    // Created on the heap because the running step deletes it, while a1 and a2 still name it as
    // their mesh.
    auto* recorded = new gme_Mesh();
    TestUndo* a1 = Make("a1", 1, 1);
    TestUndo* a2 = Make("a2", 1, 1);
    TestUndo* c1 = Make("c1", 1, 1);
    ASSERT_TRUE(Stack().Post(a1, &m_List1, recorded));
    ASSERT_TRUE(Stack().Post(c1, &m_List2, nullptr));
    ASSERT_TRUE(Stack().Post(a2, &m_List1, recorded));
    // The step clears its part (as setting the mesh does) and destroys the mesh its entries
    // recorded, then files a new step of another part.
    a2->m_Action = [&](ftr_FeatureList* list) {
        // Part A includes the running step itself, so obeying this clear at once would delete the
        // object whose code is executing. The entries checked after the undo show that a1 survives
        // it too.
        Stack().ClearCache(list, 1u);
        delete recorded;
        // A post made during the undo must be kept. c2 is filed first, and a2 then goes in front
        // of it as a redo.
        EXPECT_TRUE(Stack().Post(new TestUndo("c2", 1, 1), &m_List2, nullptr));
        list->SetMesh(1, new gme_Mesh());
    };
    ASSERT_TRUE(Stack().Undo(&m_List1, 1u));
    EXPECT_EQ(Entries(), "a2:r c2:u c1:u a1:u");
    // Index 3 is a1, which was not run. It must no longer refer to the deleted mesh.
    EXPECT_EQ(Stack().EntryMesh(3), m_List1.ConstGetMesh(1));  // rebound to the new mesh
    ExpectConsistent("after re-entry");

    // Without the step running, destroying a recorded mesh drops its part.
    m_List1.SetMesh(1, nullptr);
    EXPECT_EQ(Entries(), "c2:u c1:u");
    ExpectConsistent("after destruction");
}

TEST_F(GmeMeshUndoStack, OutOfMemoryInAnUndoLeavesTheStackUsable) {
    struct Row {
        const char* name;
        std::function<void()> raise;
    };
    // One row throws the standard exception and the other the library's own type. Both must reach
    // the caller as nex_OutOfMemoryException.
    const Row rows[] = {
        {"std::bad_alloc", [] { throw std::bad_alloc(); }},
        {"nex_OutOfMemoryException", [] { nex_OutOfMemoryException().Throw("module/gme/impl/gme_Elsewhere", 12); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Stack().Reset();
        Enable(10);
        gme_Mesh mesh;
        TestUndo* a1 = Make("a1", 1, 1);
        TestUndo* a2 = Make("a2", 1, 2);
        ASSERT_TRUE(Stack().Post(a1, &m_List1, &mesh));
        ASSERT_TRUE(Stack().Post(Make("b1", 2, 3), &m_List1, nullptr));
        ASSERT_TRUE(Stack().Post(Make("c1", 1, 4), &m_List2, nullptr));
        ASSERT_TRUE(Stack().Post(a2, &m_List1, &mesh));
        // Captures r by reference, which is fine because the step runs within the same pass of the
        // loop.
        a2->m_Action = [&](ftr_FeatureList*) { r.raise(); };
        try {
            Stack().Undo(&m_List1, 1u);
            ADD_FAILURE() << "no exception";
        } catch (const nex_OutOfMemoryException& e) {
            if (std::string(r.name) == "std::bad_alloc") {
                EXPECT_STREQ(e.File().c_str(), "gme/impl/gme_MeshUndoStack");
                // A std::bad_alloc is converted inside the stack, so the location is the stack's
                // own. The number has to match the one reported there and must be updated here if
                // that changes.
                EXPECT_EQ(e.Line(), 454);
            } else {
                EXPECT_STREQ(e.File().c_str(), "gme/impl/gme_Elsewhere");  // passed on unchanged
                EXPECT_EQ(e.Line(), 12);
            }
        }
        // The failed step and a1 share a part and are both gone; b1 differs by key and c1 by list,
        // so they stay. The check that follows also demands that the stack is not left busy.
        EXPECT_EQ(Entries(), "c1:u b1:u");
        ExpectConsistent("after the failure");
        // Clearing works again.
        Stack().ClearCache(&m_List2, 1u);
        EXPECT_EQ(Entries(), "b1:u");
        ExpectConsistent("after clearing");
        // The part whose undo failed can be filled and undone again.
        EXPECT_TRUE(Stack().Post(Make("a3", 1, 1), &m_List1, &mesh));
        EXPECT_TRUE(Stack().Undo(&m_List1, 1u));
        EXPECT_EQ(Entries(), "a3:r b1:u");
    }
}

TEST_F(GmeMeshUndoStack, OtherExceptionsInAnUndoAreAFailedStep) {
    Enable(10);
    TestUndo* a = Make("a", 1, 1);
    ASSERT_TRUE(Stack().Post(Make("c", 1, 1), &m_List2, nullptr));
    ASSERT_TRUE(Stack().Post(a, &m_List1, nullptr));
    a->m_Action = [](ftr_FeatureList*) { NEX_THROW(nex_TextException(atr_String("broken step"))); };
    // Unlike running out of memory, this exception does not reach the caller. It counts as a
    // failed undo: the result is false and the part loses its entries.
    EXPECT_FALSE(Stack().Undo(&m_List1, 1u));
    EXPECT_EQ(Entries(), "c:u");
    ExpectConsistent("after the failure");
}

TEST_F(GmeMeshUndoStack, PostWithoutAListOrWithANullObject) {
    Enable(10);
    EXPECT_FALSE(Stack().Post(nullptr, &m_List1, nullptr));
    ASSERT_TRUE(Stack().Post(Make("a", 1, 1), &m_List1, nullptr));
    // Without a list there is no part to file under. The new step is deleted, and the entry
    // already held is not affected.
    EXPECT_FALSE(Stack().Post(Make("b", 1, 1), nullptr, nullptr));
    EXPECT_EQ(Entries(), "a:u");
    ExpectConsistent("null list");
}

TEST_F(GmeMeshUndoStack, WrapperHandsItsObjectOverOnce) {
    Enable(10);
    gme_MeshUndoWrapper empty;
    EXPECT_FALSE(empty.Post(&m_List1, nullptr));

    gme_MeshUndoWrapper wrapper(Make("a", 1, 1));
    EXPECT_TRUE(wrapper.Post(&m_List1, nullptr));
    EXPECT_TRUE(wrapper.IsEmpty());
    // The first post emptied the wrapper, so the second has nothing to hand over and cannot file
    // the step twice.
    EXPECT_FALSE(wrapper.Post(&m_List1, nullptr));
    EXPECT_EQ(Entries(), "a:u");

    // Refused by the stack: the holder is emptied all the same and the object is gone.
    wrapper.Set(Make("big", 1, 50));
    // Size 50 is far above the maximum of 10. The refusal also empties the cache, which is why the
    // earlier entry "a" is gone below.
    EXPECT_FALSE(wrapper.Post(&m_List1, nullptr));
    EXPECT_TRUE(wrapper.IsEmpty());
    EXPECT_EQ(Entries(), "");

    {
        gme_MeshUndoWrapper pending(Make("never", 1, 1));
        pending.Set(Make("replaced", 1, 1));  // the first one is deleted
        // The stack is empty here, so the one live step is the replacement. Leaving the block
        // deletes it, since it was never posted, and the final check finds nothing alive.
        EXPECT_EQ(TestUndo::s_Live.size(), 1u);
    }
    ExpectConsistent("wrapper");
}

}  // namespace

}  // namespace CAE_TEST_FILE
