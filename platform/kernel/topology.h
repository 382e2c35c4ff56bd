#pragma once
// The topological entities: BODY, LUMP, SHELL, SUBSHELL, FACE, LOOP, COEDGE, EDGE, VERTEX, WIRE
// and the tolerant TEDGE, TCOEDGE, TVERTEX.
//
// Structure (all plain pointers, every setter backs the entity up first):
//   BODY -> lumps (LUMP::next) -> shells (SHELL::next) -> faces (FACE::next) and subshells;
//   BODY and SHELL also hold wires (WIRE::next). FACE -> loops (LOOP::next) -> a ring of
//   coedges (COEDGE::next / previous). WIRE -> coedges linked by next / previous (a chain or a
//   ring). Each coedge lies on an EDGE; the coedges of one edge form the partner ring
//   (COEDGE::partner). EDGE -> start and end VERTEX and an optional CURVE; VERTEX -> APOINT and
//   its edge list (one edge per fan of edges in a manifold body; api_q_edges_around_vertex finds
//   the others).
//
// Rings and chains: a loop's coedges form a closed ring (next / previous); a wire's coedges form
// a ring when the wire is closed, otherwise a chain whose end coedges point at themselves (the
// first coedge is its own previous, the last its own next). An edge with a single coedge has a
// null partner. Walks stop safely on broken rings (LOOP::coedges, EDGE::coedges).
//
// Senses: a coedge is FORWARD when it runs along its edge, an edge FORWARD when it runs along
// its curve, a face FORWARD when its normal is the surface normal. Positions are in the body's
// own frame; the body's TRANSFORM places it in the world.

#include <utility>
#include <vector>

#include "kernel/entity.h"
#include "kernel/geom/spa_values.h"

class APOINT;
class CURVE;
class PCURVE;
class SURFACE;
class TRANSFORM;
class LUMP;
class SHELL;
class SUBSHELL;
class FACE;
class LOOP;
class COEDGE;
class EDGE;
class VERTEX;
class WIRE;
class TVERTEX;

// Each vertex of the list made tolerant as make_tolerant makes it (in a bracket), the edges of each
// body walked once for all its vertices rather than once a vertex: after a change that widens many
// gaps (a face merged into an edge) a body's vertices go tolerant by the hundred.
void make_vertices_tolerant(const std::vector<std::pair<VERTEX*, double>>& vertices);

typedef bool REVBIT;
inline constexpr REVBIT FORWARD = false;
inline constexpr REVBIT REVERSED = true;

enum FACE_SIDES { SINGLE_SIDED = 0, DOUBLE_SIDED = 1 };
enum FACE_CONT { BOTH_OUTSIDE = 0, BOTH_INSIDE = 1 };

// Convexity of an edge between its faces (the kernel's codes; 9 marks a new edge not yet
// classified).
enum EDGE_cvty {
    EDGE_cvty_unknown = 0,
    EDGE_cvty_convex = 1,
    EDGE_cvty_concave = 2,
    EDGE_cvty_tangent = 3,
    EDGE_cvty_tangent_convex = 4,
    EDGE_cvty_tangent_concave = 5,
    EDGE_cvty_mixed = 6,
    EDGE_cvty_knife = 7,
    EDGE_cvty_inflect = 8,
    EDGE_cvty_unset = 9
};

// ---------------------------------------------------------------------------------------------
class BODY : public ENTITY {
    ENTITY_FUNCTIONS(BODY, ENTITY, 1, BODY_TYPE, "body")
public:
    explicit BODY(LUMP* lump = nullptr);
    explicit BODY(WIRE* wire);

    LUMP* lump() const { return lump_; }
    WIRE* wire() const { return wire_; }
    TRANSFORM* transform() const { return transform_; }
    void set_lump(LUMP* l);
    void set_wire(WIRE* w);
    // Takes the transformation entity (the previous one is lost).
    void set_transform(TRANSFORM* t);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    LUMP* lump_ = nullptr;
    WIRE* wire_ = nullptr;
    TRANSFORM* transform_ = nullptr;
};
ENTITY_IS_FUNCTION(BODY)

class LUMP : public ENTITY {
    ENTITY_FUNCTIONS(LUMP, ENTITY, 1, LUMP_TYPE, "lump")
public:
    explicit LUMP(SHELL* shell = nullptr, LUMP* next = nullptr);
    LUMP* next() const { return next_; }
    SHELL* shell() const { return shell_; }
    BODY* body() const { return body_; }
    ENTITY* owner() const override;
    void set_next(LUMP* l);
    void set_shell(SHELL* s);
    void set_body(BODY* b);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    LUMP* next_ = nullptr;
    SHELL* shell_ = nullptr;
    BODY* body_ = nullptr;
};
ENTITY_IS_FUNCTION(LUMP)

