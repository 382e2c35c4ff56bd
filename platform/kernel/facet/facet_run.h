// The faceting run behind the faceting API (facet_engine.cpp): the records of the faces, edges
// and nodes being faceted, and the run's steps (facet_run.cpp: conversion, meshing, edge
// nodes; facet_announce.cpp: the refinement of each face and the announcements to the mesh
// manager). Private to facet/: it pulls in Open CASCADE headers.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <Geom2d_Curve.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "kernel/facet/facet_trimesh.h"
#include "kernel/facet/refinement.h"
#include "kernel/geometry.h"
#include "kernel/facet/mesh_manager.h"
#include "kernel/geom/spa_values.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_pcurve_range.h"
#include "kernel/topology.h"

namespace facet_detail {

constexpr double kPi = 3.141592653589793;

// A faceting failure with its reason (a kernel error).
[[noreturn]] void facet_fail(const std::string& what, ENTITY* e = nullptr);

struct face_settings {
    double max_len = 0.0;
    double surface_tol = 0.0;
    double normal_tol = 0.0;   // degrees
    double min_len = 0.0;
};

// The refinement that applies to a face: its own for its surface kind or for all kinds, then the
// same up the owner chain, then the default.
REFINEMENT* face_refinement(FACE* f);

// The settings of a face's refinement, for a face of the diagonal given (its box's) in a body
// scaled by `scale` (the mesh is made in the body's frame, tolerances are world lengths).
face_settings settings_of(FACE* f, double diag, double scale);

inline bool operator==(const face_settings& a, const face_settings& b) {
    return a.max_len == b.max_len && a.surface_tol == b.surface_tol && a.normal_tol == b.normal_tol &&
           a.min_len == b.min_len;
}

struct run_node {
    int kind = 2;               // 0 vertex, 1 edge, 2 face
    ENTITY* ent = nullptr;      // VERTEX, EDGE or FACE (null: a converter-made vertex or edge)
    SPAposition X;
    double t = 0.0;             // edge nodes: the curve parameter
    int face = -1;              // face nodes: the face record; others: the first face using it
    double U = 0.0, V = 0.0;    // Open CASCADE parameters on that face
    void* id = nullptr;         // the manager's id (global protocol)
    bool planned = false;
    bool has_uv = false;
};

// How an edge's engine curve stands to our curve's engine handle: the very handle, another one
// that evaluates as it over the edge, or neither (our parameters are then found by a search).
enum class curve_match { none, same_handle, alike };

struct edge_use {
    int face;
    TopoDS_Edge E;   // oriented as in the face
    Handle(Poly_PolygonOnTriangulation) poly;
};

// An edge use's curve on its face and the map onto its parameters from the edge's 3-D ones (the
// refined parameters are 3-D ones, a polygon's on the triangulation its face curve's).
struct use_curve {
    Handle(Geom2d_Curve) c;
    occ_pcurve_map at;
    bool IsNull() const { return c.IsNull(); }
    gp_Pnt2d value(double t) const { return c->Value(at(t)); }
};

struct edge_rec {
    TopoDS_Edge E;
    EDGE* ent = nullptr;
    bool degenerated = false;
    double max_len = 0.0, tol = 0.0, min_len = 0.0;
    std::vector<edge_use> uses;
    bool built = false;
    curve_match match = curve_match::none;   // of the edge's engine curve and our equation's
    std::vector<double> refined;   // Open CASCADE parameters, ascending
    std::vector<int> run_ids;      // per refined parameter
};

struct face_rec {
    FACE* face = nullptr;
    TopoDS_Face F;
    face_settings set;
    double diag = 0.0;          // of the face's box, as its settings took it
    // The smallest facet side, beyond the settings' own: 0 but for a spline face of a great many
    // spans (spline_smallest_size in facet_run.cpp).
    double min_size = 0.0;
    // The shortest facet side the refinement splits: its halves are no shorter than min_size.
    double smallest_split() const { return std::max(set.min_len, 2.0 * min_size); }
    bool reversed = false;
    // The engine's mesh of the face as its run made it (engine_mesh): its triangulation and the
    // polygons of its edges on it, in the order the face's edges are explored. The shapes
    // themselves are left as they were before the run.
    Handle(Poly_Triangulation) tri;
    TopLoc_Location tri_loc;
    std::vector<Handle(Poly_PolygonOnTriangulation)> polys;
    facet_trimesh tm;
    std::vector<int> run_of_local;
    std::vector<int> edges;     // edge records in face order (each once)
    const surface* eq = nullptr;
    bool same_handle = false;   // the face's Open CASCADE surface is our equation's handle, or evaluates as it
    // Otherwise the parameters of the face's last node found on our equation: the start of the
    // search for the next one, which is mostly near it.
    mutable SPApar_pos last_uv;
    mutable bool has_last_uv = false;
    SPAtransf xf;               // the body's transformation (body frame to world)
    bool has_xf = false;
    // Announced triangles turn over when the transformation reflects.
    bool flip() const { return reversed != (has_xf && xf.reflect()); }
    SPAposition world(const SPAposition& X) const { return has_xf ? X * xf : X; }
};

inline double min_pos(double a, double b) {
    if (a <= 0.0) return b;
    if (b <= 0.0) return a;
    return std::min(a, b);
}

// One faceting call: the faces it facets, their edges and nodes, and the manager it tells.
class facet_run {
public:
    facet_run(MESH_MANAGER* mm) : mm_(mm) {}

