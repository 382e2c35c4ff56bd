// The faceting run: the faces converted and meshed by the engine, their nodes and the edges'
// refined parameters (see facet_run.h).
#include "kernel/facet/facet_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/api_bracket.h"
#include "kernel/helpers/occ_break.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/facet/facet_planar.h"
#include "kernel/facet/facet_trimesh.h"
#include "kernel/geom/geom_error.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/spa_values.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/topology.h"
#include "kernel/geom/tolerances.h"

namespace facet_detail {

namespace {

// The shortest facet edge, as a part of the face's bounding-box diagonal: keeps the refinement
// finite even without a grid-line limit.
constexpr double kMinLenOfDiagonal = 1e-6;

constexpr int kGrid = 4;   // the steps of the grid on which two parametrisations are compared

// A spline face of more spans than this within its bounds has its facets held to about
// kMostSplineTriangles (spline_smallest_size).
constexpr double kManySpans = 20000.0;
constexpr double kMostSplineTriangles = 50000.0;

// The spans of the face's spline surface within the face's parameter box; 0 for a surface of
// another kind.
double spline_spans(const TopoDS_Face& F) {
    BRepAdaptor_Surface S(F, Standard_True);
    if (S.GetType() != GeomAbs_BSplineSurface) return 0.0;
    const Handle(Geom_BSplineSurface) B = S.BSpline();
    if (B.IsNull()) return 0.0;
    const auto inside = [](const TColStd_Array1OfReal& knots, double a, double b) {
        double n = 1.0;
        for (int i = knots.Lower(); i <= knots.Upper(); ++i) n += knots(i) > a && knots(i) < b ? 1.0 : 0.0;
        return n;
    };
    return inside(B->UKnots(), S.FirstUParameter(), S.LastUParameter()) *
           inside(B->VKnots(), S.FirstVParameter(), S.LastVParameter());
}

// The smallest facet side of a face: 0 (the settings' own) but for a spline face of a great many
// spans (a terrain, a scanned surface), whose relief the engine follows span by span down to the
// sag asked: a sag of a thousandth of the part's size made hundreds of thousands of triangles,
// minutes and gigabytes of the engine's for one such face, far finer than any element size the
// part is meshed at. Its facets are held to about kMostSplineTriangles over the area the box of
// the face spans (its two largest extents).
double spline_smallest_size(const TopoDS_Face& F, const Bnd_Box& box) {
    if (box.IsVoid() || spline_spans(F) <= kManySpans) return 0.0;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    double e[3] = {x1 - x0, y1 - y0, z1 - z0};
    std::sort(e, e + 3);
    return std::sqrt(2.0 * e[1] * e[2] / kMostSplineTriangles);
}

// Whether two evaluations of one parameter are one point to rounding.
bool same_point(const gp_Pnt& a, const gp_Pnt& b) {
    const double scale = 1.0 + std::fabs(a.X()) + std::fabs(a.Y()) + std::fabs(a.Z());
    return a.Distance(b) <= kernel_tol::rounding * scale;
}

// Whether the face's surface handle and the equation's engine handle are one surface in one
// parametrisation: the same handle, or handles that evaluate alike (to rounding) on a grid over
// the parameter box of the face's mesh. A face whose shape was kept through a save or a Boolean
// holds a surface of its own with the entity's very geometry; the mesh's parameters then map
// onto the equation's at once, where a search for each node's foot costs tens of times the
// meshing. (The mesh's box, not the face's bounds from its p-curves, which cost a tenth of all
// the faceter does beyond the engine's meshing.)
bool one_parametrisation(const facet_trimesh& tm, const Handle(Geom_Surface)& h, const Handle(Geom_Surface)& mine) {
    if (h.IsNull() || mine.IsNull()) return false;
    if (h.get() == mine.get()) return true;
    if (h->DynamicType() != mine->DynamicType() || tm.nodes.empty()) return false;
    double u0 = tm.nodes.front().u, u1 = u0, v0 = tm.nodes.front().v, v1 = v0;
    for (const auto& n : tm.nodes) {
        u0 = std::min(u0, n.u);
        u1 = std::max(u1, n.u);
        v0 = std::min(v0, n.v);
        v1 = std::max(v1, n.v);
    }
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j) {
            const double u = u0 + (u1 - u0) * i / kGrid, v = v0 + (v1 - v0) * j / kGrid;
            if (!same_point(h->Value(u, v), mine->Value(u, v))) return false;
        }
    return true;
}

// The same for an edge's curve over the edge's range, where the edge puts it (its location
// applied): an edge kept from the host or through a save holds a curve of its own with the
// entity's geometry, and the search for each edge node's foot on our curve otherwise costs more
// than all the rest of our work on the part.
curve_match one_curve_parametrisation(const TopoDS_Edge& E, const Handle(Geom_Curve)& mine) {
    TopLoc_Location l;
    double f = 0.0, la = 0.0;
    const Handle(Geom_Curve) h = BRep_Tool::Curve(E, l, f, la);
    if (h.IsNull() || mine.IsNull()) return curve_match::none;
    if (h.get() == mine.get() && l.IsIdentity()) return curve_match::same_handle;
    if (h->DynamicType() != mine->DynamicType()) return curve_match::none;
    const gp_Trsf tr = l.Transformation();
    for (int i = 0; i <= kGrid; ++i) {
        const double s = f + (la - f) * i / kGrid;
        if (!same_point(h->Value(s).Transformed(tr), mine->Value(s))) return curve_match::none;
    }
    return curve_match::alike;
}

// The face with each chain of its edges inside it (INTERNAL edges, material on both sides) in a
// wire of its own per edge; the face itself when it has no such chain of two or more edges. The
// engine's mesher takes a wire as a path in the face's parameters: a chain that runs through a
// seam's vertex (an edge ending on one side of the seam, the next starting on the other) is to
// it a wire open in the parameters, and it gives up on the face's interior, meshing the boundary
// alone (a ball's face with the circle where it touches its race, split at the seam, left with
// no node inside: the refinement then splits triangles across the whole face for ever). One
// edge a wire, it meshes each as a constraint of its own. The edges stay the very edges, so that
// the face stays sewn to its neighbours.
bool internal_chain(const TopoDS_Shape& wire) {
    int edges = 0;
    for (TopoDS_Iterator e(wire); e.More(); e.Next(), ++edges)
        if (e.Value().Orientation() != TopAbs_INTERNAL) return false;
    return edges > 1;
}

TopoDS_Face with_internal_edges_apart(const TopoDS_Face& F) {
    bool chained = false;
    for (TopoDS_Iterator w(F); w.More() && !chained; w.Next()) chained = internal_chain(w.Value());
    if (!chained) return F;
    BRep_Builder bb;
    TopoDS_Face out = TopoDS::Face(F.EmptyCopied());
    for (TopoDS_Iterator w(F, Standard_False); w.More(); w.Next()) {
        if (!internal_chain(w.Value())) {
            bb.Add(out, w.Value());
            continue;
        }
        for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
            TopoDS_Wire one;
            bb.MakeWire(one);
            bb.Add(one, e.Value());
            bb.Add(out, one.Oriented(w.Value().Orientation()));
        }
    }
    return out;
}

}  // namespace

