/*
 * Keeps a stack of trap sets for each thread, so nested pairs restore in reverse order; without
 * glibc the depth is still tracked but no traps change.
 */
#include "app/omn/omn_FPE.h"

#include <cfenv>
#include <vector>

namespace {
std::vector<int>& Saved() {
    thread_local std::vector<int> saved;
    return saved;
}

int Trapped() {
#if defined(__GLIBC__)
    const int t = fegetexcept();
    return t < 0 ? 0 : t;
#else
    return 0;
#endif
}
}  // namespace

void omn_disableFPE() {
    Saved().push_back(Trapped());
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

void omn_enableFPE() {
    if (Saved().empty()) return;
    const int restore = Saved().back();
    Saved().pop_back();
#if defined(__GLIBC__)
    // Clearing comes first so that stale flags can't set off a trap once it is enabled again.
    std::feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT & ~restore);
    if (restore) feenableexcept(restore);
#else
    (void)restore;
#endif
}

int omn_FPEDisableDepth() { return static_cast<int>(Saved().size()); }

int omn_CurrentTrappedFPE() { return Trapped(); }
