/*
 * Starts the modeller, then wraps a new kernel cuboid in the handle type that the tests take.
 */
#include "brp_datum_body.h"

#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"

namespace brp_test {
cax_BODY DatumBody() {
    kernel_fixtures::start_modeller_with_attributes(false);
    return Cax(kernel_fixtures::make_cuboid(10, 20, 30));
}
}  // namespace brp_test
