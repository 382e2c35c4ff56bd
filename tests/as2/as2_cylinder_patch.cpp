/*
 * Makes a single conical face, wraps it in a new body, then clears the body's transform.
 */
#include "as2_cylinder_patch.h"

#include "fixtures/mut_face_bodies.h"
#include "kernel/kernel_api.h"

BODY* As2CylinderPatch(double radius, double sweep, double height) {
    mut_test::Start();
    FACE* face = nullptr;
    // Sine 0 and cosine 1 of the half-angle turn the cone into a cylinder.
    if (!api_make_cnface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(radius, 0, 0), 1.0, 0.0, 1.0, 0,
                         sweep, height, face)
             .ok())
        return nullptr;
    BODY* body = nullptr;
    if (!api_mk_by_faces(nullptr, 1, &face, body).ok()) return nullptr;
    return api_change_body_trans(body, nullptr).ok() ? body : nullptr;
}
