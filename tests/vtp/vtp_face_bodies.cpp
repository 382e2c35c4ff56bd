/*
 * Builds the kernel bodies that the virtual-face tests run on and hands them out as flat-interface
 * handles. Each builder starts the modeller before it makes its body, and a body that could not be
 * made comes back as a null handle. The split block and the cone get their cells attached here;
 * the grid, comb and strip sheets are wrapped just as their fixtures return them.
 */
#include "vtp_face_bodies.h"

#include <cmath>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "fixtures/vtp_bodies.h"
#include "fixtures/vtp_grid_bodies.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace vtp_face_bodies {
namespace {

void Start() { kernel_fixtures::start_modeller_with_attributes(true); }

// A null body and a failed cell attachment both end as a null handle, so callers have one thing to
// check.
cax_BODY WithCells(BODY* body) {
    if (!body || !api_ct_attach(body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

void MarkSoft(ENTITY* entity) {
    int id = 1;
    cax_IntArray ids{1, &id};
    cax_ENTITY e{entity};
    cax_VirtualTopoProp_FirstCreation(&e, &ids, 1, 6, 11, 1, 1);
}

}  // namespace

cax_BODY TopSplit(double dy, double dz, bool soft) {
    Start();
    BODY* body = kernel_fixtures::make_block_top_split(false);
    if (!body) return cax_BODY{nullptr};
    // A zero move applies no transform, so the body may have none; the frame below then falls back
    // to the identity.
    if ((dy != 0.0 || dz != 0.0) && !api_apply_transf(body, translate_transf(SPAvector(0, dy, dz))).ok())
        return cax_BODY{nullptr};
    if (soft) {
        ENTITY_LIST edges;
        api_get_edges(body, edges);
        // Edge positions are in the body's own frame.
        const SPAtransf frame = body->transform() ? body->transform()->transform() : SPAtransf();
        for (ENTITY* e : edges) {
            EDGE* edge = static_cast<EDGE*>(e);
            // The move has no x part, so the split stays at x = 3. Heights are compared end to
            // end, not with 10: a dz of 5 puts both ends at 15.
            const SPAposition s = edge->start_pos() * frame, t = edge->end_pos() * frame;
            // The only edge at x = 3 that keeps its height.
            if (std::abs(s.x() - 3) < 1e-9 && std::abs(t.x() - 3) < 1e-9 && std::abs(s.z() - t.z()) < 1e-9) {
                MarkSoft(edge);
                MarkSoft(edge->start());
                MarkSoft(edge->end());
            }
        }
    }
    return WithCells(body);
}

cax_BODY Cone() {
    Start();
    BODY* cone = nullptr;
    // Equal base radii of 2 make the base a circle, and the top radius of 0 closes the side into
    // the apex.
    if (!api_make_frustum(4, 2, 2, 0, cone).ok()) return cax_BODY{nullptr};
    return WithCells(cone);
}

cax_BODY GridPlate(int n, double c) {
    Start();
    return cax_BODY{kernel_fixtures::make_grid_plate(n, c)};
}

cax_BODY CombPlate(int n) {
    Start();
    return cax_BODY{kernel_fixtures::make_comb_plate(n)};
}

cax_BODY AreaStrips() {
    Start();
    return cax_BODY{kernel_fixtures::make_area_strips()};
}

}  // namespace vtp_face_bodies
