/*
 * Builds bodies for tests: each function starts the modeller before any kernel call, then wraps
 * the raw body in a handle.
 */
#include "vtp_soft_bodies.h"

#include "fixtures/kernel_fixtures.h"
#include "fixtures/vtp_bodies.h"
#include "fixtures/model_start.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace vtp_soft_bodies {

cax_BODY SeamedSheet() {
    kernel_fixtures::start_modeller_with_attributes(true);
    return cax_BODY{kernel_fixtures::make_seamed_sheet()};
}

cax_BODY Polyline() {
    kernel_fixtures::start_modeller_with_attributes(true);
    // Two straight edges, 4 and 3 long, meeting at a right angle in (4, 0, 0).
    const SPAposition points[3] = {SPAposition(0, 0, 0), SPAposition(4, 0, 0), SPAposition(4, 3, 0)};
    BODY* body = nullptr;
    if (!api_make_wire(nullptr, 3, points, body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

}  // namespace vtp_soft_bodies
