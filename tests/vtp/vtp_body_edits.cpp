/*
 * Builds kernel bodies and edits them in place for callers that hold them only as cax_ handles,
 * casting the stored pointer back to its kernel type on the way in. Failure comes back as false or
 * as a handle with a null body. The moves and cutting tools have their transforms worked into the
 * geometry, so later coordinates can be read directly from it. Virtual topology attributes are
 * copied out into a plain Mark, which keeps the attribute class out of the caller's hands.
 */
#include "vtp_body_edits.h"

#include "aci/impl/aci_VirtualTopoProp.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/save_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace vtp_edits {

bool Translate(cax_BODY body, double dx, double dy, double dz) {
    auto* b = static_cast<BODY*>(body.body);
    // Applying the transform only changes the one stored on the body. Replacing it with null then
    // rewrites the geometry so the shape stays where it was moved to, which matters to code that
    // reads raw vertex coordinates, such as MakePartnersRunAlike.
    return b && api_apply_transf(b, translate_transf(SPAvector(dx, dy, dz))).ok() &&
           api_change_body_trans(b, nullptr).ok();
}

bool CutHole(cax_BODY body, int axis, double x, double y, double z, double radius) {
    auto* blank = static_cast<BODY*>(body.body);
    BODY* tool = nullptr;
    // Equal radii at both ends make the frustum a straight cylinder.
    if (!blank || !api_make_frustum(100.0, radius, radius, radius, tool).ok() || !tool) return false;
    // Along z from -50 to 50, then turned onto the axis and moved to the point.
    SPAtransf t = translate_transf(SPAvector(0, 0, -50));
    // Transforms combine from left to right, so the turn must come before the move to the point;
    // the other way round it would swing the hole's centre about the origin. Axis 0 gives x, 1
    // gives y, and any other value leaves the tool along z.
    if (axis == 0) t = t * rotate_transf(M_PI / 2, SPAvector(0, 1, 0));
    if (axis == 1) t = t * rotate_transf(M_PI / 2, SPAvector(1, 0, 0));
    t = t * translate_transf(SPAvector(x, y, z));
    if (!api_apply_transf(tool, t).ok() || !api_change_body_trans(tool, nullptr).ok()) return false;
    // Without the kernel's merging of faces on one surface, which would join the split faces.
    option_header* merge = find_option("merge");
    if (merge) merge->push(0);
    // The result is held rather than returned at once so that the option is popped on failure too;
    // otherwise merging would stay off for later operations. The subtraction changes the blank in
    // place and uses up the tool.
    const bool ok = api_subtract(tool, blank).ok();
    if (merge) merge->pop();
    return ok;
}

cax_BODY PartitionedBlockBody() { return Cax(kernel_fixtures::make_partitioned_block()); }
cax_BODY CylinderBody() { return Cax(kernel_fixtures::make_cylinder(2.0, 5.0)); }

// Finds the first edge joining the two points, in either direction, and gives its partner coedge
// the same sense as its own. Returns false when no such edge has a second coedge.
bool MakePartnersRunAlike(cax_BODY body, double fx, double fy, double fz, double tx, double ty, double tz) {
    ENTITY_LIST edges;
    api_get_edges(static_cast<BODY*>(body.body), edges);
    const SPAposition from(fx, fy, fz), to(tx, ty, tz);
    for (ENTITY* e : edges) {
        EDGE* edge = static_cast<EDGE*>(e);
        const SPAposition a = edge->start()->geometry()->coords(), b = edge->end()->geometry()->coords();
        const bool match = (distance_to_point(a, from) < 1e-6 && distance_to_point(b, to) < 1e-6) ||
                           (distance_to_point(a, to) < 1e-6 && distance_to_point(b, from) < 1e-6);
        COEDGE* c = edge->coedge();
        if (!match || !c || !c->partner() || c->partner() == c) continue;
        // On a well-formed solid the two coedges of an edge run opposite ways. Only the sense flag
        // changes here, so the geometry and the loop links no longer agree with it.
        c->partner()->set_sense(c->sense());
        return true;
    }
    return false;
}

cax_BODY TwoBlocksBody() {
    BODY* a = kernel_fixtures::make_block(0, 4);
    BODY* b = kernel_fixtures::make_block(6, 10);
    // The union is left in the second argument and the first is used up, so a is the body to hand
    // back.
    if (!a || !b || !api_unite(b, a).ok()) return cax_BODY{nullptr};
    return Cax(a);
}

// The y and z ranges reach 1 beyond a body lying within 0 to 10, so the slab cuts right through it
// without tool faces coinciding with its sides.
bool CutSlab(cax_BODY body, double x0, double x1) { return CutBox(body, x0, x1, -1, 11, -1, 11); }

bool CutBox(cax_BODY body, double x0, double x1, double y0, double y1, double z0, double z1) {
    auto* blank = static_cast<BODY*>(body.body);
    BODY* tool = nullptr;
    if (!blank || !api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, tool).ok() || !tool) return false;
    // The cuboid is made centred on the origin, so it is moved by the midpoint of each range: x
    // from 2 to 5 gives a width of 3 and a shift of 3.5.
    const SPAvector centre((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    if (!api_apply_transf(tool, translate_transf(centre)).ok() ||
        !api_change_body_trans(tool, nullptr).ok())
        return false;
    option_header* merge = find_option("merge");
    if (merge) merge->push(0);
    const bool ok = api_subtract(tool, blank).ok();
    if (merge) merge->pop();
    return ok;
}

cax_BODY ThroughSaveFile(cax_BODY body) {
    ENTITY_LIST list;
    list.add(static_cast<BODY*>(body.body));
    const std::string data = kernel_fixtures::save_entities(list, true);
    ENTITY_LIST back;
    // Anything but exactly one restored entity counts as failure. The body returned is a new one,
    // and the input is not deleted here.
    if (data.empty() || !kernel_fixtures::restore_entities(data, true, back).ok() || back.count() != 1)
        return cax_BODY{nullptr};
    return Cax(static_cast<BODY*>(back[0]));
}

Mark MarkOf(cax_ENTITY entity) {
    Mark m;
    const aci_VirtualTopoProp* p = aci_VirtualTopoProp::Find(static_cast<ENTITY*>(entity.entity));
    // Without the attribute the default Mark is returned, so callers should check found before
    // reading the other fields.
    if (!p) return m;
    m.found = true;
    m.featureId = p->GetFeatureId(0);
    m.splitRule = p->SplitRule();
    m.mergeRule = p->MergeRule();
    m.propertyKind = p->PropertyKind();
    m.dominance = static_cast<int>(p->DominanceLevel());
    m.kind = p->GetVirtTopoKind();
    return m;
}

}  // namespace vtp_edits
