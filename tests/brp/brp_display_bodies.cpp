// The kernel bodies of the display fixtures (kernel headers stay in this file: the kernel's
// entity-type constants clash with the model's component kinds).
#include "aci/impl/aci_Handles.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace brp_display {

cax_BODY LBlockBody() {
    BODY* blank = kernel_fixtures::make_block(0, 10);
    BODY* tool = kernel_fixtures::make_cuboid(5, 5, 20);
    // The cuboid is made centred on the origin, so the shift puts it at x and y in [5, 10] and z
    // in [-5, 15]. It stands 5 beyond the block at both ends in z, so the cut goes right through.
    if (!blank || !tool || !api_apply_transf(tool, translate_transf(SPAvector(7.5, 7.5, 5))).ok()) return cax_BODY{nullptr};
    // The subtraction leaves its result in the second argument, so blank is the body to return. A
    // null transform then makes the body's own transform the identity without moving the body.
    if (!api_subtract(tool, blank).ok() || !api_change_body_trans(blank, nullptr).ok()) return cax_BODY{nullptr};
    return Cax(blank);
}

cax_BODY SheetBody(int nx, int ny) {
    BODY* sheet = kernel_fixtures::make_square_sheet(nx, ny);
    if (!sheet || !api_change_body_trans(sheet, nullptr).ok()) return cax_BODY{nullptr};
    return Cax(sheet);
}

cax_BODY TurnedBody() {
    BODY* cylinder = kernel_fixtures::make_cylinder(4, 5);
    BODY* frustum = nullptr;
    // Raising the frustum by the cylinder's height of 5 joins the two ends of radius 4 and puts
    // the narrow end at 5 + 3 = 8.
    if (!cylinder || !api_make_frustum(3, 4, 4, 2, frustum).ok() ||
        !api_apply_transf(frustum, translate_transf(SPAvector(0, 0, 5))).ok())
        return cax_BODY{nullptr};
    BODY* plate = kernel_fixtures::make_cuboid(10, 10, 1);
    // Centred, the plate spans z in [-0.5, 0.5]; half a unit down puts its top at z = 0, against
    // the cylinder's base.
    if (!plate || !api_apply_transf(plate, translate_transf(SPAvector(0, 0, -0.5))).ok()) return cax_BODY{nullptr};
    if (!api_unite(frustum, cylinder).ok() || !api_unite(plate, cylinder).ok() ||
        !api_change_body_trans(cylinder, nullptr).ok())
        return cax_BODY{nullptr};
    return Cax(cylinder);
}

cax_ENTITY EdgeEntity(cax_EDGE edge) { return CaxEntity(Acis(&edge)); }

}  // namespace brp_display
