#pragma once
// Failure flags of the last virtual-topology operation, read by the application's layers after
// the operation. One instance per process, reached through omi_Singleton<vtp_Outcome>::Instance();
// the module's stop destroys it (vtp_Outcome::Destroy), after which the next Instance() creates
// a fresh one with every flag false. Nothing in the module clears the flags after an operation:
// callers clear them before and read them after.

#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_Singleton.h"

class vtp_Outcome : public omi_SingletonBase<vtp_Outcome>, public mem_AllocationOperators {
public:
    vtp_Outcome() = default;

    // Destroys the instance if there is one (module stop).
    static void Destroy();

    // The faces on the two sides of a coedge to be softened have inconsistent normals.
    bool InconsistentNormalFailure() const { return m_inconsistentNormal; }
    // A virtual component was asked for an operation it does not support.
    bool UnsupportedVtpFtnFailure() const { return m_unsupportedFunction; }
    // A virtual-topology failure of no other kind.
    bool UnknownFailure() const { return m_unknownFailure; }

    void SetInconsistentNormalFailure() { m_inconsistentNormal = true; }
    void SetUnsupportedVtpFtnFailure() { m_unsupportedFunction = true; }
    void SetUnknownFailure() { m_unknownFailure = true; }
    void ClearOutcomeFlags();

private:
    bool m_inconsistentNormal = false;
    bool m_unsupportedFunction = false;
    bool m_unknownFailure = false;
};
