#include "terminal.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "app/cmdC/cmdC_WIP.h"

namespace {

// The terminal's width (80 when it does not say).
int Columns() {
    winsize w{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 10) return w.ws_col;
    return 80;
}

volatile std::sig_atomic_t g_interrupted = 0;
// When the first interrupt came (the monotonic clock's nanoseconds); only the handler writes it,
// and the interrupt is held while the handler runs.
volatile long long g_firstInterrupt = 0;
// An interrupt this soon after the first is the same one: a time limit sends one to the program
// and one to its process group, a moment apart.
constexpr long long kSameInterruptNs = 200'000'000;

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

extern "C" void OnInterrupt(int) {
    const long long now = MonotonicNs();
    if (!g_interrupted) {
        g_interrupted = 1;
        g_firstInterrupt = now;
        return;
    }
    // A second Ctrl-C ends the program.
    if (now - g_firstInterrupt < kSameInterruptNs) return;
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
}

using Clock = std::chrono::steady_clock;

// The terminal's state, shared by the program's thread and the ticker: one lock guards it and
// every write of the progress line.
std::mutex g_lock;

class Sink : public cmdC_WIPSink {
public:
    void Post(const cmdC_WIPEvent& e) override {
        std::lock_guard<std::mutex> hold(g_lock);
        const bool tty = isatty(STDERR_FILENO);
        switch (e.kind) {
            case cmdC_WIPEvent::kMilestone: {
                if (!tty) return;
                if (std::string_view(e.text.CStr()).find_first_not_of(' ') == std::string_view::npos &&
                    e.percent < 0) {
                    End();  // a blank milestone ends the line
                    return;
                }
                char line[512];
                // Messages that end their own line ("Constraint 1 added\n") stay on the row.
                std::string text(e.text.CStr());
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                for (char& c : text)
                    if (c == '\n' || c == '\r') c = ' ';
                if (e.total > 0)
                    std::snprintf(line, sizeof line, "  .. %s %d/%d %s", text.c_str(), e.done, e.total, e.unit.CStr());
                else if (e.percent >= 0)
                    std::snprintf(line, sizeof line, "  .. %s %3.0f%%", text.c_str(), e.percent);
                else
                    std::snprintf(line, sizeof line, "  .. %s", text.c_str());
                m_Text = line + 5;  // without the leading "  .. "
                Draw();
                break;
            }
            case cmdC_WIPEvent::kWarning:
            case cmdC_WIPEvent::kError:
            case cmdC_WIPEvent::kDisplay:
            case cmdC_WIPEvent::kPrint:
                End();
                std::fprintf(stderr, "%s%s\n",
                             e.kind == cmdC_WIPEvent::kWarning ? "warning: "
                             : e.kind == cmdC_WIPEvent::kError ? "error: "
                                                               : "",
                             e.text.CStr());
                break;
            default:
                End();
                break;
        }
        std::fflush(stderr);
    }
    bool Interrupted() override { return g_interrupted != 0; }
    // The lock is held by the caller of the three below.
    void End() {
        if (m_Open) std::fputs("\r\x1b[K", stderr);
        m_Open = false;
    }
    void StageStarted(const std::string& name) {
        m_Stage = name;
        m_Text.clear();
        m_Start = Clock::now();
    }
    // Once a stage has run a second, its line shows it and its time, and is drawn again each
    // second, milestone or not: a long stage is never silent.
    void Tick() {
        if (m_Stage.empty() || !isatty(STDERR_FILENO)) return;
        const auto now = Clock::now();
        if (now - m_Start < std::chrono::seconds(1) || now - m_Drawn < std::chrono::seconds(1)) return;
        Draw();
        std::fflush(stderr);
    }

private:
    void Draw() {
        char line[640];
        const double seconds = std::chrono::duration<double>(Clock::now() - m_Start).count();
        if (seconds >= 1.0 && !m_Stage.empty())
            std::snprintf(line, sizeof line, "  .. %s %.0f s%s%s", m_Stage.c_str(), seconds, m_Text.empty() ? "" : ": ",
                          m_Text.c_str());
        else
            std::snprintf(line, sizeof line, "  .. %s", m_Text.c_str());
        // Kept within one row: a line the terminal wraps could not be taken back by a carriage
        // return.
        std::fprintf(stderr, "\r%.*s\x1b[K", Columns() - 1, line);
        m_Open = true;
        m_Drawn = Clock::now();
    }

    bool m_Open = false;
    std::string m_Stage;  // the stage under way ("" between stages)
    std::string m_Text;   // its last milestone
    Clock::time_point m_Start{}, m_Drawn{};
};

Sink g_sink;

// The ticker: a thread of the program (not of the library) that lets the line show a stage's
// time while the stage works.
// Made on the heap: a program that ends by exit() while it runs must not meet the destructor of
// a thread still joinable.
std::thread* g_ticker = nullptr;
std::condition_variable g_tickerWake;
bool g_tickerStop = false;

void TickerLoop() {
    std::unique_lock<std::mutex> hold(g_lock);
    while (!g_tickerStop) {
        g_tickerWake.wait_for(hold, std::chrono::milliseconds(250));
        if (!g_tickerStop) g_sink.Tick();
    }
}

}  // namespace

void InstallTerminal() {
    cmdC_WIP::Get().SetSink(&g_sink);
    std::signal(SIGINT, OnInterrupt);
    if (isatty(STDERR_FILENO) && !g_ticker) {
        g_tickerStop = false;
        g_ticker = new std::thread(TickerLoop);
    }
}

void UninstallTerminal() {
    if (g_ticker) {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_tickerStop = true;
        }
        g_tickerWake.notify_all();
        g_ticker->join();
        delete g_ticker;
        g_ticker = nullptr;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_sink.End();
    cmdC_WIP::Get().SetSink(nullptr);
    std::signal(SIGINT, SIG_DFL);
}

bool InterruptRequested() { return g_interrupted != 0; }

void EndProgressLine() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_sink.End();
}

void StageStarted(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_sink.StageStarted(name);
}

TerminalHold::TerminalHold() : m_Hold(g_lock) { g_sink.End(); }
