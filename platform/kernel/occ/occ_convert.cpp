// Entity model <-> Open CASCADE shapes (see occ_convert.h).
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_convert_detail.h"
#include "kernel/occ/occ_pcurve_range.h"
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
#include "kernel/helpers/ops_occ.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

using namespace occ_detail;

namespace occ_detail {

bool rigid(const SPAtransf& t) { return std::fabs(t.scaling() - 1.0) <= kernel_tol::rounding && !t.reflect(); }

TopoDS_Shape place(const TopoDS_Shape& s, const SPAtransf& t, const TopLoc_Location* loc) {
    if (t.identity() || s.IsNull()) return s;
    gp_Trsf tr = occ_trsf(t);
    if (rigid(t)) return s.Moved(loc ? *loc : TopLoc_Location(tr));
    BRepBuilderAPI_Transform xf(s, tr, Standard_True);
    if (!xf.IsDone()) sys_error(kernel_err::NOT_SUPPORTED);
    occ_keep_pcurve_ranges(s, xf);
    return xf.Shape();
}

[[noreturn]] void occ_fail(ENTITY* e) { sys_error(kernel_err::NOT_SUPPORTED, e); }

}  // namespace occ_detail

bool occ_converter_state::use_cached(ENTITY* e) {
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

bool occ_converter_state::flip_of(EDGE* e, const TopoDS_Shape& sh) {
    TopoDS_Vertex v1 = TopExp::FirstVertex(TopoDS::Edge(sh.Oriented(TopAbs_FORWARD)));
    TopoDS_Shape vs = find(e->start());
    if (!vs.IsNull()) return !vs.IsSame(v1);
    return e->start() && e->end() && e->start() != e->end() &&
           BRep_Tool::Pnt(v1).Distance(occ_pnt(e->start()->position())) >
               BRep_Tool::Pnt(v1).Distance(occ_pnt(e->end()->position()));
}

void occ_converter_state::store_built() {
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

void occ_converter_state::remap() {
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

// The faces as shells of faces joined through shared edges, a shell per connected piece: the
// faces between the cells of a lump lie in as many pieces as there are separate meetings of
// cells, and the engine holds a shell whose faces do not all join for an invalid one.
std::vector<TopoDS_Shell> connected_shells(const std::vector<TopoDS_Shape>& faces) {
    std::size_t count = 0;
    const std::vector<std::size_t> piece = ops_occ::face_pieces(faces, count);
    BRep_Builder bb;
    std::vector<TopoDS_Shell> out(count);
    for (TopoDS_Shell& sh : out) bb.MakeShell(sh);
    for (std::size_t i = 0; i < faces.size(); ++i) bb.Add(out[piece[i]], faces[i]);
    return out;
}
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
        // them agree, as a valid shape needs. A piece can keep the same-parameter flag while
        // the fix cleared the same-range one; the agreement is then unsettled, and the
        // engine's pass skips any edge already flagged same-parameter: the flag goes first.
        for (FACE* f : faces)
            for (TopExp_Explorer x(find(f), TopAbs_EDGE); x.More(); x.Next()) {
                const TopoDS_Edge& ed = TopoDS::Edge(x.Current());
                if (BRep_Tool::SameRange(ed) && BRep_Tool::SameParameter(ed)) continue;
                if (BRep_Tool::SameParameter(ed)) BRep_Builder().SameParameter(ed, Standard_False);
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
        std::vector<TopoDS_Shape> in;
        for (FACE* f : faces)
            if (is_internal_face(f)) in.push_back(find(f).Oriented(TopAbs_INTERNAL));
        internal_shell[s] = connected_shells(in);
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
        if (it != internal_shell.end()) inner.insert(inner.end(), it->second.begin(), it->second.end());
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
            // With internal faces: the bounding shell and the shells of the internal faces.
            auto it = st.internal_shell.find(static_cast<SHELL*>(ent));
            if (it != st.internal_shell.end()) {
                BRep_Builder bb;
                TopoDS_Compound co;
                bb.MakeCompound(co);
                bb.Add(co, s);
                for (const TopoDS_Shell& in : it->second) bb.Add(co, in);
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
    // An identity transformation places nothing: no location (whose shapes the result's
    // history would not know) and no entry, as for a body without one.
    if (t.identity()) return s;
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

const std::vector<std::pair<ENTITY*, TopoDS_Shape>>& occ_body_converter::mapped() const { return state_->order; }
