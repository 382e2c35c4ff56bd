/*
 * Builds small kernel bodies for the seeding tests and applies the model changes they need: seeds,
 * edge splits and deletion. Each builder starts the modeller itself before its first kernel call,
 * so a test can build a body without setup of its own. The wire builders make one edge and pass it
 * through a shared helper that turns it into a body. Where a kernel step is checked and fails, the
 * caller gets a handle holding a null body, not an exception. The seed and split functions don't
 * start the modeller; they work on entities of an existing body.
 */
#include "dns_bodies.h"

#include <cmath>
#include <vector>

#include "acm/impl/acm_caxMeshProps.h"
#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_CallFrame.h"
#include "acm/impl/acm_FacetManager.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "cax/impl/cax_Enums.h"
#include "fixtures/cell_grid_fixtures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/ops_bool/bool_api.h"
#include "fixtures/model_start.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"
#include "kernel/geometry.h"

namespace dns_test {

void Start() { kernel_fixtures::start_modeller_with_attributes(true); }

namespace {

cax_BODY WireOf(EDGE* edge) {
    if (!edge) return cax_BODY{nullptr};
    BODY* body = nullptr;
    if (!api_make_ewire(1, &edge, body).ok()) return cax_BODY{nullptr};
    return CaxBody(body);
}

// Lets callers pass either a coedge or its edge; an entity of another kind, or null, gives null.
EDGE* EdgeOf(ENTITY* e) {
    if (!e) return nullptr;
    if (is_COEDGE(e)) return static_cast<COEDGE*>(e)->edge();
    return is_EDGE(e) ? static_cast<EDGE*>(e) : nullptr;
}

}  // namespace

cax_BODY LineWire(const double a[3], const double b[3]) {
    Start();
    EDGE* e = nullptr;
    if (!api_mk_ed_line(SPAposition(a[0], a[1], a[2]), SPAposition(b[0], b[1], b[2]), e).ok()) return cax_BODY{nullptr};
    return WireOf(e);
}

cax_BODY ArcWire(double radius, double a0, double a1) {
    Start();
    EDGE* e = nullptr;
    // Ratio 1.0 makes the ellipse a circle, and angle 0 lies on the positive x axis. Radius 12.5
    // from 0 to 1.2 radians gives an arc of length 15.
    if (!api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(radius, 0, 0), 1.0, a0, a1, e).ok())
        return cax_BODY{nullptr};
    return WireOf(e);
}

cax_BODY SplineWire(const double* points, int n) {
    Start();
    std::vector<SPAposition> pts;
    // The array is read flat, so it must hold 3 * n doubles.
    for (int i = 0; i < n; ++i) pts.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    EDGE* e = nullptr;
    if (!api_mk_ed_cubic(n, pts.data(), SPAvector(0, 0, 0), SPAvector(0, 0, 0), 0.0, e).ok()) return cax_BODY{nullptr};
    return WireOf(e);
}

cax_BODY Cuboid(double x, double y, double z) {
    Start();
    return CaxBody(kernel_fixtures::make_cuboid(x, y, z));
}

cax_BODY PartitionedBlock() {
    Start();
    return CaxBody(kernel_fixtures::make_partitioned_block());
}

cax_BODY Cylinder(double radius, double height) {
    Start();
    return CaxBody(kernel_fixtures::make_cylinder(radius, height));
}

cax_BODY SquareSheet(int nx, int ny) {
    Start();
    BODY* body = kernel_fixtures::make_square_sheet(nx, ny);
    if (!body) return cax_BODY{nullptr};
    // Sheet faces: both sides outside material.
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // The setters change the faces directly rather than through an api call, so they run inside a
    // modify bracket.
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* f : faces) {
            static_cast<FACE*>(f)->set_sides(DOUBLE_SIDED);
            static_cast<FACE*>(f)->set_cont(BOTH_OUTSIDE);
        }
    });
    return CaxBody(body);
}

cax_BODY CellGrid(int n) {
    Start();
    return CaxBody(kernel_fixtures::make_cell_grid(n));
}

cax_BODY Tube(double outer, double inner, double height) {
    Start();
    BODY* body = kernel_fixtures::make_cylinder(outer, height);
    BODY* hole = kernel_fixtures::make_cylinder(inner, height + 2.0);
    // The hole is 2 longer than the tube and moved down by 1, so it sticks out at both ends and no
    // end faces coincide in the subtraction: for height 5 it runs from z = -1 to 6.
    if (!body || !hole || !api_apply_transf(hole, translate_transf(SPAvector(0, 0, -1))).ok()) return cax_BODY{nullptr};
    return api_boolean(hole, body, SUBTRACTION).ok() ? CaxBody(body) : cax_BODY{nullptr};
}

cax_BODY Hemisphere(double radius) {
    Start();
    BODY* b = nullptr;
    if (!api_make_sphere(radius, b).ok()) return cax_BODY{nullptr};
    BODY* below = kernel_fixtures::make_cuboid(4 * radius, 4 * radius, 4 * radius);
    // The cuboid starts centred on the origin; moved down by half its height it fills z = -4r to 0
    // and reaches 2r sideways, so subtracting it removes exactly the lower half of the sphere.
    if (!below || !api_apply_transf(below, translate_transf(SPAvector(0, 0, -2 * radius))).ok()) return cax_BODY{nullptr};
    return api_boolean(below, b, SUBTRACTION).ok() ? CaxBody(b) : cax_BODY{nullptr};
}

cax_BODY HalfEllipsePrism(double a, double h) {
    Start();
    return CaxBody(kernel_fixtures::half_ellipse_prism(a, h));
}

cax_BODY Cone(double radius, double height) {
    Start();
    BODY* b = nullptr;
    // A top radius of 0 closes the frustum to an apex.
    return api_make_frustum(height, radius, radius, 0.0, b).ok() ? CaxBody(b) : cax_BODY{nullptr};
}

int SetEdgeSeed(cax_ENTITY entity, const cax_SeedControls& seed) {
    EDGE* edge = EdgeOf(entity.entity);
    // An earlier seed is removed first, so a test can seed the same edge repeatedly, as when it
    // tries several sizes in a loop.
    acm_MeshPropUtils().DeleteEdgeSeedProp(edge);
    cax_ENTITY h = CaxEntity(edge);
    int id = 7;
    cax_IntArray ids{1, &id};
    return cax_EdgeSeedPropFirstCreation(&h, &ids, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed);
}

int SetPartSeed(cax_BODY body, double size, double sag, double minSizeFactor) {
    return cax_PartSeedPropFirstCreation(&body, 3, size, sag, minSizeFactor, SEED_FREE);
}

bool SplitEdge(cax_ENTITY entity, const double point[3]) {
    EDGE* edge = EdgeOf(entity.entity);
    if (!edge) return false;
    EDGE* piece = nullptr;
    const outcome o = aci_InModifyBracket([&](outcome& result) {
        VERTEX* v = new VERTEX(new APOINT(SPAposition(point[0], point[1], point[2])));
        result = api_split_edge_at_vertex(edge, v, piece);
    });
    // Success needs both a good outcome and a new piece of edge.
    return o.ok() && piece;
}

void DeleteBody(cax_BODY body) {
    // A null handle from a failed builder is ignored.
    if (body.body) api_del_entity(body.body);
}

}  // namespace dns_test
