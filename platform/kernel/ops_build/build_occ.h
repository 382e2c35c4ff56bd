// Shared helpers of the construction operations (Open CASCADE side). Kernel sources only.
#pragma once

#include <utility>
#include <vector>

#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/geom/geom_error.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/kernel_base.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/topology.h"

class surface;

namespace build_occ {

// Runs f; an Open CASCADE failure becomes the kernel error `code` (the construction's own
// failure number), through the kernel's one engine guard.
template <class F>
auto guarded(err_mess_type code, F&& f) -> decltype(f()) {
    return ops_occ::guarded(std::forward<F>(f), code);
}

// The wire of an entity: a WIRE, a wire BODY (its first wire), an EDGE or a COEDGE (one-edge
// wire), a list of coedges / edges in chain order. Raises a kernel error otherwise.
TopoDS_Wire wire_of(occ_body_converter& conv, ENTITY* ent);
TopoDS_Wire wire_of_edges(occ_body_converter& conv, const std::vector<EDGE*>& edges);
// The first wire of the body (body-owned or shell-owned); null when none.
WIRE* first_wire(BODY* b);
// The wire bodies' wires, each in order.
void wires_of_body(BODY* b, std::vector<WIRE*>& out);
// A face on the wire: on the surface when given, else planar, else a filling surface. The wire's
// edges are used as they are (pcurves are added). Raises COVER_FAILED.
TopoDS_Face cover_wire_shape(const TopoDS_Wire& w, const surface* surf);
// A valid shape or a kernel error `code`.
void check_valid(const TopoDS_Shape& s, err_mess_type code);
// A new wire body from an Open CASCADE wire (edges in wire order, new entities).
BODY* wire_body_from_shape(const TopoDS_Wire& w);
// Moves every shell-owned wire of the body, except those listed, into the body's own wire list
// (the result builder keeps body wires whose shape comes through an algorithm).
void hoist_shell_wires(BODY* b, const std::vector<WIRE*>& except);
// Unlinks wires the result builder lost from the body's and its shells' wire lists.
void unlink_lost_wires(BODY* b);
// A history that names, for each vertex, edge and face of `before` that reappears unchanged in
// place in `after` (same position; same ends and middle; same centre and area), its image there
// as a modification, so that the result builder keeps the entity and its attributes.
Handle(BRepTools_History) match_history(const TopoDS_Shape& before, const TopoDS_Shape& after);
// The faces of the body in walk order.
void faces_of_body(BODY* b, std::vector<FACE*>& out);
// The body's top-level shapes (solids, shells, free faces, wires) except `skip`.
void top_shapes(const TopoDS_Shape& body_shape, std::vector<TopoDS_Shape>& out);

}  // namespace build_occ
