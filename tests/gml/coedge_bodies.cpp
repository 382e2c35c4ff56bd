/*
 * Builds small kernel bodies of known dimensions for the tests and wraps the kernel operations
 * performed on them. The solids go through Settled, which normalises the placement before cells
 * are attached; the wire and the sheets skip that step. A builder reports a failed kernel step by
 * returning null. Start has to run first, because the modeller must be up before bodies can be
 * made.
 */
#include "coedge_bodies.h"

#include <cmath>

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/vtp_bodies.h"
#include "fixtures/model_start.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"

namespace coedge_test {

namespace {

// Passes a null body straight through, so builders can hand over a fixture's result unchecked.
BODY* Settled(BODY* body, bool cells) {
    if (!body) return nullptr;
    // The flat interface answers in the body's own frame: fold the placement into the geometry.
    if (!api_change_body_trans(body, nullptr).ok()) return nullptr;
    if (cells && !api_ct_attach(body).ok()) return nullptr;
    return body;
}

std::vector<ENTITY*> ToVector(const ENTITY_LIST& list) {
    std::vector<ENTITY*> out;
    for (ENTITY* e : list) out.push_back(e);
    return out;
}

}  // namespace

void Start() { kernel_fixtures::start_modeller_with_attributes(false); }

BODY* Block() { return Settled(kernel_fixtures::make_block(0, 10), true); }

BODY* LBlock() {
    BODY* blank = kernel_fixtures::make_block(0, 10);
    BODY* tool = kernel_fixtures::make_cuboid(5, 5, 20);
    // For a cuboid centred on the origin, the shift puts the tool at 7.5 +/- 2.5 = [5, 10] in x
    // and y and at 5 +/- 10 = [-5, 15] in z. It overshoots the block at both ends, so the cut has
    // no coincident faces at z = 0 or z = 10.
    if (!blank || !tool || !api_apply_transf(tool, translate_transf(SPAvector(7.5, 7.5, 5))).ok()) return nullptr;
    if (!api_subtract(tool, blank).ok()) return nullptr;
    return Settled(blank, true);
}

BODY* PartitionedBlock() { return Settled(kernel_fixtures::make_partitioned_block(), true); }

BODY* BlockWithSeams() { return Settled(kernel_fixtures::make_block_with_seams(), true); }

BODY* Cone() {
    BODY* b = nullptr;
    if (!api_make_frustum(3, 2, 2, 0, b).ok()) return nullptr;
    return Settled(b, true);
}

BODY* Cylinder() { return Settled(kernel_fixtures::make_cylinder(2, 5), true); }

BODY* SplitCylinder() {
    BODY* b = kernel_fixtures::make_cylinder(2, 5);
    if (!b) return nullptr;
    // Split before Settled, so that the cell is attached with the half faces already in place.
    sg_split_periodic_faces(b);
    return Settled(b, true);
}

BODY* Wire(const std::vector<Xyz>& points) {
    std::vector<SPAposition> p;
    for (const Xyz& q : points) p.emplace_back(q.x, q.y, q.z);
    BODY* body = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), body).ok()) return nullptr;
    return body;
}

BODY* Sheet() {
    FACE* face = nullptr;
    if (!api_face_plane(SPAposition(5, 5, 0), 10, 10, nullptr, face).ok()) return nullptr;
    BODY* body = nullptr;
    if (!api_mk_by_faces(nullptr, 1, &face, body).ok()) return nullptr;
    return api_body_to_2d(body).ok() ? body : nullptr;
}

BODY* SeamedSheet() { return kernel_fixtures::make_seamed_sheet(); }

void Delete(BODY* body) {
    if (body) api_del_entity(body);
}

std::vector<ENTITY*> Vertices(BODY* body) {
    ENTITY_LIST list;
    api_get_vertices(body, list);
    return ToVector(list);
}

std::vector<ENTITY*> Coedges(BODY* body) {
    ENTITY_LIST list;
    api_get_coedges(body, list);
    return ToVector(list);
}

std::vector<ENTITY*> Faces(BODY* body) {
    ENTITY_LIST list;
    api_get_faces(body, list);
    return ToVector(list);
}

std::vector<ENTITY*> Cells(BODY* body) {
    ENTITY_LIST in, cells;
    in.add(body);
    api_ct_get_all_cells(in, cells);
    std::vector<ENTITY*> out;
    for (ENTITY* e : cells)
        if (is_CELL3D(e)) out.push_back(e);
    return out;
}

bool MakeFirstEdgeTolerant(BODY* body, double tolerance) {
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    TEDGE* t = nullptr;
    // The count is tested first, so a body without edges gives false and edges[0] is not read from
    // an empty list.
    return edges.count() > 0 && api_replace_edge_with_tedge(static_cast<EDGE*>(edges[0]), t, tolerance).ok();
}

bool MoveGeometry(BODY* body, double dx, double dy, double dz) {
    return api_transform_entity(body, translate_transf(SPAvector(dx, dy, dz))).ok();
}

bool MoveGeometryThenRollBack(BODY* body, double dx, double dy, double dz) {
    api_bb_begin();
    const bool moved = MoveGeometry(body, dx, dy, dz);
    // Ending the bracket with a failed outcome is what makes the kernel undo the move. The result
    // was saved beforehand, so true means that the move worked, not that it lasted.
    api_bb_end(outcome(kernel_err::BAD_STATE));
    return moved;
}

void MarkFacetingFailed(ENTITY* entity) { aci_Face::MarkFacetingAttempted(entity, false); }

}  // namespace coedge_test