    void add_face(FACE* f) {
        for (const face_rec& r : faces_)
            if (r.face == f) return;
        face_rec r;
        r.face = f;
        faces_.push_back(std::move(r));
    }

    // Converts, meshes and refines the faces added, then announces them to the manager.
    void run();

    // The conversion and the engine's mesh ahead of the rest (facet_premesh.cpp), after which
    // run() goes on from the engine's mesh. The conversion works on our entities: in the
    // kernel's thread only. The engine's mesh touches nothing but the run's own shapes (the
    // geometry they share with our entities only read), so runs mesh ahead on threads of their
    // own; false when the engine failed, and the run is not to be taken.
    void convert_ahead() { convert(); }
    // `stop`, shared by the runs meshed at once, ends the engine's mesh of each (see occ_break).
    bool mesh_ahead(std::atomic<bool>* stop) noexcept;
    // The run's single face ahead, its settings and transformation brought up to date for the
    // run to go on: false when its settings are no longer those it was meshed with.
    bool still_holds();
    FACE* only_face() const { return faces_.size() == 1 ? faces_.front().face : nullptr; }
    void set_manager(MESH_MANAGER* mm) { mm_ = mm; }
    // The engine's edges of the run's faces (their shape's identity): the converter gives a face
    // the very edges it gave a neighbour converted before, and the engine's mesh of a face writes
    // its boundary polygons onto them.
    std::vector<const void*> edge_shapes() const;

private:
    // The engine's mesh of the faces, false when it is not done; the engine's own exceptions go on.
    bool engine_mesh(std::atomic<bool>* stop = nullptr);
    // The faces as engine faces (whole bodies at once, so that they come out sewn), with the
    // settings of their refinements.
    void convert();
    // The engine's mesh of every face.
    void mesh();
    // A face's triangulation and boundary polygons read into its record and the run's nodes.
    void load_face(int fi);
    // The edge entity of an edge sub-shape: from the converter's map, else the edge between the
    // entities of its vertices that passes through its middle.
    EDGE* edge_entity(const TopoDS_Edge& E);
    // The run's node of a vertex (made on first use).
    int vertex_node(const TopoDS_Vertex& V, int face);
    // Our curve parameter of an engine parameter on an edge.
    double edge_param(const edge_rec& e, double s, const SPAposition& X) const;
    // An edge's refined parameters and their nodes, shared by every face that uses it.
    void build_edge(edge_rec& e);
    // Index of parameter s in the ascending list (nearest).
    static int nearest(const std::vector<double>& v, double s);
    // The parameter curve that runs along the polygon of an edge use. A seam edge has two, one
    // per side of the seam, and the polygon on the triangulation and the curve the edge's
    // orientation selects need not be on the same side: the one that passes through the
    // polygon's own nodes is taken. (Boundary nodes put on the wrong side make triangles that
    // span the whole period, which no refinement can mend.)
    static use_curve pcurve_of_use(const face_rec& r, const edge_use& u);
    // A face's mesh refined to its settings, its boundary on its edges' nodes.
    void finish_face(int fi);
    // Our surface parameters of a node.
    SPApar_pos our_uv(const face_rec& r, double U, double V, const SPAposition& X) const;
    // Announces a node to the manager (global protocol); the manager's id for it.
    void* announce_node(int inode, int fi, run_node& n);
    // The announcements with indices shared by all faces, or face by face.
    void announce_global();
    void announce_per_face();

    MESH_MANAGER* mm_;
    occ_body_converter conv_;
    std::vector<face_rec> faces_;
    std::vector<edge_rec> edges_;
    std::vector<run_node> nodes_;
    std::vector<int> vnode_;
    TopTools_IndexedMapOfShape emap_, vmap_;
    double diag_ = 0.0;
    bool meshed_ahead_ = false;
};

}  // namespace facet_detail
