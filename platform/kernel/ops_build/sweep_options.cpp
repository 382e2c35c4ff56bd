/*
 * Builds the sweep settings with the defaults of their member initialisers.
 */
#include "kernel/ops_build/sweep_options.h"

sweep_options::sweep_options() = default;
