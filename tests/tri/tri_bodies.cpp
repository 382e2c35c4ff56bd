#include "tri_bodies.h"

#include <vector>

#include "aci/impl/aci_AttribRegistry.h"
#include "acm/impl/acm_FacetManager.h"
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
    return cax_BODY{Wire({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 1}})};
}

cax_BODY SheetAndWire() {
    cax_BODY sheet = TwoSquareSheet();
    cax_BODY wire = ThreeEdgeWire();
    if (!sheet.body || !wire.body || !api_combine_body(wire.body, sheet.body).ok()) return cax_BODY{nullptr};
    return sheet;
}

cax_BODY Sphere() {
    Start();
    BODY* body = nullptr;
    if (!api_make_sphere(2.0, body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

cax_BODY Cone(bool cylinder) {
    Start();
    BODY* body = nullptr;
    if (!api_make_frustum(2.0, 1.0, 1.0, cylinder ? 1.0 : 0.0, body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

cax_BODY TorusPatch() {
    Start();
    FACE* face = nullptr;
    if (!api_make_trface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 3.0, 2.0, SPAposition(5, 0, 0), 0.0,
                         M_PI / 2, 0.0, M_PI / 2, face)
             .ok())
        return cax_BODY{nullptr};
    FACE* faces[1] = {face};
    BODY* body = nullptr;
    if (!api_mk_by_faces(nullptr, 1, faces, body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}

cax_BODY HoledPlate() {
    Start();
    return cax_BODY{kernel_fixtures::make_plate_with_holes(1)};
}

}  // namespace tri_test
