/*
 * Deletes sweep settings here, where the kernel header completes their type.
 */
#include "acm/impl/acm_SweepOptions.h"

#include "kernel/ops_build/sweep_options.h"

void acm_DeleteSweepOptions(sweep_options* options) { delete options; }