// The refinement that applies to a face: its own for its surface kind or for all kinds, then the
// same up the owner chain, then the default.
REFINEMENT* face_refinement(FACE* f) {
    const int kind = (f->geometry()) ? f->geometry()->equation().type() : 0;
    for (const ENTITY* e = f; e; e = e->owner()) {
        for (int mode : {kind, static_cast<int>(AF_SURF_ALL)}) {
            if (mode < AF_SURF_ALL || mode > AF_SURF_SPLINE) continue;
            for (ATTRIB* a = find_leaf_attrib(e, ATTRIB_EYE_REFINEMENT::id()); a; a = find_next_leaf_attrib(a)) {
                auto* r = static_cast<ATTRIB_EYE_REFINEMENT*>(a);
                if (r->surf_mode() == mode && r->refinement()) return r->refinement();
            }
            if (mode == AF_SURF_ALL) break;
        }
    }
    REFINEMENT* def = nullptr;
    api_get_default_refinement(def, kind);
    return def;
}

face_settings settings_of(FACE* f, double diag, double scale) {
    REFINEMENT* ref = face_refinement(f);
    face_settings set;
    set.max_len = ref ? ref->get_max_edge_length() / scale : 0.0;
    set.surface_tol = ref ? ref->get_surface_tol() / scale : -1.0;
    set.normal_tol = ref ? ref->get_normal_tol() : 15.0;
    const int lines = ref ? ref->get_max_grid_lines() : 0;
    set.min_len = (lines > 0) ? diag / lines : 0.0;
    // Keep refinement finite even without a grid-line limit.
    set.min_len = std::max(set.min_len, diag * kMinLenOfDiagonal);
    return set;
}

