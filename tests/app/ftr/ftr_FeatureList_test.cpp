/*
 * Exercises the feature list through small test features: ids and names, parents and the
 * dependency graph, regeneration with its failures, time stamps, part instances, theories and
 * backup. Features are mostly made with tst_Add, edited, and then run through Regenerate, which
 * brings the graph and the evaluated data up to date. Each test feature appends its id to one
 * static log when it regenerates, and the tests read the order of the run from that log. The log
 * outlives a single test, so it has to be cleared before a run whose order or length is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/dep/dep_Graph.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_BitSet.h"
#include "ftr_TestFeature.h"

namespace CAE_TEST_FILE {

namespace {

// GoogleTest builds a new fixture for each test, so m_List starts out empty, while the log is
// static and must be emptied by SetUp.
class FeatureListTest : public ::testing::Test {
protected:
    void SetUp() override {
        tst_Feature::Register();
        tst_Feature::Log().clear();
    }
    ftr_FeatureList m_List;
};

// Turns a thrown nex_TextException into its text, so a test can search the message. Without a
// throw it gives "(no error)", which makes a search for the expected words fail. Exceptions of
// other types pass through.
std::string ErrorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const nex_TextException& e) {
        return e.Text().AsStdString();
    }
    return "(no error)";
}

TEST_F(FeatureListTest, IdsAreFreshAndNeverReusedAfterDelete) {
    tst_Feature* a = tst_Add(m_List, "A");
    tst_Feature* b = tst_Add(m_List, "B");
    const unsigned idA = a->GetID(), idB = b->GetID();
    EXPECT_NE(idA, 0u);
    EXPECT_NE(idA, idB);
    // B holds the id given last, the one that a scheme of highest id plus one would hand out again
    // to C.
    EXPECT_TRUE(m_List.Delete(idB));
    tst_Feature* c = tst_Add(m_List, "C");
    EXPECT_NE(c->GetID(), idB);
    EXPECT_NE(c->GetID(), idA);
    EXPECT_EQ(m_List.GetIds(), (std::vector<unsigned>{idA, c->GetID()}));
    EXPECT_EQ(m_List.Get(idB), nullptr);
    EXPECT_EQ(m_List.ConstGet(12345), nullptr);
    // A second delete of the same id reports false and does not throw.
    EXPECT_FALSE(m_List.Delete(idB));
}

TEST_F(FeatureListTest, DeleteCallsPreDeleteAndDropsMapEntryAndGraphNode) {
    struct Probe : tst_Feature {
        using tst_Feature::tst_Feature;
        // Runs while Delete is in progress and records whether the name still leads to this id.
        // Dropping the map entry before asking the feature would leave seen false.
        bool PreDelete(bool a, bool b) override {
            // Still in the list, under its name, when asked.
            *seen = GetFeatureList()->FindId(GetName()) == GetID();
            return tst_Feature::PreDelete(a, b);
        }
        bool* seen = nullptr;
    };
    bool seen = false;
    // Built by hand, since tst_Add makes plain tst_Feature objects. The seen pointer has to be set
    // before Delete, because PreDelete writes through it.
    auto* p = new Probe(&m_List, "Probe");
    p->seen = &seen;
    m_List.Insert(p);
    const unsigned id = p->GetID();
    // The graph node comes from a regeneration, so without this run the check that Delete drops
    // the node would have nothing to start from.
    m_List.Regenerate();
    ASSERT_TRUE(m_List.GetGraph().HasNode(id));
    m_List.Delete(id);
    EXPECT_TRUE(seen);
    EXPECT_EQ(m_List.FindId("Probe"), 0u);
    EXPECT_FALSE(m_List.GetGraph().HasNode(id));
    EXPECT_TRUE(m_List.GetIds().empty());
}

// The suffix is part of the key, so two features may both be called "Top" and still be found
// apart.
TEST_F(FeatureListTest, IdMapKeysNamePlusSuffixAndRenameRekeys) {
    tst_Feature* set = tst_Add(m_List, "Top", "!!Set!!");
    tst_Feature* surf = tst_Add(m_List, "Top", "!!Surface!!");
    EXPECT_EQ(m_List.FindId("Top", "!!Set!!"), set->GetID());
    EXPECT_EQ(m_List.FindId("Top", "!!Surface!!"), surf->GetID());
    // The rename is made on the feature, yet the list's map must follow: the old key is dropped,
    // the new one added, and the surface of the same name left alone.
    set->SetName("Bottom");
    EXPECT_EQ(m_List.FindId("Top", "!!Set!!"), 0u);
    EXPECT_EQ(m_List.FindId("Bottom", "!!Set!!"), set->GetID());
    EXPECT_EQ(m_List.FindId("Top", "!!Surface!!"), surf->GetID());
}

TEST_F(FeatureListTest, CreateFeatureNameGivesAnUnusedNameAlsoAfterDeletions) {
    // This feature belongs to no list; it only serves as the argument that CreateFeatureName asks
    // for.
    tst_Feature probe(nullptr, "probe");
    const std::string n1 = m_List.CreateFeatureName(probe, "Datum plane", "");
    EXPECT_EQ(n1, "Datum plane-1");
    tst_Feature* f1 = tst_Add(m_List, n1);
    tst_Feature* f2 = tst_Add(m_List, m_List.CreateFeatureName(probe, "Datum plane", ""));
    EXPECT_EQ(f2->GetName(), "Datum plane-2");
    // With "Datum plane-1" free again, either that name or a new number would do. The test asks
    // only that the name is unused.
    m_List.Delete(f1->GetID());
    const std::string again = m_List.CreateFeatureName(probe, "Datum plane", "");
    EXPECT_EQ(m_List.FindId(again), 0u);
    EXPECT_NE(again, f2->GetName());
}

// Parent positions count from 1, in the order the parents were appended.
TEST_F(FeatureListTest, ParentsKeepOrderAndPermanenceAndIndicesAreBounded) {
    tst_Feature* f = tst_Add(m_List, "F");
    f->AppendParentID(7, true);
    f->AppendParentID(3, false);
    f->AppendParentID(9, true);
    f->AppendParentID(4, false);
    ASSERT_EQ(f->NmrParentIDs(), 4);
    EXPECT_EQ(f->GetNthParentID(1), 7u);
    EXPECT_EQ(f->GetNthParentID(4), 4u);
    EXPECT_FALSE(f->IsNthParentPermanent(2));
    // Drops 3 and 4 and closes the gap: 9 moves from third place to second, and its permanence
    // goes with it.
    f->ClearNonPermanentParents();
    ASSERT_EQ(f->NmrParentIDs(), 2);
    EXPECT_EQ(f->GetNthParentID(1), 7u);
    EXPECT_EQ(f->GetNthParentID(2), 9u);
    // Two parents remain, so 0, 3 and -1 are the positions just before the first, just past the
    // last and below zero. Each must throw with the number in its text.
    for (int bad : {0, 3, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ErrorText([&] { f->GetNthParentID(bad); }).find("no parent " + std::to_string(bad)),
                  std::string::npos);
    }
}

// The test feature's result is twice its size: 1.5 gives 3, and after the edit 4 gives 8.
TEST_F(FeatureListTest, AnEditedParameterIsReadByTheNextRegeneration) {
    tst_Feature* f = tst_Add(m_List, "F");
    f->AddParam("size", "Size", 1.5, 1);
    m_List.Regenerate();
    EXPECT_DOUBLE_EQ(f->result, 3.0);
    // GetParamByName returns a reference, so this writes straight into the feature. No other call
    // is needed for the next run to see it.
    f->GetParamByName("size").value = 4.0;
    m_List.Regenerate();
    EXPECT_DOUBLE_EQ(f->result, 8.0);
    EXPECT_EQ(f->DisplayParams(), "size (Size) = 4\n");
    EXPECT_NE(ErrorText([&] { f->GetParamByName("depth"); }).find("no parameter \"depth\""), std::string::npos);
}

// Features are added with children ahead of their parents, so plain list order would fail the
// checks below.
TEST_F(FeatureListTest, FeaturesRegenerateAfterEveryParent) {
    // child added before its parent; then a diamond a -> b, a -> c, {b, c} -> d added as d, c, b, a.
    tst_Feature* child = tst_Add(m_List, "child");
    tst_Feature* parent = tst_Add(m_List, "parent");
    child->AppendParentID(parent->GetID(), true);
    tst_Feature* d = tst_Add(m_List, "d");
    tst_Feature* c = tst_Add(m_List, "c");
    tst_Feature* b = tst_Add(m_List, "b");
    tst_Feature* a = tst_Add(m_List, "a");
    b->AppendParentID(a->GetID(), true);
    c->AppendParentID(a->GetID(), false);
    d->AppendParentID(b->GetID(), true);
    d->AppendParentID(c->GetID(), true);
    const ftr_RegenerationResult r = m_List.Regenerate();
    const std::vector<unsigned>& log = tst_Feature::Log();
    // Place of a feature in the log. An id that is missing gives log.size(), which would still
    // count as "later", so the size check of 6 is needed beside the comparisons.
    auto pos = [&](const ftr_Feature* f) { return std::find(log.begin(), log.end(), f->GetID()) - log.begin(); };
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(r.order, log);
    EXPECT_LT(pos(parent), pos(child));
    EXPECT_LT(pos(a), pos(b));
    EXPECT_LT(pos(a), pos(c));
    EXPECT_LT(pos(b), pos(d));
    EXPECT_LT(pos(c), pos(d));
    EXPECT_EQ(log.back(), d->GetID());

    // The graph the run built: followers and the edited-node bits.
    dep_Graph& g = m_List.GetGraph();
    // Followers of a are expected as c, then b: c was added to the list first, although b was the
    // first to name a as its parent.
    EXPECT_EQ(g.GetNext(a->GetID()), (std::vector<unsigned>{c->GetID(), b->GetID()}));
    EXPECT_EQ(g.GetNext(b->GetID()), (std::vector<unsigned>{d->GetID()}));
    EXPECT_TRUE(g.GetNext(d->GetID()).empty());
    // Edited nodes are a set of ids kept with the graph: setting d and b gives a count of 2, and
    // clearing d leaves b alone.
    g.GetEditedNodes().Set(d->GetID());
    g.GetEditedNodes().Set(b->GetID());
    EXPECT_EQ(g.GetEditedNodes().Count(), 2u);
    g.GetEditedNodes().Clear(d->GetID());
    EXPECT_EQ(g.GetEditedNodes().Members(), (std::vector<unsigned>{b->GetID()}));
}

// A suppressed feature is not called at all and is not a failure. A feature that returns false and
// one that throws are both marked failed, and the features after them still run.
TEST_F(FeatureListTest, SuppressedSkippedFailuresMarkedAndTheRunGoesOn) {
    tst_Feature* off = tst_Add(m_List, "off");
    tst_Feature* no = tst_Add(m_List, "no");
    tst_Feature* boom = tst_Add(m_List, "boom");
    tst_Feature* fine = tst_Add(m_List, "fine");
    off->Suppress(true);
    no->mode = tst_Feature::kFalse;
    boom->mode = tst_Feature::kThrow;
    const ftr_RegenerationResult r = m_List.Regenerate();
    // The failing features are in the log because tst_Feature records its id before it fails;
    // "off" is missing because it was not called.
    EXPECT_EQ(tst_Feature::Log(), (std::vector<unsigned>{no->GetID(), boom->GetID(), fine->GetID()}));
    EXPECT_EQ(r.failed, (std::vector<unsigned>{no->GetID(), boom->GetID()}));
    EXPECT_TRUE(no->IsFailed());
    EXPECT_EQ(no->GetRegenerationMessage(), "the reference is lost");
    EXPECT_TRUE(boom->IsFailed());
    // For a thrown error the message is the exception's own text, while "no" set its message
    // itself before returning false.
    EXPECT_EQ(boom->GetRegenerationMessage(), "no room for the feature");
    EXPECT_FALSE(fine->IsFailed());
    EXPECT_FALSE(off->IsFailed());
    // A mended feature is no longer failed after the next run.
    no->mode = tst_Feature::kOk;
    // "boom" is still set to throw, so this run has a failure of its own; what matters is that the
    // mark on "no" goes away.
    m_List.Regenerate();
    EXPECT_FALSE(no->IsFailed());
}

// An interrupt is treated differently from other exceptions: it is not recorded as a failure of
// the feature but leaves Regenerate.
TEST_F(FeatureListTest, AUserInterruptEndsTheRunAndReachesTheCaller) {
    tst_Add(m_List, "first");
    tst_Add(m_List, "stop")->mode = tst_Feature::kInterrupt;
    tst_Feature* last = tst_Add(m_List, "last");
    EXPECT_THROW(m_List.Regenerate(), uti_InterruptedException);
    // "first" and "stop" are logged, since "stop" records its id before throwing. "last" was not
    // reached, so its creation is still pending.
    EXPECT_EQ(tst_Feature::Log().size(), 2u);
    EXPECT_TRUE(last->CreatePending());
}

// A cycle must be found before the first feature is called, leaving the log, the clock, the
// failure marks and the previous graph as they were.
TEST_F(FeatureListTest, CyclesFailTheRunBeforeAnythingRegenerates) {
    struct Case {
        const char* what;
        bool self;
    };
    for (const Case& c : {Case{"own parent", true}, Case{"mutual parents", false}}) {
        SCOPED_TRACE(c.what);
        // Each case gets its own list, since the parents added for one would spoil the other.
        ftr_FeatureList list;
        tst_Feature::Log().clear();
        tst_Feature* ok = tst_Add(list, "ok");
        tst_Feature* x = tst_Add(list, "X");
        tst_Feature* y = tst_Add(list, "Y");
        list.Regenerate();   // a good graph first: it must survive the failed run
        tst_Feature::Log().clear();
        // Read after the good run, so that equality below shows the failed run did not advance the
        // clock.
        const double time = list.GetTime();
        if (c.self) {
            x->AppendParentID(x->GetID(), true);
        } else {
            x->AppendParentID(y->GetID(), true);
            y->AppendParentID(x->GetID(), true);
        }
        const std::string text = ErrorText([&] { list.Regenerate(); });
        // The message names the features on the cycle in quotes. "ok" lies outside it and must not
        // be named.
        EXPECT_NE(text.find("\"X\""), std::string::npos) << text;
        EXPECT_EQ(text.find("\"ok\"") == std::string::npos, true) << text;
        if (!c.self) {
            EXPECT_NE(text.find("\"Y\""), std::string::npos) << text;
        }
        EXPECT_TRUE(tst_Feature::Log().empty());
        EXPECT_EQ(list.GetTime(), time);
        EXPECT_FALSE(ok->IsFailed());
        // In the graph of the good run X had no parents, so an empty answer shows that the cyclic
        // edges did not replace it.
        EXPECT_TRUE(list.GetGraph().GetParents(x->GetID()).empty());
    }
}

// Create mode is on only while the first Regenerate call runs, so it is seen from inside through
// createModeSeen; from outside it reads false before and after.
TEST_F(FeatureListTest, CreateModeOnlyInTheFirstRegenerationThenStateOne) {
    tst_Feature* f = tst_Add(m_List, "F");
    EXPECT_FALSE(f->InCreateMode());
    EXPECT_EQ(f->GetState(), 0);
    m_List.Regenerate();
    EXPECT_TRUE(f->createModeSeen);
    EXPECT_FALSE(f->InCreateMode());
    EXPECT_EQ(f->GetState(), 1);
    m_List.Regenerate();
    // The flag is written anew at each run, so false here comes from the second run.
    EXPECT_FALSE(f->createModeSeen);
    EXPECT_EQ(f->GetState(), 1);
}

// Feature stamps, instance stamps and list stamps all draw on the one list clock, and each update
// moves that clock strictly forward.
TEST_F(FeatureListTest, StampsAdvanceOnlyTheOneUpdatedToTheListClock) {
    tst_Feature* f = tst_Add(m_List, "F");
    double last = m_List.GetTime();
    // Index 1 is not updated here, only checked for staying the same.
    for (int stamp : {0, 2, 3, 4}) {
        SCOPED_TRACE(stamp);
        const double before[5] = {f->GetTimeStamp(0), f->GetTimeStamp(1), f->GetTimeStamp(2), f->GetTimeStamp(3),
                                  f->GetTimeStamp(4)};
        f->UpdateTimeStamp(stamp, false);
        EXPECT_GT(m_List.GetTime(), last);
        last = m_List.GetTime();
        // Exactly one stamp may change: with stamp 2, entry 2 equals the new clock and entries 0,
        // 1, 3 and 4 keep their earlier values.
        for (int s = 0; s < 5; ++s) EXPECT_EQ(f->GetTimeStamp(s), s == stamp ? last : before[s]);
        f->UpdateInstanceTimeStamp(stamp);
        EXPECT_GT(m_List.GetTime(), last);
        last = m_List.GetTime();
        EXPECT_EQ(f->GetInstanceTimestamp(stamp), last);
        m_List.UpdateTimeStamp(stamp);
        EXPECT_GT(m_List.GetTime(), last);
        last = m_List.GetTime();
        EXPECT_EQ(m_List.GetTimeStamp(stamp), last);
    }
    // Valid stamps run from 0 to 4, so 5 is the first index that must throw.
    EXPECT_NE(ErrorText([&] { f->UpdateTimeStamp(5); }), "(no error)");
}

TEST_F(FeatureListTest, PartInstancesCarryTransformAndLock) {
    const gsl_Matrix move = gsl_Matrix::Translation(gsl_Vector(1, 2, 3));
    auto* inst = static_cast<ftr_PartInstance*>(m_List.Insert(new ftr_PartInstance(&m_List, move)));
    // Only this instance gets lock bits; the other, made without a transform, is the unlocked
    // counterpart.
    inst->SetLockBits(4);
    auto* free = static_cast<ftr_PartInstance*>(m_List.Insert(new ftr_PartInstance(&m_List)));
    m_List.Regenerate();
    EXPECT_TRUE(inst->IsA(55));
    // The evaluated transform is read after the run and must equal the one given to the
    // constructor.
    EXPECT_EQ(m_List.EvaluatedRep().GetTransform(inst->GetID()), move);
    EXPECT_EQ(inst->GetTransform(inst->GetID()), move);
    // An id that names no instance gives the identity transform instead of an error.
    EXPECT_TRUE(inst->GetTransform(1000).IsIdentity());
    EXPECT_TRUE(inst->GetTransform(0).IsIdentity());
    EXPECT_TRUE(m_List.IsLocked(inst->GetID(), 4));
    EXPECT_FALSE(m_List.IsLocked(free->GetID(), 4));
    // A feature that is not a part instance counts as unlocked.
    EXPECT_FALSE(m_List.IsLocked(tst_Add(m_List, "plain")->GetID(), 4));
}

TEST_F(FeatureListTest, TheoriesAndSpaces) {
    // GetTheory hands out the stored theory itself, so a change made through it is seen by the
    // next call.
    m_List.GetTheory(1000).SetType(bdo_TYPE_ROOT_ASSEMBLY);
    EXPECT_EQ(static_cast<int>(m_List.GetTheory(1000).GetType()), 128);
    m_List.AddInstance(5, bdo_Theory(bdo_SPACE_AXISYMMETRIC, bdo_ANALYSIS_DEFORMABLE));
    m_List.GetTheory(1000).SetSpace(bdo_SPACE_THREE_D);
    struct Case {
        bdo_Space space;
        bool yes;
        std::vector<unsigned> bits;
    };
    for (const Case& c : {Case{bdo_SPACE_THREE_D, true, {1000}}, Case{bdo_SPACE_TWO_D_PLANAR, false, {}},
                          Case{bdo_SPACE_AXISYMMETRIC, true, {5}}}) {
        // ContainsSpace reports matching ids through this set, so each case starts with an empty
        // one. A space nobody uses must leave it empty as well as answer false.
        uti_BitSet bits;
        EXPECT_EQ(m_List.ContainsSpace(c.space, bits), c.yes);
        EXPECT_EQ(bits.Members(), c.bits);
    }
}

// Between Backup and Restore the feature is changed in every way checked below: a parameter's
// value, an added parameter, an added parent, the name and suppression.
TEST_F(FeatureListTest, BackupEditsRestore) {
    tst_Feature* f = tst_Add(m_List, "F");
    f->AddParam("size", "Size", 1.0, 1);
    f->AppendParentID(3, true);
    f->Backup();
    f->GetParamByName("size").value = 9.0;
    f->AddParam("depth", "Depth", 2.0, 1);
    f->AppendParentID(4, false);
    f->SetName("G");
    f->Suppress(true);
    f->Restore();
    EXPECT_EQ(f->GetParamByName("size").value, 1.0);
    EXPECT_FALSE(f->HasParam("depth"));
    EXPECT_EQ(f->NmrParentIDs(), 1);
    EXPECT_EQ(f->GetName(), "F");
    // Restoring the name must also rekey the list's map, or the feature would still be found as
    // "G" and not as "F".
    EXPECT_EQ(m_List.FindId("F"), f->GetID());
    EXPECT_EQ(m_List.FindId("G"), 0u);
    EXPECT_FALSE(f->IsSuppressed());
}

TEST_F(FeatureListTest, BareFeaturesByIdKeepWorking) {
    ftr_Feature* f = m_List.AddFeature(7);
    EXPECT_EQ(f->GetID(), 7u);
    // Asking for an id that exists returns the same feature and does not replace it.
    EXPECT_EQ(m_List.AddFeature(7), f);
    f->SetName("Part-1-1");
    EXPECT_EQ(m_List.FindId("Part-1-1"), 7u);
    // Ids chosen by the caller count too: the next fresh id must lie above 7, or it could collide
    // with a bare feature.
    EXPECT_GT(tst_Add(m_List, "next")->GetID(), 7u);
    EXPECT_TRUE(m_List.Regenerate().failed.empty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
