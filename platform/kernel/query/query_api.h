// Geometric queries on the entity model, computed by Open CASCADE through the conversion module:
// mass properties and areas, boxes, distances and touching, point classification, rays, planes
// of planar faces and entity checks.
//
// Positions and boxes are in world coordinates (the owning body's transformation applied), except
// for get_face_box and get_edge_box, which work in the body's own frame and take an optional
// transformation as the callers give it. Every api_ function runs in a query bracket: it changes
// nothing, and a failure (null or deleted entity, a shape Open CASCADE cannot handle) comes back
// as a failed outcome with the outputs untouched.
#pragma once

#include <vector>

#include <cstdio>

#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

class APOINT;

// --- mass properties
class mass_props_options {
public:
    // 0: volume only; 1: volume and centroid; 2: volume, centroid and inertia.
    void set_level(int level) { level_ = level; }
    int get_level() const { return level_; }
    // Requested relative accuracy (0: none). Volumes come from the engine's fixed Gauss rule
    // unless 1e-10 or tighter is asked for: the engine's own figure for the shape, exact to
    // rounding on analytic faces bounded by exact curves but not on rational spline faces (a
    // spline cylinder comes out 0.86 % high); asked for 1e-12 those come to a few 1e-9.
    void set_req_rel_accy(double a) { accy_ = a; }
    double get_req_rel_accy() const { return accy_; }
    // 1: an open sheet counts as one-sided (the volume its faces enclose with the origin, signed);
    // 0: open sheets have no volume.
    void set_one_sided_sheet_opt(int opt) { one_sided_ = opt; }
    int get_one_sided_sheet_opt() const { return one_sided_; }
    // The threads the fixed rule integrates a solid's faces on (the figures are the same
    // whatever the count).
    void set_threads(int threads) { threads_ = threads; }
    int get_threads() const { return threads_; }

private:
    int level_ = 2;
    double accy_ = 0.0;
    int one_sided_ = 0;
    int threads_ = 1;
};

class mass_props {
public:
    // Signed: an inside-out solid has a negative volume.
    double get_volume() const { return volume_; }
    const SPAposition& get_centroid() const { return centroid_; }
    // Inertia tensor about the centroid (rows), for unit density.
    const SPAmatrix& get_inertia() const { return inertia_; }
    // Relative accuracy Open CASCADE reports having reached (negative: unknown).
    double get_rel_accy_achieved() const { return accy_; }

private:
    friend outcome api_body_mass_props(BODY*, mass_props&, const mass_props_options*, AcisOptions*);
    double volume_ = 0.0;
    SPAposition centroid_;
    SPAmatrix inertia_;
    double accy_ = -1.0;
};

outcome api_body_mass_props(BODY* body, mass_props& props, const mass_props_options* opts = nullptr,
                            AcisOptions* ao = nullptr);
// Surface area of a body, lump, shell or face (faces of every side counted once); the achieved
// relative accuracy comes back in est_rel_accy (negative when it could not be estimated).
outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy, AcisOptions* ao = nullptr);
// The areas of several entities, each as api_ent_area gives it (the same figures), the
// integrations of different entities on up to `threads` threads at once: areas[i] and
// est_rel_accy[i], or failed[i] set (both 0) where api_ent_area would fail on ents[i].
void api_ent_areas(const std::vector<ENTITY*>& ents, double req_rel_accy, int threads, std::vector<double>& areas,
                   std::vector<double>& est_rel_accy, std::vector<char>& failed);

// --- boxes. An empty box when the entity has no geometry. tight: the smallest box of the
// geometry; otherwise it may be a little larger (it then includes the entities' tolerances).
SPAbox get_body_box(BODY* body, const SPAtransf* t = nullptr, logical tight = FALSE);
SPAbox get_face_box(FACE* face, const SPAtransf* t = nullptr, logical tight = FALSE);
// The boxes get_face_box(face) gives the faces, each kept with its face as it keeps it, the
// engine's boxing of different faces on up to `threads` threads at once. A face get_face_box
// raises an error on raises it here, the faces before it boxed and kept, those after it not,
// as the calls one after another leave them.
std::vector<SPAbox> get_face_boxes(const std::vector<FACE*>& faces, int threads);
SPAbox get_edge_box(EDGE* edge, const SPAtransf* t = nullptr, logical tight = FALSE);
// The box of every entity of the list (world coordinates), as its two corners.
outcome api_get_entity_box(const ENTITY_LIST& ents, SPAposition& min_pt, SPAposition& max_pt,
                           AcisOptions* ao = nullptr);

// --- distances
// Closest point of the entity to the position and the distance.
outcome api_entity_point_distance(ENTITY* ent, const SPAposition& pos, SPAposition& closest, double& distance,
                                  AcisOptions* ao = nullptr);
