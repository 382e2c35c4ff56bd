#pragma once
// Work-in-progress service: progress milestones, landmarks, warnings, errors, printed results
// and the user-interrupt poll of long operations. The events go to a sink that the host sets
// (cmdC_WIPSink); without one, the default sink draws a progress line on standard error when it
// is a terminal and is silent otherwise. The service itself is cmdC_WIP (a singleton).

#include <string>

#include "app/atr/atr_String.h"

struct cmdC_WIPEvent {
    enum Kind {
        kMilestone,
        kLandmark,
        kWarning,
        kError,
        kDisplay,
        kVerbose,
        kPrint,
        kProcessStart,
        kProcessComplete,
        kCommandDone
    };
    Kind kind = kMilestone;
    atr_String text;
    atr_String unit;        // milestones with a count: the unit ("faces")
    double percent = -1.0;  // milestones with a percentage (0..100), -1 otherwise
    int done = -1;          // milestones with a count: done of total, -1 otherwise
    int total = -1;
    int level = 0;          // errors: the error level
};

class cmdC_WIPSink {
public:
    virtual ~cmdC_WIPSink();
    virtual void Post(const cmdC_WIPEvent& event) = 0;
    // Answers the interrupt poll: true when the user asked to stop.
    virtual bool Interrupted() { return false; }
};

class wip_WIPBase {
public:
    wip_WIPBase();
    virtual ~wip_WIPBase();
    wip_WIPBase(const wip_WIPBase&) = delete;
    wip_WIPBase& operator=(const wip_WIPBase&) = delete;

    // The host's sink (not owned); null restores the default sink.
    void SetSink(cmdC_WIPSink* sink);
    cmdC_WIPSink* GetSink() const;

    void Milestone(const atr_String& text);
    void Milestone(const atr_String& text, double percent);
    void Milestone(const atr_String& text, const atr_String& unit, int done, int total);
    void Landmark(const atr_String& text);
    void Warning(const atr_String& text);
    void Error(const atr_String& text, int level = 0);
    void Display(const atr_String& text);
    void Verbose(const atr_String& text);
    void Print(const atr_String& text);
    void ProcessStart();
    void ProcessComplete();
    void CommandDone();

    // Polls the sink for a user interrupt.
    bool Interrupted();
    // Polls, and throws uti_InterruptedException (kind 2) with the given source on an interrupt.
    void CheckInterrupt(const char* file, int line);

private:
    void Post(const cmdC_WIPEvent& e);
    cmdC_WIPSink* m_Sink = nullptr;
};
