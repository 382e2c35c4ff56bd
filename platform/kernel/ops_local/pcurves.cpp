// Splits of periodic faces and the p-curves of coedges: fitting them onto their faces and
// removing them.
#include "kernel/ops_local/local_api.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TVertex.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/geom_pcurve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/geom/tolerances.h"

namespace {

// Gives every edge of every face of the shape a curve on that face's surface where it has none.
void AddMissingPcurves(const TopoDS_Shape& shape) {
    ShapeFix_Edge fix;
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face& face = TopoDS::Face(fx.Current());
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
            if (BRep_Tool::Degenerated(edge)) continue;
            double a = 0.0, b = 0.0;
            if (!BRep_Tool::CurveOnSurface(edge, face, a, b).IsNull()) continue;
            fix.FixAddPCurve(edge, face, false, std::max(BRep_Tool::Tolerance(edge), kernel_tol::occ_confusion));
        }
    }
}

// Whether a face of the shape other than `face` has a seam (an edge it meets on both sides), which
// the divide of the whole shape would split as well.
bool OtherFaceHasSeam(const TopoDS_Shape& shape, const TopoDS_Shape& face) {
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face& other = TopoDS::Face(fx.Current());
        if (other.IsSame(face)) continue;
        for (TopExp_Explorer ex(other, TopAbs_EDGE); ex.More(); ex.Next())
            if (BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), other)) return true;
    }
    return false;
}

// Whether a curve of the edge on one of its faces runs on a parameter range other than its 3-D
// curve's.
bool RangesDisagree(const TopoDS_Edge& edge) {
    double a = 0.0, b = 0.0;
    if (BRep_Tool::Curve(edge, a, b).IsNull()) return false;
    const Handle(BRep_TEdge) te = Handle(BRep_TEdge)::DownCast(edge.TShape());
    if (te.IsNull()) return false;
    for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
        const Handle(BRep_GCurve) gc = Handle(BRep_GCurve)::DownCast(it.Value());
        if (gc.IsNull() || !gc->IsCurveOnSurface()) continue;
        if (std::abs(gc->First() - a) > Precision::PConfusion() || std::abs(gc->Last() - b) > Precision::PConfusion())
            return true;
    }
    return false;
}

// The divide makes its cut edges with curves on the pieces that run on ranges of their own, a
// linear map away from the 3-D curve's (the edge says so by not being same-range). Readers walk
// a face's curve at the edge's parameters (the faceter, the engine's mesher), and there such a
// curve puts the piece's boundary elsewhere: those edges get their curves moved onto the 3-D
// range, and their tolerance is measured again on the moved curves. Only those: the edges the
// shape had before, and new ones already on the 3-D range, are left as they were (realigning
// every edge moves the meshes of parts the split never troubled).
void AlignNewEdgeRanges(const TopoDS_Shape& before, const TopoDS_Shape& after) {
    TopTools_IndexedMapOfShape old, now;
    TopExp::MapShapes(before, TopAbs_EDGE, old);
    TopExp::MapShapes(after, TopAbs_EDGE, now);
    BRep_Builder bb;
    for (int i = 1; i <= now.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(now(i));
        if (old.Contains(e) || BRep_Tool::Degenerated(e) || !RangesDisagree(e)) continue;
        const double tol = std::max(BRep_Tool::Tolerance(e), kernel_tol::occ_confusion);
        BRepLib::SameRange(e, tol);
        bb.SameParameter(e, false);
        BRepLib::SameParameter(e, tol);
    }
}

