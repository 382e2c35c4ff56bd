/*
 * Checks how progress messages and interrupt requests pass through the process-wide cmdC_WIP
 * object. A recording sink is installed, keeps what is posted to it, and answers the interrupt
 * poll from a flag the test sets. The sink lives on the test's stack while cmdC_WIP outlives it,
 * so the sink has to be taken out again before the test ends.
 */
#include "app/cmdC/cmdC_WIP.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/uti/uti_InterruptedException.h"

namespace CAE_TEST_FILE {

namespace {
struct RecordingSink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    bool interrupt = false;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
    bool Interrupted() override { return interrupt; }
};
}  // namespace

TEST(CmdCWIP, HostSinkReceivesEventsAndAnswersThePoll) {
    RecordingSink sink;
    cmdC_WIP& wip = omi_Singleton<cmdC_WIP>::Instance();
    EXPECT_EQ(&wip, &cmdC_WIP::Get());
    wip.SetSink(&sink);
    wip.Milestone("Propagating mesh seeds...", 35.0);
    wip.Milestone("Finished auto-partition face", "faces", 3, 4);
    wip.Warning("skip");
    wip.Error("bad", 0);
    // A wrong count must stop the test here, because the lines below index the vector directly.
    ASSERT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(sink.events[0].kind, cmdC_WIPEvent::kMilestone);
    EXPECT_EQ(sink.events[0].text, "Propagating mesh seeds...");
    EXPECT_DOUBLE_EQ(sink.events[0].percent, 35.0);
    EXPECT_EQ(sink.events[1].unit, "faces");
    EXPECT_EQ(sink.events[1].done, 3);
    EXPECT_EQ(sink.events[1].total, 4);
    EXPECT_EQ(sink.events[2].kind, cmdC_WIPEvent::kWarning);
    EXPECT_EQ(sink.events[3].kind, cmdC_WIPEvent::kError);

    EXPECT_FALSE(wip.Interrupted());
    EXPECT_NO_THROW(wip.CheckInterrupt(__FILE__, __LINE__));
    sink.interrupt = true;
    EXPECT_TRUE(wip.Interrupted());
    // A hand-written try block is used because the caught exception's fields are inspected;
    // ADD_FAILURE is reached only when nothing was thrown.
    try {
        wip.CheckInterrupt("msh/impl/msh_NodeData", 77);
        ADD_FAILURE();
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(e.Line(), 77);
    }
    // Null brings back the default sink, so cmdC_WIP no longer points at the local one.
    wip.SetSink(nullptr);
    EXPECT_FALSE(wip.Interrupted());  // the default sink never interrupts
    wip.Milestone("quiet");           // and draws nothing when stderr is not a terminal
}

}  // namespace CAE_TEST_FILE
