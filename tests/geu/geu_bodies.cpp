/*
 * Builds the solids and the sheet for the descriptor tests and counts live kernel entities. Each
 * builder starts the modeller first and returns a null handle when a checked kernel call fails.
 */
#include "geu_bodies.h"

#include <numbers>

#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace geu_bodies {

namespace {
void Start() { kernel_fixtures::start_modeller_with_attributes(true); }
cax_BODY WithCells(BODY* body) {
    // A null body is refused before the cells are attached, so callers can pass a fixture's result
    // straight in.
    if (!body || !api_ct_attach(body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}
}  // namespace

cax_BODY PartitionedBlock() {
    Start();
    return cax_BODY{kernel_fixtures::make_partitioned_block()};
}

cax_BODY Cylinder() {
    Start();
    return WithCells(kernel_fixtures::make_cylinder(2, 5));
}

cax_BODY Frustum() {
    Start();
    BODY* b = nullptr;
    // The radius falls from 2 to 1 over the height of 4, so the cone would close at z = 8.
    return api_make_frustum(4, 2, 2, 1, b).ok() ? WithCells(b) : cax_BODY{nullptr};
}

cax_BODY Sphere() {
    Start();
    BODY* b = nullptr;
    return api_make_sphere(3, b).ok() ? WithCells(b) : cax_BODY{nullptr};
}

cax_BODY TorusSheet() {
    Start();
    constexpr double pi = std::numbers::pi;
    FACE* face = nullptr;
    // The start point (6, 0, 0) lies on the outer equator, at major radius 5 plus minor radius 1.
    // Both angle ranges span a full 2 pi, so the face is the whole torus.
    if (!api_make_trface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 5, 1, SPAposition(6, 0, 0), -pi, pi, 0.0,
                         2 * pi, face)
             .ok())
        return cax_BODY{nullptr};
    BODY* body = nullptr;
    if (!api_mk_by_faces(nullptr, 1, &face, body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

std::size_t LiveEntities() {
    // Entities held by the history would otherwise be counted as well.
    kernel_clear_history();
    return kernel_live_entity_count();
}

}  // namespace geu_bodies