// The divide takes a vertex's tolerance for the reach within which a point it cuts an edge at is
// that vertex: a closed edge whose vertex has a tolerance wider than the edge's half (the end of a
// pin a reader healed, 0.6 on a circle 0.3 across) is cut at its far side onto the same vertex,
// and each piece gets a half turn that starts and ends at one vertex, which reads back as a whole
// turn. While a face is divided, each of its vertices wider than its edges and faces need is
// narrowed to that need; the tolerances are given back afterwards, so that the vertices the body
// keeps are as they were (the divide's own vertices have the tolerances of their edges).
class NarrowedVertices {
public:
    // vertexEdges: the edges of the body at each of its vertices.
    NarrowedVertices(const TopoDS_Shape& face, const TopTools_IndexedDataMapOfShapeListOfShape& vertexEdges,
                     const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces) {
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
        for (int i = 1; i <= vertices.Extent(); ++i) {
            const TopoDS_Vertex& v = TopoDS::Vertex(vertices(i));
            const Handle(BRep_TVertex) tv = Handle(BRep_TVertex)::DownCast(v.TShape());
            if (tv.IsNull() || !vertexEdges.Contains(v)) continue;
            const double tol = tv->Tolerance();
            double need = Precision::Confusion();
            ShapeAnalysis_Edge sae;
            for (TopTools_ListIteratorOfListOfShape it(vertexEdges.FindFromKey(v)); it.More() && need < tol; it.Next()) {
                const TopoDS_Edge& e = TopoDS::Edge(it.Value());
                need = std::max(need, BRep_Tool::Tolerance(e));
                double a = 0.0, b = 0.0;
                if (!BRep_Tool::Degenerated(e) && sae.CheckVertexTolerance(e, a, b)) need = std::max({need, a, b});
                if (!edgeFaces.Contains(e)) continue;
                for (TopTools_ListIteratorOfListOfShape f(edgeFaces.FindFromKey(e)); f.More(); f.Next())
                    if (sae.CheckVertexTolerance(e, TopoDS::Face(f.Value()), a, b)) need = std::max({need, a, b});
            }
            // A little above the need, as the engine's own fixes leave it.
            need *= 1.01;
            if (need >= tol) continue;
            kept_.push_back({tv, tol});
            tv->Tolerance(need);
        }
    }
    NarrowedVertices(const NarrowedVertices&) = delete;
    NarrowedVertices& operator=(const NarrowedVertices&) = delete;
    ~NarrowedVertices() {
        for (const auto& [tv, tol] : kept_) tv->Tolerance(tol);
    }

private:
    std::vector<std::pair<Handle(BRep_TVertex), double>> kept_;
};

// An edge of a face to divide far shorter than the resolution, between two vertices (a model's
// rim vertex a hair off the corner of a flat face it meets, 2e-9 apart): the faces round it meet
// there as at a point, each its own way, and a face passing it twice (a hole whose rim touches the
// face's outer boundary there) leaves a gap in the cusp its mesh cannot fill. The faces to divide
// lose such edges first: each collapses into a tolerant vertex.
void CollapseTinyEdges(const ENTITY_LIST& faces) {
    ENTITY_LIST tiny;
    for (ENTITY* f : faces) {
        ENTITY_LIST edges;
        check_outcome(api_get_edges(f, edges));
        for (ENTITY* e : edges) {
            const EDGE* edge = static_cast<const EDGE*>(e);
            if (!edge->start() || !edge->end() || edge->start() == edge->end()) continue;
            if ((edge->start_pos() - edge->end_pos()).len() < SPAresabs && edge->length() < SPAresabs) tiny.add(e);
        }
    }
    if (tiny.count() == 0) return;
    // A collapse the kernel refuses rolls back and leaves the edges to the divide as they were.
    ENTITY_LIST made;
    (void)api_replace_edge_with_tvertex(tiny, made);
}

// Whether the face runs round its surface more than once in a periodic direction (its curves on
// the surface span more than a period): a face of a faulty model lying over itself. No split
// along its seam gives pieces that do not lie over each other. A little slack for the bounds of
// curves on the surface, which may stand off the curves themselves.
bool WindsRoundMoreThanOnce(const TopoDS_Face& face) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return false;
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    constexpr double kSlack = 1.01;
    return (surface->IsUPeriodic() && u1 - u0 > kSlack * surface->UPeriod()) ||
           (surface->IsVPeriodic() && v1 - v0 > kSlack * surface->VPeriod());
}

}  // namespace

