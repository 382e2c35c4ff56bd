// Entity model <-> Open CASCADE shapes (see occ_convert.h).
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_periodic_face.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BRepAdaptor_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

const void* key_of(const TopoDS_Shape& s) { return s.IsNull() ? nullptr : s.TShape().get(); }

double tol_of(double t) { return std::max(t, Precision::Confusion()); }

bool rigid(const SPAtransf& t) { return std::fabs(t.scaling() - 1.0) <= kernel_tol::rounding && !t.reflect(); }

// Location (or, for scaling and reflections, a transformed copy) that places a body-frame shape
// in the world. loc: the location to use for a rigid motion (locations compare by identity, so
// every shape of one body must share one).
TopoDS_Shape place(const TopoDS_Shape& s, const SPAtransf& t, const TopLoc_Location* loc = nullptr) {
    if (t.identity() || s.IsNull()) return s;
    gp_Trsf tr = occ_trsf(t);
    if (rigid(t)) return s.Moved(loc ? *loc : TopLoc_Location(tr));
    BRepBuilderAPI_Transform xf(s, tr, Standard_True);
    if (!xf.IsDone()) sys_error(kernel_err::NOT_SUPPORTED);
    return xf.Shape();
}

[[noreturn]] void occ_fail(ENTITY* e = nullptr) { sys_error(kernel_err::NOT_SUPPORTED, e); }

}  // namespace

// =============================================================================================
// Shapes of faces, edges and vertices that did not change since they were last converted (or
// read back from a result) are used again: rebuilding costs time, and a face the engine made
// (exact seams and p-curves) is better than one rebuilt from our loops. An entry holds the
// state stamps of every entity the shape was made from; any change to one of them draws a new
// stamp and the entry is rebuilt.
namespace {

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

std::unordered_map<const ENTITY*, cached_shape>& shape_cache() {
    static std::unordered_map<const ENTITY*, cached_shape> c;
    return c;
}

void add_dep(std::vector<dep_stamp>& d, const ENTITY* e) {
    if (e) d.push_back({e, e->state_stamp()});
}

void vertex_deps(VERTEX* v, std::vector<dep_stamp>& d) {
    add_dep(d, v);
    add_dep(d, v->geometry());
}

void edge_deps(EDGE* e, std::vector<dep_stamp>& d) {
    add_dep(d, e);
    add_dep(d, e->geometry());
    if (e->start()) vertex_deps(e->start(), d);
    if (e->end() && e->end() != e->start()) vertex_deps(e->end(), d);
}

void face_deps(FACE* f, std::vector<dep_stamp>& d) {
    add_dep(d, f);
    add_dep(d, f->geometry());
    for (LOOP* l = f->loop(); l; l = l->next()) {
        add_dep(d, l);
        for (COEDGE* c : coedge_chain(l->start())) {
            add_dep(d, c);
            if (c->edge()) edge_deps(c->edge(), d);
        }
    }
}

std::vector<dep_stamp> deps_of(ENTITY* e) {
    std::vector<dep_stamp> d;
    if (is_FACE(e)) face_deps(static_cast<FACE*>(e), d);
    else if (is_EDGE(e)) edge_deps(static_cast<EDGE*>(e), d);
    else if (is_VERTEX(e)) vertex_deps(static_cast<VERTEX*>(e), d);
    return d;
}

bool deps_hold(ENTITY* e, const std::vector<dep_stamp>& d) {
    std::vector<dep_stamp> now = deps_of(e);
    if (now.size() != d.size()) return false;
    for (std::size_t i = 0; i < d.size(); ++i)
        if (now[i].ent != d[i].ent || now[i].stamp != d[i].stamp) return false;
    return true;
}

// The valid entry of an entity, or null.
const cached_shape* cached(ENTITY* e) {
    auto& c = shape_cache();
    auto it = c.find(e);
    if (it == c.end()) return nullptr;
    if (e->is_deleted() || !deps_hold(e, it->second.deps)) {
        c.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Whether the entry of an entity holds this shape and is still valid (nothing to store again).
bool cache_holds(ENTITY* e, const TopoDS_Shape& shape, bool flip) {
    auto& c = shape_cache();
    auto it = c.find(e);
    return it != c.end() && it->second.flip == flip && it->second.shape.IsEqual(shape) && !e->is_deleted() &&
           deps_hold(e, it->second.deps);
}

// Stores the shape of a face, edge or vertex with the shapes of its mapped edges and vertices
// (given by find); nothing when one of them is not inside the shape.
template <class FIND>
void store_cached(ENTITY* e, const TopoDS_Shape& shape, bool flip, FIND&& find) {
    if (!e || shape.IsNull() || e->is_deleted()) return;
    auto& c = shape_cache();
    if (c.size() > 500000) c.clear();
    cached_shape cs;
    cs.shape = shape;
    cs.flip = flip;
    cs.deps = deps_of(e);
    if (!is_VERTEX(e)) {
        TopTools_IndexedMapOfShape inside;
        TopExp::MapShapes(shape, inside);
        std::unordered_set<ENTITY*> seen;
        for (const dep_stamp& d : cs.deps) {
            ENTITY* de = const_cast<ENTITY*>(d.ent);
            if (de == e || (!is_EDGE(de) && !is_VERTEX(de)) || !seen.insert(de).second) continue;
            if (is_EDGE(de) && !static_cast<EDGE*>(de)->geometry()) continue;   // point edge
            TopoDS_Shape sub = find(de);
            if (sub.IsNull() || !inside.Contains(sub)) {
                if (is_VERTEX(de)) continue;   // vertex of a point edge
                c.erase(e);
                return;
            }
            cs.subs.emplace_back(de, sub);
        }
    }
    c[e] = std::move(cs);
}

}  // namespace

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
    // Shells whose internal faces went into a separate shell (of INTERNAL faces) beside the
    // bounding shell (the one mapped to the entity).
    std::unordered_map<const SHELL*, TopoDS_Shell> internal_shell;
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
    bool use_cached(ENTITY* e) {
        const cached_shape* cs = cached(e);
        if (!cs) return false;
        auto fits = [&](ENTITY* x, const TopoDS_Shape& sh) {
            TopoDS_Shape have = find(x);
            if (!have.IsNull()) return have.IsSame(sh);
            auto o = shape2ent.find(key_of(sh));
            return o == shape2ent.end() || o->second == x;
        };
        if (!fits(e, cs->shape)) return false;
        for (const auto& [x, sh] : cs->subs)
            if (!fits(x, sh)) return false;
        for (const auto& [x, sh] : cs->subs)
            if (find(x).IsNull()) {
                record(x, sh);
                if (is_EDGE(x)) {
                    const cached_shape* xe = cached(x);
                    edge_flip[static_cast<EDGE*>(x)] = xe ? xe->flip : flip_of(static_cast<EDGE*>(x), sh);
                }
            }
        if (is_EDGE(e)) edge_flip[static_cast<EDGE*>(e)] = cs->flip;
        record(e, cs->shape);
        return true;
    }
    // Our edge direction against an Open CASCADE edge's (by the start vertex).
    bool flip_of(EDGE* e, const TopoDS_Shape& sh) {
        TopoDS_Vertex v1 = TopExp::FirstVertex(TopoDS::Edge(sh.Oriented(TopAbs_FORWARD)));
        TopoDS_Shape vs = find(e->start());
        if (!vs.IsNull()) return !vs.IsSame(v1);
        return e->start() && e->end() && e->start() != e->end() &&
               BRep_Tool::Pnt(v1).Distance(occ_pnt(e->start()->position())) >
                   BRep_Tool::Pnt(v1).Distance(occ_pnt(e->end()->position()));
    }
    // Stores what this converter built.
    void store_built() {
        for (ENTITY* e : built) {
            TopoDS_Shape sh = find(e);
            bool flip = false;
            if (is_EDGE(e)) {
                auto it = edge_flip.find(static_cast<EDGE*>(e));
                flip = it != edge_flip.end() && it->second;
            }
            store_cached(e, sh, flip, [&](ENTITY* x) { return find(x); });
        }
        built.clear();
    }

    // Follows the replacements for every mapped shape. A shape may be replaced more than once
    // (one face's fix copies an edge, a later face's fix or the shell's pass copies the copy):
    // the chain is followed from the shape the entity holds now to its last replacement of the
    // same type, so that the entity's shape is the one inside the faces.
    void remap() {
        for (std::size_t i = 0; i < order.size(); ++i) {
            ENTITY* ent = order[i].first;
            const TopoDS_Shape shp = order[i].second;
            TopoDS_Shape cur = shp;
            for (int step = 0; step < 64; ++step) {
                if (!ctx->IsRecorded(cur) && !(step == 0 && is_FACE(ent))) break;
                const TopoDS_Shape nv = ctx->Value(cur);
                if (nv.IsNull() || nv.ShapeType() != cur.ShapeType() || nv.IsEqual(cur)) break;
                cur = nv;
            }
            if (!cur.IsEqual(shp)) record(ent, cur);
        }
    }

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
        shape2ent[key_of(s)] = e;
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

TopoDS_Vertex occ_converter_state::vertex(VERTEX* v) {
    TopoDS_Shape s = find(v);
    if (!s.IsNull()) return TopoDS::Vertex(s);
    if (use_cached(v)) return TopoDS::Vertex(find(v));
    built.push_back(v);
    TopoDS_Vertex tv;
    BRep_Builder bb;
    bb.MakeVertex(tv, occ_pnt(v->position()), tol_of(v->get_tolerance()));
    record(v, tv);
    return tv;
}

TopoDS_Edge occ_converter_state::edge(EDGE* e) {
    TopoDS_Shape s = find(e);
    if (!s.IsNull()) return TopoDS::Edge(s);
    if (!e->geometry() || !e->start() || !e->end()) occ_fail(e);
    if (use_cached(e)) return TopoDS::Edge(find(e));
    built.push_back(e);
    const curve& c = e->geometry()->equation();
    const geom_curve_impl& ci = c.impl();
    SPAinterval r = e->param_range();
    if (r.empty()) occ_fail(e);
    double c0 = r.start_pt(), c1 = r.end_pt();
    if (e->sense() == REVERSED) {
        c0 = -r.end_pt();
        c1 = -r.start_pt();
    }
    const double s0 = ci.to_occ(c0), s1 = ci.to_occ(c1);
    const double smin = std::min(s0, s1), smax = std::max(s0, s1);
    const bool flip = (ci.a < 0) != (e->sense() == REVERSED);
    VERTEX* vmin = flip ? e->end() : e->start();
    VERTEX* vmax = flip ? e->start() : e->end();
    TopoDS_Vertex t0 = vertex(vmin), t1 = vertex(vmax);
    TopoDS_Edge te;
    try {
        BRepBuilderAPI_MakeEdge mk(ci.h, t0, t1, smin, smax);
        if (mk.IsDone()) te = mk.Edge();
    } catch (const Standard_Failure&) {
    }
    if (te.IsNull()) {
        // The vertices are off the curve by more than the precision: build it by hand with a
        // tolerance that covers the gap.
        BRep_Builder bb;
        const double tol = tol_of(std::max(e->get_tolerance(), kernel_tol::occ_confusion));
        bb.MakeEdge(te, ci.h, tol);
        bb.Add(te, t0.Oriented(TopAbs_FORWARD));
        bb.Add(te, t1.Oriented(TopAbs_REVERSED));
        bb.Range(te, smin, smax);
        const double g0 = ci.h->Value(smin).Distance(BRep_Tool::Pnt(t0));
        const double g1 = ci.h->Value(smax).Distance(BRep_Tool::Pnt(t1));
        bb.UpdateVertex(t0, std::max(BRep_Tool::Tolerance(t0), 1.01 * g0));
        bb.UpdateVertex(t1, std::max(BRep_Tool::Tolerance(t1), 1.01 * g1));
    }
    edge_flip[e] = flip;
    record(e, te);
    return te;
}

namespace {

// A planar face with the given wires (edges oriented about the plane's normal); null when an
// edge leaves the plane by more than its tolerance (a tolerant edge: the repair path sets its
// p-curve and tolerance).
TopoDS_Face plane_face(const Handle(Geom_Surface)& s, const std::vector<std::vector<TopoDS_Edge>>& loops) {
    const gp_Pln pln = Handle(Geom_Plane)::DownCast(s)->Pln();
    for (const auto& edges : loops)
        for (const TopoDS_Edge& e : edges) {
            double t0 = 0, t1 = 0;
            TopLoc_Location loc;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, t0, t1);
            if (c.IsNull() || !loc.IsIdentity() || BRep_Tool::Degenerated(e)) return TopoDS_Face();
            const double tol = std::max(BRep_Tool::Tolerance(e), Precision::Confusion());
            for (double a : {0.0, 0.3, 0.5, 0.7, 1.0})
                if (pln.Distance(c->Value(t0 + a * (t1 - t0))) > tol) return TopoDS_Face();
        }
    const Handle(Geom_Surface)& pl = s;
    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, pl, Precision::Confusion());
    for (const auto& edges : loops) {
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& te : edges) bb.Add(w, te);
        w.Closed(BRep_Tool::IsClosed(w));
        bb.Add(tf, w);
    }
    // Stored p-curves: the algorithms would otherwise project the edges again at every look-up.
    for (const auto& edges : loops)
        for (const TopoDS_Edge& te : edges) BRepLib::BuildPCurveForEdgeOnPlane(te, tf);
    return tf;
}

