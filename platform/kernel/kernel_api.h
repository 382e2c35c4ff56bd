#pragma once
// The kernel's API functions on the entity model: walks, construction, copies, deletion and
// transformations. Every function that changes the model runs in an API bracket (api_bracket.h):
// it returns a failed outcome and leaves the model unchanged when it cannot do its work.
//
// Walk order (all list functions append, each entity once): for a body its lumps in order, each
// lump's shells, each shell's faces in the complete walk (own list, then subshells depth first),
// each face's loops, each loop's coedges from its first along next; then the shell's wires, then
// the body's own wires. Lists are grouped by kind from the top down (lumps, shells, subshells,
// faces, loops, wires, coedges, edges, vertices), each kind in walk order; an edge's vertices come
// start first. For an entity below the kind asked for (the faces of an edge, the edges of a
// vertex) the entities around it are given: those that contain it.

#include <cstdio>
#include <string>

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

class APOINT;

// Options some API functions take (the version they run under); may be null everywhere.
// They also carry the journal (journal.h): its name and whether journalling is on.
class AcisOptions {
public:
    AcisOptions() = default;
    explicit AcisOptions(const AcisVersion& v) : version_(v), has_version_(true) {}
    const AcisVersion* get_version() const { return has_version_ ? &version_ : nullptr; }

    const std::string& journal_name() const { return journal_name_; }
    bool journal_on() const { return journal_on_; }

private:
    friend outcome api_set_journal_name(const char*, AcisOptions*);
    friend outcome api_start_journal(AcisOptions*);
    friend outcome api_end_journal(AcisOptions*);
    AcisVersion version_;
    bool has_version_ = false;
    std::string journal_name_;
    bool journal_on_ = false;
};

// Filter codes of api_get_entities (bits that may be combined).
namespace topo_filter {
inline constexpr int VERTEX = 1 << 1;
inline constexpr int EDGE = 1 << 10;
inline constexpr int COEDGE = 1 << 12;
inline constexpr int WIRE = 1 << 13;
inline constexpr int LOOP = 1 << 14;
inline constexpr int FACE = 1 << 23;
inline constexpr int SUBSHELL = 1 << 24;
inline constexpr int SHELL = 1 << 25;
inline constexpr int LUMP = 1 << 26;
inline constexpr int BODY = 1 << 27;
inline constexpr int ALL_TOPOLOGY = VERTEX | EDGE | COEDGE | WIRE | LOOP | FACE | SUBSHELL | SHELL | LUMP;
}  // namespace topo_filter

