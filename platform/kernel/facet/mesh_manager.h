#pragma once
// The faceter's output protocol. The faceter does not build meshes itself: it announces counts,
// nodes and polygons to the installed mesh manager (api_set_mesh_manager), which builds whatever
// mesh it wants from them. Two protocols:
//
// Global indexed (need_global_indexed_polygons() true) - one mesh over all faceted faces, every
// node announced once:
//   announce_counts(npoly, nnode, npolynode)       once for the whole run, before any node, when
//                                                   need_precount_of_global_indexed_polygons();
//                                                   otherwise once per face, after
//                                                   begin_global_mesh_output, with the face's
//                                                   polygons and the nodes new in that face
//   for every face:
//     begin_global_mesh_output(face)
//     announce_global_node(inode, vertex | edge | face, ...) for each node of the face not yet
//       announced in this run: its vertices, then its edges' interior nodes edge by edge (in the
//       order of the edge's parameter), then the face's interior nodes. inode counts the nodes of
//       the run from 0; the returned id stands for the node in the polygons.
//     for every polygon: start_indexed_polygon(ipoly, n, ishare), announce_indexed_polynode(
//       ipoly, i, id) for i = 0 .. n-1, end_indexed_polygon(ipoly)   (ipoly counts per face)
//     save_global_mesh_output(face)
//   A node on an edge or vertex shared by two faces of the run is announced once, with that edge
//   or vertex; a node on a seam of a periodic surface once; a node on a degenerate boundary
//   (a pole) once.
//
// Per-face indexed (otherwise):
//   for every face: begin_mesh_output(face, app_ref, format); announce_counts(npoly, nnode,
//   npolynode) of the face; when need_indexed_polygons(): announce_indexed_node(inode, uv, X, N)
//   for each node of the face (inode from 0 per face) and the polygons with the six-argument
//   announce_indexed_polynode (entity the node lies on, edge parameter, uv, position, normal);
//   end_mesh_output(face, app_ref, format). When need_duplicate_indexed_nodes_on_surface_seams()
//   is true, nodes on a seam are announced once for each side (with that side's parameters).
//
// Polygons are triangles, counter-clockwise about the face's outward normal (the face's sense
// applied). Positions are in world coordinates (the body's transformation applied); parameters
// (uv, edge t) are those of the face's surface and the edge's curve. Node ids are whatever the
// manager returns (nullptr is a valid id).

#include "kernel/geom/spa_values.h"
#include "kernel/kernel_start.h"

class ENTITY;
class FACE;
class EDGE;
class VERTEX;

class MESH_MANAGER : public ACIS_OBJECT {
public:
    MESH_MANAGER() = default;
    virtual ~MESH_MANAGER();
    MESH_MANAGER(const MESH_MANAGER&) = delete;
    MESH_MANAGER& operator=(const MESH_MANAGER&) = delete;

    // --- per face
    virtual void begin_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format) {}
    virtual void end_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format) {}
    virtual void announce_counts(int npoly, int nnode, int npolynode) {}

    // --- per-face indexed protocol
    virtual logical need_indexed_polygons() { return FALSE; }
    virtual logical need_duplicate_indexed_nodes_on_surface_seams() { return TRUE; }
    virtual void* announce_indexed_node(int inode, const SPApar_pos& uv, const SPAposition& X,
                                        const SPAunit_vector& N) { return nullptr; }
    virtual void start_indexed_polygon(int ipoly, int npolynode, int ishare = -2) {}
    virtual void end_indexed_polygon(int ipoly) {}
    // Entity the node lies on (vertex, edge or face), the polygon, the node's place in it, its id,
    // the edge parameter (edge nodes), its surface parameters, position and normal.
    virtual void announce_indexed_polynode(ENTITY* E, int ipoly, int i, void* id, const double& edge_tpar,
                                           const SPApar_pos& uv, const SPAposition& X, const SPAunit_vector& N) {}
    virtual void announce_indexed_polynode(ENTITY* E, int ipoly, int i, void* id) {}
    virtual void announce_indexed_polynode(int ipoly, int i, void* pnode) {}

    // --- global indexed protocol
    virtual logical need_global_indexed_polygons() { return FALSE; }
    virtual logical need_precount_of_global_indexed_polygons() { return FALSE; }
    virtual void begin_global_mesh_output(ENTITY* face) {}
    virtual void* announce_global_node(int inode, VERTEX* vertex, const SPAposition& X) { return nullptr; }
    virtual void* announce_global_node(int inode, EDGE* edge, const SPAposition& X, double t) { return nullptr; }
    virtual void* announce_global_node(int inode, FACE* face, const SPAposition& X, const SPApar_pos& uv) {
        return nullptr;
    }
    virtual void save_global_mesh_output(ENTITY* face) {}
};

// Base of the managers that take the global indexed protocol.
class GLOBAL_MESH_MANAGER : public MESH_MANAGER {
public:
    logical need_global_indexed_polygons() override { return TRUE; }
    logical need_indexed_polygons() override { return TRUE; }
};