// Whether the p-curve on the surface follows the edge's curve within tol (a few samples).
bool pcurve_follows(const Handle(Geom_Surface)& s, const Handle(Geom2d_Curve)& pc, const Handle(Geom_Curve)& c, double t0,
                    double t1, double tol) {
    for (double a : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double t = t0 + a * (t1 - t0);
        const gp_Pnt2d uv = pc->Value(t);
        if (s->Value(uv.X(), uv.Y()).Distance(c->Value(t)) > tol) return false;
    }
    return true;
}

// The face of a cylinder or cone between two full circles about its axis (each the only edge of
// its loop, oriented about the surface normal), with an exact seam: the generator line through
// the circles' vertices, its p-curves at u0 and u0 + 2 pi. Null when the face is not of that
// kind (then the general repair path builds it).
TopoDS_Face band_face(const Handle(Geom_Surface)& s, const TopoDS_Edge& ea, const TopoDS_Edge& eb, std::size_t n_edges) {
    if (n_edges != 2) return TopoDS_Face();
    Handle(Geom_CylindricalSurface) cyl = Handle(Geom_CylindricalSurface)::DownCast(s);
    Handle(Geom_ConicalSurface) cone = Handle(Geom_ConicalSurface)::DownCast(s);
    if (cyl.IsNull() && cone.IsNull()) return TopoDS_Face();
    auto uv_of = [&](const gp_Pnt& p, double& u, double& v) {
        if (!cyl.IsNull()) ElSLib::Parameters(cyl->Cylinder(), p, u, v);
        else ElSLib::Parameters(cone->Cone(), p, u, v);
    };
    struct ring {
        TopoDS_Edge e;
        TopoDS_Vertex vx;
        Handle(Geom_Curve) c;
        double t0 = 0, t1 = 0, u = 0, v = 0;
    };
    ring r[2];
    const TopoDS_Edge in[2] = {ea, eb};
    for (int i = 0; i < 2; ++i) {
        r[i].e = in[i];
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(in[i], v1, v2);
        if (v1.IsNull() || !v1.IsSame(v2) || BRep_Tool::Degenerated(in[i])) return TopoDS_Face();
        TopLoc_Location loc;
        r[i].c = BRep_Tool::Curve(in[i], loc, r[i].t0, r[i].t1);
        if (r[i].c.IsNull() || !loc.IsIdentity() || std::fabs(r[i].t1 - r[i].t0 - 2 * M_PI) > kernel_tol::angle) return TopoDS_Face();
        if (!Handle(Geom_Circle)::DownCast(r[i].c)) return TopoDS_Face();
        r[i].vx = v1;
        uv_of(BRep_Tool::Pnt(v1), r[i].u, r[i].v);
    }
    // Lower circle first; the vertices must lie on one generator.
    if (r[0].v > r[1].v) std::swap(r[0], r[1]);
    double du = std::fmod(std::fabs(r[1].u - r[0].u), 2 * M_PI);
    if (std::min(du, 2 * M_PI - du) > kernel_tol::angle) return TopoDS_Face();
    const double len = r[1].v - r[0].v;
    if (len <= Precision::Confusion()) return TopoDS_Face();
    const double u0 = r[0].u;
    const double tol = std::max({BRep_Tool::Tolerance(r[0].e), BRep_Tool::Tolerance(r[1].e), Precision::Confusion()});

    BRep_Builder bb;
    TopoDS_Face tf;
    bb.MakeFace(tf, s, Precision::Confusion());
    // Circles: v constant, u running with the circle's angle one way or the other. On a face
    // oriented about the normal the lower circle runs towards +u, the upper one towards -u.
    for (int i = 0; i < 2; ++i) {
        gp_Pnt p;
        gp_Vec dc, du_s, dv_s;
        r[i].c->D1(r[i].t0, p, dc);
        s->D1(u0, r[i].v, p, du_s, dv_s);
        const double k = dc.Dot(du_s) >= 0 ? 1.0 : -1.0;
        const double dir = r[i].e.Orientation() == TopAbs_REVERSED ? -k : k;
        if ((i == 0) != (dir > 0)) return TopoDS_Face();
        const double ustart = k > 0 ? u0 : u0 + 2 * M_PI;
        Handle(Geom2d_Line) pc = new Geom2d_Line(gp_Pnt2d(ustart - k * r[i].t0, r[i].v), gp_Dir2d(k, 0));
        if (!pcurve_follows(s, pc, r[i].c, r[i].t0, r[i].t1, 10 * tol)) return TopoDS_Face();
        bb.UpdateEdge(r[i].e, pc, tf, BRep_Tool::Tolerance(r[i].e));
    }
    // The seam, from the lower vertex up: forward on the u0 + 2 pi side, reversed on the u0 side.
    const gp_Pnt pa = BRep_Tool::Pnt(r[0].vx), pb = BRep_Tool::Pnt(r[1].vx);
    if (pa.Distance(pb) <= Precision::Confusion()) return TopoDS_Face();
    Handle(Geom_Line) ln = new Geom_Line(pa, gp_Dir(gp_Vec(pa, pb)));
    const double t1 = pa.Distance(pb);
    Handle(Geom2d_Line) right = new Geom2d_Line(gp_Pnt2d(u0 + 2 * M_PI, r[0].v), gp_Dir2d(0, 1));
    Handle(Geom2d_Line) left = new Geom2d_Line(gp_Pnt2d(u0, r[0].v), gp_Dir2d(0, 1));
    if (std::fabs(t1 - len) > 10 * tol || !pcurve_follows(s, left, ln, 0.0, t1, 10 * tol)) return TopoDS_Face();
    TopoDS_Edge seam;
    bb.MakeEdge(seam, ln, tol);
    bb.Add(seam, r[0].vx.Oriented(TopAbs_FORWARD));
    bb.Add(seam, r[1].vx.Oriented(TopAbs_REVERSED));
    bb.Range(seam, 0.0, t1);
    bb.UpdateEdge(seam, right, left, tf, tol);
    bb.Range(seam, tf, 0.0, t1);
    TopoDS_Wire w;
    bb.MakeWire(w);
    bb.Add(w, r[0].e);
    bb.Add(w, seam.Oriented(TopAbs_FORWARD));
    bb.Add(w, r[1].e);
    bb.Add(w, seam.Oriented(TopAbs_REVERSED));
    w.Closed(Standard_True);
    bb.Add(tf, w);
    return tf;
}

}  // namespace