class SHELL : public ENTITY {
    ENTITY_FUNCTIONS(SHELL, ENTITY, 1, SHELL_TYPE, "shell")
public:
    explicit SHELL(FACE* face = nullptr, SUBSHELL* subshell = nullptr, SHELL* next = nullptr);
    SHELL* next() const { return next_; }
    FACE* face() const { return face_; }             // first face of the shell's own list
    SUBSHELL* subshell() const { return subshell_; }
    WIRE* wire() const { return wire_; }
    LUMP* lump() const { return lump_; }
    ENTITY* owner() const override;
    // First face of the complete walk (own list, then the subshells depth first).
    FACE* first_face() const;
    void set_next(SHELL* s);
    void set_face(FACE* f);
    void set_subshell(SUBSHELL* s);
    void set_wire(WIRE* w);
    void set_lump(LUMP* l);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    SHELL* next_ = nullptr;
    FACE* face_ = nullptr;
    SUBSHELL* subshell_ = nullptr;
    WIRE* wire_ = nullptr;
    LUMP* lump_ = nullptr;
};
ENTITY_IS_FUNCTION(SHELL)

// A group of faces (and wires) inside a shell, for spatial subdivision of large shells.
class SUBSHELL : public ENTITY {
    ENTITY_FUNCTIONS(SUBSHELL, ENTITY, 1, SUBSHELL_TYPE, "subshell")
public:
    SUBSHELL(FACE* face = nullptr, SUBSHELL* sibling = nullptr, SUBSHELL* child = nullptr);
    ENTITY* parent() const { return parent_; }   // a SHELL or a SUBSHELL
    SUBSHELL* sibling() const { return sibling_; }
    SUBSHELL* child() const { return child_; }
    FACE* face() const { return face_; }
    WIRE* wire() const { return wire_; }
    ENTITY* owner() const override { return parent_; }
    SHELL* shell() const;
    void set_parent(ENTITY* p);
    void set_sibling(SUBSHELL* s);
    void set_child(SUBSHELL* s);
    void set_face(FACE* f);
    void set_wire(WIRE* w);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    ENTITY* parent_ = nullptr;
    SUBSHELL* sibling_ = nullptr;
    SUBSHELL* child_ = nullptr;
    FACE* face_ = nullptr;
    WIRE* wire_ = nullptr;
};
ENTITY_IS_FUNCTION(SUBSHELL)

class FACE : public ENTITY {
    ENTITY_FUNCTIONS(FACE, ENTITY, 1, FACE_TYPE, "face")
public:
    FACE(LOOP* loop = nullptr, FACE* next = nullptr, SURFACE* geometry = nullptr, REVBIT sense = FORWARD);
    FACE* next() const { return next_; }          // next face of the same list
    FACE* next_face() const;                      // next face of the complete shell walk
    LOOP* loop() const { return loop_; }
    SHELL* shell() const { return shell_; }
    SUBSHELL* subshell() const { return subshell_; }
    ENTITY* owner() const override;
    SURFACE* geometry() const { return geometry_; }
    REVBIT sense() const { return sense_; }
    FACE_SIDES sides() const { return sides_; }
    FACE_CONT cont() const { return cont_; }
    void set_next(FACE* f);
    void set_loop(LOOP* l);
    void set_shell(SHELL* s);
    void set_subshell(SUBSHELL* s);
    // Sets the surface (use counts follow; the previous surface loses a use).
    void set_geometry(SURFACE* s);
    void set_sense(REVBIT s);
    void set_sides(int sides);   // SINGLE_SIDED or DOUBLE_SIDED
    void set_cont(int cont);     // BOTH_OUTSIDE or BOTH_INSIDE

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    FACE* next_ = nullptr;
    LOOP* loop_ = nullptr;
    SHELL* shell_ = nullptr;
    SUBSHELL* subshell_ = nullptr;
    SURFACE* geometry_ = nullptr;
    REVBIT sense_ = FORWARD;
    FACE_SIDES sides_ = SINGLE_SIDED;
    FACE_CONT cont_ = BOTH_OUTSIDE;
};
ENTITY_IS_FUNCTION(FACE)

