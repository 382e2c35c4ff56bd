/*
 * Builds and alters the kernel bodies that the model tests work on. Shapes come from the shared
 * kernel fixtures and leave as plain handles; going the other way, a handle is turned back into a
 * kernel object for an imprint, a merge or a deletion. The modeller must have been started before
 * a body is made.
 */
#include "gml_model_test_util.h"

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "acm/impl/acm_FacetManager.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

namespace gml_modeltest {

void Start() { kernel_fixtures::start_modeller_with_attributes(true); }

cax_BODY Block() { return Cax(kernel_fixtures::make_block(0, 10)); }

cax_BODY Cuboid(double x, double y, double z) { return Cax(kernel_fixtures::make_cuboid(x, y, z)); }

cax_BODY BlockWithSeams() { return Cax(kernel_fixtures::make_block_with_seams()); }

cax_BODY SquareSheet(int nx, int ny) { return Cax(kernel_fixtures::make_square_sheet(nx, ny)); }

// Changes the body in place. The temporary tool body is deleted whether or not the imprint
// succeeded, so the result is stored first.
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
    // Another count means the seams are not laid out as expected. Of the three edges, the middle
    // one is removed.
    if (across.size() != 3) return false;
    ENTITY_LIST coedges;
    coedges.add(across[1]->coedge());
    return aci_DeleteEdges(coedges, true);
}

bool QuadMidPointRecords(cax_ENTITY face, cax_CoedgeMpTable records[4], cax_ENTITY corners[4]) {
    ENTITY* e = Acis(&face);
    if (!e || !is_FACE(e)) return false;
    std::vector<COEDGE*> loop;
    static_cast<FACE*>(e)->loop()->coedges(loop);
    if (loop.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        COEDGE* c = loop[static_cast<std::size_t>(i)];
        records[i].coedge = c;
        records[i].parameter = c->edge()->geometry()->equation().param(c->edge()->mid_pos());
        records[i].sideFraction = 0.5;
        records[i].radialCount = 2.0;
        records[i].partnerRadialCount = 2.0;
        // The corner is where the coedge starts, so corner i and record i describe the same side.
        corners[i] = Cax(static_cast<ENTITY*>(c->start()));
    }
    return true;
}

void DeleteBody(cax_BODY body) {
    if (body.body) api_del_entity(Acis(&body));
}

}  // namespace gml_modeltest