// --- walks
outcome api_get_entities(ENTITY* ent, ENTITY_LIST& list, int filter);
outcome api_get_faces(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_edges(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_vertices(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_coedges(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_loops(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_wires(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_shells(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_lumps(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_tedges(ENTITY* ent, ENTITY_LIST& list);
outcome api_get_tvertices(ENTITY* ent, ENTITY_LIST& list);
// The top of the entity's owner chain (a body when there is one).
outcome api_get_owner(ENTITY* ent, ENTITY*& owner);
// Every edge at the vertex (the listed edges and those reached around it through coedges).
outcome api_q_edges_around_vertex(VERTEX* v, ENTITY_LIST* edges);

// --- construction
outcome api_body(BODY*& body);
// Box centred at the origin with the given widths along x, y, z.
outcome api_make_cuboid(double width, double depth, double height, BODY*& body);
// Frustum of a (possibly elliptic) cone: base at z = 0 with radii radius1 (x) and radius2 (y),
// top at z = height with x radius top (y radius in proportion); top 0 makes a cone.
outcome api_make_frustum(double height, double radius1, double radius2, double top, BODY*& body);
outcome api_make_sphere(double radius, BODY*& body);
// Faces (not in a body): a disk, a cone or cylinder patch, a sphere patch, a torus patch.
outcome api_make_planar_disk(const SPAposition& centre, const SPAunit_vector& normal, double radius, FACE*& face);
// A width x height rectangle centred at the point in the plane with the normal (null: +z). Its
// vertices, as api_get_vertices lists them, run counter-clockwise about the normal: the first to
// the second along the plane's u direction (width), the first to the fourth along v (height).
outcome api_face_plane(const SPAposition& centre, double width, double height, const SPAvector* normal, FACE*& face,
                       AcisOptions* ao = nullptr);
outcome api_make_cnface(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                        double radius_ratio, double sine_angle, double cosine_angle, double start_angle,
                        double end_angle, double height, FACE*& face);
outcome api_make_spface(const SPAposition& centre, double radius, const SPAunit_vector& uv_origin_dir,
                        const SPAunit_vector& pole_dir, double start_lat, double end_lat, double start_lon,
                        double end_lon, FACE*& face);
outcome api_make_trface(const SPAposition& centre, const SPAunit_vector& normal, double major_radius,
                        double minor_radius, const SPAposition& uv_origin, double tube_start, double tube_end,
                        double sweep_start, double sweep_end, FACE*& face);
// Edges (not in a body).
outcome api_mk_ed_line(const SPAposition& start, const SPAposition& end, EDGE*& edge);
outcome api_mk_ed_ellipse(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                          double radius_ratio, double start_angle, double end_angle, EDGE*& edge);
// Cubic through the points; a zero direction leaves that end free.
outcome api_mk_ed_cubic(int num_pts, const SPAposition pts[], const SPAvector& start_dir, const SPAvector& end_dir,
                        double fit_tol, EDGE*& edge);
outcome api_mk_ed_bs3_curve(bs3_curve bs, EDGE*& edge);
outcome api_create_point(const SPAposition& p, APOINT*& point);
// Copy of an edge with its vertices and curve (no coedges).
outcome api_edge(EDGE* in, EDGE*& out);
// Wire bodies. api_make_wire: a polyline through the points (extending in_body's wire from its
// end when in_body is given). api_make_ewire: one wire of connected edges in chain order
// (coincident end vertices are merged). api_make_ewires: one body per connected group; the
// array is allocated with new[] and the caller delete[]s it.
outcome api_make_wire(BODY* in_body, int num_pts, const SPAposition pts[], BODY*& body);
outcome api_make_ewire(int num_edges, EDGE* edges[], BODY*& body);
outcome api_make_ewires(int num_edges, EDGE* edges[], int& num_bodies, BODY**& bodies);
// A body of free faces (added to body's first shell when body is given).
outcome api_mk_by_faces(BODY* body, int num_faces, FACE* faces[], BODY*& out);
// Every face two-sided with both sides outside (a sheet body).
outcome api_body_to_2d(BODY* body);

// --- copies and deletion
outcome api_copy_entity(ENTITY* in, ENTITY*& out);
outcome api_copy_body(BODY* in, BODY*& out);
// Copy of the entity with what it owns (a face: its loops, coedges, edges, vertices and geometry)
// and its copyable attributes, without the links to its owners (a copied face has no shell);
// partner rings keep only the copied coedges. The copy is transformed by tr.
outcome api_copy_entity_contents(ENTITY* in, ENTITY*& out, const SPAtransf& tr = SPAtransf(),
                                 AcisOptions* ao = nullptr);
// Unhooks the entity from its owner and deletes it with everything it owns.
outcome api_del_entity(ENTITY* ent);
outcome api_delent(ENTITY* ent);

// --- transformations
// A body's transformation is composed with t (its geometry stays in its own frame); any other
// entity has its geometry transformed. Attributes hear trans_owner.
outcome api_apply_transf(ENTITY* ent, const SPAtransf& t);
// Folds the body's transformation into its geometry; then the body takes new_transf (its
// inverse is applied to the geometry first, so the body does not move; negate: use the inverse
// of new_transf).
outcome api_change_body_trans(BODY* body, const SPAtransf* new_transf = nullptr, logical negate = FALSE);
// Drops the body's transformation without touching the geometry.
outcome api_remove_transf(BODY* body);
// Gives the body the transformation (null or identity: none) without touching its geometry, so
// the body moves; inside a bracket (the change is backed up).
void change_body_trans(BODY* body, const SPAtransf* t);
// Transforms the entity's geometry in place (for a body: all of its geometry).
outcome api_transform_entity(ENTITY* ent, const SPAtransf& t);

// --- edge split at a vertex (the split is told to the attributes of the edge and coedges)
// Splits the edge at the vertex (which must lie on it): the edge keeps its start and ends at the
// vertex; a new edge runs from the vertex to the old end on the same curve; every coedge gets a
// new partner piece in its loop or wire. The new coedges are added to new_coedges when given.
void sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, ENTITY_LIST* new_coedges = nullptr);
outcome api_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, EDGE*& new_edge);
// Joins edge2 onto edge1 across their shared vertex (both on one curve, same sense, the same
// faces): edge1 then runs over both, edge2 and the shared vertex are deleted; attributes hear
// merge_owner (edge2's with the delete flag).
outcome api_merge_edges(EDGE* edge1, EDGE* edge2);

// --- tolerant topology
// Replace an edge by a tolerant edge (same vertices, curve, coedges; attributes hear
// to_tolerant_owner) and a vertex by a tolerant vertex (same point and edges). The old entity is
// deleted. The tolerance is the given value (0: the kernel's resolution).
outcome api_replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge, double tolerance = 0.0);
outcome api_replace_vertex_with_tvertex(VERTEX* vertex, TVERTEX*& tvertex, double tolerance = 0.0);

// Entity copy with its sub-entities and attributes (a bracket must be open).
ENTITY* kernel_copy_entity(ENTITY* root);

// Writes a short description of the entity and its attributes to the file (stdout when null).
void debug_entity(const ENTITY* ent, FILE* fp = nullptr);