// The same distance from a face, and whether the position lies plainly inside it: its foot on the
// surface within the resolution, twice the resolution clear of the face's edges and vertices, and
// inside the loops (then closest is that foot, within rounding of the position, and inside it as
// api_ptent_rel finds it). FALSE says only that the distance was measured the general way.
outcome api_face_point_distance(FACE* face, const SPAposition& pos, SPAposition& closest, double& distance,
                                logical& plainly_inside, AcisOptions* ao = nullptr);
outcome api_entity_entity_distance(ENTITY* ent1, ENTITY* ent2, SPAposition& pos1, SPAposition& pos2,
                                   double& distance, AcisOptions* ao = nullptr);
// True when the entities touch or overlap (closer than the kernel's resolution).
outcome api_entity_entity_touch(ENTITY* ent1, ENTITY* ent2, logical& touch, AcisOptions* ao = nullptr);
// Closest point on the face (trimmed by its loops) to the position.
outcome api_find_cls_ptto_face(const SPAposition& pos, FACE* face, SPAposition& closest, AcisOptions* ao = nullptr);

// --- classification
enum point_face_containment {
    point_unknown_face = 0,
    point_inside_face = 1,
    point_boundary_face = 2,
    point_outside_face = 3
};
// Classifies a position assumed on the face's surface against the face's loops. The transform
// places the face (null or identity: the body's own frame); the parameter guess and the cache
// options are accepted and not needed.
outcome api_point_in_face(const SPAposition& pos, FACE* face, const SPAtransf* t, point_face_containment& cont,
                          const SPApar_pos* guess = nullptr, logical use_cache = FALSE, int cache_size = 10,
                          AcisOptions* ao = nullptr);

// Relation of a point to an entity: 0 inside (in a solid, on a face's interior, on an edge
// between its ends, at a vertex), 1 on the boundary (on a solid's faces, on a face's loops, at
// an edge's end), 2 outside.
enum point_entity_rel { point_inside_entity = 0, point_boundary_entity = 1, point_outside_entity = 2 };
outcome api_ptent_rel(APOINT* point, ENTITY* ent, point_entity_rel& rel, AcisOptions* ao = nullptr);

// The parameter position where a position lies in a face's surface when it lies in the face
// (inside or on its boundary): true then, with the parameters.
logical into_face(const SPAposition& pos, FACE* face, SPApar_pos& uv);

// --- rays
// Entities hit by the ray (start, direction) thickened to the radius, nearest first: faces,
// edges and vertices of the given entities (bodies are searched through their faces, edges and
// vertices). hits_wanted 0: all. ray_params gets the ray parameters of the hits, in the order
// of the hits (empty when there is none); on failure it is left as it was.
outcome api_ray_test_ents(const SPAposition& start, const SPAunit_vector& dir, double radius, int hits_wanted,
                          int n_ents, ENTITY* ents[], ENTITY_LIST& hits, std::vector<double>& ray_params,
                          AcisOptions* ao = nullptr);

// --- planes
// The plane of a planar face: a point on it and its normal (the face's outward normal).
outcome api_plane_of_face(FACE* face, SPAposition& root, SPAunit_vector& normal, AcisOptions* ao = nullptr);
// Planar face properties: a point, the normal, the area and the centroid and the moments.
outcome api_planar_face_pr(FACE* face, SPAposition& root, SPAunit_vector& normal, double& area,
                           SPAposition& centroid, double& moment_a, double& moment_b, AcisOptions* ao = nullptr);

// --- checks
// Checks an entity (body, face, edge ...): the broken entities (faces, edges, vertices of the
// entity whose Open CASCADE check fails, or the entity itself) are added to the list. Levels
// above 30 also check self-intersection of the faces' boundaries and pairwise face clashes.
// A report of the problems is written to the file when given, after a first line naming the
// check level in use (option "check_level"). A non-zero "check_raise_error" makes the check of a
// body fail with that error number.
outcome api_check_entity(ENTITY* ent, ENTITY_LIST* insanes = nullptr, FILE* report = nullptr,
                         AcisOptions* ao = nullptr);
outcome api_check_face(FACE* face, ENTITY_LIST& insanes, AcisOptions* ao = nullptr);
outcome api_check_edge(EDGE* edge, ENTITY_LIST& insanes, AcisOptions* ao = nullptr);