void sg_split_periodic_faces(ENTITY* ent) {
    check_live(ent);
    BODY* body = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
    if (!body) sys_error(kernel_err::BAD_ARGUMENT, ent);
    {
        ENTITY_LIST faces;
        check_outcome(api_get_faces(ent, faces));
        CollapseTinyEdges(faces);
    }
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    TopoDS_Shape only;
    if (is_FACE(ent)) only = conv.shape_of(ent);
    if (!only.IsNull() && WindsRoundMoreThanOnce(TopoDS::Face(only))) sys_error(kernel_err::NOT_SUPPORTED, ent);
    TopoDS_Shape res;
    Handle(BRepTools_History) hist;
    TopTools_IndexedDataMapOfShapeListOfShape vertexEdges, edgeFaces;
    TopExp::MapShapesAndAncestors(s, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    if (!only.IsNull() && OtherFaceHasSeam(s, only)) {
        // Only the given face is split: the other faces' splits are not wanted, and dividing the
        // whole body first to find that out costs most of the split on a body with many holes.
        ops_occ::guarded([&] {
            const NarrowedVertices narrowed(only, vertexEdges, edgeFaces);
            ShapeUpgrade_ShapeDivideClosed div(only);
            div.SetNbSplitPoints(1);
            if (!div.Perform()) return;
            // The divide's own context replaced the face's closed edges by their pieces too:
            // applied to the whole body it gives the neighbours the same pieces, so that they
            // still share the edges with the face's pieces.
            Handle(ShapeBuild_ReShape) ctx = div.GetContext();
            ctx->Replace(only, div.Result());
            res = ctx->Apply(s);
            hist = ctx->History();
            // The pieces carry curves on the divided face's surface only: a neighbour that took
            // them needs them on its own surface too, or it has edges it cannot be traced by.
            AddMissingPcurves(res);
        });
    } else {
        // The face alone closed in the body: the whole body's divide divides it alone.
        ops_occ::guarded([&] {
            const NarrowedVertices narrowed(s, vertexEdges, edgeFaces);
            ShapeUpgrade_ShapeDivideClosed div(s);
            div.SetNbSplitPoints(1);
            if (!div.Perform()) {
                res = s;   // nothing closed
                return;
            }
            res = div.Result();
            hist = div.GetContext()->History();
        });
    }
    if (hist.IsNull()) return;
    ops_occ::guarded([&] { AlignNewEdgeRanges(s, res); });
    occ_result_builder rb(conv);
    rb.apply(body, res, hist);
}

void sg_split_periodic_faces(const ENTITY_LIST& faces, std::vector<bool>& split) {
    split.assign(static_cast<std::size_t>(faces.count()), false);
    if (faces.count() == 0) return;
    BODY* body = nullptr;
    for (ENTITY* f : faces) {
        check_live(f);
        BODY* owner = is_FACE(f) ? get_owning_body(f) : nullptr;
        if (!owner || (body && owner != body)) sys_error(kernel_err::BAD_ARGUMENT, f);
        body = owner;
    }
    if (faces.count() == 1) {
        // One face: the split of one face, which divides the whole body when the face is its only
        // closed one.
        ENTITY* face = faces[0];
        const int before = [&] {
            ENTITY_LIST all;
            check_outcome(api_get_faces(body, all));
            return all.count();
        }();
        sg_split_periodic_faces(face);
        ENTITY_LIST all;
        check_outcome(api_get_faces(body, all));
        split[0] = all.count() > before;
        return;
    }
    CollapseTinyEdges(faces);
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    // One context for every face: each face is divided as the earlier divides left it (its edges
    // shared with a face divided before it are that face's pieces of them), and the body is
    // rebuilt once at the end. A face the divide fails on, or leaves whole, is left as it was.
    Handle(ShapeBuild_ReShape) ctx = new ShapeBuild_ReShape;
    TopTools_IndexedDataMapOfShapeListOfShape vertexEdges, edgeFaces;
    TopExp::MapShapesAndAncestors(s, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    bool any = false;
    for (int i = 0; i < faces.count(); ++i) {
        const TopoDS_Shape face = conv.shape_of(faces[i]);
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE || WindsRoundMoreThanOnce(TopoDS::Face(face))) continue;
        try {
            const TopoDS_Shape current = ctx->Apply(face);
            // Edge pieces an earlier divide gave the face carry curves on that face's surface
            // only.
            if (!current.IsSame(face)) AddMissingPcurves(current);
            const NarrowedVertices narrowed(current, vertexEdges, edgeFaces);
            ShapeUpgrade_ShapeDivideClosed div(current);
            div.SetNbSplitPoints(1);
            if (!div.Perform()) continue;
            // The divide's own context replaced the face's closed edges by their pieces: they go
            // into the common context, so that the neighbours take the same pieces.
            const Handle(ShapeBuild_ReShape) own = div.GetContext();
            TopTools_IndexedMapOfShape parts;
            TopExp::MapShapes(current, TopAbs_WIRE, parts);
            TopExp::MapShapes(current, TopAbs_EDGE, parts);
            TopExp::MapShapes(current, TopAbs_VERTEX, parts);
            for (int k = 1; k <= parts.Extent(); ++k)
                if (own->IsRecorded(parts(k))) ctx->Replace(parts(k), own->Apply(parts(k)));
            ctx->Replace(face, div.Result());
            split[static_cast<std::size_t>(i)] = true;
            any = true;
        } catch (const Standard_Failure&) {
            split[static_cast<std::size_t>(i)] = false;
        }
    }
    if (!any) return;
    TopoDS_Shape res;
    Handle(BRepTools_History) hist;
    ops_occ::guarded([&] {
        res = ctx->Apply(s);
        hist = ctx->History();
        AddMissingPcurves(res);
        AlignNewEdgeRanges(s, res);
    });
    occ_result_builder rb(conv);
    rb.apply(body, res, hist);
}

namespace {

// The parameter-space curve of a coedge on the face's surface, fitted through the surface
// parameters of points along the coedge (continuing from `guess`, the parameters where the
// previous coedge of the loop ended, so that seams take the right periodic image).
PCURVE* fit_pcurve(COEDGE* c, const surface& surf, SPApar_pos& guess, bool& have_guess) {
    EDGE* e = c->edge();
    const SPAinterval r = e->param_range();
    if (r.empty() || !e->geometry()) return nullptr;
    const curve& cu = e->geometry()->equation();
    const int n = 17;
    Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n);
    Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n);
    const bool rev = c->sense() == REVERSED;
    for (int i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / (n - 1);
        const double t = rev ? r.end_pt() - f * r.length() : r.start_pt() + f * r.length();
        const SPAposition p = cu.eval_position(e->sense() == REVERSED ? -t : t);
        SPApar_pos uv = surf.param(p, have_guess ? &guess : nullptr);
        guess = uv;
        have_guess = true;
        pts->SetValue(i + 1, gp_Pnt2d(uv.u, uv.v));
        prm->SetValue(i + 1, rev ? -t : t);
    }
    Geom2dAPI_Interpolate interp(pts, prm, Standard_False, kernel_tol::angle);
    interp.Perform();
    if (!interp.IsDone()) return nullptr;
    return new PCURVE(make_pcurve_from_occ(interp.Curve(), &surf));
}

}  // namespace

