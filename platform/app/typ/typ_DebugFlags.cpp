/*
 * Keeps the levels in one process-wide map that stores non-zero levels only: setting 0 erases the
 * entry, and an absent flag reads as 0.
 */
#include "app/typ/typ_DebugFlags.h"

#include <map>

namespace {
std::map<int, int>& Flags() {
    static std::map<int, int> flags;
    return flags;
}
}  // namespace

int typ_DebugFlags::GetDebugFlags(int flag) {
    auto it = Flags().find(flag);
    return it == Flags().end() ? 0 : it->second;
}

void typ_DebugFlags::SetDebugFlags(int flag, int level) {
    if (level == 0)
        Flags().erase(flag);
    else
        Flags()[flag] = level;
}

void typ_DebugFlags::ClearAll() { Flags().clear(); }
