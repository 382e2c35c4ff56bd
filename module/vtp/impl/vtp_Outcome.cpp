/*
 * Destroys the shared failure-flag object and resets its three flags together.
 */
#include "vtp/impl/vtp_Outcome.h"

void vtp_Outcome::Destroy() { omi_SingletonBase<vtp_Outcome>::DestroyInstance(); }

void vtp_Outcome::ClearOutcomeFlags() {
    m_inconsistentNormal = false;
    m_unsupportedFunction = false;
    m_unknownFailure = false;
}
