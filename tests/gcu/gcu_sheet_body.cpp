// The two-sided sheet of the command writer's suites (kernel side, apart from the model's headers).
#include "aci/impl/aci_Handles.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/kernel_api.h"

namespace gcu_command {
cax_BODY SheetBody() {
    kernel_fixtures::start_modeller_with_attributes(true);
    // A sheet as the kernel makes it bounds material on one side; made two-dimensional, it is
    // open on both.
    BODY* sheet = kernel_fixtures::make_square_sheet(1, 1);
    if (!sheet || !api_body_to_2d(sheet).ok()) return cax_BODY{nullptr};
    return Cax(sheet);
}
}  // namespace gcu_command
