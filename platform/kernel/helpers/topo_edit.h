#pragma once
// Small topology edits shared by the modelling operations (entity model only, no engine): walks
// over a body's faces and edges, taking a face out of its shell, free-edge counts, merging
// coincident vertices and chaining edges into wires. Every change backs up through the entity
// setters, so the caller's API bracket can roll it back. Callers must have a bracket open.

#include <vector>

#include "kernel/entity.h"
#include "kernel/topology.h"

namespace topo_edit {

// Faces of a body (every lump, shell and subshell, in walk order).
std::vector<FACE*> body_faces(BODY* body);
// The faces of a lump in walk order (every shell in turn); none for a null lump.
std::vector<FACE*> lump_faces(const LUMP* lump);
// Distinct edges of the body's faces and wires, in walk order.
std::vector<EDGE*> body_edges(BODY* body);
// Distinct edges of a face's loops.
std::vector<EDGE*> face_edges(FACE* face);
// Coedges of every loop of the face.
std::vector<COEDGE*> face_coedges(FACE* face);
// Edges of the body's faces used by exactly one face coedge (the edges bounding a hole).
std::vector<EDGE*> free_edges(BODY* body);

// Takes a coedge out of its edge's partner ring (the coedge keeps no partner and no edge).
void detach_from_edge(COEDGE* c);
// Adds a coedge to an edge's partner ring.
void attach_to_edge(COEDGE* c, EDGE* e);
// Turns a face over: its sense, its loops' coedges (order and sense) and its attributes. The
// coedges' p-curves go, unless keep_pcurves: the result application turns over faces it has just
// built, and vacating a cell turns over faces that keep their place on the surface.
void reverse_face_entity(FACE* f, bool keep_pcurves = false);

// Unlinks the face from its shell or subshell list (the face itself stays).
void unhook_face(FACE* face);
// Takes the face out of its shell and loses it with its loops and coedges; edges and vertices
// that nothing uses any more go with it. The neighbours keep their edges: the body gets a hole.
void remove_face(FACE* face);

// Empty shells, lumps (and a shell's stale first face) are dropped from the body.
void drop_empty_containers(BODY* body);

// Moves every lump and wire of `from` into `to` (the geometry of `from` is first brought into
// the frame of `to`); `from` is left empty.
void move_contents(BODY* from, BODY* to);

// Merges vertex `gone` into `keep`: every edge on `gone` is re-pointed, then `gone` is lost.
void merge_vertex_into(VERTEX* gone, VERTEX* keep);

// Builds wires from the edges (which must not be used by coedges): connected chains in order,
// coincident end vertices within tol merged. Returns the wires, chained by next.
std::vector<WIRE*> chain_edges(const std::vector<EDGE*>& edges, double tol);

// Appends the wire to the body's own wire list.
void add_wire(BODY* body, WIRE* w);

}  // namespace topo_edit