void sg_add_pcurves_to_entity(ENTITY* ent) {
    check_live(ent);
    std::vector<FACE*> faces;
    if (is_FACE(ent)) {
        faces.push_back(static_cast<FACE*>(ent));
    } else if (is_COEDGE(ent) || is_EDGE(ent)) {
        std::vector<COEDGE*> cs;
        if (is_EDGE(ent)) static_cast<EDGE*>(ent)->coedges(cs);
        else cs.push_back(static_cast<COEDGE*>(ent));
        for (COEDGE* c : cs)
            if (c->loop() && c->loop()->face()) faces.push_back(c->loop()->face());
    } else {
        ENTITY_LIST fl;
        check_outcome(api_get_faces(ent, fl));
        for (ENTITY* f : fl) faces.push_back(static_cast<FACE*>(f));
    }
    for (FACE* f : faces) {
        if (!f->geometry()) continue;
        const surface& surf = f->geometry()->equation();
        for (LOOP* l = f->loop(); l; l = l->next()) {
            SPApar_pos guess;
            bool have_guess = false;
            for (COEDGE* c : coedge_ring(l->start())) {
                if (!c->edge() || !c->edge()->geometry()) continue;
                const bool want = !c->geometry() && (!is_EDGE(ent) || c->edge() == ent) && (!is_COEDGE(ent) || c == ent);
                if (!want) {
                    // Only the guess moves on.
                    guess = ops_occ::guarded([&] { return surf.param(c->end_pos(), have_guess ? &guess : nullptr); });
                    have_guess = true;
                    continue;
                }
                PCURVE* made = ops_occ::guarded([&] { return fit_pcurve(c, surf, guess, have_guess); });
                if (made) c->set_geometry(made);
            }
        }
    }
}

void sg_rm_pcurves_from_entity(ENTITY* ent, logical keep_on_tolerant, logical recursive) {
    (void)recursive;
    check_live(ent);
    ENTITY_LIST cl;
    if (is_COEDGE(ent)) cl.add(ent);
    else check_outcome(api_get_coedges(ent, cl));
    for (ENTITY* e : cl) {
        COEDGE* c = static_cast<COEDGE*>(e);
        if (keep_on_tolerant && is_TCOEDGE(c)) continue;
        if (c->geometry()) c->set_geometry(nullptr);
    }
}
