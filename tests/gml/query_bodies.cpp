/*
 * Builds small kernel bodies and runs single kernel steps, handing every body around as a
 * cax_BODY. Each builder calls face_cell::Start() before any modelling and turns a refused kernel
 * call into a null handle, which DisplaceVertex and DeleteBody accept.
 */
#include "query_bodies.h"

#include "face_cell_bodies.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace query_test {

cax_BODY CuboidWithCell(double x, double y, double z) {
    face_cell::Start();
    BODY* b = kernel_fixtures::make_cuboid(x, y, z);
    // For a 10 x 4 x 2 block the shift is (5, 2, 1), half of each size. The transform is folded
    // into the geometry before the cell is attached.
    if (!b || !api_apply_transf(b, translate_transf(SPAvector(x / 2, y / 2, z / 2))).ok() ||
        !api_change_body_trans(b, nullptr).ok() || !api_ct_attach(b).ok())
        return cax_BODY{nullptr};
    return cax_BODY{b};
}

cax_BODY Wire(const std::vector<Xyz>& points) {
    face_cell::Start();
    std::vector<SPAposition> p;
    for (const Xyz& q : points) p.emplace_back(q.x, q.y, q.z);
    BODY* body = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

cax_BODY SheetAndWire() {
    face_cell::Start();
    BODY* sheet = kernel_fixtures::make_square_sheet(2, 1);
    cax_BODY wire = Wire({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 1}});
    // The wire's lump moves into the sheet body, so only the sheet's handle is returned.
    if (!sheet || !wire.body || !api_body_to_2d(sheet).ok() || !api_combine_body(wire.body, sheet).ok())
        return cax_BODY{nullptr};
    return cax_BODY{sheet};
}

bool DisplaceVertex(cax_BODY body) {
    if (!body.body) return false;
    ENTITY_LIST vertices;
    api_get_vertices(body.body, vertices);
    if (vertices.count() == 0) return false;
    VERTEX* v = static_cast<VERTEX*>(vertices[0]);
    const SPAposition p = v->position();
    // Writes the point directly and leaves the edge curves as they are.
    v->geometry()->set_coords(SPAposition(p.x() + 0.05, p.y(), p.z()));
    return true;
}

void RaiseCheckError(int error) { api_set_int_option("check_raise_error", error); }

void DeleteBody(cax_BODY body) {
    if (body.body) api_del_entity(body.body);
}

}  // namespace query_test
