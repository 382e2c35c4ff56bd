// The part job's stages as the command line shows them.
#include "stages.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <exception>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "pmj/impl/pmj_JobStages.h"
#include "terminal.h"

void Say(const char* format, ...) {
    TerminalHold hold;
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Flushed at once because output to a pipe or file is buffered, and the line could otherwise
    // appear long after its stage began.
    std::fflush(stdout);
}

void Announce(const std::string& name) {
    Say("stage: %s\n", name.c_str());
    StageStarted(name);
}

void StageEnded() {
    StageStarted("");
    EndProgressLine();
}

namespace {

void TellInterrupt(const std::string& name) {
    EndProgressLine();
    // Standard output is flushed before writing to standard error, so that earlier stage lines
    // keep their place when both go to one destination.
    std::fflush(stdout);
    std::fprintf(stderr, "interrupted by the user during the %s stage\n", name.c_str());
}

void TellError(const std::string& name, const std::string& text) {
    EndProgressLine();
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s: %s\n", name.c_str(), text.c_str());
}

}  // namespace

bool RunOwnStage(const char* name, const std::function<void()>& work, std::vector<pmj_StageTime>& times,
                 bool& interrupted) {
    // Overwrites the caller's flag on each call. A stage interrupted before it starts is neither
    // announced nor given a time entry.
    interrupted = InterruptRequested();
    if (interrupted) {
        TellInterrupt(name);
        return false;
    }
    Announce(name);
    const auto start = std::chrono::steady_clock::now();
    bool done = false;
    try {
        work();
        done = true;
    } catch (const uti_InterruptedException&) {
        // Only noted here; the message waits until the stage has been ended and timed.
        interrupted = true;
    } catch (const nex_Exception& e) {
        TellError(name, e.AsString().CStr());
    } catch (const std::exception& e) {
        TellError(name, e.what());
    }
    StageEnded();
    // Failed and interrupted stages are recorded too, so their time still counts in the total.
    times.push_back({name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     PeakResidentKB()});
    // A request that work did not notice turns a finished stage into an interrupted one. Testing
    // done first keeps a failed stage from being told twice, as an error and as an interrupt.
    if (done && InterruptRequested()) {
        done = false;
        interrupted = true;
    }
    if (interrupted) TellInterrupt(name);
    return done;
}

void TellFailure(const pmj_JobResult& r) {
    if (r.interrupted) TellInterrupt(r.failedStage);
    else TellError(r.failedStage, r.error);
}

// An interrupt outranks a refusal: with both flags set the status is 130.
int Status(const pmj_JobResult& r) { return r.interrupted ? 130 : r.refused ? 2 : 1; }

void PrintTimes(const std::vector<pmj_StageTime>& times) {
    double total = 0.0;
    for (const pmj_StageTime& t : times) {
        // The peak is kept in KB, so 2048 prints as 2.0 MB.
        std::printf("time: %-16s %8.3f s, peak %.1f MB\n", t.stage.c_str(), t.seconds, t.peakKB / 1024.0);
        total += t.seconds;
    }
    // Only seconds are summed, since peaks of successive stages do not add up.
    std::printf("time: %-16s %8.3f s\n", "total", total);
}
