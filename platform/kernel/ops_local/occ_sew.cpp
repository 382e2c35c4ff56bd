// Sewing with history (see occ_sew.h).
#include "kernel/ops_local/occ_sew.h"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/topology.h"
#include "kernel/geom/tolerances.h"

namespace occ_sew {

// Sews loose faces into shells or solids while recording which input face, edge and vertex became
// which output, and carries the gaps this leaves over to the kernel's own entities. The sewing
// collects everything in one compound; closing_tolerance repeats it at growing tolerances and
// looks only at the free edge count. settle_tolerances belongs after a sewn shape has been written
// back to a body: it gathers what must be raised, converts the edges first and passes the vertices
// to raise_vertex_tolerances.
result sew(const std::vector<TopoDS_Shape>& shapes, double tol, bool make_solids, bool orient) {
    result out;
    ops_occ::guarded([&] {
        // Cutting of free edges is on, so one long edge can meet two shorter ones; non-manifold
        // sewing is off.
        BRepBuilderAPI_Sewing sw(tol, Standard_True, Standard_True, Standard_True, Standard_False);
        for (const TopoDS_Shape& s : shapes)
            for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) sw.Add(ex.Current());
        sw.Perform();
        TopoDS_Shape sewn = sw.SewedShape();
        if (sewn.IsNull()) sys_error(kernel_err::API_FAILED);
        out.history = new BRepTools_History;
        for (const TopoDS_Shape& s : shapes) {
            TopTools_IndexedMapOfShape subs;
            TopExp::MapShapes(s, TopAbs_FACE, subs);
            TopExp::MapShapes(s, TopAbs_EDGE, subs);
            TopExp::MapShapes(s, TopAbs_VERTEX, subs);
            // Sub-shapes the sewing left alone get no history entry. The map holds each shared
            // edge or vertex once and counts from 1.
            for (int i = 1; i <= subs.Extent(); ++i) {
                const TopoDS_Shape& sub = subs(i);
                if (!sw.IsModifiedSubShape(sub)) continue;
                const TopoDS_Shape img = sw.ModifiedSubShape(sub);
                if (img.IsNull() || img.IsSame(sub)) continue;
                if (img.ShapeType() == sub.ShapeType()) {
                    out.history->AddModified(sub, img);
                } else {
                    // An edge cut during sewing comes back as a wire, not an edge: cut in three,
                    // it gives three entries, one for each piece.
                    for (TopExp_Explorer ix(img, sub.ShapeType()); ix.More(); ix.Next())
                        out.history->AddModified(sub, ix.Current());
                }
            }
        }
        BRep_Builder bb;
        TopoDS_Compound co;
        bb.MakeCompound(co);
        for (TopExp_Explorer sh(sewn, TopAbs_SHELL); sh.More(); sh.Next()) {
            TopoDS_Shell shell = TopoDS::Shell(sh.Current());
            if (make_solids && BRep_Tool::IsClosed(shell)) {
                BRepBuilderAPI_MakeSolid ms(shell);
                if (ms.IsDone()) {
                    TopoDS_Solid so = ms.Solid();
                    // Without this, a closed shell whose faces point inwards would bound
                    // everything outside it.
                    if (orient) BRepLib::OrientClosedSolid(so);
                    bb.Add(co, so);
                    continue;
                }
            }
            bb.Add(co, shell);
        }
        // The last argument skips faces inside shells, which the loop above has already added.
        for (TopExp_Explorer f(sewn, TopAbs_FACE, TopAbs_SHELL); f.More(); f.Next()) bb.Add(co, f.Current());
        out.shape = co;
        out.free_edges = ops_occ::free_edge_count(co);
    });
    return out;
}

double closing_tolerance(const TopoDS_Shape& shape, double tol_min, double tol_max) {
    // tol_min must be positive, as zero times ten stays zero. The slack on the upper bound absorbs
    // rounding from the repeated products: from 0.001 to 0.1 the steps are 0.001, 0.01 and 0.1,
    // and the last must not be lost.
    for (double t = tol_min; t <= tol_max * (1.0 + kernel_tol::angle); t *= 10.0) {
        result r = sew({shape}, t, false, false);
        if (r.free_edges == 0) return t;
    }
    return -1.0;
}

}  // namespace occ_sew

void settle_tolerances(BODY* body) {
    occ_body_converter conv;
    TopoDS_Shape s = conv.to_shape(body, false);
    ops_occ::guarded([&] {
        // Forced, so that each edge's deviation from its curves on the faces is measured again;
        // UpdateTolerances then passes the larger values on to the vertices. The loop below reads
        // the results from the converter's map.
        BRepLib::SameParameter(s, kernel_tol::occ_confusion, Standard_True);
        BRepLib::UpdateTolerances(s, Standard_True);
    });
    std::vector<std::pair<EDGE*, double>> edges;
    std::vector<std::pair<VERTEX*, double>> vertices;
    for (auto& [ent, shp] : conv.mapped()) {
        if (is_EDGE(ent)) {
            const double t = BRep_Tool::Tolerance(TopoDS::Edge(shp));
            // Tolerances only go up here: an edge already carrying 0.02 is left alone when 0.01 is
            // measured.
            if (t > SPAresabs && t > static_cast<EDGE*>(ent)->get_tolerance()) edges.emplace_back(static_cast<EDGE*>(ent), t);
        } else if (is_VERTEX(ent)) {
            const double t = BRep_Tool::Tolerance(TopoDS::Vertex(shp));
            if (t > SPAresabs && t > static_cast<VERTEX*>(ent)->get_tolerance())
                vertices.emplace_back(static_cast<VERTEX*>(ent), t);
        }
    }
    for (auto& [e, t] : edges) {
        if (is_TEDGE(e)) {
            static_cast<TEDGE*>(e)->set_tolerance(t);
        } else {
            TEDGE* te = nullptr;
            check_outcome(api_replace_edge_with_tedge(e, te, t));
            // The vertices list the tolerant edge in place of the old one.
            if (te->start()) te->start()->add_edge(te);
            if (te->end()) te->end()->add_edge(te);
        }
    }
    raise_vertex_tolerances(vertices);
}

void raise_vertex_tolerances(const std::vector<std::pair<VERTEX*, double>>& vertices) {
    std::vector<std::pair<VERTEX*, double>> plain;
    for (const auto& [v, t] : vertices) {
        // The value is set as given, even if it is lower than the present one; settle_tolerances
        // compares before it calls. Plain vertices are collected and converted in one batch.
        if (is_TVERTEX(v)) static_cast<TVERTEX*>(v)->set_tolerance(t);
        else plain.emplace_back(v, t);
    }
    make_vertices_tolerant(plain);
}

void raise_vertex_tolerance(VERTEX* v, double t) {
    if (is_TVERTEX(v)) {
        static_cast<TVERTEX*>(v)->set_tolerance(t);
    } else {
        TVERTEX* tv = nullptr;
        check_outcome(api_replace_vertex_with_tvertex(v, tv, t));
    }
}
