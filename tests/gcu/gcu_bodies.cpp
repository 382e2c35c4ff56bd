/*
 * Builds small kernel bodies for tests and returns them as flat-interface handles. Each function
 * starts the modeller before it builds, and a failed kernel call comes back as a null handle,
 * which the caller has to check.
 */
#include "gcu_bodies.h"

#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/kernel_api.h"

namespace gcu_test {
cax_BODY SheetBody() {
    kernel_fixtures::start_modeller_with_attributes(true);
    BODY* sheet = kernel_fixtures::make_square_sheet(1, 1);
    // The null test comes first, so a sheet that was not made never reaches api_body_to_2d.
    if (!sheet || !api_body_to_2d(sheet).ok()) return cax_BODY{nullptr};
    return Cax(sheet);
}
cax_BODY WireBody() {
    kernel_fixtures::start_modeller_with_attributes(true);
    const SPAposition points[2] = {SPAposition(0, 0, 0), SPAposition(5, 0, 0)};
    BODY* wire = nullptr;
    if (!api_make_wire(nullptr, 2, points, wire).ok()) return cax_BODY{nullptr};
    return Cax(wire);
}
}  // namespace gcu_test

namespace gcu_test {
cax_BODY CylinderBody() {
    kernel_fixtures::start_modeller_with_attributes(true);
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    return cylinder ? Cax(cylinder) : cax_BODY{nullptr};
}
}  // namespace gcu_test