// One finding of an entity check: the entity, and the message (module and code) saying what is
// wrong with it. Codes of the insanity module: 1 an entity whose check failed, 56 a vertex that
// lies within the resolution of another vertex of the same body.
class insanity_data {
public:
    insanity_data(ENTITY* ent, const message_module& module, int code)
        : ent_(ent), module_(&module), code_(code) {}
    ENTITY* get_ent() const { return ent_; }
    const message_module& get_module() const { return *module_; }
    int get_code() const { return code_; }
    err_mess_type get_insane_id() const { return module_->message_code(code_); }

private:
    ENTITY* ent_;
    const message_module* module_;
    int code_;
};
class insanity_list {
public:
    void add(ENTITY* ent, const message_module& module, int code) { items_.emplace_back(ent, module, code); }
    int count() const { return static_cast<int>(items_.size()); }
    const insanity_data& data(int i) const { return items_[static_cast<std::size_t>(i)]; }
    // Whether some finding carries the message.
    bool exist(const message_module& module, int code) const;

private:
    std::vector<insanity_data> items_;
};
// The check of api_check_entity with its findings as a new insanity list (the caller deletes
// it; null when the check failed). The kernel options steer it: "check_level" (from 10 up the
// vertices of the entity's body are compared pairwise and two distinct ones closer than the
// resolution are reported, code 56) and "check_output" (0: no report is written).
outcome api_check_entity(ENTITY* ent, insanity_list*& list, FILE* report = nullptr, AcisOptions* ao = nullptr);
// What the face and edge checks found, as status codes.
enum check_status {
    check_bad_geometry = 1,     // geometry that does not fit the topology (curves off surfaces ...)
    check_bad_topology = 2,     // broken rings, missing geometry, wrong orientation ...
    check_self_intersects = 3   // a loop or curve that crosses itself, or loops that cross
};
class check_status_list {
public:
    void add(int status);   // each status once
    bool contains(int status) const;
    int count() const { return static_cast<int>(statuses_.size()); }
    int status(int i) const { return statuses_[static_cast<std::size_t>(i)]; }

private:
    std::vector<int> statuses_;
};
// The checks with the statuses of what they found: list is a new list the caller deletes, or
// null when nothing was found.
outcome api_check_face(FACE* face, check_status_list*& list, AcisOptions* ao = nullptr);
outcome api_check_edge(EDGE* edge, check_status_list*& list, AcisOptions* ao = nullptr);
// Edge and vertex tolerance checks: the entities whose geometry misses its neighbours by more
// than the tolerance (SPAresabs for exact ones) are listed; the worst gap comes back.
outcome api_check_edge_errors(const ENTITY_LIST& edges, ENTITY_LIST& bad_edges, double& worst,
                              double tol = -1.0, AcisOptions* ao = nullptr);
outcome api_check_vertex_errors(const ENTITY_LIST& vertices, ENTITY_LIST& bad_vertices, double& worst,
                                double tol = -1.0, AcisOptions* ao = nullptr);
// The gap between the edge (vertex) and the geometry it lies on, i.e. the tolerance it needs.
outcome api_calculate_edge_tolerance(EDGE* edge, double& tol, AcisOptions* ao = nullptr);
outcome api_calculate_vertex_tolerance(VERTEX* vertex, double& tol, AcisOptions* ao = nullptr);
// A wire body (or wire) crossing itself fails with kernel_err::EDGE_SELF_INTERSECT.
outcome api_check_wire_self_inters(ENTITY* wire_or_body, AcisOptions* ao = nullptr);
// Whether the wire (or every wire of the body) is closed.
outcome api_closed_wire(ENTITY* wire_or_body, logical& closed, AcisOptions* ao = nullptr);
// Loop kinds. A separation loop (one that, with the others of its face, separates a face that
// closes on itself) is reported as loop_separation for a point loop or a face that is not
// periodic, as loop_u_separation (loop_v_separation) on a face periodic in u only (v only) and, on
// a face periodic in both, by the direction in which the loop winds round: u, v or both.
enum loop_type { loop_unknown = 0, loop_periphery = 1, loop_hole = 2, loop_separation = 3,
                 loop_u_separation = 4, loop_v_separation = 5, loop_uv_separation = 6 };
outcome api_loop_type(LOOP* loop, loop_type& type, AcisOptions* ao = nullptr);
// True when the loop is the face's outer (periphery) loop.
outcome api_loop_external(LOOP* loop, logical& external, AcisOptions* ao = nullptr);
// Faces of the entities that intersect each other (other than along shared edges): pairs are
// appended to the lists (face1[i] clashes with face2[i]).
outcome api_check_entity_ff_ints(ENTITY* ent, ENTITY_LIST& faces1, ENTITY_LIST& faces2, AcisOptions* ao = nullptr);
// The same as a yes/no answer: found is set when any two faces clash; the clashing faces are
// appended to faces (when given, each once), a line per pair is written to the report (when
// given) and each face is added to insanities (code 1, when given).
outcome api_check_entity_ff_ints(ENTITY* ent, ENTITY_LIST* faces, logical& found, FILE* report,
                                 insanity_list* insanities = nullptr, AcisOptions* ao = nullptr);
// Whether two faces are closer than the clearance: the closest points and the distance.
outcome api_check_face_clearance(FACE* f1, FACE* f2, double clearance, double facet_resolution, SPAposition& p1,
                                 SPAposition& p2, double& distance, logical& too_close, AcisOptions* ao = nullptr);
// Face clash: 0 no contact, 1 touching only, 2 interpenetrating.
outcome api_clash_faces(FACE* f1, FACE* f2, int& clash, AcisOptions* ao = nullptr);

// Curve equality within tol (same point set and direction over the edge ranges).
logical same_edge_curves(EDGE* e1, EDGE* e2, double tol = SPAresabs);
