#pragma once
// The host's terminal: the library's progress events drawn as one progress line on standard
// error when it is a terminal, and Ctrl-C turned into the answer of the library's interrupt
// poll. A second Ctrl-C ends the program at once.

#include <mutex>
#include <string>

// Installs the sink and the Ctrl-C handler; Uninstall puts the defaults back.
void InstallTerminal();
void UninstallTerminal();
// Whether Ctrl-C was pressed since the start (or the last Clear).
bool InterruptRequested();
// Ends an open progress line.
void EndProgressLine();
// The stage now under way ("" when none): once it has run a second, the progress line shows it
// with its time, drawn again each second.
void StageStarted(const std::string& name);

// Held while the program writes its own lines: the progress line is ended first and not drawn
// again until the hold ends.
class TerminalHold {
public:
    TerminalHold();

private:
    std::lock_guard<std::mutex> m_Hold;
};
