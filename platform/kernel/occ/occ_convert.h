// The conversion module between our entity model and Open CASCADE shapes.
//
// Include this ONLY from kernel .cpp files: it pulls in Open CASCADE headers.
//
// occ_body_converter turns bodies, lumps, shells, faces, wires, edges and vertices into TopoDS
// shapes and keeps a two-way map entity <-> sub-shape (by TShape, orientation ignored). Every
// edge and vertex becomes exactly one TopoDS sub-shape shared by all its users, so the faces of a
// body come out sewn. Faces on periodic surfaces without a seam edge (bounded by closed loops, or
// by no loop at all) get the seam and degenerate edges Open CASCADE needs; those extra sub-shapes
// map to no entity. Shapes are built in the body's own frame; the body's transformation is the
// location of the top shape (to_shape) so that results come out in world coordinates.
//
// occ_result_builder applies an algorithm's result back onto a body:
//   - a sub-shape whose TShape came through unchanged keeps its entity (and its attributes);
//   - a modified sub-shape: its first image reuses the original entity (rebuilt in place), each
//     further image is a new entity and the original's attributes hear split_owner(new piece);
//   - several originals with one image: the first keeps the entity, the others merge into it
//     (merge_owner, the gone one with the delete flag);
//   - a removed sub-shape: its entity is lost (attributes hear lose);
//   - generated sub-shapes get new entities;
//   - with slits on, chains of INTERNAL edges of a face from one of its loops to another join
//     those loops (the chain's coedges run both ways in the joined loop).
// All changes back up first, so the bracket around the operation can roll everything back.
#pragma once

#include <memory>
#include <vector>

#include <BRepTools_History.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

#include "kernel/entity.h"
#include "kernel/geom/spa_values.h"

class BODY;
class FACE;
class EDGE;
class VERTEX;
class occ_converter_state;

class occ_body_converter {
public:
    occ_body_converter();
    ~occ_body_converter();
    occ_body_converter(const occ_body_converter&) = delete;
    occ_body_converter& operator=(const occ_body_converter&) = delete;

    // The shape of a BODY (compound of solids, shells, wires), LUMP (solid), SHELL (shell or
    // solid-less shell), FACE, WIRE, EDGE or VERTEX, with sub-shapes mapped. world: apply the
    // owning body's transformation as the shape's location. Converting several entities with one
    // converter shares their common sub-shapes. Raises a kernel error (sys_error) when the entity
    // cannot be converted.
    TopoDS_Shape to_shape(ENTITY* ent, bool world = true);
    TopoDS_Face to_face(FACE* f, bool world = true);
    TopoDS_Edge to_edge(EDGE* e, bool world = true);
    TopoDS_Vertex to_vertex(VERTEX* v, bool world = true);

    // Map lookups (orientation and location ignored). Null shape / null entity when not mapped.
    TopoDS_Shape shape_of(const ENTITY* ent) const;
    ENTITY* entity_of(const TopoDS_Shape& s) const;
    // The body's transformation used for the last world conversion of that body (identity when
    // none).
    SPAtransf body_transf(const BODY* b) const;
    // Every mapped (entity, shape) pair, in conversion order.
    const std::vector<std::pair<ENTITY*, TopoDS_Shape>>& mapped() const;

    // How many faces so far were built by the general repair path (shape fixing) instead of
    // exactly.
    int repaired_faces() const;

    occ_converter_state& state() { return *state_; }

private:
    std::unique_ptr<occ_converter_state> state_;
};

// What an apply did (besides the attribute events), for callers and tests.
struct occ_apply_report {
    int kept = 0;       // entities reused unchanged
    int modified = 0;   // entities rebuilt in place
    int split = 0;      // split events sent (new pieces)
    int merged = 0;     // merge events sent
    int lost = 0;       // entities lost
    int created = 0;    // new entities made for new (generated or split) sub-shapes
    // The faces built from the result, new or rebuilt in place: every face the operation
    // changed (not those that came through as they were).
    std::vector<FACE*> built_faces;
};

class occ_result_builder {
public:
    // The converter that made the algorithm's input shapes (its map gives the originals).
    explicit occ_result_builder(occ_body_converter& conv);

    // Replaces the contents of body by the result shape (in world coordinates; the body keeps
    // its transformation), following the history (may be null: then only sub-shapes with an
    // unchanged TShape keep their entities, everything else of the body is lost and rebuilt).
    // Only the body's own entities are reused. A result sub-shape that came from another body's
    // entity (a tool of a Boolean ...) gets a new entity, and the original's attributes hear
    // copy_owner(new entity); the other body is not touched. Faces shared by two solids of the
    // result (a cut) become one face entity per side; the cut's edges then carry the coedges of
    // both sides. Free edges of the result other than the body's kept wires are not taken over.
    // Raises a kernel error when the result cannot be converted.
    void apply(BODY* body, const TopoDS_Shape& result, const Handle(BRepTools_History)& history);

    // A new body for the result shape (world coordinates); every entity is new, and the
    // attributes of the originals the history names hear copy_owner.
    BODY* make_body(const TopoDS_Shape& result, const Handle(BRepTools_History)& history);

    const occ_apply_report& report() const { return report_; }

    // An imprint's result: a face that holds an edge INTERNAL (a cut that joins two of its loops
    // without dividing it) keeps the edge as a slit: the two loops become one, which runs along
    // the edge once each way. Off by default: other operations drop such edges.
    void set_slits(bool on) { slits_ = on; }

private:
    occ_body_converter& conv_;
    occ_apply_report report_;
    bool slits_ = false;
};

// The curve entity (a new one), the edge sense and the parameter range in the edge's sense of an
// Open CASCADE edge whose direction ours follows; false for an edge without a curve.
class CURVE;
bool occ_edge_geometry(const TopoDS_Edge& edge, CURVE*& curve, bool& reversed, SPAinterval& range);
// A new free edge (with new vertices) for an Open CASCADE edge; raises a kernel error when it
// has no curve.
EDGE* occ_make_edge(const TopoDS_Edge& edge);

// The engine shapes kept for some bodies' faces, edges and vertices, as they were when this was
// made, for an operation that hands them to the engine and may be rolled back: the engine
// changes its operands in place (tolerances widened, p-curves added, and a face unification that
// fails half-way rewrites wires of the faces it keeps), and the roll-back gives the entities back
// the stamps the kept shapes are checked by. restore() puts the shapes back in the state they
// were noted in and the entries back in the cache; an entity that had none loses what the
// operation left it. A shape rebuilt from the entities instead would measure differently where
// it came from outside (its p-curves projected anew).
class occ_kept_shapes {
public:
    explicit occ_kept_shapes(const std::vector<BODY*>& bodies);
    ~occ_kept_shapes();
    occ_kept_shapes(const occ_kept_shapes&) = delete;
    occ_kept_shapes& operator=(const occ_kept_shapes&) = delete;
    void restore();
    // How many engine shapes (TShapes) the keeping noted.
    std::size_t noted_shapes() const;

private:
    struct entries;
    std::unique_ptr<entries> kept_;
};

// The shape the conversion cache holds for a face, edge or vertex while its entry is valid (null
// otherwise): the shape a converter would take for it, found without converting anything.
TopoDS_Shape occ_cached_shape(ENTITY* e);

// Builds a new, unattached body from a shape (no history; nothing reused). A shape that holds a
// volume more than once (a solid and again a closed shell or loose faces of it) gives each volume
// once, one lump each (see occ_each_volume_once).
BODY* occ_body_from_shape(const TopoDS_Shape& shape);