TopoDS_Face occ_converter_state::face(FACE* f) {
    TopoDS_Shape s = find(f);
    if (!s.IsNull()) return TopoDS::Face(s);
    if (!f->geometry()) occ_fail(f);
    if (use_cached(f)) return TopoDS::Face(find(f));
    built.push_back(f);
    const surface& sf = f->geometry()->equation();
    const geom_surface_impl& si = sf.impl();
    const bool rev = (si.nsign < 0) != (f->sense() == REVERSED);
    BRep_Builder bb;
    std::vector<std::vector<TopoDS_Edge>> loops;
    bool point_loop = false;
    for (LOOP* l = f->loop(); l; l = l->next()) {
        std::vector<TopoDS_Edge> edges;
        for (COEDGE* c : coedge_chain(l->start())) {
            EDGE* e = c->edge();
            if (!e || !e->geometry()) {   // point loop (apex, pole)
                point_loop = true;
                continue;
            }
            TopoDS_Edge te = edge(e);
            const bool along = (c->sense() == REVERSED) == edge_flip[e];
            // Wires of the TShape run about the surface handle's normal.
            edges.push_back(TopoDS::Edge(te.Oriented((along != rev) ? TopAbs_FORWARD : TopAbs_REVERSED)));
        }
        if (edges.empty()) continue;
        if (rev) std::reverse(edges.begin(), edges.end());
        loops.push_back(std::move(edges));
    }
    // Faces Open CASCADE takes as they are: planes bounded by loops (p-curves on planes are
    // computed when asked for) and bands of cylinders and cones between two circles, which get
    // an exact seam (a line with its two p-curves).
    TopoDS_Face fast;
    if (!point_loop && !loops.empty()) {
        if (Handle(Geom_Plane)::DownCast(si.h)) fast = plane_face(si.h, loops);
        else if (loops.size() == 2) fast = band_face(si.h, loops[0][0], loops[1][0], loops[0].size() + loops[1].size());
    }
    // Other faces on spheres, cylinders and cones: a frame whose cut runs through vertices gives
    // them exact seams without splitting an edge.
    if (fast.IsNull() && !point_loop) {
        std::vector<occ_edge_split> splits;
        fast = occ_exact_periodic_face(si.h, loops, &splits);
        // Edges the face holds in pieces (where its seam meets them): the other faces take the
        // pieces in their place when the shell is put together. An edge some other face split
        // already cannot be split again: that face goes the repair path instead.
        for (const occ_edge_split& sp : splits)
            if (ctx->IsRecorded(sp.edge)) fast.Nullify();
        if (!fast.IsNull() && !splits.empty()) {
            repaired = true;
            for (const occ_edge_split& sp : splits) {
                TopoDS_Wire w;
                bb.MakeWire(w);
                for (const TopoDS_Edge& pe : sp.pieces) bb.Add(w, pe);
                ctx->Replace(sp.edge, w);
            }
        }
    }
    if (!fast.IsNull()) {
        face_rev[f] = rev;
        TopoDS_Face out = TopoDS::Face(fast.Oriented(rev ? TopAbs_REVERSED : TopAbs_FORWARD));
        record(f, out);
        return out;
    }
    TopoDS_Face tf;
    bb.MakeFace(tf, si.h, Precision::Confusion());
    for (const auto& edges : loops) {
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (const TopoDS_Edge& te : edges) bb.Add(w, te);
        bb.Add(tf, w);
    }
    // P-curves, missing seams and natural bounds (faces on periodic surfaces without seam edges).
    TopoDS_Face fixed = tf;
    try {
        ShapeFix_Face fix(tf);
        fix.SetContext(ctx);
        repaired = true;
        ++fixed_faces;
        fix.SetPrecision(Precision::Confusion());
        fix.FixOrientationMode() = 0;
        fix.Perform();
        fixed = fix.Face();
        // Edges the fix replaced must stay the single shared sub-shape of their entity.
        remap();
    } catch (const Standard_Failure&) {
        occ_fail(f);
    }
    if (fixed.IsNull()) occ_fail(f);
    face_rev[f] = rev;
    TopoDS_Face out = TopoDS::Face(fixed.Oriented(rev ? TopAbs_REVERSED : TopAbs_FORWARD));
    record(f, out);
    return out;
}

TopoDS_Wire occ_converter_state::wire(WIRE* w) {
    TopoDS_Shape s = find(w);
    if (!s.IsNull()) return TopoDS::Wire(s);
    BRep_Builder bb;
    TopoDS_Wire tw;
    bb.MakeWire(tw);
    for (COEDGE* c : coedge_chain(w->coedge())) {
        EDGE* e = c->edge();
        if (!e || !e->geometry()) continue;
        TopoDS_Edge te = edge(e);
        const bool along = (c->sense() == REVERSED) == edge_flip[e];
        bb.Add(tw, te.Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
    }
    tw.Closed(BRep_Tool::IsClosed(tw));
    record(w, tw);
    return tw;
}

namespace {
void collect_faces(SHELL* s, std::vector<FACE*>& out) {
    for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
}

// A face with material on both sides: it sits inside its lump's solid as an INTERNAL face.
bool is_internal_face(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE; }
}  // namespace

TopoDS_Shape occ_converter_state::shell(SHELL* s) {
    TopoDS_Shape found = find(s);
    if (!found.IsNull()) return found;
    BRep_Builder bb;
    TopoDS_Shell sh;
    bb.MakeShell(sh);
    std::vector<FACE*> faces;
    collect_faces(s, faces);
    for (FACE* f : faces) face(f);
    // Faces built before an edge they share was replaced take the replacement too.
    if (repaired) {
        try {
            for (FACE* f : faces) {
                TopoDS_Shape fs = find(f);
                TopoDS_Shape nf = ctx->Apply(fs);
                if (!nf.IsNull() && !nf.IsEqual(fs)) {
                    ctx->Replace(fs, nf);
                    record(f, nf);
                }
            }
        } catch (const Standard_Failure&) {
            occ_fail(s);
        }
        remap();
        // Edges the fixes split or copied can come out with parameter curves not declared to
        // agree with the curve (a piece's curve on a periodic surface one period off): make
        // them agree, as a valid shape needs.
        for (FACE* f : faces)
            for (TopExp_Explorer x(find(f), TopAbs_EDGE); x.More(); x.Next()) {
                const TopoDS_Edge& ed = TopoDS::Edge(x.Current());
                if (!BRep_Tool::SameRange(ed) || !BRep_Tool::SameParameter(ed))
                    BRepLib::SameParameter(ed, Precision::Confusion());
            }
    }
    // Internal faces (material on both sides) do not bound the shell: when the other faces
    // close it, they go into a shell of their own as INTERNAL faces, which the lump's solid
    // holds besides the bounding shell (Open CASCADE's form of a solid with internal faces).
    // Otherwise there is no solid for them to be inside of: they stay plain faces of the shell.
    bool any_internal = false;
    for (FACE* f : faces) {
        if (is_internal_face(f)) any_internal = true;
        else bb.Add(sh, find(f));
    }
    sh.Closed(BRep_Tool::IsClosed(sh));
    if (any_internal && sh.Closed()) {
        TopoDS_Shell in;
        bb.MakeShell(in);
        for (FACE* f : faces)
            if (is_internal_face(f)) bb.Add(in, find(f).Oriented(TopAbs_INTERNAL));
        internal_shell[s] = in;
    } else if (any_internal) {
        bb.MakeShell(sh);
        for (FACE* f : faces) bb.Add(sh, find(f));
        sh.Closed(BRep_Tool::IsClosed(sh));
    }
    record(s, sh);
    return sh;
}

TopoDS_Shape occ_converter_state::lump(LUMP* l) {
    TopoDS_Shape found = find(l);
    if (!found.IsNull()) return found;
    BRep_Builder bb;
    bool all_closed = l->shell() != nullptr;
    std::vector<TopoDS_Shape> shells;
    std::vector<TopoDS_Shape> hanging;   // shells of sheet faces only, beside the solid
    for (SHELL* s = l->shell(); s; s = s->next()) {
        const TopoDS_Shape sh = shell(s);
        // Double-sided faces with material on both sides are internal faces of the solid;
        // other double-sided faces (sheets) leave the lump a compound of shells, unless they
        // make shells of their own: those hang from the solid the other shells bound.
        std::vector<FACE*> faces;
        collect_faces(s, faces);
        const int sheet_faces = static_cast<int>(std::count_if(faces.begin(), faces.end(), [](FACE* f) {
            return f->sides() == DOUBLE_SIDED && !is_internal_face(f);
        }));
        if (sheet_faces > 0 && sheet_faces == static_cast<int>(faces.size())) {
            hanging.push_back(sh);
            continue;
        }
        shells.push_back(sh);
        if (!sh.Closed() || sheet_faces || faces.empty()) all_closed = false;
    }
    if (shells.empty()) all_closed = false;
    TopoDS_Shape out;
    std::vector<TopoDS_Shape> inner;
    for (SHELL* s = l->shell(); s; s = s->next()) {
        auto it = internal_shell.find(s);
        if (it != internal_shell.end()) inner.push_back(it->second);
    }
    if (all_closed) {
        TopoDS_Solid so;
        bb.MakeSolid(so);
        for (const TopoDS_Shape& s : shells) bb.Add(so, s);
        for (const TopoDS_Shape& s : inner) bb.Add(so, s);
        out = so;
        if (!hanging.empty()) {
            TopoDS_Compound co;
            bb.MakeCompound(co);
            bb.Add(co, so);
            for (const TopoDS_Shape& s : hanging) bb.Add(co, s);
            out = co;
        }
    } else {
        TopoDS_Compound co;
        bb.MakeCompound(co);
        for (const TopoDS_Shape& s : shells) bb.Add(co, s);
        for (const TopoDS_Shape& s : hanging) bb.Add(co, s);
        for (const TopoDS_Shape& s : inner) bb.Add(co, s);
        out = co;
    }
    record(l, out);
    return out;
}

TopoDS_Shape occ_converter_state::body(BODY* b) {
    TopoDS_Shape found = find(b);
    if (!found.IsNull()) return found;
    BRep_Builder bb;
    TopoDS_Compound co;
    bb.MakeCompound(co);
    for (LUMP* l = b->lump(); l; l = l->next()) bb.Add(co, lump(l));
    for (WIRE* w = b->wire(); w; w = w->next()) bb.Add(co, wire(w));
    record(b, co);
    return co;
}

// =============================================================================================
occ_body_converter::occ_body_converter() : state_(std::make_unique<occ_converter_state>()) {}
occ_body_converter::~occ_body_converter() = default;

int occ_body_converter::repaired_faces() const { return state_->fixed_faces; }

TopoDS_Shape occ_body_converter::to_shape(ENTITY* ent, bool world) {
    if (!ent) sys_error(kernel_err::NULL_ENTITY);
    if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, ent);
    occ_converter_state& st = *state_;
    TopoDS_Shape s;
    try {
        if (is_BODY(ent)) s = st.body(static_cast<BODY*>(ent));
        else if (is_LUMP(ent)) s = st.lump(static_cast<LUMP*>(ent));
        else if (is_SHELL(ent)) {
            s = st.shell(static_cast<SHELL*>(ent));
            // With internal faces: the bounding shell and the shell of the internal faces.
            auto it = st.internal_shell.find(static_cast<SHELL*>(ent));
            if (it != st.internal_shell.end()) {
                BRep_Builder bb;
                TopoDS_Compound co;
                bb.MakeCompound(co);
                bb.Add(co, s);
                bb.Add(co, it->second);
                s = co;
            }
        }
        else if (is_FACE(ent)) s = st.face(static_cast<FACE*>(ent));
        else if (is_WIRE(ent)) s = st.wire(static_cast<WIRE*>(ent));
        else if (is_EDGE(ent)) s = st.edge(static_cast<EDGE*>(ent));
        else if (is_VERTEX(ent)) s = st.vertex(static_cast<VERTEX*>(ent));
        else if (is_COEDGE(ent) && static_cast<COEDGE*>(ent)->edge()) {
            COEDGE* c = static_cast<COEDGE*>(ent);
            TopoDS_Edge te = st.edge(c->edge());
            const bool along = (c->sense() == REVERSED) == st.edge_flip[c->edge()];
            s = te.Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED);
        } else
            sys_error(kernel_err::WRONG_TYPE, ent);
        st.store_built();
    } catch (const Standard_Failure&) {
        occ_fail(ent);
    }
    if (!world) return s;
    BODY* b = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
    if (!b || !b->transform()) return s;
    const SPAtransf t = b->transform()->transform();
    auto bt = st.body_tr.find(b);
    if (bt == st.body_tr.end() || !(bt->second == t)) {
        st.body_tr[b] = t;
        st.body_loc[b] = TopLoc_Location(occ_trsf(t));
    }
    return place(s, t, &st.body_loc[b]);
}

