// What the two directions of the conversion share (occ_convert*.cpp one way, occ_result*.cpp the
// other): the converter's state, the cache of shapes built before, and the small helpers both use.
// Private to occ/: it pulls in Open CASCADE headers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/geom/spa_values.h"
#include "kernel/occ/occ_convert.h"

class BODY;
class EDGE;
class FACE;
class LUMP;
class SHELL;
class VERTEX;
class WIRE;

namespace occ_detail {

// The key of a shape in the maps: its TShape (orientation and location ignored).
inline const void* key_of(const TopoDS_Shape& s) { return s.IsNull() ? nullptr : s.TShape().get(); }

// The engine tolerance for an entity tolerance: never below the engine's confusion.
inline double tol_of(double t) { return std::max(t, Precision::Confusion()); }

// Whether a transformation moves without scaling or mirroring (then a location places a shape).
bool rigid(const SPAtransf& t);

// Location (or, for scaling and reflections, a transformed copy) that places a body-frame shape
// in the world. loc: the location to use for a rigid motion (locations compare by identity, so
// every shape of one body must share one).
TopoDS_Shape place(const TopoDS_Shape& s, const SPAtransf& t, const TopLoc_Location* loc = nullptr);

// The engine could not build or read a shape.
[[noreturn]] void occ_fail(ENTITY* e = nullptr);

// =============================================================================================
// Shapes of faces, edges and vertices that did not change since they were last converted (or
// read back from a result) are used again: rebuilding costs time, and a face the engine made
// (exact seams and p-curves) is better than one rebuilt from our loops. An entry holds the
// state stamps of every entity the shape was made from; any change to one of them draws a new
// stamp and the entry is rebuilt.
struct dep_stamp {
    const ENTITY* ent;
    std::uint64_t stamp;
};

struct cached_shape {
    TopoDS_Shape shape;          // in the body's frame, oriented as the converter records it
    bool flip = false;           // edges: Open CASCADE's direction runs against ours
    std::vector<dep_stamp> deps;
    // Faces and edges: the mapped edges and vertices inside the shape.
    std::vector<std::pair<ENTITY*, TopoDS_Shape>> subs;
};

// The valid entry of an entity, or null.
const cached_shape* cached(ENTITY* e);
// How many entities have an entry (valid or not).
std::size_t cached_count();

// Whether the entry of an entity holds this shape and is still valid (nothing to store again).
bool cache_holds(ENTITY* e, const TopoDS_Shape& shape, bool flip);

// Stores the shape of a face, edge or vertex with the shapes of its mapped edges and vertices
// (given by find); nothing when one of them is not inside the shape.
void store_cached(ENTITY* e, const TopoDS_Shape& shape, bool flip, const std::function<TopoDS_Shape(ENTITY*)>& find);

// The faces, edges and vertices of a body (those of its wires too), each once, added to out.
void members_of(BODY* body, std::vector<ENTITY*>& out, std::unordered_set<const ENTITY*>& seen);

}  // namespace occ_detail

// The converter's maps (entity <-> shape) and what it built, behind occ_body_converter.
class occ_converter_state {
public:
    std::unordered_map<const ENTITY*, TopoDS_Shape> ent2shape;
    std::unordered_map<const void*, ENTITY*> shape2ent;
    std::vector<std::pair<ENTITY*, TopoDS_Shape>> order;   // current shapes, in mapping order
    std::unordered_map<const ENTITY*, std::size_t> order_at;
    // Edges whose Open CASCADE direction runs against ours.
    std::unordered_map<const EDGE*, bool> edge_flip;
    // Faces built reversed against the surface handle's normal (the TShape's forward side).
    std::unordered_map<const FACE*, bool> face_rev;
    std::unordered_map<const BODY*, SPAtransf> body_tr;
    // The location of each rigidly placed body's shapes.
    std::unordered_map<const BODY*, TopLoc_Location> body_loc;
    // Shells whose internal faces went into shells of their own (of INTERNAL faces, one per
    // edge-connected piece) beside the bounding shell (the one mapped to the entity).
    std::unordered_map<const SHELL*, std::vector<TopoDS_Shell>> internal_shell;
    // Replacements made while fixing faces (edges copied to take a seam p-curve ...).
    Handle(ShapeBuild_ReShape) ctx = new ShapeBuild_ReShape;
    // Whether the repair path ran (only then can ctx hold replacements).
    bool repaired = false;
    int fixed_faces = 0;   // faces built by shape fixing
    // Entities whose shape this converter built (stored in the shape cache at the end).
    std::vector<ENTITY*> built;

    // Takes a cached shape when it fits what this converter has mapped already: its edges and
    // vertices are the ones recorded (or not recorded yet), and no other entity holds its
    // shapes. Records the shape and its sub-shapes.
    bool use_cached(ENTITY* e);
    // Our edge direction against an Open CASCADE edge's (by the start vertex).
    bool flip_of(EDGE* e, const TopoDS_Shape& sh);
    // Stores what this converter built.
    void store_built();

    // Follows the replacements for every mapped shape. A shape may be replaced more than once
    // (one face's fix copies an edge, a later face's fix or the shell's pass copies the copy):
    // the chain is followed from the shape the entity holds now to its last replacement of the
    // same type, so that the entity's shape is the one inside the faces.
    void remap();

    // Maps an entity to its shape; a new shape for a mapped entity replaces the old one (the
    // old shape still finds the entity).
    void record(ENTITY* e, const TopoDS_Shape& s) {
        auto at = order_at.find(e);
        if (at == order_at.end()) {
            order_at.emplace(e, order.size());
            order.emplace_back(e, s);
        } else {
            order[at->second].second = s;
        }
        ent2shape[e] = s;
        shape2ent[occ_detail::key_of(s)] = e;
    }
    TopoDS_Shape find(const ENTITY* e) const {
        auto it = ent2shape.find(e);
        return it == ent2shape.end() ? TopoDS_Shape() : it->second;
    }

    TopoDS_Vertex vertex(VERTEX* v);
    TopoDS_Edge edge(EDGE* e);
    TopoDS_Face face(FACE* f);
    TopoDS_Wire wire(WIRE* w);
    TopoDS_Shape shell(SHELL* s);
    TopoDS_Shape lump(LUMP* l);
    TopoDS_Shape body(BODY* b);
};
