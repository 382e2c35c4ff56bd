// The noted in-place state of TShapes (see occ_tshape_state.h).
#include "kernel/occ/occ_tshape_state.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_ListOfCurveRepresentation.hxx>
#include <BRep_ListOfPointRepresentation.hxx>
#include <BRep_PointRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_TShape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "kernel/helpers/flat_key_map.h"

namespace {

enum flag_bit : unsigned {
    f_free = 1u << 0,
    f_modified = 1u << 1,
    f_checked = 1u << 2,
    f_orientable = 1u << 3,
    f_closed = 1u << 4,
    f_infinite = 1u << 5,
    f_convex = 1u << 6,
    f_locked = 1u << 7,
};

unsigned flags_of(const TopoDS_TShape& t) {
    unsigned f = 0;
    if (t.Free()) f |= f_free;
    if (t.Modified()) f |= f_modified;
    if (t.Checked()) f |= f_checked;
    if (t.Orientable()) f |= f_orientable;
    if (t.Closed()) f |= f_closed;
    if (t.Infinite()) f |= f_infinite;
    if (t.Convex()) f |= f_convex;
    if (t.Locked()) f |= f_locked;
    return f;
}

void set_flags(TopoDS_TShape& t, unsigned f) {
    t.Free((f & f_free) != 0);
    t.Modified((f & f_modified) != 0);   // before Checked: marking modified clears it
    t.Checked((f & f_checked) != 0);
    t.Orientable((f & f_orientable) != 0);
    t.Closed((f & f_closed) != 0);
    t.Infinite((f & f_infinite) != 0);
    t.Convex((f & f_convex) != 0);
    t.Locked((f & f_locked) != 0);
}

// What of one of an edge's representations can be set in place: its location, and of a curve
// (3D or on a surface) its range, its curves and the end points on the surface, of a regularity
// its continuity. The representation itself is held, not copied: a copy of every representation
// of every operand's edge, made at every Boolean and freed after, was the note's main cost, and
// what the engine changes in place is these few fields (it replaces representations rather than
// rebuilding them, which the list of handles puts back).
struct curve_note {
    Handle(BRep_CurveRepresentation) rep;
    TopLoc_Location location;
    bool gcurve = false, on_surface = false, on_closed = false, regularity = false;
    double first = 0.0, last = 0.0;
    Handle(Geom_Curve) curve3d;
    Handle(Geom2d_Curve) pcurve, pcurve2;
    gp_Pnt2d uv1, uv2, uv21, uv22;
    GeomAbs_Shape continuity = GeomAbs_C0;
};

curve_note note_of(const Handle(BRep_CurveRepresentation)& c) {
    curve_note n;
    n.rep = c;
    n.location = c->Location();
    if (auto* g = dynamic_cast<BRep_GCurve*>(c.get())) {
        n.gcurve = true;
        g->Range(n.first, n.last);
        if (g->IsCurve3D()) n.curve3d = g->Curve3D();
        if (auto* cs = dynamic_cast<BRep_CurveOnSurface*>(g)) {
            n.on_surface = true;
            n.pcurve = cs->PCurve();
            cs->UVPoints(n.uv1, n.uv2);
            if (auto* cc = dynamic_cast<BRep_CurveOnClosedSurface*>(cs)) {
                n.on_closed = true;
                n.pcurve2 = cc->PCurve2();
                cc->UVPoints2(n.uv21, n.uv22);
                n.continuity = cc->Continuity();
            }
        }
    } else if (c->IsRegularity()) {
        n.regularity = true;
        n.continuity = c->Continuity();
    }
    return n;
}

void put_back(const curve_note& n) {
    BRep_CurveRepresentation& c = *n.rep;
    c.Location(n.location);
    if (n.gcurve) {
        auto& g = static_cast<BRep_GCurve&>(c);
        if (!n.curve3d.IsNull()) g.Curve3D(n.curve3d);
        if (n.on_surface) {
            auto& cs = static_cast<BRep_CurveOnSurface&>(g);
            cs.PCurve(n.pcurve);
            if (n.on_closed) static_cast<BRep_CurveOnClosedSurface&>(cs).PCurve2(n.pcurve2);
        }
        // The range after the curves: setting it recomputes the end points from them.
        g.SetRange(n.first, n.last);
        if (n.on_surface) {
            auto& cs = static_cast<BRep_CurveOnSurface&>(g);
            cs.SetUVPoints(n.uv1, n.uv2);
            if (n.on_closed) {
                auto& cc = static_cast<BRep_CurveOnClosedSurface&>(cs);
                cc.SetUVPoints2(n.uv21, n.uv22);
                cc.Continuity(n.continuity);
            }
        }
    } else if (n.regularity) {
        c.Continuity(n.continuity);
    }
}

// The records stand in flat lists, each record pointing into the shared lists of sub-shapes,
// curve notes and point notes: the note is made at every Boolean on every shape of both
// operands, and a record holding lists of its own cost an allocation each (and their freeing),
// which was most of the note's cost.
enum class shape_kind : unsigned char { other, edge, vertex, face };

struct edge_state {
    double tol = 0.0;
    bool same_parameter = false, same_range = false, degenerated = false;
    std::size_t curve_begin = 0, curve_count = 0;
};

struct vertex_state {
    double tol = 0.0;
    gp_Pnt pnt;
    std::size_t point_begin = 0, point_count = 0;
};

struct face_state {
    double tol = 0.0;
    Handle(Geom_Surface) surface;
    TopLoc_Location location;
    bool natural = false;
};

struct tshape_record {
    Handle(TopoDS_TShape) tshape;
    unsigned flags = 0;
    shape_kind kind = shape_kind::other;
    std::size_t state = 0;   // index in the list of its kind
    std::size_t child_begin = 0, child_count = 0;
};

// The TShapes met by a note, by their addresses: a note of every shape of a body fills it without
// an allocation per shape (a hashed set's node each was a good part of the note's cost).
class seen_tshapes {
public:
    // False when t was met already.
    bool insert(const TopoDS_TShape* t) { return seen_.insert(reinterpret_cast<std::uintptr_t>(t), 1).second; }

private:
    flat_key_map<char> seen_;
};

// A shape of the TShape alone, forward and unlocated: the builder then adds and removes the
// sub-shapes as they are stored.
TopoDS_Shape holder_of(const Handle(TopoDS_TShape)& t) {
    TopoDS_Shape h;
    h.TShape(t);
    h.Orientation(TopAbs_FORWARD);
    return h;
}

// Whether the TShape holds the noted sub-shapes, in order.
bool same_children(const TopoDS_Shape& holder, const std::vector<TopoDS_Shape>& all, std::size_t begin,
                   std::size_t count) {
    std::size_t i = 0;
    for (TopoDS_Iterator it(holder, Standard_False, Standard_False); it.More(); it.Next(), ++i)
        if (i >= count || !it.Value().IsEqual(all[begin + i])) return false;
    return i == count;
}

}  // namespace

