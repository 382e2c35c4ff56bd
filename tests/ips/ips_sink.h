#pragma once
// A work-in-progress sink for the seed solver's tests: records the milestones, counts the
// interrupt polls and answers them with `stop`. It is the service's sink while it lives.

#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"

namespace ips_test {

struct Sink : cmdC_WIPSink {
    Sink() { cmdC_WIP::Get().SetSink(this); }
    ~Sink() override { cmdC_WIP::Get().SetSink(nullptr); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) milestones.push_back(e.text.AsStdString());
    }
    bool Interrupted() override {
        ++polls;
        return stop;
    }
    std::vector<std::string> milestones;
    int polls = 0;
    bool stop = false;
};

}  // namespace ips_test