void facet_run::run() {
    if (faces_.empty()) return;
    acis_check_interrupt("faceting");
    if (!meshed_ahead_) {
        convert();
        mesh();
    }
    for (int fi = 0; fi < static_cast<int>(faces_.size()); ++fi) load_face(fi);
    for (edge_rec& e : edges_) build_edge(e);
    for (int fi = 0; fi < static_cast<int>(faces_.size()); ++fi) {
        acis_check_interrupt("faceting");
        finish_face(fi);
    }
    if (mm_->need_global_indexed_polygons())
        announce_global();
    else
        announce_per_face();
}

void facet_run::convert() {
    // Whole bodies, so that the faces come out sewn (shared edges one sub-shape); in the
    // body's own frame: the body's transformation is applied to what is announced.
    // (A single face is converted alone: its own edges are shared within it.)
    std::unordered_map<const ENTITY*, TopoDS_Face> body_faces;
    std::vector<BODY*> done;
    for (face_rec& r : faces_) {
        if (faces_.size() == 1) break;
        BODY* b = get_owning_body(r.face);
        if (!b || std::find(done.begin(), done.end(), b) != done.end()) continue;
        done.push_back(b);
        const TopoDS_Shape bs = conv_.to_shape(b, false);
        for (TopExp_Explorer ex(bs, TopAbs_FACE); ex.More(); ex.Next()) {
            ENTITY* e = conv_.entity_of(ex.Current());
            if (is_FACE(e) && !body_faces.count(e)) body_faces.emplace(e, TopoDS::Face(ex.Current()));
        }
    }
    for (face_rec& r : faces_) {
        auto it = body_faces.find(r.face);
        r.F = (it != body_faces.end()) ? it->second : conv_.to_face(r.face, false);
        if (r.F.IsNull()) facet_fail("face could not be converted", r.face);
        r.F = with_internal_edges_apart(r.F);
        r.reversed = r.F.Orientation() == TopAbs_REVERSED;
        BODY* b = get_owning_body(r.face);
        if (b && b->transform() && !b->transform()->transform().identity()) {
            r.xf = b->transform()->transform();
            r.has_xf = true;
        }
        Bnd_Box box;
        BRepBndLib::Add(r.F, box);
        r.diag = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
        r.min_size = spline_smallest_size(r.F, box);
        r.set = settings_of(r.face, r.diag, r.has_xf ? r.xf.scaling() : 1.0);
        diag_ = std::max(diag_, r.diag);
        if (r.face->geometry()) r.eq = &r.face->geometry()->equation();
    }
}

bool facet_run::mesh_ahead(std::atomic<bool>* stop) noexcept {
    try {
        meshed_ahead_ = engine_mesh(stop);
    } catch (...) {
        meshed_ahead_ = false;
    }
    return meshed_ahead_;
}

