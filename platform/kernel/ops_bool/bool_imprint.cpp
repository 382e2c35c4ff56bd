// Section edges, imprints and slice graphs, and the clean-up of a general fuse (one solid of
// each common part, the split by internal faces).
#include "kernel/ops_bool/bool_internal.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>

#include "kernel/api_bracket.h"
#include "kernel/journal.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_attribs.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/options.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/ops_bool/unify_scan.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/geom/tolerances.h"

namespace bool_detail {

// A wire body of the section edges of a shape (null when there is none).
BODY* wire_body_of_edges(const TopoDS_Shape& edges, std::vector<slice_piece>* pieces) {
    std::vector<EDGE*> es;
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer ex(edges, TopAbs_EDGE); ex.More(); ex.Next()) {
        if (seen.Contains(ex.Current())) continue;
        seen.Add(ex.Current());
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(e)) continue;
        es.push_back(occ_make_edge(e));
        if (pieces) pieces->push_back({es.back(), e});
    }
    if (es.empty()) return nullptr;
    BODY* b = new BODY();
    for (WIRE* w : topo_edit::chain_edges(es, std::max(SPAresabs, kernel_tol::occ_confusion))) {
        w->set_next(nullptr);
        topo_edit::add_wire(b, w);
    }
    return b;
}

// The coedge of the face's loops on the edge of the face nearest to the point (within the
// resolution, or the edge's own tolerance when larger); null when the point lies off the
// face's boundary.
COEDGE* boundary_coedge_at(occ_body_converter& conv, FACE* face, const TopoDS_Face& f, const gp_Pnt& p) {
    const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p);
    COEDGE* best = nullptr;
    double best_d = 0.0;
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& fe = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(fe)) continue;
        BRepExtrema_DistShapeShape ds(v, fe);
        if (!ds.IsDone()) continue;
        const double d = ds.Value();
        if (d > std::max(10.0 * SPAresabs, BRep_Tool::Tolerance(fe))) continue;
        EDGE* edge = dynamic_cast<EDGE*>(conv.entity_of(fe));
        if (!edge || (best && d >= best_d)) continue;
        std::vector<COEDGE*> ring;
        edge->coedges(ring);
        for (COEDGE* c : ring)
            if (c->loop() && c->loop()->face() == face) {
                best = c;
                best_d = d;
                break;
            }
    }
    return best;
}

// The first face of the shape on which the middle of the edge lies (null shape when none).
TopoDS_Shape face_holding(const TopoDS_Shape& shape, const TopoDS_Edge& edge) {
    double t0 = 0.0, t1 = 0.0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, t0, t1);
    if (c.IsNull()) return TopoDS_Shape();
    const TopoDS_Vertex mid = BRepBuilderAPI_MakeVertex(c->Value(0.5 * (t0 + t1)));
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        BRepExtrema_DistShapeShape ds(mid, ex.Current());
        if (ds.IsDone() && ds.Value() <= std::max(10.0 * SPAresabs, BRep_Tool::Tolerance(edge))) return ex.Current();
    }
    return TopoDS_Shape();
}

// Records on the slice coedge of the piece the face of the blank it lies in and the face
// entities it came from: for a piece that runs along the face's boundary, the coedge of the
// face it runs along (one record, flag 2); otherwise, for its start and its end (flag 0 and 1),
// the coedge of the face's loops the end lies on, or the face itself for an end inside the face.
void record_slice_ends(occ_body_converter& conv, const slice_piece& piece, FACE* face, const TopoDS_Face& f) {
    COEDGE* c = piece.edge->coedge();
    if (!c) return;
    double t0 = 0.0, t1 = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(piece.section_edge, t0, t1);
    if (!curve.IsNull())
        if (COEDGE* along = boundary_coedge_at(conv, face, f, curve->Value(0.5 * (t0 + t1)))) {
            (new ATTRIB_INTCOED(c))->set_intersection(face, along, 2);
            return;
        }
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(piece.section_edge, v0, v1, Standard_True);
    const TopoDS_Vertex ends[2] = {c->sense() == FORWARD ? v0 : v1, c->sense() == FORWARD ? v1 : v0};
    for (int k = 0; k < 2; ++k) {
        if (ends[k].IsNull()) continue;
        COEDGE* meets = boundary_coedge_at(conv, face, f, BRep_Tool::Pnt(ends[k]));
        auto* a = new ATTRIB_INTCOED(c);
        a->set_intersection(face, meets ? static_cast<ENTITY*>(meets) : face, k);
    }
}

