#include "gml_model_test_util.h"

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "acm/impl/acm_FacetManager.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace gml_test {

void Start() {
    kernel_fixtures::start_modeller();
    static const bool registered = [] {
        aci_RegisterAttributeRestoreDefs();
        acm_InstallFacetManager();
        return true;
    }();
    (void)registered;
}

cax_BODY Block() { return Cax(kernel_fixtures::make_block(0, 10)); }

cax_BODY Cuboid(double x, double y, double z) { return Cax(kernel_fixtures::make_cuboid(x, y, z)); }

cax_BODY BlockWithSeams() { return Cax(kernel_fixtures::make_block_with_seams()); }

cax_BODY SquareSheet(int nx, int ny) {
    ENTITY_LIST pieces;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            FACE* f = kernel_fixtures::polygon_face({SPAposition(i, j, 0), SPAposition(i + 1, j, 0),
                                                     SPAposition(i + 1, j + 1, 0), SPAposition(i, j + 1, 0)});
            if (!f) return Cax(static_cast<BODY*>(nullptr));
            pieces.add(f->shell()->lump()->body());
        }
    if (nx * ny == 1) return Cax(static_cast<BODY*>(pieces.first()));
    ENTITY_LIST out, created;
    if (!api_stitch(pieces, out, created).ok() || out.count() != 1) return Cax(static_cast<BODY*>(nullptr));
    return Cax(static_cast<BODY*>(out.first()));
}

bool ImprintQuad(cax_BODY body, const double c[4][3]) {
    std::vector<SPAposition> corners;
    for (int i = 0; i < 4; ++i) corners.emplace_back(c[i][0], c[i][1], c[i][2]);
    FACE* face = kernel_fixtures::polygon_face(corners);
    if (!face) return false;
    BODY* tool = face->shell()->lump()->body();
    const bool ok = api_imprint(tool, Acis(&body)).ok();
    api_del_entity(tool);
    return ok;
}

bool MergeTopSeam(cax_BODY body) {
    std::vector<EDGE*> across = kernel_fixtures::top_edges_across(Acis(&body));
    if (across.size() != 3) return false;
    ENTITY_LIST coedges;
    coedges.add(across[1]->coedge());
    return aci_DeleteEdges(coedges, true);
}

void DeleteBody(cax_BODY body) {
    if (body.body) api_del_entity(Acis(&body));
}

}  // namespace gml_test