std::vector<const void*> facet_run::edge_shapes() const {
    std::vector<const void*> out;
    for (const face_rec& r : faces_)
        for (TopExp_Explorer ex(r.F, TopAbs_EDGE); ex.More(); ex.Next()) out.push_back(ex.Current().TShape().get());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool facet_run::still_holds() {
    if (!meshed_ahead_ || faces_.size() != 1) return false;
    face_rec& r = faces_.front();
    r.has_xf = false;
    r.xf = SPAtransf();
    BODY* b = get_owning_body(r.face);
    if (b && b->transform() && !b->transform()->transform().identity()) {
        r.xf = b->transform()->transform();
        r.has_xf = true;
    }
    return settings_of(r.face, r.diag, r.has_xf ? r.xf.scaling() : 1.0) == r.set;
}

void facet_run::mesh() {
    if (!engine_mesh()) facet_fail("the mesher failed");
}

namespace {

// Whether a run leaves the engine's meshes it made on the shapes (api_set_facet_keep_meshes).
bool g_keep_meshes = true;

// The engine's meshes on a run's shapes as the run found them, put back after it. The engine
// keeps every mesh it makes on the shapes, which the converter gives every later run of the same
// faces and of their neighbours: a face already meshed as finely as asked keeps that mesh, and a
// neighbour's polygon on a shared edge shapes the next mesh. Where the meshes are not kept, each
// run goes on from what the kept runs left (the display's) and leaves it so, and a face's facets
// do not hang on which faces were faceted before it, in this process or another.
class shapes_as_found {
public:
    explicit shapes_as_found(const std::vector<face_rec>& faces) {
        TopTools_IndexedMapOfShape edges;
        for (const face_rec& r : faces) {
            Handle(BRep_TFace) tf = Handle(BRep_TFace)::DownCast(r.F.TShape());
            if (!tf.IsNull()) faces_.push_back({tf, tf->Triangulations(), tf->ActiveTriangulation()});
            TopExp::MapShapes(r.F, TopAbs_EDGE, edges);
        }
        for (int i = 1; i <= edges.Extent(); ++i) {
            Handle(BRep_TEdge) te = Handle(BRep_TEdge)::DownCast(edges(i).TShape());
            if (!te.IsNull()) edges_.push_back({te, te->Curves()});
        }
    }
    ~shapes_as_found() {
        for (face_state& f : faces_) {
            if (f.tris.IsEmpty()) f.face->Triangulation(Handle(Poly_Triangulation)(), Standard_True);
            else f.face->Triangulations(f.tris, f.active);
        }
        for (edge_state& e : edges_) e.edge->ChangeCurves() = e.curves;
    }
    shapes_as_found(const shapes_as_found&) = delete;
    shapes_as_found& operator=(const shapes_as_found&) = delete;

private:
    struct face_state {
        Handle(BRep_TFace) face;
        Poly_ListOfTriangulation tris;
        Handle(Poly_Triangulation) active;
    };
    struct edge_state {
        Handle(BRep_TEdge) edge;
        BRep_ListOfCurveRepresentation curves;
    };
    std::vector<face_state> faces_;
    std::vector<edge_state> edges_;
};

}  // namespace

bool facet_run::engine_mesh(std::atomic<bool>* stop) {
    std::optional<shapes_as_found> found;
    if (!g_keep_meshes) found.emplace(faces_);
    BRep_Builder bb;
    TopoDS_Compound comp;
    bb.MakeCompound(comp);
    double defl = 0.0, ang = 0.0;
    // A smallest size only where every face of the run takes one (the least of theirs).
    double smallest = faces_.front().min_size;
    for (const face_rec& r : faces_) {
        bb.Add(comp, r.F);
        defl = min_pos(defl, r.set.surface_tol);
        ang = min_pos(ang, r.set.normal_tol);
        smallest = std::min(smallest, r.min_size);
    }
    IMeshTools_Parameters p;
    p.Deflection = defl > 0.0 ? defl : std::max(diag_ * 0.01, kernel_tol::linear);
    p.Angle = ang > 0.0 ? std::min(ang, 90.0) * kPi / 180.0 : 0.5;
    p.Relative = Standard_False;
    p.InParallel = Standard_False;
    // The engine's own smallest size otherwise (a tenth of the deflection).
    if (smallest > 0.0) p.MinSize = std::max(smallest, 0.1 * p.Deflection);
    const Handle(occ_break) progress = new occ_break(stop);
    BRepMesh_IncrementalMesh m(comp, p, progress->Start());
    if (!m.IsDone() || progress->asked()) return false;
    for (face_rec& r : faces_) {
        r.tri = BRep_Tool::Triangulation(r.F, r.tri_loc);
        r.polys.clear();
        // A plane the engine made nothing of (loops touching at a vertex, which its wire check
        // takes for a crossing) is triangulated in its parameters here, in space as it stands.
        if (r.tri.IsNull() && planar_loops_mesh(r.F, p.Deflection, p.Angle, r.tri, r.polys)) {
            r.tri_loc = TopLoc_Location();
            continue;
        }
        for (TopExp_Explorer ex(r.F, TopAbs_EDGE); ex.More(); ex.Next())
            r.polys.push_back(r.tri.IsNull() ? Handle(Poly_PolygonOnTriangulation)()
                                             : BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(ex.Current()), r.tri, r.tri_loc));
    }
    return true;
}

