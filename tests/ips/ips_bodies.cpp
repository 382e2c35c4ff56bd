/*
 * Builds flat test bodies from 2D polygons and puts seeds on their edges. Sheet starts the
 * modeller itself, makes one body per polygon, then stitches and combines these into a single
 * body, returning a null handle as soon as a step fails. SetEdgeSeed works on an edge of a body
 * that already exists.
 */
#include "ips_bodies.h"

#include "acm/impl/acm_MeshPropUtils.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "cax/impl/cax_Enums.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace ips_test {

void Start() { kernel_fixtures::start_modeller_with_attributes(false); }

// Corners run counter-clockwise from (x, y), so Square(1, 0) has its left side on the right side
// of Square(0, 0).
Polygon Square(double x, double y) { return {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}; }

cax_BODY Sheet(const std::vector<Polygon>& faces) {
    Start();
    ENTITY_LIST pieces;
    for (const Polygon& polygon : faces) {
        std::vector<SPAposition> corners;
        for (const auto& [x, y] : polygon) corners.emplace_back(x, y, 0.0);
        FACE* f = kernel_fixtures::polygon_face(corners);
        if (!f) return cax_BODY{nullptr};
        pieces.add(f->shell()->lump()->body());
    }
    if (pieces.count() == 1) return CaxBody(static_cast<BODY*>(pieces.first()));
    ENTITY_LIST out, created;
    if (!api_stitch(pieces, out, created).ok() || out.count() < 1) return cax_BODY{nullptr};
    BODY* body = static_cast<BODY*>(out[0]);
    // Folds what stitching left separate into out[0]: three bodies take two combines.
    for (int i = 1; i < out.count(); ++i)
        if (!api_combine_body(static_cast<BODY*>(out[i]), body).ok()) return cax_BODY{nullptr};
    return CaxBody(body);
}

int SetEdgeSeed(cax_ENTITY entity, const cax_SeedControls& seed) {
    ENTITY* e = entity.entity;
    // A coedge resolves to its edge; null or another kind of entity ends in -1.
    EDGE* edge = e && is_COEDGE(e) ? static_cast<COEDGE*>(e)->edge() : (e && is_EDGE(e) ? static_cast<EDGE*>(e) : nullptr);
    if (!edge) return -1;
    // Clears an earlier seed, so the creation below meets an edge without one.
    acm_MeshPropUtils().DeleteEdgeSeedProp(edge);
    cax_ENTITY h = CaxEntity(edge);
    int id = 7;
    cax_IntArray ids{1, &id};
    return cax_EdgeSeedPropFirstCreation(&h, &ids, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed);
}

}  // namespace ips_test
