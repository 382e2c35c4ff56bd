/*
 * Both free-list calls run in one call frame, collapsing first.
 */
#include "aci/impl/aci_KernelHousekeeping.h"

#include "aci/impl/aci_CallFrame.h"
#include "kernel/kernel_start.h"

void aci_CompressFreeLists() {
    aci_CallFrame frame;
    collapse_all_free_lists();
    keep_all_free_lists();
}
