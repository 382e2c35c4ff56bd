/*
 * Builds small bodies of known size through the kernel and hands them out as plain handles. Each
 * builder starts the modeller itself, so a test can call one without any set-up, and reports a
 * failed kernel step as a null handle. Solids built here step by step go through one helper that
 * attaches their cells, while the sheets and the plain block skip it. The handles do not free
 * anything: a body has to end in DeleteBody or with an owner such as a geometric model. The
 * lookups and the deletion accept a null handle, so a failed build can be passed on.
 */
#include "face_cell_bodies.h"

#include "aci/impl/aci_AttribRegistry.h"
#include "acm/impl/acm_FacetManager.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"

#include <cmath>

namespace face_cell {

namespace {
// Accepts the null of a failed fixture, which lets callers pass a fixture's result in unchecked.
cax_BODY WithCells(BODY* body) {
    if (!body || !api_ct_attach(body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}
}  // namespace

void Start() { kernel_fixtures::start_modeller_with_attributes(true); }

cax_BODY BlockBody() {
    Start();
    return WithCells(kernel_fixtures::make_block(0, 10));
}

cax_BODY CylinderBody() {
    Start();
    return WithCells(kernel_fixtures::make_cylinder(2, 5));
}

cax_BODY ConeBody() {
    Start();
    BODY* cone = nullptr;
    // The top radius of 0 closes the frustum to an apex at height 4.
    if (!api_make_frustum(4, 2, 2, 0, cone).ok()) return cax_BODY{nullptr};
    return WithCells(cone);
}

cax_BODY PartitionedBody() {
    Start();
    return cax_BODY{kernel_fixtures::make_partitioned_block()};
}

cax_BODY EnclosedBody() {
    Start();
    BODY* outer = kernel_fixtures::make_block(0, 10);
    BODY* inner = kernel_fixtures::make_cuboid(2, 2, 2);
    if (!outer || !inner) return cax_BODY{nullptr};
    // The cuboid is centred on the origin, so [-1, 1]^3 moved by 5 on each axis becomes [4, 6]^3.
    // The move has to come before the Boolean, while inner is still a body of its own.
    if (!api_apply_transf(inner, translate_transf(SPAvector(5, 5, 5))).ok()) return cax_BODY{nullptr};
    // The non-regularised union keeps the inner block's faces as walls inside the solid; a plain
    // UNION would absorb them and leave one cell. The result is in the second body, outer.
    if (!api_boolean(inner, outer, NONREG_UNION).ok()) return cax_BODY{nullptr};
    return WithCells(outer);
}

cax_BODY PlainBlockBody() {
    Start();
    return cax_BODY{kernel_fixtures::make_block(0, 10)};
}

cax_BODY RevolvedArcBody() {
    Start();
    EDGE* profile = nullptr;
    // The half ellipse has semi-axes 1 and 0.5 and runs from (4, 0, 0) to (2, 0, 0). It stays away
    // from the z axis, so the revolved face has no pole, and its open ends leave one direction
    // unclosed.
    if (!api_mk_ed_ellipse(SPAposition(3, 0, 0), SPAunit_vector(0, 1, 0), SPAvector(1, 0, 0), 0.5, 0.0, M_PI, profile)
             .ok())
        return cax_BODY{nullptr};
    BODY* wire = nullptr;
    if (!api_make_ewire(1, &profile, wire).ok()) return cax_BODY{nullptr};
    sweep_options opts;
    BODY* made = nullptr;
    if (!api_sweep_with_options(wire, SPAposition(0, 0, 0), SPAvector(0, 0, 1), 2 * M_PI, &opts, made).ok())
        return cax_BODY{nullptr};
    // The sweep may deliver a new body or leave made null; in that case the wire body itself
    // carries the result.
    return cax_BODY{made ? made : wire};
}

cax_BODY PlateWithBossBody() {
    Start();
    BODY* plate = kernel_fixtures::make_cuboid(10, 10, 2);
    BODY* boss = kernel_fixtures::make_cylinder(2, 3);
    // The boss starts at z = 0, inside the plate, and leaves it at z = 1. This overlap gives the
    // union a real intersection circle instead of two merely touching faces.
    if (!plate || !boss || !api_boolean(boss, plate, UNION).ok()) return cax_BODY{nullptr};
    return WithCells(plate);
}

cax_BODY SquareSheetBody() {
    Start();
    FACE* f = kernel_fixtures::polygon_face({SPAposition(0, 0, 0), SPAposition(10, 0, 0), SPAposition(10, 10, 0),
                                             SPAposition(0, 10, 0)});
    BODY* b = f ? get_owning_body(f) : nullptr;
    return cax_BODY{b};
}

cax_FACE TopFaceOf(cax_BODY body) {
    return cax_FACE{body.body ? kernel_fixtures::planar_face_with_normal(body.body, SPAunit_vector(0, 0, 1)) : nullptr};
}

cax_CELL FirstCellOf(cax_BODY body) {
    if (!body.body) return cax_CELL{nullptr};
    ENTITY_LIST in, cells;
    in.add(body.body);
    if (!api_ct_get_all_cells(in, cells).ok()) return cax_CELL{nullptr};
    // The list can hold cells of other kinds, so the type is tested before the cast.
    for (ENTITY* e : cells)
        if (is_CELL3D(e)) return cax_CELL{static_cast<CELL3D*>(e)};
    return cax_CELL{nullptr};
}

void DeleteBody(cax_BODY body) {
    if (body.body) api_del_entity(body.body);
}

}  // namespace face_cell
