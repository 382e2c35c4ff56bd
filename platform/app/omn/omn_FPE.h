#pragma once
// Floating-point exception traps. omn_disableFPE saves the current set of trapped exceptions
// and switches every trap off; omn_enableFPE restores the set saved by the matching disable
// (clearing flags raised meanwhile first). The pair nests; an enable without a pending disable
// does nothing. The kernel call frame uses them as its pre- and post-call hooks.

void omn_disableFPE();
void omn_enableFPE();
int omn_FPEDisableDepth();      // pending disables
int omn_CurrentTrappedFPE();    // the FE_* bits currently trapped (fegetexcept)

// Scoped form: disables on construction, restores on destruction.
class omn_FPEDisabler {
public:
    omn_FPEDisabler() { omn_disableFPE(); }
    ~omn_FPEDisabler() { omn_enableFPE(); }
    omn_FPEDisabler(const omn_FPEDisabler&) = delete;
    omn_FPEDisabler& operator=(const omn_FPEDisabler&) = delete;
};