void facet_run::load_face(int fi) {
    face_rec& r = faces_[fi];
    const TopLoc_Location& loc = r.tri_loc;
    const Handle(Poly_Triangulation)& T = r.tri;
    if (T.IsNull() || !T->HasUVNodes()) facet_fail("a face could not be faceted", r.face);
    const gp_Trsf tr = loc.Transformation();
    const bool moved = !loc.IsIdentity();
    r.tm.nodes.reserve(T->NbNodes());
    for (int i = 1; i <= T->NbNodes(); ++i) {
        gp_Pnt P = T->Node(i);
        if (moved) P.Transform(tr);
        const gp_Pnt2d uv = T->UVNode(i);
        r.tm.add_node(uv.X(), uv.Y(), spa_pos(P));
    }
    if (r.eq) {
        TopLoc_Location l;
        r.same_handle = one_parametrisation(r.tm, BRep_Tool::Surface(r.F, l), occ_surface(*r.eq));
    }
    r.tm.tris.reserve(T->NbTriangles());
    for (int i = 1; i <= T->NbTriangles(); ++i) {
        int a, b, c;
        T->Triangle(i).Get(a, b, c);
        r.tm.tris.push_back({a - 1, b - 1, c - 1});
    }
    r.run_of_local.assign(r.tm.nodes.size(), -1);
    std::size_t use = 0;
    for (TopExp_Explorer ex(r.F, TopAbs_EDGE); ex.More(); ex.Next(), ++use) {
        const TopoDS_Edge E = TopoDS::Edge(ex.Current());
        int idx = emap_.FindIndex(E);
        if (idx == 0) {
            idx = emap_.Add(E);
            edge_rec rec;
            rec.E = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
            rec.ent = edge_entity(E);
            rec.degenerated = BRep_Tool::Degenerated(E);
            edges_.push_back(std::move(rec));
        }
        edge_rec& rec = edges_[idx - 1];
        if (std::find(r.edges.begin(), r.edges.end(), idx - 1) == r.edges.end()) r.edges.push_back(idx - 1);
        const Handle(Poly_PolygonOnTriangulation) poly = use < r.polys.size() ? r.polys[use] : Handle(Poly_PolygonOnTriangulation)();
        if (poly.IsNull() || poly->NbNodes() < 2) facet_fail("an edge of a face has no facets", r.face);
        // The engine's polygon of an edge whose nodes are not all of the face's triangulation (a
        // seam split's piece whose edge the engine meshed for another face) would have the
        // face's nodes read and written past their end.
        for (int j = 1; j <= poly->NbNodes(); ++j)
            if (poly->Node(j) < 1 || poly->Node(j) > T->NbNodes())
                facet_fail("the facets of an edge of a face are not on the face's", r.face);
        rec.uses.push_back(edge_use{fi, E, poly});
        rec.max_len = min_pos(rec.max_len, r.set.max_len);
        rec.tol = min_pos(rec.tol, r.set.surface_tol);
        rec.min_len = min_pos(rec.min_len, r.smallest_split());
    }
}

