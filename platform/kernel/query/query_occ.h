#pragma once
// Helpers shared by the query files (kernel sources only: pulls in Open CASCADE): entities as
// shapes in world position, boxes, distances, classification in a face, the targets of a ray
// and the free edges of a solid's lumps.

#include <utility>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "kernel/geom/spa_values.h"
#include "kernel/query/query_api.h"

class ENTITY;
class EDGE;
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

}  // namespace query_occ
