/*
 * Builds small kernel bodies on demand and returns each in a handle. Those built here start the
 * modeller first, since kernel calls need it running; curved ones are forwarded to a shared
 * fixture. When a kernel step fails, the handle holds null, so callers test its body before use.
 */
#include "tri_bodies.h"

#include <vector>

#include "aci/impl/aci_AttribRegistry.h"
#include "acm/impl/acm_FacetManager.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/holed_plate.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace tri_test {

namespace {
BODY* Wire(const std::vector<SPAposition>& points) {
    BODY* body = nullptr;
    // n points give n - 1 straight edges, joined in list order and left open unless the last point
    // repeats the first.
    if (!api_make_wire(nullptr, static_cast<int>(points.size()), points.data(), body).ok()) return nullptr;
    return body;
}
}  // namespace

void Start() { kernel_fixtures::start_modeller_with_attributes(true); }

cax_BODY TwoSquareSheet() {
    Start();
    BODY* sheet = kernel_fixtures::make_square_sheet(2, 1);
    if (!sheet || !api_body_to_2d(sheet).ok()) return cax_BODY{nullptr};
    return cax_BODY{sheet};
}

cax_BODY ThreeEdgeWire() {
    Start();
    // Four points give three edges; the last climbs to z = 1, so the wire is not planar.
    return cax_BODY{Wire({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 1}})};
}

cax_BODY SheetAndWire() {
    cax_BODY sheet = TwoSquareSheet();
    cax_BODY wire = ThreeEdgeWire();
    // The wire goes into the sheet's body, so the sheet is what is returned; at y = 5 it stays
    // clear of the squares.
    if (!sheet.body || !wire.body || !api_combine_body(wire.body, sheet.body).ok()) return cax_BODY{nullptr};
    return sheet;
}

// The curved bodies are shared with the face triangulation suites.
cax_BODY Sphere() { return dtr_fixtures::Sphere(); }

cax_BODY Cone(bool cylinder) { return dtr_fixtures::Cone(cylinder); }

cax_BODY TorusPatch() { return dtr_fixtures::TorusPatch(); }

cax_BODY HoledPlate() {
    Start();
    return cax_BODY{kernel_fixtures::make_plate_with_holes(1)};
}

cax_BODY TiltedHoledPlate() {
    Start();
    BODY* plate = kernel_fixtures::make_plate_with_holes(1);
    if (!plate || !api_apply_transf(plate, rotate_transf(0.7, SPAvector(1, 2, 3))).ok()) return cax_BODY{nullptr};
    return cax_BODY{plate};
}

}  // namespace tri_test
