// Boxes, distances and touching of entities, through Open CASCADE.
#include "kernel/query/query_api.h"

#include <vector>

#include <TopoDS.hxx>

#include "kernel/api_bracket.h"
#include "kernel/box_cache.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/index_threads.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/face_point.h"
#include "kernel/query/query_occ.h"

using namespace query_occ;

// Measures boxes, distances and contact by converting entities to engine shapes and turning the
// results back into kernel positions and boxes. The box functions measure first and apply a given
// transform to the finished box, so a rotated result can be looser than a box of the rotated
// shape. Loose face boxes are also stored in the face's box container. The distance queries bring
// their entities into one space through world_shape and run in brackets that turn errors into
// outcomes.
SPAbox get_body_box(BODY* body, const SPAtransf* t, logical tight) {
    check_live(body);
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(body, true);
    SPAbox b = ops_occ::guarded([&] { return box_of(s, tight); }, kernel_err::API_FAILED, body);
    return t ? b * *t : b;
}

SPAbox get_face_box(FACE* face, const SPAtransf* t, logical tight) {
    check_live(face);
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(face, false);
    SPAbox b = ops_occ::guarded([&] { return box_of(s, tight); }, kernel_err::API_FAILED, face);
    // Only the loose box is stored, and before the transform is applied, so the container holds a
    // value that does not depend on this call's arguments.
    if (!tight) get_box_container(face).set_ver_box(b);
    return t ? b * *t : b;
}

// Works in three passes: conversion on this thread, measuring on several, then storing in index
// order on this thread again. If faces 2 and 5 both fail, the error raised is that of face 2,
// whatever order the threads ran in.
std::vector<SPAbox> get_face_boxes(const std::vector<FACE*>& faces, int threads) {
    const std::size_t n = faces.size();
    // Converted on this thread (the conversion reads and marks the kernel's entities); a face
    // that fails here or in the engine is boxed again alone below, in its turn, which raises.
    std::vector<TopoDS_Shape> shapes(n);
    // Chars rather than bools, because vector<bool> packs its flags into shared words and threads
    // writing neighbouring flags would race.
    std::vector<char> failed(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        try {
            check_live(faces[i]);
            occ_body_converter conv;
            shapes[i] = conv.to_shape(faces[i], false);
        } catch (...) {
            failed[i] = 1;
        }
    }
    std::vector<SPAbox> boxes(n);
    for_each_index_on_threads(n, threads, [&](std::size_t i) {
        if (failed[i]) return;
        try {
            boxes[i] = box_of(shapes[i], false);
        } catch (...) {
            // Caught here so that no exception leaves a worker; the index alone carries the
            // failure to the last pass.
            failed[i] = 1;
        }
    });
    for (std::size_t i = 0; i < n; ++i) {
        if (failed[i]) boxes[i] = get_face_box(faces[i]);
        else get_box_container(faces[i]).set_ver_box(boxes[i]);
    }
    return boxes;
}

SPAbox get_edge_box(EDGE* edge, const SPAtransf* t, logical tight) {
    check_live(edge);
    // An edge without a curve is a single point, so its box is just its start position.
    if (!edge->geometry()) {
        SPAbox b(edge->start_pos());
        return t ? b * *t : b;
    }
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(edge, false);
    SPAbox b = ops_occ::guarded([&] { return box_of(s, tight); }, kernel_err::API_FAILED, edge);
    return t ? b * *t : b;
}

outcome api_get_entity_box(const ENTITY_LIST& ents, SPAposition& min_pt, SPAposition& max_pt, AcisOptions*) {
    API_NOP_BEGIN
        SPAbox all;
        occ_body_converter conv;
        for (ENTITY* e : ents) {
            TopoDS_Shape s = world_shape(conv, e);
            all |= ops_occ::guarded([&] { return box_of(s, false); }, kernel_err::API_FAILED, e);
        }
        // Still empty when the list had no entities or none gave a box. The output points are
        // written only after this test, so a failure leaves them as they were.
        if (all.empty()) sys_error(kernel_err::BAD_ARGUMENT);
        min_pt = all.low();
        max_pt = all.high();
    API_NOP_END
    return result;
}

namespace {

// The closest point of the entity and its distance; for a point plainly inside a face its foot,
// without the search over the whole face (inside then says so).
void point_distance(ENTITY* ent, const SPAposition& pos, SPAposition& closest, double& dist, bool& inside) {
    occ_body_converter conv;
    TopoDS_Shape s = world_shape(conv, ent);
    face_foot ff;
    inside = is_FACE(ent) && s.ShapeType() == TopAbs_FACE &&
             ops_occ::guarded([&] { return plainly_inside_face(TopoDS::Face(s), occ_pnt(pos), SPAresabs, ff); },
                              kernel_err::API_FAILED, ent);
    if (inside) {
        closest = spa_pos(ff.foot);
        dist = ff.d;
    } else {
        // The entity is passed first, so p1 is the point on it and p2 would be the given position.
        dist_result r = distance(s, vertex_at(pos), ent);
        closest = spa_pos(r.p1);
        dist = r.d;
    }
}

}  // namespace

outcome api_entity_point_distance(ENTITY* ent, const SPAposition& pos, SPAposition& closest, double& dist,
                                  AcisOptions*) {
    API_NOP_BEGIN
        bool inside = false;
        point_distance(ent, pos, closest, dist, inside);
    API_NOP_END
    return result;
}

outcome api_face_point_distance(FACE* face, const SPAposition& pos, SPAposition& closest, double& dist,
                                logical& plainly_inside, AcisOptions*) {
    // Set before the bracket, so that a failed call also answers FALSE.
    plainly_inside = FALSE;
    API_NOP_BEGIN
        if (!face) sys_error(kernel_err::NULL_ENTITY);
        bool inside = false;
        point_distance(face, pos, closest, dist, inside);
        // FALSE means only that the quick test did not settle the point, not that the closest
        // point lies on the face's border.
        plainly_inside = inside ? TRUE : FALSE;
    API_NOP_END
    return result;
}

outcome api_entity_entity_distance(ENTITY* ent1, ENTITY* ent2, SPAposition& pos1, SPAposition& pos2, double& dist,
                                   AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape a = world_shape(conv, ent1);
        TopoDS_Shape b = world_shape(conv, ent2);
        // The order of the shapes decides the order of the points: pos1 lies on ent1 and pos2 on
        // ent2.
        dist_result r = distance(a, b, ent1);
        pos1 = spa_pos(r.p1);
        pos2 = spa_pos(r.p2);
        dist = r.d;
    API_NOP_END
    return result;
}

outcome api_entity_entity_touch(ENTITY* ent1, ENTITY* ent2, logical& touch, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape a = world_shape(conv, ent1);
        TopoDS_Shape b = world_shape(conv, ent2);
        // Contact is a distance within the resolution, so shapes need not meet exactly: were
        // SPAresabs 1e-6, a gap of 5e-7 would touch and one of 2e-6 would not.
        touch = distance(a, b, ent1).d <= SPAresabs;
    API_NOP_END
    return result;
}

outcome api_find_cls_ptto_face(const SPAposition& pos, FACE* face, SPAposition& closest, AcisOptions*) {
    API_NOP_BEGIN
        occ_body_converter conv;
        TopoDS_Shape f = world_shape(conv, face);
        // Goes straight to the general search, without the quick test for points plainly inside
        // the face.
        closest = spa_pos(distance(f, vertex_at(pos), face).p1);
    API_NOP_END
    return result;
}
