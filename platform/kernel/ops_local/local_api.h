#pragma once
// Local operations on the entity model: blends and chamfers, face removal (with and without
// healing the gap), unhooking faces and wire edges, tolerant collapses of small edges and faces,
// sliver detection, periodic-face splitting, parameter-space curves, reversal, clean-up of
// redundant edges and vertices, and voids. Functions named api_ run in an API bracket and leave
// the model unchanged on failure; the others must be called inside the caller's bracket and
// raise kernel errors (sys_error).

#include <vector>

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

// --- blends and chamfers
// Rounds the edges (of one body) with a constant radius.
outcome api_blend_edges(const ENTITY_LIST& edges, double radius, AcisOptions* ao = nullptr);
// Chamfers the edges with the ranges on the left and right faces (right_range <= 0: equal to the
// left one).
outcome api_chamfer_edges(const ENTITY_LIST& edges, double left_range, double right_range = -1.0,
                          AcisOptions* ao = nullptr);
// Marks the edges for a constant chamfer (made by api_fix_blends). Setbacks are not supported
// other than zero.
outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range,
                               double start_setback = 0.0, double end_setback = 0.0,
                               logical start_setback_diff_set = TRUE, logical end_setback_diff_set = TRUE,
                               AcisOptions* ao = nullptr);
// Marks the edges for a constant round of the radius (made by api_fix_blends).
outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, AcisOptions* ao = nullptr);
// Makes the blends marked on the edges (every marked edge of their bodies); fails when an edge
// carries no mark.
outcome api_fix_blends(const ENTITY_LIST& edges, AcisOptions* ao = nullptr);

// --- face removal
// Takes the face out of its body; its neighbours keep their edges, so a solid becomes open (a
// hole bounded by free edges). Edges and vertices nothing else uses go with the face.
outcome api_remove_face(FACE* face, AcisOptions* ao = nullptr);
// The same, for the covering interface.
outcome api_uncover_face(FACE* face, AcisOptions* ao = nullptr);
// Removes the faces and closes the gap by growing their neighbours (the body stays a valid
// solid). The box (low, high) limits the region of change; a degenerate box lets the kernel find
// the region itself.
class lop_options {};
outcome api_remove_faces(int num_faces, FACE* faces[], const SPAposition& box_low, const SPAposition& box_high,
                         lop_options* opts = nullptr, AcisOptions* ao = nullptr);

// --- unhooking
// Moves the face out of its body into a new sheet body of its own (shared edges and vertices are
// duplicated; the old body is left open).
outcome api_unhook_face(FACE* face, BODY*& new_body, AcisOptions* ao = nullptr);
// Takes the edge out of its wire into a new wire body; the rest of the wire stays (split in two
// when the edge was inside an open chain).
outcome api_unhook_wire_edge(EDGE* edge, BODY*& new_body, AcisOptions* ao = nullptr);

// --- tolerant collapses
// Each edge shrinks to a tolerant vertex at its middle (its coedges leave their loops; the edges
// at its ends meet at the new vertex, whose tolerance covers the gap). Edges whose loop would be
// left empty are skipped. The new tolerant vertices are appended to the list.
outcome api_replace_edge_with_tvertex(const ENTITY_LIST& edges, ENTITY_LIST& tvertices, AcisOptions* ao = nullptr);
outcome api_replace_edge_with_tvertex(EDGE* edge, TVERTEX*& tvertex, AcisOptions* ao = nullptr);
// A face bounded by two edges (a sliver between its neighbours) collapses into one tolerant edge
// shared by the neighbours; the new tolerant edge is appended to the list. The two edges are one
// loop's, or a ring's: two loops of one closed edge each (a narrow ring between two walls), whose
// vertices then become one. A loop of more edges collapses when they pair up, each pair between
// the same two vertices (a strip whose sides were split at the same points): one edge a pair.
outcome api_replace_face_with_tedge(FACE* face, ENTITY_LIST& new_tedges, AcisOptions* ao = nullptr);
// Faces of the entity (a body or a face) narrower than the tolerance (twice the area over the
// perimeter) are appended to the list. With collapse, two-edge slivers are replaced by tolerant
// edges right away (api_replace_face_with_tedge).
outcome api_detect_sliver_faces(ENTITY* ent, ENTITY_LIST& slivers, double tol, logical collapse = FALSE,
                                AcisOptions* ao = nullptr);

// --- periodic faces and parameter-space curves (inside a bracket)
// Splits every closed periodic face of the entity (a body or a face) along its seam, so that no
// face wraps round; the faces' attributes hear the split.
void sg_split_periodic_faces(ENTITY* ent);
// Splits each face of the list (faces of one body) along its seam as the one-face split would,
// one after the other, and rebuilds the body once: split[i] tells whether the list's i-th face was
// split. A face the split fails on or leaves whole (its seam an edge of it already) is left as
// it was, the others split all the same.
void sg_split_periodic_faces(const ENTITY_LIST& faces, std::vector<bool>& split);
// Computes the parameter-space curve of every coedge of the entity's faces that has none.
void sg_add_pcurves_to_entity(ENTITY* ent);
// Drops the parameter-space curves of the entity's coedges (the flags are accepted for the
// callers: every coedge loses its curve).
void sg_rm_pcurves_from_entity(ENTITY* ent, logical keep_on_tolerant = FALSE, logical recursive = TRUE);

// --- reversal
// Turns every face of the body inside out (its loops run the other way) and reverses its wires.
outcome api_reverse_body(BODY* body, AcisOptions* ao = nullptr);
outcome api_reverse_face(FACE* face, AcisOptions* ao = nullptr);

// --- clean-up of redundant topology
// Removes edges that only split one surface (merging the faces on both sides) and vertices that
// only split one curve; clean_entity confines this to the entity's own edges and vertices.
outcome api_clean_body(BODY* body, AcisOptions* ao = nullptr);
outcome api_clean_entity(ENTITY* ent, AcisOptions* ao = nullptr);
// Drops the data the model can compute again (the coedges' parameter-space curves).
outcome api_minimize_entities(const ENTITY_LIST& ents, AcisOptions* ao = nullptr);
// Merges away every listed edge whose two faces lie on one surface (the faces become one); the
// faces that absorbed a merge are appended to `merged`. face_compat, when given, must accept the
// two faces. tol: angular tolerance for "one surface"; max_merges < 0: no limit.
typedef logical (*merge_face_compat_fn)(FACE*, FACE*);
void merge_edge_list(ENTITY_LIST& edges, ENTITY_LIST& merged, merge_face_compat_fn face_compat = nullptr,
                     double tol = SPAresnor, int max_merges = -1, double reserved = 0.0);
// Merges away every listed vertex that joins exactly two edges on one curve (the edges become
// one); edge_cb hears (survivor, absorbed) before each merge, `merged` gets the surviving edges.
typedef void (*merge_edge_cb_fn)(EDGE*, EDGE*);
void merge_vertex_list(ENTITY_LIST& vertices, merge_edge_cb_fn edge_cb = nullptr, ENTITY_LIST* merged = nullptr,
                       double tol = SPAresnor, logical check = TRUE);

// --- voids
// Makes the space on one side of the face's shell a solid region: the shell (open sheets are
// not enclosed) becomes a lump of its own whose faces are single-sided with the material on the
// given side (FORWARD: the side the face normal points away from). When `make_lump` is false the
// faces are only made single-sided in place.
outcome api_enclose_void(FACE* face, REVBIT side, logical make_lump = TRUE, AcisOptions* ao = nullptr);
