#pragma once
// The stages of the part job as the driver runs them: each one announced on standard output, its
// time and the process's peak memory at its end recorded, and a failure, a refusal or an
// interrupt ending the run with its message and exit status.

#include <functional>
#include <string>
#include <vector>

#include "pmj/impl/pmj_PartJob.h"

// A line of a stage on standard output: the progress line on the terminal is ended first, so
// that none of its characters stay in front of the text.
[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...);

struct StageTime {
    std::string name;
    double seconds;
    long peakKB;  // the process's peak resident size at the stage's end
};

// The peak resident size of this process so far (VmHWM), in KB; 0 where the system does not
// tell.
long PeakResidentKB();

enum class Outcome { kDone, kFailed, kInterrupted, kRefused };

// A stage that refuses to go on with what the user asked for (status 2, as a bad option).
class Refusal : public JobError {
public:
    using JobError::JobError;
};

// Runs one stage: its time is recorded; a failure or an interrupt ends it with a message.
class Stages {
public:
    Outcome Run(const char* name, const std::function<void()>& work);
    const std::vector<StageTime>& Times() const { return m_Times; }

private:
    Outcome Interrupted(const char* name);
    Outcome Failed(const char* name, const std::string& text);
    std::vector<StageTime> m_Times;
};

// The exit status of a run that a stage ended: 130 interrupted, 2 refused, 1 failed.
int Status(Outcome o);

// Each stage's time and peak memory, then the total time.
void PrintTimes(const Stages& stages);
