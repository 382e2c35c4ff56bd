/*
 * Tracks nested phases with a stack of open names and a map of entry counts, both in one
 * process-wide state. Leaving a phase pops the stack but keeps its count.
 */
#include "app/mem/mem_Tracker_Interface.h"

#include <map>
#include <string>
#include <vector>

namespace {
struct TrackerState {
    std::vector<std::string> stack;
    std::map<std::string, long> entries;
};
TrackerState& State() {
    static TrackerState s;
    return s;
}
}  // namespace

void mem_Tracker_Interface::EnterPhase(const char* name, int) {
    std::string n = name ? name : "";
    State().stack.push_back(n);
    ++State().entries[n];
}

void mem_Tracker_Interface::ExitPhase(int) {
    // A surplus exit is ignored.
    if (!State().stack.empty()) State().stack.pop_back();
}

int mem_Tracker_Interface::Depth() { return static_cast<int>(State().stack.size()); }

// The text belongs to the top stack entry, so copy it before the next EnterPhase or ExitPhase.
const char* mem_Tracker_Interface::CurrentPhase() {
    return State().stack.empty() ? "" : State().stack.back().c_str();
}

long mem_Tracker_Interface::PhaseEntries(const char* name) {
    auto it = State().entries.find(name ? name : "");
    return it == State().entries.end() ? 0 : it->second;
}
