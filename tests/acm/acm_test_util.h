#pragma once
// Start-up and save/restore helpers of the mesh-control tests.

#include <string>

#include "kernel/entity_list.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

namespace acm_test {

// Starts the modeller and registers the attribute restore definitions (once).
void Start();
std::string Save(const ENTITY_LIST& list, bool text);
outcome Restore(const std::string& data, bool text, ENTITY_LIST& out);
// The first body of the list.
BODY* FirstBody(const ENTITY_LIST& list);
// The edge of a new wire body from (0,0,0) to (length,0,0).
EDGE* LineEdge(double length);

}  // namespace acm_test