TopoDS_Face occ_body_converter::to_face(FACE* f, bool world) { return TopoDS::Face(to_shape(f, world)); }
TopoDS_Edge occ_body_converter::to_edge(EDGE* e, bool world) { return TopoDS::Edge(to_shape(e, world)); }
TopoDS_Vertex occ_body_converter::to_vertex(VERTEX* v, bool world) { return TopoDS::Vertex(to_shape(v, world)); }

TopoDS_Shape occ_body_converter::shape_of(const ENTITY* ent) const { return state_->find(ent); }

ENTITY* occ_body_converter::entity_of(const TopoDS_Shape& s) const {
    auto it = state_->shape2ent.find(key_of(s));
    return it == state_->shape2ent.end() ? nullptr : it->second;
}

SPAtransf occ_body_converter::body_transf(const BODY* b) const {
    auto it = state_->body_tr.find(b);
    return it == state_->body_tr.end() ? SPAtransf() : it->second;
}

std::vector<std::pair<ENTITY*, TopoDS_Shape>> occ_body_converter::mapped() const { return state_->order; }

// =============================================================================================
// Result builder
namespace {

// Every topological entity of a body.
void body_entities(BODY* b, std::unordered_set<ENTITY*>& out) {
    ENTITY_LIST l;
    api_get_entities(b, l, topo_filter::ALL_TOPOLOGY);
    for (ENTITY* e : l) out.insert(e);
}

// Drops an entity without touching what it links to (its geometry use is given back).
void discard(ENTITY* e) {
    if (!e || e->is_deleted()) return;
    if (is_FACE(e)) static_cast<FACE*>(e)->set_geometry(nullptr);
    else if (is_EDGE(e)) static_cast<EDGE*>(e)->set_geometry(nullptr);
    else if (is_COEDGE(e)) static_cast<COEDGE*>(e)->set_geometry(nullptr);
    else if (is_VERTEX(e)) static_cast<VERTEX*>(e)->set_geometry(nullptr);
    e->ENTITY::lose();
}

// A face's outward normal at an interior point, with the point (world of the shape given).
bool face_normal_sample(const TopoDS_Face& f, gp_Pnt& p, gp_Dir& n) {
    BRepAdaptor_Surface as(f, Standard_True);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    // A few samples: the middle may be singular (pole).
    const double fr[3] = {0.5, 0.37, 0.61};
    for (double a : fr)
        for (double b : fr) {
            BRepLProp_SLProps pr(as, u0 + a * (u1 - u0), v0 + b * (v1 - v0), 1, Precision::Confusion());
            if (!pr.IsNormalDefined()) continue;
            p = pr.Value();
            n = pr.Normal();
            if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
            return true;
        }
    return false;
}

} // namespace

bool occ_edge_geometry(const TopoDS_Edge& edge, CURVE*& out, REVBIT& sense, SPAinterval& range) {
    TopoDS_Edge ef = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(ef, v1, v2);
    double f = 0, l = 0;
    TopLoc_Location loc;
    Handle(Geom_Curve) hc = BRep_Tool::Curve(ef, loc, f, l);
    if (hc.IsNull() || BRep_Tool::Degenerated(ef)) return false;
    if (!loc.IsIdentity()) hc = Handle(Geom_Curve)::DownCast(hc->Transformed(loc.Transformation()));
    // An unbounded curve other than a line (an offset of one ...) is bounded by the edge.
    if ((Precision::IsInfinite(hc->FirstParameter()) || Precision::IsInfinite(hc->LastParameter())) &&
        !Handle(Geom_Line)::DownCast(hc))
        hc = new Geom_TrimmedCurve(hc, f, l);
    std::unique_ptr<curve> c(make_curve_from_occ(hc));
    const SPAposition pf = spa_pos(hc->Value(f)), pl = spa_pos(hc->Value(l));
    double t0 = c->param(pf), t1 = c->param(pl);
    gp_Pnt pm;
    gp_Vec dm;
    hc->D1(0.5 * (f + l), pm, dm);
    const double tm = c->param(spa_pos(pm));
    const bool along = (c->eval_deriv(tm) % spa_vec(dm)) >= 0.0;
    const bool closed = !v1.IsNull() && v1.IsSame(v2);
    // A closed curve that is not periodic (an intersection curve round a tube) starts and ends
    // at one point, which the look-up by point cannot tell apart: its ends come from the
    // engine's parameters instead.
    if (!c->periodic() && closed && std::fabs(t1 - t0) <= kernel_tol::angle * std::max(1.0, std::fabs(t0))) {
        const double a0 = c->impl().from_occ(f), a1 = c->impl().from_occ(l);
        // A floor of 1e-9 (absolute) for an edge the engine gave no tolerance.
        const double tol = std::max(1e-9, 10 * BRep_Tool::Tolerance(ef));
        if ((c->eval_position(a0) - pf).len() < tol && (c->eval_position(a1) - pl).len() < tol) {
            t0 = a0;
            t1 = a1;
        }
    }
    if (c->periodic()) {
        const double per = c->param_period();
        const double tol = kernel_tol::angle * std::max(1.0, per);
        if (along) {
            if (closed) t1 = t0 + per;
            while (t1 <= t0 + tol) t1 += per;
            while (t1 > t0 + per + tol) t1 -= per;
        } else {
            if (closed) t1 = t0 - per;
            while (t1 >= t0 - tol) t1 -= per;
            while (t1 < t0 - per - tol) t1 += per;
        }
    }
    out = make_curve(*c);
    sense = along ? FORWARD : REVERSED;
    range = along ? SPAinterval(t0, t1) : SPAinterval(-t0, -t1);
    return true;
}

EDGE* occ_make_edge(const TopoDS_Edge& edge) {
    TopoDS_Edge ef = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(ef, v1, v2);
    CURVE* c = nullptr;
    REVBIT sense = FORWARD;
    SPAinterval r;
    if (v1.IsNull() || v2.IsNull() || !occ_edge_geometry(ef, c, sense, r)) sys_error(kernel_err::NOT_SUPPORTED);
    VERTEX* a = new VERTEX(new APOINT(spa_pos(BRep_Tool::Pnt(v1))));
    VERTEX* b = v1.IsSame(v2) ? a : new VERTEX(new APOINT(spa_pos(BRep_Tool::Pnt(v2))));
    EDGE* e = new EDGE(a, b, c, sense);
    e->set_param_range(&r);
    return e;
}