EDGE* facet_run::edge_entity(const TopoDS_Edge& E) {
    ENTITY* ent = conv_.entity_of(E);
    if (is_EDGE(ent)) return static_cast<EDGE*>(ent);
    if (BRep_Tool::Degenerated(E)) return nullptr;
    TopoDS_Vertex V1, V2;
    TopExp::Vertices(E, V1, V2);
    ENTITY* v1 = V1.IsNull() ? nullptr : conv_.entity_of(V1);
    ENTITY* v2 = V2.IsNull() ? nullptr : conv_.entity_of(V2);
    if (!is_VERTEX(v1) || !is_VERTEX(v2)) return nullptr;
    BRepAdaptor_Curve C(E);
    const SPAposition mid = spa_pos(C.Value(0.5 * (C.FirstParameter() + C.LastParameter())));
    ENTITY_LIST around;
    api_q_edges_around_vertex(static_cast<VERTEX*>(v1), &around);
    EDGE* best = nullptr;
    double best_d = std::max(BRep_Tool::Tolerance(E), kernel_tol::linear) * 10.0;
    for (ENTITY* x : around) {
        EDGE* ed = static_cast<EDGE*>(x);
        if (!ed->geometry()) continue;
        const bool ends = (ed->start() == v1 && ed->end() == v2) || (ed->start() == v2 && ed->end() == v1);
        if (!ends) continue;
        // A candidate whose curve cannot be evaluated near the middle is not the edge
        // through it; any other failure (memory, a kernel error) ends the faceting.
        try {
            const curve& c = ed->geometry()->equation();
            const double d = (c.eval_position(c.param(mid)) - mid).len();
            if (d < best_d) {
                best_d = d;
                best = ed;
            }
        } catch (const geom_error&) {
        }
    }
    return best;
}

int facet_run::vertex_node(const TopoDS_Vertex& V, int face) {
    int idx = vmap_.FindIndex(V);
    if (idx == 0) {
        idx = vmap_.Add(V);
        run_node n;
        ENTITY* ent = conv_.entity_of(V);
        n.kind = 0;
        n.ent = is_VERTEX(ent) ? ent : nullptr;
        n.X = spa_pos(BRep_Tool::Pnt(V));
        n.face = face;
        nodes_.push_back(n);
        vnode_.push_back(static_cast<int>(nodes_.size()) - 1);
    }
    return vnode_[idx - 1];
}

double facet_run::edge_param(const edge_rec& e, double s, const SPAposition& X) const {
    if (!e.ent || !e.ent->geometry()) return s;
    const curve& c = e.ent->geometry()->equation();
    if (e.match == curve_match::same_handle) return c.impl().from_occ(s);
    if (e.match == curve_match::alike) {
        // In the period the foot search gives (which these edges took before), the range's end
        // taken as its start.
        double a = c.impl().from_occ(s);
        if (c.periodic()) {
            const SPAinterval range = c.param_range();
            const double period = c.param_period();
            a = reduce_to_range(range, period, a);
            if (a > range.start_pt() + period * (1.0 - kernel_tol::rounding)) a -= period;
        }
        return a;
    }
    return c.param(X);
}