// Splits the faces of `body` (converted as `shape` by conv) along the given edges.
void imprint_edges(occ_body_converter& conv, BODY* body, const TopoDS_Shape& shape, const TopoDS_Shape& edges) {
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args, tools;
    args.Append(shape);
    tools.Append(edges);
    sp.SetArguments(args);
    sp.SetTools(tools);
    ops_occ::guarded([&] { sp.Build(); });
    check_bop(sp);
    occ_result_builder rb(conv);
    rb.set_slits(true);
    rb.apply(body, sp.Shape(), sp.History());
}

// The general fuse gives the common part of two solids once per argument: keep one of each
// set of solids made of the same faces.
TopoDS_Shape distinct_solids(const TopoDS_Shape& gf) {
    std::set<std::vector<const void*>> seen;
    TopoDS_Compound out;
    BRep_Builder bb;
    bb.MakeCompound(out);
    bool dup = false;
    for (TopExp_Explorer sx(gf, TopAbs_SOLID); sx.More(); sx.Next()) {
        std::vector<const void*> key;
        for (TopExp_Explorer fx(sx.Current(), TopAbs_FACE); fx.More(); fx.Next()) key.push_back(fx.Current().TShape().get());
        std::sort(key.begin(), key.end());
        key.erase(std::unique(key.begin(), key.end()), key.end());
        if (!seen.insert(key).second) {
            dup = true;
            continue;
        }
        bb.Add(out, sx.Current());
    }
    // Faces outside the solids (sheets) stay, except those that are also faces of a solid.
    TopTools_IndexedMapOfShape solid_faces;
    for (TopExp_Explorer sx(out, TopAbs_FACE); sx.More(); sx.Next()) solid_faces.Add(sx.Current());
    TopTools_IndexedMapOfShape loose;
    for (TopExp_Explorer fx(gf, TopAbs_FACE, TopAbs_SOLID); fx.More(); fx.Next()) {
        if (solid_faces.Contains(fx.Current())) {
            dup = true;
            continue;
        }
        loose.Add(fx.Current());
    }
    if (loose.Extent() > 0) {
        TopoDS_Shell sh;
        bb.MakeShell(sh);
        for (int i = 1; i <= loose.Extent(); ++i) bb.Add(sh, loose(i));
        bb.Add(out, sh);
    }
    return dup ? TopoDS_Shape(out) : gf;
}

// Open CASCADE's fuse drops the internal faces of its arguments (the partitions of a celled
// body): they split the fused result again, its solids then share them as twin faces. The
// history goes on through the split.
void split_by_internal_faces(TopoDS_Shape& res, Handle(BRepTools_History)& hist, const TopoDS_Shape& a,
                             const TopoDS_Shape& b) {
    TopTools_ListOfShape tools;
    for (const TopoDS_Shape* s : {&a, &b})
        for (TopExp_Explorer ex(*s, TopAbs_FACE); ex.More(); ex.Next())
            if (ex.Current().Orientation() == TopAbs_INTERNAL) tools.Append(ex.Current());
    if (tools.IsEmpty()) return;
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args;
    args.Append(res);
    sp.SetArguments(args);
    sp.SetTools(tools);
    ops_occ::guarded([&] { sp.Build(); });
    check_bop(sp);
    res = sp.Shape();
    if (hist.IsNull()) hist = sp.History();
    else hist->Merge(sp.History());
}

TopoDS_Shape section_of(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Section sec(a, b, Standard_False);
    ops_occ::guarded([&] { sec.Build(); });
    check_bop(sec);
    return sec.Shape();
}

}  // namespace bool_detail
