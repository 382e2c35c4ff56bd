// A pick step run by a procedure reports to the procedure's receiver how it ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gdy/gdy_CompositePickStep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/modC/modC_StepReceiver.h"

namespace CAE_TEST_FILE {

namespace {

// Writes down the reports in the order they arrive. Each step is compared by address with the
// expected one, so a report that names the wrong step shows up in the text.
class Receiver : public modC_StepReceiver {
public:
    void StepDone(modC_Step* step) override { log.push_back(step == expected ? "done" : "done by another"); }
    void StepCancelled(modC_Step* step) override { log.push_back(step == expected ? "cancelled" : "cancelled by another"); }
    std::vector<std::string> log;
    // Not owned. It must point to the running step before that step ends, or the report is logged
    // as "by another".
    const modC_Step* expected = nullptr;
};

TEST(GdyStepReceiver, AnExecutedStepTellsItsReceiverHowItEnded) {
    gdy_Editor viewer;
    const modC_MethodFactory factory;
    Receiver receiver;

    gdy_CompositePickStep step(&viewer, 2, false, false);
    receiver.expected = &step;
    EXPECT_EQ(step.GetReceiver(), nullptr);   // none before Execute
    // Before the first Execute there is no receiver, so ending the step must work without one and
    // report nothing.
    step.Done();
    step.Cancel();
    EXPECT_TRUE(receiver.log.empty());

    step.Execute(&factory, &receiver);
    EXPECT_EQ(step.GetReceiver(), &receiver);
    EXPECT_EQ(step.GetMethodFactory(), &factory);
    EXPECT_TRUE(step.IsActive());
    step.Done();
    EXPECT_FALSE(step.IsActive());
    // A step that has ended can be executed again, and its second ending is reported too.
    step.Execute(&factory, &receiver);
    step.Cancel();
    EXPECT_FALSE(step.IsActive());
    // Comparing the whole list also shows that each ending was reported exactly once.
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"done", "cancelled"}));

    // A plain step reports the same way.
    modC_BasicStep basic;
    receiver.expected = &basic;
    basic.Execute(&factory, &receiver);
    basic.Done(nullptr);
    EXPECT_EQ(receiver.log.back(), "done");
}

}  // namespace

}  // namespace CAE_TEST_FILE
