/*
 * Answers, from a kernel version and an operation, whether the older form of that operation is to
 * run.
 */
#include "aci/impl/aci_OlderForms.h"

#include "aci/impl/aci_InterfaceState.h"
#include "kernel/kernel_base.h"

bool aci_TakesOlderForm(aci_VersionedOperation operation, const AcisVersion& version) {
    // The boundary version itself falls on different sides: at 14.0.5 healing takes its current
    // form, while edge deletion still takes the older one.
    const AcisVersion v14_0_5(14, 0, 5);
    switch (operation) {
        case aci_VersionedOperation::Heal:
        case aci_VersionedOperation::FindValidLoop:
            return version < v14_0_5;
        case aci_VersionedOperation::RemoveAndStitchFaces:
        case aci_VersionedOperation::DeleteEdges:
        case aci_VersionedOperation::DeleteVertices:
            return version <= v14_0_5;
        case aci_VersionedOperation::RemoveSmallEdges:
        case aci_VersionedOperation::RemoveSmallFaces:
            return version < AcisVersion(17, 0, 0);
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool aci_TakesOlderForm(aci_VersionedOperation operation) {
    return aci_TakesOlderForm(operation, aci_GetAcisApiVersion());
}