class LOOP : public ENTITY {
    ENTITY_FUNCTIONS(LOOP, ENTITY, 1, LOOP_TYPE, "loop")
public:
    explicit LOOP(COEDGE* start = nullptr, LOOP* next = nullptr);
    LOOP* next() const { return next_; }
    COEDGE* start() const { return start_; }
    FACE* face() const { return face_; }
    ENTITY* owner() const override;
    void set_next(LOOP* l);
    void set_start(COEDGE* c);
    void set_face(FACE* f);
    int count_coedges() const;
    // The ring from the first coedge along next (stops safely on a broken ring).
    void coedges(std::vector<COEDGE*>& out) const;

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    LOOP* next_ = nullptr;
    COEDGE* start_ = nullptr;
    FACE* face_ = nullptr;
};
ENTITY_IS_FUNCTION(LOOP)

class COEDGE : public ENTITY {
    ENTITY_FUNCTIONS(COEDGE, ENTITY, 1, COEDGE_TYPE, "coedge")
public:
    // Links itself after previous and before next, and joins the edge's partner ring.
    COEDGE(EDGE* edge = nullptr, REVBIT sense = FORWARD, COEDGE* previous = nullptr, COEDGE* next = nullptr);

    COEDGE* next() const { return next_; }
    COEDGE* previous() const { return previous_; }
    COEDGE* partner() const { return partner_; }
    EDGE* edge() const { return edge_; }
    REVBIT sense() const { return sense_; }
    ENTITY* owner() const override { return owner_; }   // a LOOP or a WIRE
    LOOP* loop() const;
    WIRE* wire() const;
    PCURVE* geometry() const { return geometry_; }
    VERTEX* start() const;     // start vertex in the coedge's sense
    VERTEX* end() const;
    SPAposition start_pos() const;
    SPAposition end_pos() const;
    double start_param() const;   // edge parameters in the coedge's sense
    double end_param() const;
    SPAinterval param_range() const;

    void set_next(COEDGE* c);
    void set_previous(COEDGE* c);
    void set_partner(COEDGE* c);
    void set_edge(EDGE* e);
    void set_sense(REVBIT s);
    void set_owner(ENTITY* o);
    void set_loop(LOOP* l);
    void set_wire(WIRE* w);
    void set_geometry(PCURVE* p);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    COEDGE* next_ = nullptr;
    COEDGE* previous_ = nullptr;
    COEDGE* partner_ = nullptr;
    EDGE* edge_ = nullptr;
    REVBIT sense_ = FORWARD;
    ENTITY* owner_ = nullptr;
    PCURVE* geometry_ = nullptr;
};
ENTITY_IS_FUNCTION(COEDGE)

class EDGE : public ENTITY {
    ENTITY_FUNCTIONS(EDGE, ENTITY, 1, EDGE_TYPE, "edge")
public:
    EDGE(VERTEX* start = nullptr, VERTEX* end = nullptr, CURVE* geometry = nullptr, REVBIT sense = FORWARD,
         EDGE_cvty convexity = EDGE_cvty_unknown);

    VERTEX* start() const { return start_; }
    VERTEX* end() const { return end_; }
    COEDGE* coedge() const { return coedge_; }
    // The coedges of the partner ring, starting with coedge() (stops safely on a broken ring).
    int count_coedges() const;
    void coedges(std::vector<COEDGE*>& out) const;
    CURVE* geometry() const { return geometry_; }
    REVBIT sense() const { return sense_; }
    EDGE_cvty get_convexity() const { return convexity_; }
    ENTITY* owner() const override;
    SPAposition start_pos() const;
    SPAposition end_pos() const;
    // Parameter range in the edge's sense: the stored range when set, otherwise from the
    // vertices' positions on the curve (a whole period for a closed periodic edge). Empty for an
    // edge without a curve.
    SPAinterval param_range() const;
    double start_param() const { return param_range().start_pt(); }
    double end_param() const { return param_range().end_pt(); }
    logical closed() const { return start_ && start_ == end_; }
    double length() const;
    virtual double get_tolerance() const { return 0.0; }
    SPAposition mid_pos() const;

    void set_start(VERTEX* v);
    void set_end(VERTEX* v);
    void set_coedge(COEDGE* c);
    void set_geometry(CURVE* c);
    void set_sense(REVBIT s);
    void set_convexity(EDGE_cvty c);
    void set_param_range(const SPAinterval* range);   // null: derive from the vertices

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    VERTEX* start_ = nullptr;
    VERTEX* end_ = nullptr;
    COEDGE* coedge_ = nullptr;
    CURVE* geometry_ = nullptr;
    REVBIT sense_ = FORWARD;
    EDGE_cvty convexity_ = EDGE_cvty_unknown;
    SPAinterval range_;   // empty: not stored
};
ENTITY_IS_FUNCTION(EDGE)

