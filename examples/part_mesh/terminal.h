#pragma once
// The host's terminal: the library's progress events drawn as one progress line on standard
// error when it is a terminal, and Ctrl-C turned into the answer of the library's interrupt
// poll. A second Ctrl-C ends the program at once.

// Installs the sink and the Ctrl-C handler; Uninstall puts the defaults back.
void InstallTerminal();
void UninstallTerminal();
// Whether Ctrl-C was pressed since the start (or the last Clear).
bool InterruptRequested();
// Ends an open progress line.
void EndProgressLine();
