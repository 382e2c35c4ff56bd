/*
 * Starts the fixtures before calling the kernel and returns each new body as a handle.
 */
#include "brp_script_bodies.h"

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/vtp_models.h"

namespace brp_script {

cax_BODY Cylinder() {
    vtp_fixtures::Start();
    return CaxBody(kernel_fixtures::make_cylinder(2.0, 5.0));
}

cax_BODY UnitCube(bool atOrigin) {
    vtp_fixtures::Start();
    cax_BODY body = CaxBody(kernel_fixtures::make_cuboid(1, 1, 1));
    if (atOrigin) {
        // The cube is made centred, so 0.5 in the last column of each row moves [-0.5, 0.5] to [0,
        // 1].
        cax_Transform shift{{{1, 0, 0, 0.5}, {0, 1, 0, 0.5}, {0, 0, 1, 0.5}, {0, 0, 0, 1}}};
        cax_Body_Transform(&body, &shift);
    }
    return body;
}

}  // namespace brp_script
