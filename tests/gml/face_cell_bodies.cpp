#include "face_cell_bodies.h"

#include "aci/impl/aci_AttribRegistry.h"
#include "acm/impl/acm_FacetManager.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace face_cell {

namespace {
cax_BODY WithCells(BODY* body) {
    if (!body || !api_ct_attach(body).ok()) return cax_BODY{nullptr};
    return cax_BODY{body};
}
}  // namespace

void Start() {
    kernel_fixtures::start_modeller();
    static const bool registered = [] {
        aci_RegisterAttributeRestoreDefs();
        acm_InstallFacetManager();   // faces get display meshes
        return true;
    }();
    (void)registered;
}

cax_BODY BlockBody() {
    Start();
    return WithCells(kernel_fixtures::make_block(0, 10));
}

cax_BODY ConeBody() {
    Start();
    BODY* cone = nullptr;
    if (!api_make_frustum(4, 2, 2, 0, cone).ok()) return cax_BODY{nullptr};
    return WithCells(cone);
}

cax_BODY PartitionedBody() {
    Start();
    return cax_BODY{kernel_fixtures::make_partitioned_block()};
}

cax_BODY EnclosedBody() {
    Start();
    BODY* outer = kernel_fixtures::make_block(0, 10);
    BODY* inner = kernel_fixtures::make_cuboid(2, 2, 2);
    if (!outer || !inner) return cax_BODY{nullptr};
    if (!api_apply_transf(inner, translate_transf(SPAvector(5, 5, 5))).ok()) return cax_BODY{nullptr};
    if (!api_boolean(inner, outer, NONREG_UNION).ok()) return cax_BODY{nullptr};
    return WithCells(outer);
}

cax_BODY PlainBlockBody() {
    Start();
    return cax_BODY{kernel_fixtures::make_block(0, 10)};
}

cax_FACE TopFaceOf(cax_BODY body) {
    return cax_FACE{body.body ? kernel_fixtures::planar_face_with_normal(body.body, SPAunit_vector(0, 0, 1)) : nullptr};
}

void DeleteBody(cax_BODY body) {
    if (body.body) api_del_entity(body.body);
}

}  // namespace face_cell
