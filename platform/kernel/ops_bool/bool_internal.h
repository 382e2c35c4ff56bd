// The steps of the Booleans shared by their files (bool_api.cpp, bool_run.cpp, bool_bodies.cpp,
// bool_wires.cpp, bool_merge.cpp, bool_imprint.cpp). Private to ops_bool/: it pulls in Open
// CASCADE headers.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRepTools_History.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

class occ_body_converter;

namespace bool_detail {

// An engine operation that did not finish is a failed Boolean.
template <class OP>
void check_bop(OP& op) {
    if (op.HasErrors() || !op.IsDone()) sys_error(kernel_err::API_FAILED);
}

// --- wires (bool_wires.cpp)
bool has_wires(BODY* b);
bool is_wire_body(BODY* b);
bool is_empty_body(BODY* b);
// Unlinks a wire from its owner's list.
void unhook_wire(WIRE* w);
// Moves the tool's contents into the blank and joins their wires into chains; the tool goes.
void unite_wires_in(BODY* tool, BODY* blank);

// --- clean-up of the result (bool_merge.cpp)
// Twin faces of a cell decomposition become internal faces; the cells they joined, one lump.
void merge_cells_across_twins(BODY* body);
// Whether a face of the body has material on both sides.
bool has_internal_faces(BODY* b);
// Sheet lumps that meet one lump of material along an edge become shells of that lump.
void embed_sheets_in_solids(BODY* body);
// Open lumps that share an edge become one lump.
void join_open_lumps_sharing_edges(BODY* body);
// Whether the kernel's "merge" option is on (the default).
bool merge_on();
// Joins the two edges at every vertex of the given faces that only they use, when they lie on
// one curve. (The faces a Boolean changed: elsewhere the body is as it was.)
void merge_edges_at_two_edge_vertices(BODY* body, const std::vector<FACE*>& near);
// Joins two faces on one surface that meet along an edge of the given faces the unification
// left between them; the joined faces go to faces_changed.
void merge_faces_across_edges(const std::vector<FACE*>& near, std::unordered_set<FACE*>* faces_changed = nullptr);

// --- where the same-domain unification after a Boolean works (unify_region.cpp)
// The faces of a Boolean's result that the unification may join: those the Boolean made (every
// face not a face of the blank as it was) and the faces that meet them along an edge. Two faces
// of the blank on one surface away from the Boolean are left as they were: the unification over
// the whole result, a walk and a rebuild of every face, cost more on a part of many faces than
// the Boolean. border: the region's vertices that faces outside it use too, which the
// unification must keep (edges joined through one would leave those faces' edges dangling).
struct unify_region {
    TopoDS_Compound faces;   // each face once, oriented as the result holds it
    TopTools_MapOfShape border;
    bool empty = false;      // no face to join
    bool whole = false;      // every face of the result: unify the result itself
    // The faces of each edge of the result, as the look for the region mapped them (null when
    // it did not: no face can join, or a face stands in two places).
    std::shared_ptr<const TopTools_IndexedDataMapOfShapeListOfShape> edge_faces;
};
unify_region region_to_unify(const TopoDS_Shape& result, const TopoDS_Shape& blank);
// Puts the faces of the unified region (the unification's shape of region, with its history)
// in place of the faces they came from in the result, and the images of its border's shapes in
// place of those in the rest; the history goes on. False when an image is not found in the
// unified region.
bool splice_unified(TopoDS_Shape& result, const TopoDS_Shape& region, const TopTools_MapOfShape& border,
                    const TopoDS_Shape& unified,
                    const Handle(BRepTools_History)& region_hist, Handle(BRepTools_History)& hist);

// --- sections, imprints and slices (bool_imprint.cpp)
// One edge of a slice graph and the section edge it was made from.
struct slice_piece {
    EDGE* edge;
    TopoDS_Edge section_edge;
};
// A wire body of the section edges of a shape (null when there is none).
BODY* wire_body_of_edges(const TopoDS_Shape& edges, std::vector<slice_piece>* pieces = nullptr);
// The first face of the shape on which the middle of the edge lies (null shape when none).
TopoDS_Shape face_holding(const TopoDS_Shape& shape, const TopoDS_Edge& edge);
// Records on the slice coedge of the piece the face of the blank it lies in and the face
// entities its ends came from.
void record_slice_ends(occ_body_converter& conv, const slice_piece& piece, FACE* face, const TopoDS_Face& f);
// Splits the faces of `body` (converted as `shape` by conv) along the given edges.
void imprint_edges(occ_body_converter& conv, BODY* body, const TopoDS_Shape& shape, const TopoDS_Shape& edges);
// One solid of each set of solids of the general fuse made of the same faces.
TopoDS_Shape distinct_solids(const TopoDS_Shape& gf);
// Splits the fused result again by the internal faces of its arguments, the history going on.
void split_by_internal_faces(TopoDS_Shape& res, Handle(BRepTools_History)& hist, const TopoDS_Shape& a,
                             const TopoDS_Shape& b);
// The section edges of two shapes.
TopoDS_Shape section_of(const TopoDS_Shape& a, const TopoDS_Shape& b);

// --- the check of a regular Boolean's result (bool_check.cpp)
// Whether the kernel's "bool_check_result" option is on (the default).
bool result_check_on();
// The places (world boxes of the entities) of the faults the body check finds in the body; a
// body the check cannot take at all is one fault everywhere.
std::vector<SPAbox> body_faults(BODY* body);
// The engine shapes (TShapes) of a body's faces, each by its face, and of its edges, as the
// converter made them.
struct blank_shapes {
    std::unordered_map<const ENTITY*, const void*> faces;
    std::unordered_set<const void*> edges;
};
blank_shapes shapes_as_converted(occ_body_converter& conv, BODY* body);
// The places of the faults the check finds where the body changed since `before`: its new faces,
// its faces whose engine shape is another now (their loops with a new edge; of a face whose
// edges only changed, as only_edges tells, its new edges), and the shells that hold them (see
// query_occ::check_changed_faces); a body the check cannot take is one fault everywhere.
std::vector<SPAbox> changed_face_faults(BODY* body, const blank_shapes& before,
                                        const std::function<bool(FACE*, const TopoDS_Shape&)>& only_edges = {});
// The faces of a Boolean's result (their TShapes) that the steps after the Boolean proper only
// rebuilt: each the one image of a face of the blank that the Boolean (its own history,
// bool_hist) neither changed nor removed, and of no other face of the blank or the tool (in the
// history of every step, hist). Their surface and trim are the blank face's; only the edges the
// unification joined or copied are new. Empty without the two histories.
std::unordered_set<const void*> rebuilt_faces(const TopoDS_Shape& result, const TopoDS_Shape& blank,
                                              const TopoDS_Shape& tool, const Handle(BRepTools_History)& bool_hist,
                                              const Handle(BRepTools_History)& hist);
// Whether every fault after meets a fault before.
bool faults_carried_over(const std::vector<SPAbox>& after, const std::vector<SPAbox>& before);

// Tool and blank of a Boolean: two live bodies, not one (BAD_ARGUMENT).
void check_tool_and_blank(BODY* tool, BODY* blank);

// The Boolean in a bracket of its own, the operands' engine shapes given back when it fails; a
// unification that fails is run again with less of it. With faults given, a regular Boolean of
// bodies that are not wires checks its result: faults found are put there and fail it.
outcome boolean_in_bracket(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, BODY*& out, AcisOptions* ao,
                           std::vector<SPAbox>* faults);

}  // namespace bool_detail
