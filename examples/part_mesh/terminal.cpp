#include "terminal.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include <sys/ioctl.h>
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

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program
}

class Sink : public cmdC_WIPSink {
public:
    void Post(const cmdC_WIPEvent& e) override {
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
                // Kept within one row: a line the terminal wraps could not be taken back by a
                // carriage return.
                std::fprintf(stderr, "\r%.*s\x1b[K", Columns() - 1, line);
                m_Open = true;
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
    void End() {
        if (m_Open) std::fputs("\r\x1b[K", stderr);
        m_Open = false;
    }

private:
    bool m_Open = false;
};

Sink g_sink;

}  // namespace

void InstallTerminal() {
    cmdC_WIP::Get().SetSink(&g_sink);
    std::signal(SIGINT, OnInterrupt);
}

void UninstallTerminal() {
    g_sink.End();
    cmdC_WIP::Get().SetSink(nullptr);
    std::signal(SIGINT, SIG_DFL);
}

bool InterruptRequested() { return g_interrupted != 0; }

void EndProgressLine() { g_sink.End(); }