void facet_run::build_edge(edge_rec& e) {
    const edge_use& first = e.uses.front();
    const Handle(Poly_PolygonOnTriangulation)& poly = first.poly;
    const int n = poly->NbNodes();
    std::vector<double> base(n);
    if (!poly->HasParameters()) facet_fail("edge facets without parameters", e.ent);
    // The polygon's parameters are its face curve's: the edge is refined on its 3-D curve's.
    const occ_pcurve_map at = occ_pcurve_map_of(first.E, faces_[first.face].F);
    for (int j = 1; j <= n; ++j) base[j - 1] = at.inverse(poly->Parameter(j));
    if (base.front() > base.back()) std::reverse(base.begin(), base.end());
    TopoDS_Vertex V1, V2;
    TopExp::Vertices(e.E, V1, V2);
    if (e.degenerated) {
        e.refined = base;
        const int v = vertex_node(V1, first.face);
        e.run_ids.assign(base.size(), v);
        e.built = true;
        return;
    }
    if (e.ent && e.ent->geometry()) e.match = one_curve_parametrisation(e.E, occ_curve(e.ent->geometry()->equation()));
    BRepAdaptor_Curve C(e.E);
    auto eval = [&C](double s) { return spa_pos(C.Value(s)); };
    try {
        e.refined = facet_refine_params(base, e.max_len, e.tol, e.min_len, eval);
    } catch (const facet_limit_error& x) {
        facet_fail(x.what(), e.ent);
    }
    e.run_ids.resize(e.refined.size());
    e.run_ids.front() = vertex_node(V1, first.face);
    e.run_ids.back() = vertex_node(V2.IsNull() ? V1 : V2, first.face);
    for (std::size_t k = 1; k + 1 < e.refined.size(); ++k) {
        run_node rn;
        rn.X = eval(e.refined[k]);
        if (e.ent) {
            rn.kind = 1;
            rn.ent = e.ent;
            rn.t = edge_param(e, e.refined[k], rn.X);
        } else {
            rn.kind = 2;   // a seam the converter added: a node of the face
        }
        rn.face = first.face;
        nodes_.push_back(rn);
        e.run_ids[k] = static_cast<int>(nodes_.size()) - 1;
    }
    e.built = true;
}

int facet_run::nearest(const std::vector<double>& v, double s) {
    auto it = std::lower_bound(v.begin(), v.end(), s);
    if (it == v.end()) return static_cast<int>(v.size()) - 1;
    if (it == v.begin()) return 0;
    return (s - *(it - 1) <= *it - s) ? static_cast<int>(it - v.begin()) - 1 : static_cast<int>(it - v.begin());
}

use_curve facet_run::pcurve_of_use(const face_rec& r, const edge_use& u) {
    double f2 = 0.0, l2 = 0.0;
    use_curve out{BRep_Tool::CurveOnSurface(u.E, r.F, f2, l2), occ_pcurve_map_of(u.E, r.F)};
    if (out.c.IsNull() || !BRep_Tool::IsClosed(u.E, r.F) || !u.poly->HasParameters()) return out;
    const Handle(Geom2d_Curve) other =
        BRep_Tool::CurveOnSurface(TopoDS::Edge(u.E.Reversed()), r.F, f2, l2);
    if (other.IsNull() || other == out.c) return out;
    auto miss = [&](const Handle(Geom2d_Curve)& c) {
        double d = 0.0;
        for (int j : {1, u.poly->NbNodes()}) {
            const auto& nd = r.tm.nodes[u.poly->Node(j) - 1];
            d += c->Value(u.poly->Parameter(j)).Distance(gp_Pnt2d(nd.u, nd.v));
        }
        return d;
    };
    if (miss(other) < miss(out.c)) out.c = other;
    return out;
}

}  // namespace facet_detail

void api_set_facet_keep_meshes(bool keep) { facet_detail::g_keep_meshes = keep; }

bool api_facet_keep_meshes() { return facet_detail::g_keep_meshes; }
