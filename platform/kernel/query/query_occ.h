#pragma once
// Helpers shared by the query files (kernel sources only: pulls in Open CASCADE): entities as
// shapes in world position, boxes, distances, classification in a face, the targets of a ray,
// the free edges of a solid's lumps and the checks of an entity (checks.cpp), on which the check
// of the faces an operation changed (changed_faces_check.cpp) stands.

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "kernel/geom/spa_values.h"
#include "kernel/query/query_api.h"

class BODY;
class ENTITY;
class EDGE;
class FACE;
class ENTITY_LIST;
class occ_body_converter;

namespace query_occ {

// The entity's shape in world position (its body's transformation applied).
TopoDS_Shape world_shape(occ_body_converter& conv, ENTITY* e);
// The shape moved by t (null: unchanged).
TopoDS_Shape transformed(const TopoDS_Shape& s, const SPAtransf* t);
// The box of a shape; tight: the optimal box rather than the quick one.
SPAbox box_of(const TopoDS_Shape& s, bool tight);

struct dist_result {
    double d = 0.0;
    gp_Pnt p1, p2;
};
// The volume properties of a solid by the engine's fixed Gauss rule, its faces integrated on up to
// `threads` threads: the engine's own integration of the solid (BRepGProp::VolumeProperties
// without an accuracy) face by face, each face's share summed in the engine's order, so that
// every figure is the engine's to the last bit. A face without a surface leaves the solid to the
// engine's own call.
void solid_volume_props(const TopoDS_Shape& solid, int threads, GProp_GProps& props);

// The least distance between two shapes and its points; an engine failure fails on e.
dist_result distance(const TopoDS_Shape& a, const TopoDS_Shape& b, ENTITY* e);
// A vertex shape at the position.
TopoDS_Shape vertex_at(const SPAposition& p);
// Where the point lies with respect to the face (to SPAresabs).
point_face_containment classify_in_face(const TopoDS_Face& f, const gp_Pnt& p);
// Faces, edges and vertices a ray may hit in an entity.
void ray_targets(occ_body_converter& conv, ENTITY* e, std::vector<std::pair<ENTITY*, TopoDS_Shape>>& out);
// The sub-entities of one kind of an entity, with their shapes.
std::vector<std::pair<ENTITY*, TopoDS_Shape>> sub_entities_of(occ_body_converter& conv, ENTITY* ent,
                                                               TopAbs_ShapeEnum kind);
// The free edges of the lumps of an entity that are meant to be solids.
std::vector<EDGE*> open_shell_edges(ENTITY* ent);
// Our own check of the entity's pointer structure (coedges and their rings, loops, faces with a
// surface, edges with vertices and curves that end at them, closed solid shells): the faulty
// entities go to bad, with a line each to the report when there is one.
void check_structure(ENTITY* ent, ENTITY_LIST& bad, FILE* report);
// The engine's validity analysis of s, the shape of ent: the entities of the faulty sub-shapes go
// to bad (ent itself when none is told), with a line each to the report when there is one; the
// status codes of every fault go to statuses when given.
void check_occ(occ_body_converter& conv, ENTITY* ent, const TopoDS_Shape& s, ENTITY_LIST& bad, FILE* report,
               check_status_list* statuses = nullptr);
// How an operation changed a face of a body: not at all, throughout (a new face), on from the
// face it had (the face it had, with new edges), or only in its edges (the face it had, its
// loops rebuilt with edges joined or copied: only the new edges are looked at, on the face).
enum class face_change { none, whole, on_from, new_edges };
// What an operation changed in a body, as engine shapes.
struct changed_parts {
    std::function<face_change(FACE*, const TopoDS_Shape&)> face;
    std::function<bool(const TopoDS_Shape&)> new_edge;   // an edge the body did not have
};
// The body check where an operation changed the body: over its faces the operation changed (of
// a face it went on from, the outer loop and the loops that hold a new edge), the orientation
// of the shells that hold them, that each is one piece and that the shells of their lumps are
// nested as the engine classifies them, with the free edges of the body's solid lumps; at a cost that
// grows with what changed rather than with the body. Faults go to bad as the check's own do; a
// body the engine cannot take at all raises CHECK_INSANE.
void check_changed_faces(BODY* body, const changed_parts& changed, ENTITY_LIST& bad);

}  // namespace query_occ
