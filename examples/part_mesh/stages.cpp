// The stages of the part job: how each is run, timed and ended.
#include "stages.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <exception>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "terminal.h"

void Say(const char* format, ...) {
    TerminalHold hold;
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

long PeakResidentKB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

Outcome Stages::Run(const char* name, const std::function<void()>& work) {
    if (InterruptRequested()) return Interrupted(name);
    Say("stage: %s\n", name);
    StageStarted(name);
    const auto start = std::chrono::steady_clock::now();
    Outcome result = Outcome::kDone;
    try {
        work();
    } catch (const uti_InterruptedException&) {
        result = Interrupted(name);
    } catch (const Refusal& e) {
        EndProgressLine();
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s: %s\n", name, e.what());
        result = Outcome::kRefused;
    } catch (const JobError& e) {
        result = Failed(name, e.what());
    } catch (const nex_Exception& e) {
        result = Failed(name, e.AsString().CStr());
    } catch (const std::exception& e) {
        result = Failed(name, e.what());
    }
    StageStarted("");
    EndProgressLine();
    m_Times.push_back({name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                       PeakResidentKB()});
    if (result == Outcome::kDone && InterruptRequested()) result = Interrupted(name);
    return result;
}

Outcome Stages::Interrupted(const char* name) {
    EndProgressLine();
    std::fflush(stdout);
    std::fprintf(stderr, "interrupted by the user during the %s stage\n", name);
    return Outcome::kInterrupted;
}

Outcome Stages::Failed(const char* name, const std::string& text) {
    EndProgressLine();
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s: %s\n", name, text.c_str());
    return Outcome::kFailed;
}

int Status(Outcome o) { return o == Outcome::kInterrupted ? 130 : o == Outcome::kRefused ? 2 : 1; }

void PrintTimes(const Stages& stages) {
    double total = 0.0;
    for (const StageTime& t : stages.Times()) {
        std::printf("time: %-16s %8.3f s, peak %.1f MB\n", t.name.c_str(), t.seconds, t.peakKB / 1024.0);
        total += t.seconds;
    }
    std::printf("time: %-16s %8.3f s\n", "total", total);
}