namespace {

// An edge of a wire as the face uses it, with its first and last vertex in that direction.
struct oriented_edge {
    TopoDS_Edge e;
    TopoDS_Vertex first() const { return TopExp::FirstVertex(e, Standard_True); }
    TopoDS_Vertex last() const { return TopExp::LastVertex(e, Standard_True); }
};

// Splits a wire's edges (in wire order, seams taken out) into closed rings: runs of connected
// edges are joined end to start until each closes.
std::vector<std::vector<TopoDS_Edge>> close_rings(const std::vector<oriented_edge>& in) {
    std::vector<std::vector<oriented_edge>> runs;
    for (const oriented_edge& oe : in) {
        if (runs.empty() || !runs.back().back().last().IsSame(oe.first())) runs.emplace_back();
        runs.back().push_back(oe);
    }
    // The wire's last run may continue into its first.
    if (runs.size() > 1 && runs.back().back().last().IsSame(runs.front().front().first()) &&
        !runs.front().back().last().IsSame(runs.front().front().first())) {
        runs.back().insert(runs.back().end(), runs.front().begin(), runs.front().end());
        runs.erase(runs.begin());
    }
    std::vector<std::vector<TopoDS_Edge>> out;
    std::vector<bool> used(runs.size(), false);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<oriented_edge> ring = runs[i];
        while (!ring.back().last().IsSame(ring.front().first())) {
            std::size_t next = runs.size();
            for (std::size_t j = 0; j < runs.size(); ++j)
                if (!used[j] && runs[j].front().first().IsSame(ring.back().last())) {
                    next = j;
                    break;
                }
            if (next == runs.size()) break;   // open: keep as it is
            used[next] = true;
            ring.insert(ring.end(), runs[next].begin(), runs[next].end());
        }
        std::vector<TopoDS_Edge> es;
        for (const oriented_edge& oe : ring) es.push_back(oe.e);
        out.push_back(std::move(es));
    }
    return out;
}

class result_apply {
public:
    result_apply(occ_body_converter& conv, occ_apply_report& rep, BODY* body, const Handle(BRepTools_History)& h)
        : conv_(conv), rep_(rep), body_(body), hist_(h) {}

    void run(const TopoDS_Shape& result_world);

private:
    struct fate {
        ENTITY* ent = nullptr;    // the entity for the result sub-shape
        ENTITY* origin = nullptr; // the original it came from (null: generated)
        bool kept = false;        // unchanged TShape: the entity is reused as is
        bool rebuilt = false;     // original entity rebuilt in place
    };
    ENTITY* resolve(const TopoDS_Shape& s);
    bool own(ENTITY* e) const { return body_ents_.count(e) > 0; }
    // A new entity takes the attributes of the entity it came from: one of the body's own
    // entities is split (its attributes hear the split event; counted when `counted`), a foreign
    // one (a tool's) is copied.
    void inherit_attribs(ENTITY* origin, ENTITY* made, bool counted = true) {
        if (!origin) return;
        if (own(origin)) {
            split_attrib(origin, made);
            if (counted) ++rep_.split;
        } else {
            copy_attrib(origin, made);
        }
    }
    VERTEX* vertex_for(const TopoDS_Vertex& v);
    EDGE* edge_for(const TopoDS_Edge& e);
    FACE* face_for(const TopoDS_Face& f);
    bool edges_inside(FACE* ent, const TopoDS_Face& f) const;
    void build_edge(EDGE* ent, const TopoDS_Edge& e);
    void build_face(FACE* ent, const TopoDS_Face& f);

    // The face whose coedges hand their attributes on to a face being built afresh (its
    // original, for a new piece of a split face); null: the face's own former coedges only.
    FACE* coedge_origin_ = nullptr;
    std::unordered_set<COEDGE*> coedges_handed_;   // former coedges that handed theirs on
    // The body's faces' coedges before the change, by face and edge (a face's loops may be
    // made again before a new piece of it is built).
    std::unordered_map<FACE*, std::unordered_map<EDGE*, COEDGE*>> former_coedges_;

    occ_body_converter& conv_;
    occ_apply_report& rep_;
    BODY* body_;
    Handle(BRepTools_History) hist_;
    std::unordered_set<ENTITY*> body_ents_;   // the body's entities before the change
    std::unordered_set<ENTITY*> used_;        // originals already given to a result sub-shape
    std::unordered_map<const void*, fate> fates_;
    std::unordered_map<const void*, bool> edge_flip_;   // result edges: our direction flipped
    std::unordered_set<ENTITY*> live_;        // entities of the new structure
    std::unordered_map<const void*, ENTITY*> built_;     // result sub-shape -> entity, done
    std::vector<std::pair<ENTITY*, ENTITY*>> merges_;    // (survivor, gone)
    std::unordered_map<const void*, std::vector<ENTITY*>> origins_of_;   // result key -> originals
    std::unordered_map<const void*, TopoDS_Shape> shapes_;   // result key -> the shape as mapped
    // Result edges that are an edge of ours the conversion split, joined again from its pieces
    // alone (the operation's unification): result key -> that edge, which stays as it is.
    std::unordered_map<const void*, EDGE*> whole_;
    void store_shapes();
    template <class LOCATED>
    bool split_in_conversion(ENTITY* ent, const TopoDS_Shape& shp, const std::unordered_set<const void*>& result_keys,
                             LOCATED&& located);
    bool rejoined(EDGE* ent, const TopoDS_Edge& e) const;
};

// An edge the conversion split into pieces (fixing a face put a vertex on it, or a seam met it):
// its pieces in the result, or what the operation made of them, come from it, as if the
// operation had split it. When the pieces all went into one edge of the result, that edge is a
// candidate for the original itself (see rejoined). True when it was split.
template <class LOCATED>
bool result_apply::split_in_conversion(ENTITY* ent, const TopoDS_Shape& shp,
                                       const std::unordered_set<const void*>& result_keys, LOCATED&& located) {
    occ_converter_state& st = conv_.state();
    if (!st.repaired || !st.ctx->IsRecorded(shp)) return false;
    const TopoDS_Shape split = st.ctx->Value(shp);
    if (split.IsNull() || split.ShapeType() == TopAbs_EDGE) return false;
    std::unordered_set<const void*> images;
    bool all_joined = true;
    for (TopExp_Explorer x(split, TopAbs_EDGE); x.More(); x.Next()) {
        TopoDS_Shape piece = x.Current();
        for (int step = 0; step < 64 && st.ctx->IsRecorded(piece); ++step) {
            const TopoDS_Shape nv = st.ctx->Value(piece);
            if (nv.IsNull() || nv.ShapeType() != TopAbs_EDGE || nv.IsSame(piece)) break;
            piece = nv;
        }
        auto from_ent = [&](const void* k) {
            auto& o = origins_of_[k];
            if (std::find(o.begin(), o.end(), ent) == o.end()) o.push_back(ent);
            images.insert(k);
        };
        if (result_keys.count(key_of(piece))) {
            from_ent(key_of(piece));
            all_joined = false;
            continue;
        }
        if (hist_.IsNull()) {
            all_joined = false;
            continue;
        }
        int n = 0;
        const TopTools_ListOfShape& mods = hist_->Modified(located(ent, piece));
        for (TopTools_ListOfShape::Iterator it(mods); it.More(); it.Next())
            if (it.Value().ShapeType() == TopAbs_EDGE && result_keys.count(key_of(it.Value()))) {
                from_ent(key_of(it.Value()));
                ++n;
            }
        if (n != 1) all_joined = false;
    }
    if (all_joined && images.size() == 1 && is_EDGE(ent)) whole_[*images.begin()] = static_cast<EDGE*>(ent);
    return true;
}

// Whether the result edge e, made of the pieces of the split edge ent alone, is ent as it was:
// nothing else went into it and it ends at ent's own vertices (a closed one: closed anywhere).
bool result_apply::rejoined(EDGE* ent, const TopoDS_Edge& e) const {
    auto o = origins_of_.find(key_of(e));
    if (o == origins_of_.end() || o->second.size() != 1 || o->second.front() != ent) return false;
    if (!ent->start() || !ent->end()) return false;
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
    if (v1.IsNull() || v2.IsNull()) return false;
    const TopoDS_Shape a = conv_.shape_of(ent->start()), b = conv_.shape_of(ent->end());
    if ((v1.IsSame(a) && v2.IsSame(b)) || (v1.IsSame(b) && v2.IsSame(a))) return true;
    // A closed edge (a full circle) may come back closed at the vertex where it was split.
    return ent->start() == ent->end() && v1.IsSame(v2);
}

// Whether two edges on one curve run the same way (compared where the first one's middle is).
bool same_direction(const TopoDS_Edge& a, const TopoDS_Edge& b) {
    BRepAdaptor_Curve ca(TopoDS::Edge(a.Oriented(TopAbs_FORWARD)));
    gp_Pnt p;
    gp_Vec ta, tb;
    ca.D1(0.5 * (ca.FirstParameter() + ca.LastParameter()), p, ta);
    double t0 = 0, t1 = 0;
    TopLoc_Location loc;
    Handle(Geom_Curve) gb = BRep_Tool::Curve(TopoDS::Edge(b.Oriented(TopAbs_FORWARD)), loc, t0, t1);
    if (gb.IsNull()) return true;
    GeomAPI_ProjectPointOnCurve proj(loc.IsIdentity() ? p : p.Transformed(loc.Transformation().Inverted()), gb);
    if (proj.NbPoints() == 0) return true;
    gp_Pnt q;
    gb->D1(proj.LowerDistanceParameter(), q, tb);
    if (!loc.IsIdentity()) tb.Transform(loc.Transformation());
    return ta.Dot(tb) >= 0;
}