struct occ_tshape_state::records {
    std::vector<tshape_record> list;
    std::vector<TopoDS_Shape> children;   // the sub-shapes of every record, record after record
    std::vector<curve_note> curves;
    std::vector<std::pair<Handle(BRep_PointRepresentation), double>> points;
    std::vector<edge_state> edges;
    std::vector<vertex_state> vertices;
    std::vector<face_state> faces;
    seen_tshapes seen;
};

occ_tshape_state::occ_tshape_state() : r_(std::make_unique<records>()) {}
occ_tshape_state::~occ_tshape_state() = default;

std::size_t occ_tshape_state::size() const { return r_->list.size(); }

namespace {

// What `note` makes of each representation of an engine list, appended to `out`: where the run
// begins in `out`, and its length.
template <class List, class Out, class Note>
std::pair<std::size_t, std::size_t> append_noted(const List& list, Out& out, Note note) {
    const std::size_t begin = out.size();
    for (typename List::Iterator it(list); it.More(); it.Next()) out.push_back(note(it.Value()));
    return {begin, out.size() - begin};
}

}  // namespace

void occ_tshape_state::add(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return;
    records& r = *r_;
    std::vector<Handle(TopoDS_TShape)> todo{shape.TShape()};
    while (!todo.empty()) {
        Handle(TopoDS_TShape) t = todo.back();
        todo.pop_back();
        if (t.IsNull() || !r.seen.insert(t.get())) continue;
        tshape_record rec;
        rec.tshape = t;
        rec.flags = flags_of(*t);
        rec.child_begin = r.children.size();
        for (TopoDS_Iterator it(holder_of(t), Standard_False, Standard_False); it.More(); it.Next()) {
            r.children.push_back(it.Value());
            todo.push_back(it.Value().TShape());
        }
        rec.child_count = r.children.size() - rec.child_begin;
        if (auto* e = dynamic_cast<BRep_TEdge*>(t.get())) {
            rec.kind = shape_kind::edge;
            rec.state = r.edges.size();
            edge_state es;
            es.tol = e->Tolerance();
            es.same_parameter = e->SameParameter();
            es.same_range = e->SameRange();
            es.degenerated = e->Degenerated();
            std::tie(es.curve_begin, es.curve_count) = append_noted(e->Curves(), r.curves, note_of);
            r.edges.push_back(es);
        } else if (auto* v = dynamic_cast<BRep_TVertex*>(t.get())) {
            rec.kind = shape_kind::vertex;
            rec.state = r.vertices.size();
            vertex_state vs;
            vs.tol = v->Tolerance();
            vs.pnt = v->Pnt();
            std::tie(vs.point_begin, vs.point_count) =
                append_noted(v->Points(), r.points, [](const Handle(BRep_PointRepresentation)& p) {
                    return std::make_pair(p, p->Parameter());
                });
            r.vertices.push_back(vs);
        } else if (auto* f = dynamic_cast<BRep_TFace*>(t.get())) {
            rec.kind = shape_kind::face;
            rec.state = r.faces.size();
            face_state fs;
            fs.tol = f->Tolerance();
            fs.surface = f->Surface();
            fs.location = f->Location();
            fs.natural = f->NaturalRestriction();
            r.faces.push_back(std::move(fs));
        }
        r.list.push_back(std::move(rec));
    }
}

