/*
 * Defines the default constructor; each setting starts from its initialiser in the header.
 */
#include "kernel/ops_build/skin_options.h"

skin_options::skin_options() = default;