class VERTEX : public ENTITY {
    ENTITY_FUNCTIONS(VERTEX, ENTITY, 1, VERTEX_TYPE, "vertex")
public:
    explicit VERTEX(APOINT* point = nullptr);
    APOINT* geometry() const { return geometry_; }
    SPAposition position() const;   // (0,0,0) without a point
    ENTITY* owner() const override { return nullptr; }
    // The listed edges (one per fan in a manifold body).
    int count_edges() const { return static_cast<int>(edges_.size()); }
    EDGE* edge(int i = 0) const;
    logical edge_linked(const EDGE* e) const;
    void add_edge(EDGE* e);        // appends when not listed
    void delete_edge(EDGE* e);     // removes from the list
    void set_edge(EDGE* e);        // the list becomes [e]
    void set_geometry(APOINT* p);
    virtual double get_tolerance() const { return 0.0; }
    // Turns the vertex into a tolerant vertex with at least the given tolerance (must run in a
    // bracket): a plain vertex is replaced by a new TVERTEX on the same point, taking its edges,
    // their ends and its attributes (the vertex itself is lost); a tolerant vertex keeps itself
    // and raises its tolerance when smaller. Returns the tolerant vertex.
    TVERTEX* make_tolerant(double tolerance);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    APOINT* geometry_ = nullptr;
    std::vector<EDGE*> edges_;
};
ENTITY_IS_FUNCTION(VERTEX)

class WIRE : public ENTITY {
    ENTITY_FUNCTIONS(WIRE, ENTITY, 1, WIRE_TYPE, "wire")
public:
    explicit WIRE(COEDGE* coedge = nullptr, WIRE* next = nullptr);
    WIRE* next() const { return next_; }
    COEDGE* coedge() const { return coedge_; }
    ENTITY* owner() const override { return owner_; }   // BODY, SHELL or SUBSHELL
    BODY* body() const;
    SHELL* shell() const;
    void set_next(WIRE* w);
    void set_coedge(COEDGE* c);
    void set_owner(ENTITY* o);
    void set_body(BODY* b);
    void set_shell(SHELL* s);

    void lose() override;
    void sub_entities(ENTITY_LIST& list) const override;
    void fix_copy(const entity_copy_map& map) override;

private:
    WIRE* next_ = nullptr;
    COEDGE* coedge_ = nullptr;
    ENTITY* owner_ = nullptr;
};
ENTITY_IS_FUNCTION(WIRE)

// --- tolerant topology
class TEDGE : public EDGE {
    ENTITY_FUNCTIONS(TEDGE, EDGE, 2, TEDGE_TYPE, "tedge")
public:
    TEDGE(VERTEX* start = nullptr, VERTEX* end = nullptr, CURVE* geometry = nullptr, REVBIT sense = FORWARD,
          EDGE_cvty convexity = EDGE_cvty_unknown, double tolerance = 0.0);
    double get_tolerance() const override { return tolerance_; }
    void set_tolerance(double tol);
    // Marks the tolerance for recomputation.
    void set_update(logical update);
    logical get_update() const { return update_; }

private:
    double tolerance_ = 0.0;
    bool update_ = false;
};
ENTITY_IS_FUNCTION(TEDGE)

class TCOEDGE : public COEDGE {
    ENTITY_FUNCTIONS(TCOEDGE, COEDGE, 2, TCOEDGE_TYPE, "tcoedge")
public:
    TCOEDGE(EDGE* edge = nullptr, REVBIT sense = FORWARD, COEDGE* previous = nullptr, COEDGE* next = nullptr);
    // The coedge's own parameter range on its 3-D curve (empty: the edge's).
    SPAinterval tparam_range() const { return range_; }
    void set_param_range(const SPAinterval& range);

private:
    SPAinterval range_;
};
ENTITY_IS_FUNCTION(TCOEDGE)

class TVERTEX : public VERTEX {
    ENTITY_FUNCTIONS(TVERTEX, VERTEX, 2, TVERTEX_TYPE, "tvertex")
public:
    explicit TVERTEX(APOINT* point = nullptr, double tolerance = 0.0);
    double get_tolerance() const override { return tolerance_; }
    void set_tolerance(double tol);
    void set_update(logical update);
    logical get_update() const { return update_; }

private:
    double tolerance_ = 0.0;
    bool update_ = false;
};
ENTITY_IS_FUNCTION(TVERTEX)

// The body an entity belongs to (through owner links; null when none).
BODY* get_owning_body(const ENTITY* e);