ENTITY* result_apply::resolve(const TopoDS_Shape& s) {
    const void* k = key_of(s);
    auto it = fates_.find(k);
    if (it != fates_.end()) return it->second.ent;
    fate fa;
    // Unchanged TShape.
    if (ENTITY* orig = conv_.entity_of(s)) {
        if (own(orig) && !used_.count(orig)) {
            fa.ent = orig;
            fa.origin = orig;
            fa.kept = true;
            used_.insert(orig);
            ++rep_.kept;
            fates_[k] = fa;
            return fa.ent;
        }
        fa.origin = orig;
    }
    const std::vector<ENTITY*>* origs = nullptr;
    auto oi = origins_of_.find(k);
    if (oi != origins_of_.end()) origs = &oi->second;
    if (origs && !origs->empty()) {
        for (ENTITY* o : *origs)
            if (own(o) && !used_.count(o)) {
                fa.ent = o;
                fa.origin = o;
                fa.rebuilt = true;
                used_.insert(o);
                ++rep_.modified;
                break;
            }
        if (!fa.origin) fa.origin = origs->front();
        // Further originals of the same image merge into the one that carries it.
        if (fa.ent)
            for (ENTITY* o : *origs)
                if (o != fa.ent && own(o)) merges_.emplace_back(fa.ent, o);
    }
    fates_[k] = fa;   // ent null: made by the caller
    return fa.ent;
}

VERTEX* result_apply::vertex_for(const TopoDS_Vertex& v) {
    const void* k = key_of(v);
    auto b = built_.find(k);
    if (b != built_.end()) return static_cast<VERTEX*>(b->second);
    shapes_[k] = v;
    ENTITY* e = resolve(v);
    fate& fa = fates_[k];
    const SPAposition p = spa_pos(BRep_Tool::Pnt(v));
    VERTEX* out = nullptr;
    if (e && fa.kept) {
        out = static_cast<VERTEX*>(e);
    } else if (e) {
        out = static_cast<VERTEX*>(e);
        if (out->geometry()) out->geometry()->set_coords(p);
        else out->set_geometry(new APOINT(p));
    } else {
        out = new VERTEX(new APOINT(p));
        ++rep_.created;
        fa.ent = out;
        inherit_attribs(fa.origin, out);
    }
    built_[k] = out;
    live_.insert(out);
    return out;
}

void result_apply::build_edge(EDGE* ent, const TopoDS_Edge& e) {
    TopoDS_Edge ef = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(ef, v1, v2);
    if (v1.IsNull() || v2.IsNull()) occ_fail(ent);
    VERTEX* a = vertex_for(v1);
    VERTEX* b = vertex_for(v2);
    CURVE* ce = nullptr;
    REVBIT sense = FORWARD;
    SPAinterval r;
    if (!occ_edge_geometry(ef, ce, sense, r)) occ_fail(ent);
    ent->set_geometry(ce);
    ent->set_start(a);
    ent->set_end(b);
    ent->set_sense(sense);
    ent->set_param_range(&r);
    edge_flip_[key_of(e)] = false;
}

EDGE* result_apply::edge_for(const TopoDS_Edge& e) {
    const void* k = key_of(e);
    auto b = built_.find(k);
    if (b != built_.end()) return static_cast<EDGE*>(b->second);
    ENTITY* en = resolve(e);
    fate& fa = fates_[k];
    EDGE* out = nullptr;
    if (en && fa.kept) {
        out = static_cast<EDGE*>(en);
        auto fl = conv_.state().edge_flip.find(out);
        edge_flip_[k] = fl != conv_.state().edge_flip.end() && fl->second;
        built_[k] = out;
        live_.insert(out);
        live_.insert(out->start());
        live_.insert(out->end());
        shapes_[k] = conv_.shape_of(out);
        for (VERTEX* v : {out->start(), out->end()}) {
            const TopoDS_Shape vs = conv_.shape_of(v);
            built_[key_of(vs)] = v;
            shapes_[key_of(vs)] = vs;
        }
        return out;
    }
    auto wh = whole_.find(k);
    if (en && fa.rebuilt && wh != whole_.end() && wh->second == en) {
        // An edge of ours the conversion split and the operation joined again: it stays as it
        // was (geometry, vertices, attributes); only the shape that stands for it is new.
        out = static_cast<EDGE*>(en);
        fa.kept = true;
        fa.rebuilt = false;
        --rep_.modified;
        ++rep_.kept;
        auto fl = conv_.state().edge_flip.find(out);
        bool flip = fl != conv_.state().edge_flip.end() && fl->second;
        if (!same_direction(e, TopoDS::Edge(conv_.shape_of(out)))) flip = !flip;
        edge_flip_[k] = flip;
        built_[k] = out;
        // The new shape stands for the edge from now on when it ends at the edge's vertices;
        // a circle closed elsewhere keeps its own shape (the faces holding the new one are
        // then converted afresh next time).
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
        const bool own_vertices = v1.IsSame(conv_.shape_of(out->start())) || v1.IsSame(conv_.shape_of(out->end()));
        shapes_[k] = own_vertices ? e.Oriented(TopAbs_FORWARD) : conv_.shape_of(out).Oriented(TopAbs_FORWARD);
        if (!own_vertices) {
            edge_flip_[key_of(conv_.shape_of(out))] = fl != conv_.state().edge_flip.end() && fl->second;
        }
        live_.insert(out);
        for (VERTEX* v : {out->start(), out->end()}) {
            const TopoDS_Shape vs = conv_.shape_of(v);
            live_.insert(v);
            built_[key_of(vs)] = v;
            shapes_[key_of(vs)] = vs;
        }
        return out;
    }
    if (en) {
        out = static_cast<EDGE*>(en);
        out->set_coedge(nullptr);
    } else {
        out = new EDGE();
        ++rep_.created;
        fa.ent = out;
    }
    built_[k] = out;
    shapes_[k] = e.Oriented(TopAbs_FORWARD);
    live_.insert(out);
    build_edge(out, e);
    if (!en) inherit_attribs(fa.origin, out);
    return out;
}

void result_apply::build_face(FACE* ent, const TopoDS_Face& f) {
    // Surface and sense: our face normal must agree with the oriented face's.
    TopLoc_Location loc;
    Handle(Geom_Surface) hs = BRep_Tool::Surface(f, loc);
    if (hs.IsNull()) occ_fail(ent);
    if (!loc.IsIdentity()) hs = Handle(Geom_Surface)::DownCast(hs->Transformed(loc.Transformation()));
    double uv[4] = {0, 0, 0, 0};
    BRepTools::UVBounds(f, uv[0], uv[1], uv[2], uv[3]);
    std::unique_ptr<surface> s(make_surface_from_occ(hs, uv));
    gp_Pnt p;
    gp_Dir n;
    bool reversed = (f.Orientation() == TopAbs_REVERSED) != (s->impl().nsign < 0);
    if (face_normal_sample(f, p, n)) {
        const SPAunit_vector sn = s->point_normal(spa_pos(p));
        if (!sn.is_zero()) reversed = (sn % spa_dir(n)) < 0.0;
    }
    ent->set_geometry(make_surface(*s));
    ent->set_sense(reversed ? REVERSED : FORWARD);
    // Loops: the outer wire first.
    std::vector<TopoDS_Wire> wires;
    TopoDS_Wire outer = BRepTools::OuterWire(f);
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopoDS_Iterator it(f); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_WIRE && !it.Value().IsSame(outer)) wires.push_back(TopoDS::Wire(it.Value()));
    // Seam edges (one edge on both sides of a periodic surface's parameter cut) and degenerate
    // edges exist only for Open CASCADE: our faces do without them, so the loops are rebuilt
    // from the remaining edges, which may close up into several loops (a cylinder's band is one
    // wire with its seam there, two circles here).
    LOOP* first = nullptr;
    LOOP* prev = nullptr;
    // The face's loops so far, by their edges: a loop the result holds as it was (same edges,
    // same senses, in the same order) is kept with its coedges instead of being made again (a
    // plate's face with many holes changes by one loop per cut).
    std::unordered_map<EDGE*, COEDGE*> old_at;
    for (LOOP* l = ent->loop(); l; l = l->next())
        for (COEDGE* c : coedge_chain(l->start()))
            if (c->edge()) old_at.emplace(c->edge(), c);
    std::unordered_map<EDGE*, COEDGE*> former_at = old_at;
    for (FACE* source : {ent, coedge_origin_}) {
        auto known = source ? former_coedges_.find(source) : former_coedges_.end();
        if (known != former_coedges_.end()) former_at.insert(known->second.begin(), known->second.end());
    }
    std::unordered_set<LOOP*> reused;
    auto same_loop = [&](const std::vector<std::pair<EDGE*, REVBIT>>& ring) -> LOOP* {
        auto it = old_at.find(ring.front().first);
        if (it == old_at.end()) return nullptr;
        COEDGE* c = it->second;
        LOOP* l = c->loop();
        if (!l || reused.count(l)) return nullptr;
        for (std::size_t i = 0; i < ring.size(); ++i, c = c->next()) {
            if (!c || c->edge() != ring[i].first || c->sense() != ring[i].second) return nullptr;
            if (i > 0 && c == it->second) return nullptr;
        }
        if (c != it->second) return nullptr;   // the old loop is longer
        return l;
    };
    for (const TopoDS_Wire& w : wires) {
        std::vector<oriented_edge> kept;
        // A seam is used twice by the face; an edge on the cut that bounds the face only once
        // (a cut along the seam's iso-line) is a real boundary.
        std::unordered_map<const void*, int> uses;
        for (TopoDS_Iterator it(w); it.More(); it.Next()) ++uses[key_of(it.Value())];
        for (BRepTools_WireExplorer we(w, f); we.More(); we.Next()) {
            const TopoDS_Edge& e = we.Current();
            if (BRep_Tool::Degenerated(e) || (uses[key_of(e)] > 1 && BRep_Tool::IsClosed(e, f))) continue;
            kept.push_back(oriented_edge{e});
        }
        for (const std::vector<TopoDS_Edge>& ring : close_rings(kept)) {
            std::vector<std::pair<EDGE*, REVBIT>> uses;
            for (const TopoDS_Edge& e : ring) {
                EDGE* ed = edge_for(e);
                const bool flip = edge_flip_[key_of(e)];
                const bool occ_fwd = e.Orientation() == TopAbs_FORWARD;
                uses.emplace_back(ed, (occ_fwd != flip) ? FORWARD : REVERSED);
            }
            if (uses.empty()) continue;
            if (LOOP* l = same_loop(uses)) {
                reused.insert(l);
                live_.insert(l);
                for (COEDGE* c : coedge_chain(l->start())) live_.insert(c);
                if (prev) {
                    if (prev->next() != l) prev->set_next(l);
                }
                else first = l;
                prev = l;
                continue;
            }
            std::vector<COEDGE*> cs;
            for (const auto& [ed, sense] : uses) {
                COEDGE* c = new COEDGE(nullptr, sense);
                c->set_edge(ed);
                cs.push_back(c);
                live_.insert(c);
                // A coedge made again on an edge that came through hears its former self's
                // attributes (the coedges of a face split by a Boolean keep their marks).
                auto former = former_at.find(ed);
                if (former != former_at.end() && former->second->sense() == sense &&
                    coedges_handed_.insert(former->second).second) {
                    inherit_attribs(former->second, c, false);
                }
            }
            for (std::size_t i = 0; i < cs.size(); ++i) {
                cs[i]->set_next(cs[(i + 1) % cs.size()]);
                cs[(i + 1) % cs.size()]->set_previous(cs[i]);
            }
            LOOP* l = new LOOP(cs.front());
            for (COEDGE* c : cs) c->set_loop(l);
            l->set_face(ent);
            live_.insert(l);
            if (prev) prev->set_next(l);
            else first = l;
            prev = l;
        }
    }
    if (prev && prev->next()) prev->set_next(nullptr);
    ent->set_loop(first);
}

