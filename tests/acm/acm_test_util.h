#pragma once
// Start-up and body helpers of the mesh-control tests. Saves and restores are the shared
// fixtures' (save_fixtures.h).

#include <memory>
#include <string>
#include <vector>

#include "fixtures/save_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_base.h"
#include "kernel/geom/spa_values.h"
#include "kernel/topology.h"

namespace acm_test {

// Starts the modeller and registers the attribute restore definitions (once).
void Start();
// The first body of the list.
BODY* FirstBody(const ENTITY_LIST& list);
// The edge of a new wire body from (0,0,0) to (length,0,0).
EDGE* LineEdge(double length);
// A planar face covering the closed polygon through the points (a sheet body of its own); null
// when the kernel refused.
FACE* PolygonFace(std::vector<SPAposition> pts);

// Puts a test interface object (a distinct address kept in objects) as the back pointer of every
// face, coedge and vertex of the entity (a face included).
void TagWithBackPointers(ENTITY* entity, std::vector<std::unique_ptr<int>>& objects);

}  // namespace acm_test