void occ_tshape_state::restore() const {
    TopoDS_Builder bb;
    const records& r = *r_;
    for (const tshape_record& rec : r.list) {
        TopoDS_TShape& t = *rec.tshape;
        TopoDS_Shape holder = holder_of(rec.tshape);
        if (!same_children(holder, r.children, rec.child_begin, rec.child_count)) {
            std::vector<TopoDS_Shape> now;
            for (TopoDS_Iterator it(holder, Standard_False, Standard_False); it.More(); it.Next()) now.push_back(it.Value());
            t.Free(Standard_True);
            for (const TopoDS_Shape& c : now) bb.Remove(holder, c);
            for (std::size_t i = 0; i < rec.child_count; ++i) bb.Add(holder, r.children[rec.child_begin + i]);
        }
        if (rec.kind == shape_kind::edge) {
            const edge_state& es = r.edges[rec.state];
            auto& e = static_cast<BRep_TEdge&>(t);
            e.Tolerance(es.tol);
            e.SameParameter(es.same_parameter);
            e.SameRange(es.same_range);
            e.Degenerated(es.degenerated);
            BRep_ListOfCurveRepresentation& curves = e.ChangeCurves();
            curves.Clear();
            for (std::size_t i = 0; i < es.curve_count; ++i) {
                const curve_note& n = r.curves[es.curve_begin + i];
                put_back(n);
                curves.Append(n.rep);
            }
        } else if (rec.kind == shape_kind::vertex) {
            const vertex_state& vs = r.vertices[rec.state];
            auto& v = static_cast<BRep_TVertex&>(t);
            v.Tolerance(vs.tol);
            v.Pnt(vs.pnt);
            BRep_ListOfPointRepresentation& points = v.ChangePoints();
            points.Clear();
            for (std::size_t i = 0; i < vs.point_count; ++i) {
                const auto& [p, param] = r.points[vs.point_begin + i];
                p->Parameter(param);
                points.Append(p);
            }
        } else if (rec.kind == shape_kind::face) {
            const face_state& fs = r.faces[rec.state];
            auto& f = static_cast<BRep_TFace&>(t);
            f.Tolerance(fs.tol);
            f.Surface(fs.surface);
            f.Location(fs.location);
            f.NaturalRestriction(fs.natural);
        }
        set_flags(t, rec.flags);
    }
}
