/*
 * Wraps progress and message calls into events and hands each one to the sink set on the object,
 * or to a shared default sink that draws on the terminal. Interrupt queries take the same route,
 * so whoever receives the events also decides whether work should stop. Long work has to call
 * CheckInterrupt itself, as posting an event does not test for an interrupt.
 */
#include "app/cmdC/cmdC_WIP.h"

#include <unistd.h>

#include <cstdio>

#include "app/uti/uti_InterruptedException.h"

cmdC_WIPSink::~cmdC_WIPSink() = default;

namespace {
// Draws milestones as one progress line on a terminal; silent when stderr is not a terminal.
class DefaultSink : public cmdC_WIPSink {
public:
    void Post(const cmdC_WIPEvent& e) override {
        // Without a terminal on stderr the default sink drops every kind of event, warnings and
        // errors included.
        if (!isatty(STDERR_FILENO)) return;
        switch (e.kind) {
            case cmdC_WIPEvent::kMilestone:
                // A positive total wins over a percentage: done 3 of 10 gives "3/10", while a
                // percent of 42.4 alone gives "42%". The "\r" returns to the line start and
                // "\x1b[K" erases what a longer earlier text left behind.
                if (e.total > 0)
                    std::fprintf(stderr, "\r%s %d/%d %s\x1b[K", e.text.CStr(), e.done, e.total, e.unit.CStr());
                else if (e.percent >= 0)
                    std::fprintf(stderr, "\r%s %3.0f%%\x1b[K", e.text.CStr(), e.percent);
                else
                    std::fprintf(stderr, "\r%s\x1b[K", e.text.CStr());
                m_OpenLine = true;
                break;
            case cmdC_WIPEvent::kProcessComplete:
            case cmdC_WIPEvent::kCommandDone:
                EndLine();
                break;
            case cmdC_WIPEvent::kProcessStart:
                break;
            default:
                // Closes the progress line first, otherwise the message would run on behind it.
                EndLine();
                std::fprintf(stderr, "%s%s\n", e.kind == cmdC_WIPEvent::kWarning ? "Warning: "
                                               : e.kind == cmdC_WIPEvent::kError ? "Error: "
                                                                                 : "",
                             e.text.CStr());
                break;
        }
        std::fflush(stderr);
    }

private:
    // Clearing the flag means kProcessComplete followed by kCommandDone ends the line once, not
    // twice.
    void EndLine() {
        if (m_OpenLine) std::fputc('\n', stderr);
        m_OpenLine = false;
    }
    bool m_OpenLine = false;
};

DefaultSink& TheDefaultSink() {
    // One instance serves all objects that have no sink, so a progress line opened through one of
    // them is closed by a message from another.
    static DefaultSink s;
    return s;
}
}  // namespace

wip_WIPBase::wip_WIPBase() = default;
wip_WIPBase::~wip_WIPBase() = default;

// The sink is not deleted by this class, so it must stay alive while it is set. Null switches back
// to the default sink.
void wip_WIPBase::SetSink(cmdC_WIPSink* sink) { m_Sink = sink; }
cmdC_WIPSink* wip_WIPBase::GetSink() const { return m_Sink; }

void wip_WIPBase::Post(const cmdC_WIPEvent& e) {
    if (m_Sink)
        m_Sink->Post(e);
    else
        TheDefaultSink().Post(e);
}

// Kind, percent and total keep the event's own defaults here.
void wip_WIPBase::Milestone(const atr_String& text) {
    cmdC_WIPEvent e;
    e.text = text;
    Post(e);
}

void wip_WIPBase::Milestone(const atr_String& text, double percent) {
    cmdC_WIPEvent e;
    e.text = text;
    e.percent = percent;
    Post(e);
}

void wip_WIPBase::Milestone(const atr_String& text, const atr_String& unit, int done, int total) {
    cmdC_WIPEvent e;
    e.text = text;
    e.unit = unit;
    e.done = done;
    e.total = total;
    Post(e);
}

namespace {
cmdC_WIPEvent TextEvent(cmdC_WIPEvent::Kind kind, const atr_String& text, int level = 0) {
    cmdC_WIPEvent e;
    e.kind = kind;
    e.text = text;
    e.level = level;
    return e;
}
}  // namespace

void wip_WIPBase::Landmark(const atr_String& text) { Post(TextEvent(cmdC_WIPEvent::kLandmark, text)); }
void wip_WIPBase::Warning(const atr_String& text) { Post(TextEvent(cmdC_WIPEvent::kWarning, text)); }
void wip_WIPBase::Error(const atr_String& text, int level) { Post(TextEvent(cmdC_WIPEvent::kError, text, level)); }
void wip_WIPBase::Display(const atr_String& text) { Post(TextEvent(cmdC_WIPEvent::kDisplay, text)); }
void wip_WIPBase::Verbose(const atr_String& text) { Post(TextEvent(cmdC_WIPEvent::kVerbose, text)); }
void wip_WIPBase::Print(const atr_String& text) { Post(TextEvent(cmdC_WIPEvent::kPrint, text)); }
void wip_WIPBase::ProcessStart() { Post(TextEvent(cmdC_WIPEvent::kProcessStart, atr_String())); }
void wip_WIPBase::ProcessComplete() { Post(TextEvent(cmdC_WIPEvent::kProcessComplete, atr_String())); }
void wip_WIPBase::CommandDone() { Post(TextEvent(cmdC_WIPEvent::kCommandDone, atr_String())); }

bool wip_WIPBase::Interrupted() { return m_Sink ? m_Sink->Interrupted() : TheDefaultSink().Interrupted(); }

// Returns normally unless the sink reports an interrupt; the caller's file and line go into the
// throw.
void wip_WIPBase::CheckInterrupt(const char* file, int line) {
    if (Interrupted()) uti_InterruptedException(2).Throw(file, line);
}
