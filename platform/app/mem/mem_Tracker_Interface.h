#pragma once
// Allocation phases: a caller names the phase its allocations belong to (the kernel's tracked
// allocations run in the phase "Acis"). Phases nest; ExitPhase closes the innermost one.

class mem_Tracker_Interface {
public:
    static void EnterPhase(const char* name, int flags);
    static void ExitPhase(int flags);
    static int Depth();                  // number of open phases
    static const char* CurrentPhase();   // innermost phase name, "" when none
    static long PhaseEntries(const char* name);  // how often the phase was entered
};