// Turns a face inside out in place (its loops run the other way).
void reverse_face_in_place(FACE* f) {
    f->set_sense(f->sense() == FORWARD ? REVERSED : FORWARD);
    for (LOOP* l = f->loop(); l; l = l->next()) {
        std::vector<COEDGE*> cs = coedge_chain(l->start());
        for (COEDGE* c : cs) {
            COEDGE* n = c->next();
            c->set_next(c->previous());
            c->set_previous(n);
            c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
        }
    }
    f->reverse_attrib();
}

// Whether every edge (with a curve) of a face entity is mapped to an edge of the shape.
bool result_apply::edges_inside(FACE* ent, const TopoDS_Face& f) const {
    std::unordered_set<const void*> here;
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) here.insert(key_of(x.Current()));
    for (LOOP* l = ent->loop(); l; l = l->next())
        for (COEDGE* c : coedge_chain(l->start())) {
            EDGE* e = c->edge();
            if (!e || !e->geometry()) continue;
            if (!here.count(key_of(conv_.shape_of(e)))) return false;
        }
    return true;
}

FACE* result_apply::face_for(const TopoDS_Face& f_in) {
    // An internal face (INTERNAL in its solid) is read as its forward use.
    const bool inner = f_in.Orientation() == TopAbs_INTERNAL || f_in.Orientation() == TopAbs_EXTERNAL;
    const TopoDS_Face f = inner ? TopoDS::Face(f_in.Oriented(TopAbs_FORWARD)) : f_in;
    const void* k = key_of(f);
    auto b = built_.find(k);
    if (b != built_.end()) return static_cast<FACE*>(b->second);
    ENTITY* en = resolve(f);
    fate& fa = fates_[k];
    FACE* out = nullptr;
    if (en && fa.kept && !edges_inside(static_cast<FACE*>(en), f)) {
        // The face came through, but an edge of ours is not one of its edges (the conversion
        // split it where it crosses a periodic surface's seam): the face is read again from the
        // shape, so that each of its edges is the one entity its neighbours use as well.
        fa.kept = false;
        fa.rebuilt = true;
        --rep_.kept;
        ++rep_.modified;
    }
    if (en && fa.kept) {
        out = static_cast<FACE*>(en);
        // The TShape came through; its use may have turned round.
        TopoDS_Shape orig = conv_.shape_of(out);
        built_[k] = out;
        shapes_[k] = f;
        live_.insert(out);
        if (!inner && !orig.IsNull() && orig.Orientation() != f.Orientation()) reverse_face_in_place(out);
        for (LOOP* l = out->loop(); l; l = l->next()) {
            live_.insert(l);
            for (COEDGE* c : coedge_chain(l->start())) {
                live_.insert(c);
                if (EDGE* e = c->edge()) {
                    TopoDS_Shape es = conv_.shape_of(e);
                    if (!es.IsNull()) {
                        fates_[key_of(es)] = fate{e, e, true, false};
                        used_.insert(e);
                        edge_for(TopoDS::Edge(es));
                    } else {
                        // A point edge (no curve): it stays with the face.
                        live_.insert(e);
                        if (e->start()) live_.insert(e->start());
                        if (e->end()) live_.insert(e->end());
                    }
                }
            }
        }
        return out;
    }
    if (en) {
        out = static_cast<FACE*>(en);
    } else {
        out = new FACE();
        ++rep_.created;
        fa.ent = out;
    }
    built_[k] = out;
    shapes_[k] = f;
    live_.insert(out);
    coedge_origin_ = fa.origin && is_FACE(fa.origin) ? static_cast<FACE*>(fa.origin) : nullptr;
    build_face(out, f);
    coedge_origin_ = nullptr;
    if (!en) inherit_attribs(fa.origin, out);
    return out;
}

