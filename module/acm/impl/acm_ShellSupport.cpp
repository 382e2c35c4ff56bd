/*
 * Gives the cutting tool operations a common way to fail and to finish: a message is stored first
 * and the raise then leaves the running operation, so callers need no error paths of their own.
 */
#include "acm/impl/acm_ShellSupport.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace acm_shell {

void Abandon(const char* message) {
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

void Abandon(const char* message, const outcome& result) {
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(result.error_number());
    aci_RaiseApiError();
}

bool DebugLevelIs(int level) { return cax_GetDebugFlag() == level; }

double FaceSize(FACE* face) {
    ENTITY_LIST list;
    list.add(face);
    SPAposition low, high;
    if (!face || !api_get_entity_box(list, low, high).ok()) aci_RaiseApiError();
    return (high - low).len();
}

void CoverIntoSheet(BODY* wire, const char* coverMessage) {
    ENTITY_LIST faces;
    Require(api_cover_wires(wire, nullptr, faces), coverMessage);
    // A wire that closes into several faces, or none, is no usable tool.
    if (faces.iteration_count() != 1) Abandon("Error: failed to construct face by wire cover \n");
    Require(api_body_to_2d(wire), "Error: failed to convert into double-sided sheet - error:\t");
}

SPAvector UnitOrZero(const SPAvector& v) {
    const double len = v.len();
    // Lengths up to the kernel's normalising tolerance count as zero, which avoids dividing by
    // rounding noise.
    if (len <= SPAresnor) return SPAvector(0.0, 0.0, 0.0);
    return v / len;
}

}  // namespace acm_shell