void result_apply::run(const TopoDS_Shape& result_world) {
    if (result_world.IsNull()) sys_error(kernel_err::API_FAILED);
    body_entities(body_, body_ents_);
    for (ENTITY* e : body_ents_)
        if (is_FACE(e))
            for (LOOP* l = static_cast<FACE*>(e)->loop(); l; l = l->next())
                for (COEDGE* c : coedge_chain(l->start()))
                    if (c->edge()) former_coedges_[static_cast<FACE*>(e)].emplace(c->edge(), c);
    // Into the body's frame.
    SPAtransf bt;
    if (body_->transform()) bt = body_->transform()->transform();
    TopoDS_Shape res = result_world;
    if (!bt.identity()) {
        // Undo the operand's own location exactly, so that its untouched sub-shapes come back
        // without one.
        auto bl = conv_.state().body_loc.find(body_);
        if (rigid(bt) && bl != conv_.state().body_loc.end() && conv_.body_transf(body_) == bt)
            res = result_world.Moved(bl->second.Inverted());
        else
            res = place(result_world, bt.inverse());
    }

    // Originals per result sub-shape from the history.
    TopTools_IndexedMapOfShape in_result;
    TopExp::MapShapes(res, in_result);
    std::unordered_set<const void*> result_keys;
    for (int i = 1; i <= in_result.Extent(); ++i) result_keys.insert(key_of(in_result(i)));
    // The algorithm saw the operands placed in the world: its history knows their sub-shapes
    // with the location of their body's transformation.
    auto located = [&](ENTITY* ent, const TopoDS_Shape& shp) {
        BODY* b = get_owning_body(ent);
        if (!b) return shp;
        auto it = conv_.state().body_loc.find(b);
        if (it == conv_.state().body_loc.end() || !rigid(conv_.body_transf(b))) return shp;
        return shp.Moved(it->second);
    };
    for (auto& [ent, shp] : conv_.mapped()) {
        if (!is_FACE(ent) && !is_EDGE(ent) && !is_VERTEX(ent)) continue;
        if (result_keys.count(key_of(shp))) continue;
        if (is_EDGE(ent) && split_in_conversion(ent, shp, result_keys, located)) continue;
        if (hist_.IsNull()) continue;
        const TopAbs_ShapeEnum ty = shp.ShapeType();
        if (!BRepTools_History::IsSupportedType(shp)) continue;
        const TopTools_ListOfShape& mods = hist_->Modified(located(ent, shp));
        for (TopTools_ListOfShape::Iterator it(mods); it.More(); it.Next())
            if (it.Value().ShapeType() == ty && result_keys.count(key_of(it.Value())))
                origins_of_[key_of(it.Value())].push_back(ent);
    }

    if (!whole_.empty()) {
        std::unordered_map<const void*, EDGE*> held;
        for (int i = 1; i <= in_result.Extent(); ++i) {
            auto w = whole_.find(key_of(in_result(i)));
            if (w != whole_.end() && rejoined(w->second, TopoDS::Edge(in_result(i)))) held.insert(*w);
        }
        whole_ = std::move(held);
    }

    // Build faces (with their edges and vertices) shell by shell.
    std::vector<std::vector<std::vector<FACE*>>> lumps;   // lump -> shells -> faces
    TopTools_IndexedMapOfShape done_faces;
    // in_solid: the faces bound a solid; an INTERNAL one is an internal face (double-sided,
    // material on both sides), any other one is single-sided.
    auto shell_faces = [&](const TopoDS_Shape& sh, TopAbs_ShapeEnum avoid = TopAbs_SHAPE, bool in_solid = false) {
        std::vector<FACE*> fs;
        TopTools_IndexedMapOfShape here;
        for (TopExp_Explorer ex(sh, TopAbs_FACE, avoid); ex.More(); ex.Next()) {
            if (here.Contains(ex.Current())) continue;
            here.Add(ex.Current());
            const TopAbs_Orientation o = ex.Current().Orientation();
            const bool inner = o == TopAbs_INTERNAL || o == TopAbs_EXTERNAL;
            FACE* got = nullptr;
            if (done_faces.Contains(ex.Current())) {
                // A face shared by two solids (a cut): each side gets its own face entity.
                FACE* twin = new FACE();
                ++rep_.created;
                live_.insert(twin);
                build_face(twin, TopoDS::Face(inner ? ex.Current().Oriented(TopAbs_FORWARD) : ex.Current()));
                got = twin;
            } else {
                done_faces.Add(ex.Current());
                got = face_for(TopoDS::Face(ex.Current()));
            }
            if (in_solid) {
                // A face on the solid's boundary is single-sided, whatever it was before (a
                // sheet face swept or extruded into a solid becomes the solid's start cap).
                const bool internal = o == TopAbs_INTERNAL;
                const bool was = got->sides() == DOUBLE_SIDED && got->cont() == BOTH_INSIDE;
                if (internal && !was) {
                    got->set_sides(DOUBLE_SIDED);
                    got->set_cont(BOTH_INSIDE);
                } else if (!internal && got->sides() == DOUBLE_SIDED) {
                    got->set_sides(SINGLE_SIDED);
                    got->set_cont(BOTH_OUTSIDE);
                }
            }
            fs.push_back(got);
        }
        return fs;
    };
    for (TopExp_Explorer so(res, TopAbs_SOLID); so.More(); so.Next()) {
        std::vector<std::vector<FACE*>> shells;
        std::vector<FACE*> inner;   // shells of internal faces only: they join the first shell
        for (TopExp_Explorer sh(so.Current(), TopAbs_SHELL); sh.More(); sh.Next()) {
            bool all_internal = true;
            for (TopExp_Explorer fx(sh.Current(), TopAbs_FACE); fx.More() && all_internal; fx.Next())
                if (fx.Current().Orientation() != TopAbs_INTERNAL) all_internal = false;
            auto fs = shell_faces(sh.Current(), TopAbs_SHAPE, true);
            if (fs.empty()) continue;
            if (all_internal) inner.insert(inner.end(), fs.begin(), fs.end());
            else shells.push_back(fs);
        }
        if (!inner.empty()) {
            if (shells.empty()) shells.push_back(inner);
            else shells.front().insert(shells.front().end(), inner.begin(), inner.end());
        }
        if (!shells.empty()) lumps.push_back(shells);
    }
    for (TopExp_Explorer sh(res, TopAbs_SHELL, TopAbs_SOLID); sh.More(); sh.Next()) {
        auto fs = shell_faces(sh.Current());
        if (!fs.empty()) lumps.push_back({fs});
    }
    {
        auto fs = shell_faces(res, TopAbs_SHELL);   // free faces
        if (!fs.empty()) lumps.push_back({fs});
    }

    // Lumps and shells: the body's own ones are reused in order.
    std::vector<LUMP*> old_lumps;
    std::vector<SHELL*> old_shells;
    for (LUMP* l = body_->lump(); l; l = l->next()) {
        old_lumps.push_back(l);
        for (SHELL* s = l->shell(); s; s = s->next()) old_shells.push_back(s);
    }
    std::size_t li = 0, si = 0;
    LUMP* first_lump = nullptr;
    LUMP* prev_lump = nullptr;
    for (auto& shells : lumps) {
        LUMP* lu = li < old_lumps.size() ? old_lumps[li++] : new LUMP();
        live_.insert(lu);
        SHELL* prev_sh = nullptr;
        SHELL* first_sh = nullptr;
        for (auto& fs : shells) {
            SHELL* sh = si < old_shells.size() ? old_shells[si++] : new SHELL();
            live_.insert(sh);
            sh->set_subshell(nullptr);
            for (std::size_t i = 0; i < fs.size(); ++i) {
                fs[i]->set_next(i + 1 < fs.size() ? fs[i + 1] : nullptr);
                fs[i]->set_shell(sh);
                fs[i]->set_subshell(nullptr);
            }
            sh->set_face(fs.front());
            sh->set_lump(lu);
            sh->set_next(nullptr);
            if (prev_sh) prev_sh->set_next(sh);
            else first_sh = sh;
            prev_sh = sh;
        }
        lu->set_shell(first_sh);
        lu->set_body(body_);
        lu->set_next(nullptr);
        if (prev_lump) prev_lump->set_next(lu);
        else first_lump = lu;
        prev_lump = lu;
    }
    body_->set_lump(first_lump);
    // Body wires: kept when their TShape came through.
    WIRE* first_wire = nullptr;
    WIRE* prev_wire = nullptr;
    for (WIRE* w = body_->wire(); w; w = w->next()) {
        TopoDS_Shape ws = conv_.shape_of(w);
        if (ws.IsNull() || !result_keys.count(key_of(ws))) continue;
        live_.insert(w);
        for (COEDGE* c : coedge_chain(w->coedge())) {
            live_.insert(c);
            if (EDGE* e = c->edge()) {
                live_.insert(e);
                if (e->start()) live_.insert(e->start());
                if (e->end()) live_.insert(e->end());
            }
        }
        if (prev_wire) prev_wire->set_next(w);
        else first_wire = w;
        prev_wire = w;
    }
    if (prev_wire) prev_wire->set_next(nullptr);
    body_->set_wire(first_wire);

    // Partner rings and vertex edge lists of the new structure.
    std::unordered_map<EDGE*, std::vector<COEDGE*>> by_edge;
    std::vector<EDGE*> edge_order;
    for (LUMP* l = body_->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->first_face(); f; f = f->next_face())
                for (LOOP* lp = f->loop(); lp; lp = lp->next())
                    for (COEDGE* c : coedge_chain(lp->start()))
                        if (EDGE* e = c->edge()) {
                            if (!by_edge.count(e)) edge_order.push_back(e);
                            by_edge[e].push_back(c);
                        }
    for (WIRE* w = body_->wire(); w; w = w->next())
        for (COEDGE* c : coedge_chain(w->coedge()))
            if (EDGE* e = c->edge()) {
                if (!by_edge.count(e)) edge_order.push_back(e);
                by_edge[e].push_back(c);
            }
    std::unordered_map<VERTEX*, std::vector<EDGE*>> vedges;
    for (EDGE* e : edge_order) {
        auto& cs = by_edge[e];
        for (std::size_t i = 0; i < cs.size(); ++i) {
            COEDGE* p = cs.size() > 1 ? cs[(i + 1) % cs.size()] : nullptr;
            if (cs[i]->partner() != p) cs[i]->set_partner(p);
        }
        if (e->coedge() != cs.front()) e->set_coedge(cs.front());
        if (e->start()) vedges[e->start()].push_back(e);
        if (e->end() && e->end() != e->start()) vedges[e->end()].push_back(e);
    }
    for (auto& [v, es] : vedges) {
        bool ok = false;
        for (int i = 0; i < v->count_edges(); ++i)
            if (std::find(es.begin(), es.end(), v->edge(i)) != es.end()) ok = true;
        if (!ok || v->count_edges() != 1) v->set_edge(es.front());
    }

    // Merges, then everything of the old body not in the new structure goes.
    for (auto& [survivor, gone] : merges_) {
        if (used_.count(gone) || live_.count(gone) || gone->is_deleted()) continue;
        merge_attrib(survivor, gone, TRUE);
        ++rep_.merged;
    }
    for (ENTITY* e : body_ents_) {
        if (live_.count(e) || e->is_deleted()) continue;
        discard(e);
        ++rep_.lost;
    }
    store_shapes();
}

// The result's faces, edges and vertices are the shapes of their entities from now on, until
// one of those changes.
void result_apply::store_shapes() {
    std::unordered_map<const ENTITY*, TopoDS_Shape> by_ent;
    for (const auto& [k, ent] : built_) {
        auto it = shapes_.find(k);
        if (it != shapes_.end() && !it->second.IsNull()) by_ent[ent] = it->second;
    }
    auto find = [&](ENTITY* x) {
        auto it = by_ent.find(x);
        return it == by_ent.end() ? TopoDS_Shape() : it->second;
    };
    for (const auto& [ent, shp] : by_ent) {
        ENTITY* e = const_cast<ENTITY*>(ent);
        if (!live_.count(e) || e->is_deleted()) continue;
        bool flip = false;
        if (is_EDGE(e)) {
            auto fl = edge_flip_.find(key_of(shp));
            flip = fl != edge_flip_.end() && fl->second;
        }
        // Entities that came through untouched mostly keep their entry.
        if (cache_holds(e, shp, flip)) continue;
        store_cached(e, shp, flip, find);
    }
}

}  // namespace

occ_result_builder::occ_result_builder(occ_body_converter& conv) : conv_(conv) {}

void occ_result_builder::apply(BODY* body, const TopoDS_Shape& result, const Handle(BRepTools_History)& history) {
    if (!body) sys_error(kernel_err::NULL_ENTITY);
    report_ = occ_apply_report();
    try {
        result_apply ra(conv_, report_, body, history);
        ra.run(result);
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::NOT_SUPPORTED, body);
    }
}

BODY* occ_result_builder::make_body(const TopoDS_Shape& result, const Handle(BRepTools_History)& history) {
    BODY* b = new BODY();
    apply(b, result, history);
    return b;
}

BODY* occ_body_from_shape(const TopoDS_Shape& shape) {
    occ_body_converter conv;
    occ_result_builder rb(conv);
    return rb.make_body(shape, Handle(BRepTools_History)());
}
