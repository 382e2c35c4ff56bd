// Booleans and body combination through Open CASCADE (see bool_api.h).
#include "kernel/ops_bool/bool_api.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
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
#include <Precision.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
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
#include "kernel/occ/occ_tshape_state.h"
#include "kernel/options.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/solid_outward.h"
#include "kernel/ops_bool/unify_scan.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/ops_bool/bool_internal.h"
#include "kernel/geom/tolerances.h"

using namespace bool_detail;

namespace {

// Tool and blank of a Boolean: two live bodies, not one (BAD_ARGUMENT).
void check_tool_and_blank(BODY* tool, BODY* blank) {
    check_live(tool);
    check_live(blank);
    if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
}

// How much of a Boolean's result the same-domain unification joins, and whether it failed.
enum unify_level { unify_none, unify_edges, unify_faces_and_edges };
struct unify_run {
    unify_level level = unify_faces_and_edges;
    bool failed = false;
};

// Joins the faces on one surface meeting along an edge (with faces) and the edges on one curve
// through a vertex of two edges, as the engine's own simplification of a Boolean's result does,
// the history going on; false when the unification fails. The unifier is asked to work on
// copies of what it changes, but one that fails half-way may still leave shapes of its input
// changed (faces without the edges their neighbours have). Only the region is unified (see
// region_to_unify); its vertices on its border and the kept shapes stay.
bool unify_same_domain(TopoDS_Shape& res, Handle(BRepTools_History)& hist, double fuzzy, bool faces,
                       const unify_region& region, const TopTools_MapOfShape* kept = nullptr) {
    try {
        const TopoDS_Shape input = region.whole ? res : TopoDS_Shape(region.faces);
        ShapeUpgrade_UnifySameDomain usd(input, Standard_True, faces ? Standard_True : Standard_False, Standard_True);
        usd.SetLinearTolerance(fuzzy);
        usd.SetAngularTolerance(Precision::Angular());
        usd.SetSafeInputMode(Standard_True);
        usd.AllowInternalEdges(Standard_False);
        TopTools_MapOfShape keep = region.border;
        if (kept) keep.Unite(*kept);
        if (!keep.IsEmpty()) usd.KeepShapes(keep);
        usd.Build();
        if (usd.Shape().IsNull()) return false;
        if (!region.whole) return splice_unified(res, region.faces, region.border, usd.Shape(), usd.History(), hist);
        Handle(BRepTools_History) joined = new BRepTools_History();
        if (!hist.IsNull()) joined->Merge(hist);
        joined->Merge(usd.History());
        res = usd.Shape();
        hist = joined;
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The Boolean proper, inside the caller's bracket. With faults given, a regular Boolean of
// bodies that are not wires checks its result: faults found are put there and fail it.
BODY* do_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, unify_run& unify,
                 std::vector<SPAbox>* faults = nullptr) {
    check_tool_and_blank(tool, blank);
    if (type < UNION || type > SPLIT) sys_error(kernel_err::BAD_OPTION);
    const bool keep_blank = keep == NDBOOL_KEEP_BLANK || keep == NDBOOL_KEEP_BOTH;
    const bool keep_tool = keep == NDBOOL_KEEP_TOOL || keep == NDBOOL_KEEP_BOTH;
    BODY* target = blank;
    if (keep_blank) {
        ENTITY* copy = nullptr;
        check_outcome(api_copy_entity(blank, copy));
        target = static_cast<BODY*>(copy);
    }
    BODY* src_tool = tool;
    if (keep_tool) {
        ENTITY* copy = nullptr;
        check_outcome(api_copy_entity(tool, copy));
        src_tool = static_cast<BODY*>(copy);
    }
    const bool union_like = type == UNION || type == NONREG_UNION;
    // Wire bodies: only unions, as wires.
    if (is_wire_body(src_tool) || is_wire_body(target)) {
        if (!union_like || !(is_wire_body(src_tool) || is_empty_body(src_tool)) ||
            !(is_wire_body(target) || is_empty_body(target)))
            sys_error(kernel_err::NOT_SUPPORTED, tool);
        unite_wires_in(src_tool, target);
        return target;
    }
    // Empty operands: a union takes the other's contents, an intersection with nothing is
    // nothing, a subtraction or split by nothing leaves the blank.
    if (is_empty_body(src_tool) || is_empty_body(target)) {
        const bool tool_empty = is_empty_body(src_tool);
        if (union_like && !tool_empty) topo_edit::move_contents(src_tool, target);
        if (tool_empty && (type == INTERSECTION || type == NONREG_INTERSECTION)) {
            for (LUMP* l = target->lump(); l;) {
                LUMP* n = l->next();
                l->lose();
                l = n;
            }
            target->set_lump(nullptr);
        }
        check_outcome(api_del_entity(src_tool));
        return target;
    }

    // A regular Boolean gives back the internal faces of its operands as faces shared by two
    // solids: those join again below.
    const bool had_internal = has_internal_faces(target) || has_internal_faces(src_tool);
    // The blank's cells are fitted again after the Boolean round the faces it changed only.
    std::unique_ptr<ct_noted_faces> cell_faces;
    if (ct_body_has_cells(target)) cell_faces = std::make_unique<ct_noted_faces>(target);
    occ_body_converter conv;
    const TopoDS_Shape a = conv.to_shape(target);
    const TopoDS_Shape b = conv.to_shape(src_tool);
    // What the result check leaves out: the blank's faces the Boolean leaves as they were.
    const blank_shapes blank_before = faults ? shapes_as_converted(conv, target) : blank_shapes();
    TopoDS_Shape res;
    Handle(BRepTools_History) hist;
    // The Boolean's own history, before the unification's joins its steps.
    Handle(BRepTools_History) bool_hist;
    // The map of the edges of `res` to their faces made by the look for a region to unify, while
    // `res` is the shape it was made of (nothing was unified): the count of free edges below
    // takes it instead of walking the whole result again.
    std::shared_ptr<const TopTools_IndexedDataMapOfShapeListOfShape> res_edge_faces;
    TopoDS_Shape res_mapped;
    // The Boolean or splitter set up with the blank as argument and the tool as tool, built and
    // checked.
    auto build = [&](auto& op) {
        TopTools_ListOfShape args, tools;
        args.Append(a);
        tools.Append(b);
        op.SetArguments(args);
        op.SetTools(tools);
        // The engine's look for arguments turned inside out is left out where none surely is:
        // on a body of many faces it is a good part of the Boolean, and it changes nothing there.
        if (ops_occ::solids_surely_outward(a) && ops_occ::solids_surely_outward(b)) op.SetCheckInverted(Standard_False);
        ops_occ::guarded([&] { op.Build(); });
        check_bop(op);
    };
    auto run_bool = [&](BRepAlgoAPI_BooleanOperation& op) {
        build(op);
        // Faces on one surface meeting along an edge become one face, edges on one curve
        // through a vertex of two edges one edge; the history follows. Only where the Boolean
        // went (region_to_unify), and not at all when nothing there can join, the common case.
        res = op.Shape();
        hist = op.History();
        bool_hist = hist;
        if (unify.level == unify_none || !merge_on()) return;
        unify_region region;
        if (!ops_occ::guarded([&] {
                region = region_to_unify(res, a);
                // The region's map of the result's edges to their faces serves the look at the
                // whole result.
                return !region.empty && ops_occ::may_unify(region.whole ? res : TopoDS_Shape(region.faces), true, true,
                                                           region.border,
                                                           region.whole ? region.edge_faces.get() : nullptr);
            })) {
            res_edge_faces = region.edge_faces;
            res_mapped = res;
            return;
        }
        const TopoDS_Shape unified = region.whole ? res : TopoDS_Shape(region.faces);
        // The unification can fail where the engine's own result is sound (the halves of a
        // torus's band split at its parameter cut), and a failed one may have changed shapes
        // of the result in place (faces without the edges their neighbours have): the region's
        // shapes are noted first and put back after a failure, and the result goes on as the
        // Boolean made it, with the edges unified alone, or not at all; edges and closed seams
        // are joined below. Only when even the note cannot be made is the Boolean made again,
        // on the operands as they were.
        occ_tshape_state noted;
        try {
            noted.add(unified);
        } catch (const Standard_Failure&) {
            if (unify_same_domain(res, hist, op.FuzzyValue(), unify.level == unify_faces_and_edges, region)) return;
            unify.failed = true;
            sys_error(kernel_err::API_FAILED, blank);
        }
        for (bool faces = unify.level == unify_faces_and_edges;; faces = false) {
            if (unify_same_domain(res, hist, op.FuzzyValue(), faces, region)) return;
            ops_occ::guarded([&] { noted.restore(); });
            if (!faces) return;
            // Where the faces' join failed on pieces of one surface in frames turned against
            // each other, the rest is joined without them (see edges_between_turned_frames).
            const TopTools_MapOfShape apart =
                ops_occ::guarded([&] { return ops_occ::edges_between_turned_frames(unified); });
            if (apart.IsEmpty()) continue;
            if (unify_same_domain(res, hist, op.FuzzyValue(), true, region, &apart)) return;
            ops_occ::guarded([&] { noted.restore(); });
        }
    };
    switch (type) {
        case UNION: {
            BRepAlgoAPI_Fuse op;
            run_bool(op);
            if (had_internal) split_by_internal_faces(res, hist, a, b);
            break;
        }
        case SUBTRACTION:
        case NONREG_SUBTRACTION: {
            BRepAlgoAPI_Cut op;
            run_bool(op);
            break;
        }
        case INTERSECTION:
        case NONREG_INTERSECTION: {
            BRepAlgoAPI_Common op;
            run_bool(op);
            break;
        }
        case NONREG_UNION: {
            // Each argument split by the other: the cells of both, sharing the faces where they
            // meet (those become internal faces below).
            BRepAlgoAPI_Splitter op;
            TopTools_ListOfShape args;
            args.Append(a);
            args.Append(b);
            op.SetArguments(args);
            op.SetTools(args);
            ops_occ::guarded([&] { op.Build(); });
            check_bop(op);
            res = distinct_solids(op.Shape());
            hist = op.History();
            break;
        }
        case SPLIT: {
            BRepAlgoAPI_Splitter op;
            build(op);
            res = op.Shape();
            hist = op.History();
            break;
        }
    }
    if (res.IsNull()) sys_error(kernel_err::API_FAILED, blank);
    // A result of closed solids must come out closed (a silent failure leaves gaps). The
    // result is looked at first: when it is closed, the operands need no look.
    const bool mapped = res_edge_faces && res.IsEqual(res_mapped);
    if ((mapped ? ops_occ::free_edge_count(*res_edge_faces) : ops_occ::free_edge_count(res)) != 0 &&
        ops_occ::free_edge_count(a) == 0 && ops_occ::free_edge_count(b) == 0)
        sys_error(kernel_err::API_FAILED, blank);
    occ_result_builder rb(conv);
    rb.apply(target, res, hist);
    if (type == NONREG_UNION) {
        merge_cells_across_twins(target);
        embed_sheets_in_solids(target);
        join_open_lumps_sharing_edges(target);
    } else if (type != SPLIT && had_internal) {
        merge_cells_across_twins(target);
    }
    // The faces the join of faces below changes.
    std::unordered_set<FACE*> joined_faces;
    if (merge_on()) {
        // Where the result changed the body: elsewhere it is as it was. A face joined above
        // holds the edges of the one it took in.
        std::vector<FACE*> near = rb.report().built_faces;
        if (!ct_body_has_cells(target)) merge_faces_across_edges(near, &joined_faces);
        near.insert(near.end(), joined_faces.begin(), joined_faces.end());
        merge_edges_at_two_edge_vertices(target, near);
    }
    if (ct_body_has_cells(target)) ct_refresh_cells(target, cell_faces.get());
    acis_check_interrupt("boolean");
    check_outcome(api_del_entity(src_tool));
    if (faults && (type == UNION || type == INTERSECTION || type == SUBTRACTION)) {
        // A face the cells' refresh changed after the result was applied is converted afresh
        // for the check, and so is checked as a changed face: a body with cells is checked, as
        // any other, where it changed.
        // Faces whose surface and loops are the blank's are checked in their new edges alone:
        // those the engine's steps never changed (the joins above, or the joining of the cells
        // across their twin faces, may have changed their edges or sides since), and those the
        // unification only rebuilt. Not the faces joined above, nor where the cells' refresh may
        // have changed faces after: that is the Boolean's own work. (After a union's split by
        // internal faces, the history no longer tells the unification's rebuilding apart.)
        std::unordered_set<const void*> rebuilt, result_faces;
        const bool narrow = !ct_body_has_cells(target);
        if (narrow)
            ops_occ::guarded([&] {
                if (!(type == UNION && had_internal)) rebuilt = rebuilt_faces(res, a, b, bool_hist, hist);
                for (TopExp_Explorer f(res, TopAbs_FACE); f.More(); f.Next()) result_faces.insert(f.Current().TShape().get());
            });
        const auto only_edges = [&](FACE* f, const TopoDS_Shape& s) {
            if (!narrow || joined_faces.count(f)) return false;
            if (rebuilt.count(s.TShape().get())) return true;
            const auto was = blank_before.faces.find(f);
            return was != blank_before.faces.end() && result_faces.count(was->second) > 0;
        };
        *faults = changed_face_faults(target, blank_before, only_edges);
        if (!faults->empty()) sys_error(kernel_err::BOOL_BAD_RESULT, blank);
    }
    return target;
}

// --- the staged Boolean
struct staged_boolean {
    BODY* tool = nullptr;
    BODY* blank = nullptr;
    bool started = false;
    TopoDS_Compound edges;
    bool any = false;
    std::vector<FACE*> met;   // blank faces that met a tool face, in order, each once
};
staged_boolean& staged() {
    static staged_boolean s;
    return s;
}

// The edge parameter (curve sense) of the position when it lies on the edge within tol.
bool on_edge(const EDGE* e, const SPAposition& p, double tol, double& t) {
    if (!e || !e->geometry()) return false;
    const curve& c = e->geometry()->equation();
    SPAposition foot;
    c.point_perp(p, foot);
    if ((foot - p).len() > tol) return false;
    t = c.param(foot);
    SPAinterval range = e->param_range();
    if (e->sense() == REVERSED) range = -range;
    if (c.periodic() && !range.contains(t, tol)) {
        const double period = c.param_period();
        while (t < range.start_pt() - tol) t += period;
        while (t > range.end_pt() + tol) t -= period;
    }
    return range.contains(t, tol);
}

// Gives every coedge of the graph one intersection record per end that lies on a loop coedge
// of a blank face that was met: the face, that coedge, flag 1 when the graph edge runs along it
// (its midpoint lies on it too), else 0.
void record_intersections(BODY* graph, const std::vector<FACE*>& faces) {
    const double tol = std::max(SPAresabs, kernel_tol::occ_confusion) * 10.0;
    // The loop coedges of the faces with the boxes of their edges, gathered once: a graph of many
    // edges on a face of many edges then tests each end only against the edges near it.
    struct loop_coedge {
        FACE* face;
        COEDGE* coedge;
        SPAbox box;
    };
    std::vector<loop_coedge> loop_coedges;
    for (FACE* f : faces)
        for (LOOP* l = f->loop(); l; l = l->next()) {
            std::vector<COEDGE*> ring;
            l->coedges(ring);
            for (COEDGE* fc : ring)
                if (EDGE* e = fc->edge()) {
                    SPAbox box = SPAbox::infinite_box();
                    if (e->geometry()) {
                        SPAinterval range = e->param_range();
                        if (e->sense() == REVERSED) range = -range;
                        try {
                            const SPAbox b = e->geometry()->equation().bound(range);
                            if (!b.empty() && b.finite()) box = b;
                        } catch (const geom_error&) {
                            // no box: the edge is always looked at
                        }
                    }
                    loop_coedges.push_back({f, fc, box});
                }
        }
    ENTITY_LIST coedges;
    check_outcome(api_get_coedges(graph, coedges));
    for (ENTITY* ce : coedges) {
        COEDGE* gc = static_cast<COEDGE*>(ce);
        EDGE* ge = gc->edge();
        if (!ge || !ge->start() || !ge->end()) continue;
        const SPAposition ends[2] = {ge->start_pos(), ge->end_pos()};
        for (const SPAposition& p : ends) {
            for (const loop_coedge& lc : loop_coedges) {
                double t = 0.0;
                if (!lc.box.contains(p, tol) || !on_edge(lc.coedge->edge(), p, tol, t)) continue;
                double tm = 0.0;
                const int flag = on_edge(lc.coedge->edge(), ge->mid_pos(), tol, tm) ? 1 : 0;
                auto* rec = new ATTRIB_INTCOED(gc, lc.coedge, t);
                rec->set_intersection(lc.face, lc.coedge, flag);
            }
        }
    }
}

// The Boolean in a bracket of its own (see do_boolean for the faults).
outcome boolean_in_bracket(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, BODY*& out, AcisOptions* ao,
                           std::vector<SPAbox>* faults) {
    // The operands' shapes go to the engine, which changes them in place (tolerances widened,
    // p-curves added, wires of faces a failed unification worked on): a refused or interrupted
    // Boolean gives them back as they were.
    std::vector<BODY*> operands;
    if (is_live(tool) && is_live(blank) && tool != blank) operands = {tool, blank};
    unify_run unify;
    for (;;) {
        // Noted again for a second run, on the shapes as the first one's restore left them.
        occ_kept_shapes kept(operands);
        // An interrupt leaves the bracket as an exception, after the roll-back: the shapes are
        // given back on that road too.
        auto run = [&] {
            API_BEGIN
                acis_version_span vs(ao ? ao->get_version() : nullptr);
                out = do_boolean(tool, blank, type, keep, unify, faults);
            API_END
            return result;
        };
        outcome result;
        try {
            result = run();
        } catch (...) {
            kept.restore();
            throw;
        }
        if (!result.ok()) kept.restore();
        if (!unify.failed || unify.level == unify_none) return result;
        unify.level = unify.level == unify_faces_and_edges ? unify_edges : unify_none;
        unify.failed = false;
    }
}

}  // namespace

// =============================================================================================
outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, BODY*& result_body, AcisOptions* ao) {
    BODY* out = nullptr;
    journal_call(ao, "api_boolean", {tool, blank},
                 "type " + std::to_string(static_cast<int>(type)) + " keep " + std::to_string(static_cast<int>(keep)));
    // The result is checked first; the operands only when it has faults, after the roll-back
    // has given them back: when they had those faults already, the Boolean runs again unchecked.
    std::vector<SPAbox> after;
    outcome result = boolean_in_bracket(tool, blank, type, keep, out, ao, result_check_on() ? &after : nullptr);
    if (result.error_number() == kernel_err::BOOL_BAD_RESULT) {
        std::vector<SPAbox> before = body_faults(tool);
        const std::vector<SPAbox> blank_faults = body_faults(blank);
        before.insert(before.end(), blank_faults.begin(), blank_faults.end());
        if (faults_carried_over(after, before)) result = boolean_in_bracket(tool, blank, type, keep, out, ao, nullptr);
    }
    if (result.ok()) result_body = out;
    return result;
}

outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type, NDBOOL_KEEP keep, AcisOptions* ao) {
    BODY* out = nullptr;
    return api_boolean(tool, blank, type, keep, out, ao);
}

outcome api_unite(BODY* tool, BODY* blank, AcisOptions* ao) { return api_boolean(tool, blank, UNION, NDBOOL_KEEP_NEITHER, ao); }
outcome api_subtract(BODY* tool, BODY* blank, AcisOptions* ao) {
    return api_boolean(tool, blank, SUBTRACTION, NDBOOL_KEEP_NEITHER, ao);
}
outcome api_intersect(BODY* tool, BODY* blank, AcisOptions* ao) {
    return api_boolean(tool, blank, INTERSECTION, NDBOOL_KEEP_NEITHER, ao);
}

outcome api_imprint(BODY* tool, BODY* blank, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_tool_and_blank(tool, blank);
        occ_body_converter conv;
        const TopoDS_Shape a = conv.to_shape(blank);
        const TopoDS_Shape b = conv.to_shape(tool);
        const TopoDS_Shape sec = section_of(b, a);
        if (TopExp_Explorer(sec, TopAbs_EDGE).More()) {
            if (ops_occ::has_faces(a)) imprint_edges(conv, blank, a, sec);
            if (ops_occ::has_faces(b)) imprint_edges(conv, tool, b, sec);
        }
    API_END
    return result;
}

outcome api_slice(BODY* tool, BODY* blank, const SPAunit_vector& normal, BODY*& graph, AcisOptions* ao) {
    (void)normal;
    return api_slice(tool, blank, graph, ao);
}

outcome api_slice(BODY* tool, BODY* blank, BODY*& graph, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_tool_and_blank(tool, blank);
        occ_body_converter conv;
        const TopoDS_Shape blank_shape = conv.to_shape(blank);
        BRepAlgoAPI_Section sec(conv.to_shape(tool), blank_shape, Standard_False);
        ops_occ::guarded([&] { sec.Build(); });
        check_bop(sec);
        std::vector<slice_piece> pieces;
        out = wire_body_of_edges(sec.Shape(), &pieces);
        for (slice_piece& p : pieces) {
            TopoDS_Shape f;
            // A section edge along an edge of the blank has no face of its own: the first face
            // of the blank that it lies on.
            if (!sec.HasAncestorFaceOn2(p.section_edge, f)) f = face_holding(blank_shape, p.section_edge);
            FACE* face = f.IsNull() ? nullptr : dynamic_cast<FACE*>(conv.entity_of(f));
            if (face) record_slice_ends(conv, p, face, TopoDS::Face(f));
        }
    API_END
    graph = result.ok() ? out : nullptr;
    return result;
}

outcome api_boolean_start(BODY* tool, BODY* blank, AcisOptions* ao) {
    (void)ao;
    API_NOP_BEGIN
        check_tool_and_blank(tool, blank);
    API_NOP_END
    if (result.ok()) {
        staged_boolean& s = staged();
        s = staged_boolean();
        s.tool = tool;
        s.blank = blank;
        s.started = true;
        BRep_Builder().MakeCompound(s.edges);
    }
    return result;
}

outcome api_selectively_intersect(int num_pairs, FACE* tool_faces[], FACE* blank_faces[], AcisOptions* ao) {
    (void)ao;
    std::vector<TopoDS_Shape> found;
    std::vector<FACE*> met;
    API_NOP_BEGIN
        staged_boolean& s = staged();
        if (!s.started) sys_error(kernel_err::NOT_STARTED);
        if (num_pairs < 0 || (num_pairs > 0 && (!tool_faces || !blank_faces))) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        for (int i = 0; i < num_pairs; ++i) {
            check_live(tool_faces[i]);
            check_live(blank_faces[i]);
            if (get_owning_body(tool_faces[i]) != s.tool || get_owning_body(blank_faces[i]) != s.blank)
                sys_error(kernel_err::BAD_ARGUMENT, tool_faces[i], blank_faces[i]);
            const TopoDS_Shape sec = section_of(conv.to_face(tool_faces[i]), conv.to_face(blank_faces[i]));
            bool any = false;
            for (TopExp_Explorer ex(sec, TopAbs_EDGE); ex.More(); ex.Next()) {
                found.push_back(ex.Current());
                any = true;
            }
            if (any) met.push_back(blank_faces[i]);
        }
    API_NOP_END
    if (result.ok()) {
        staged_boolean& s = staged();
        for (FACE* f : met)
            if (std::find(s.met.begin(), s.met.end(), f) == s.met.end()) s.met.push_back(f);
        BRep_Builder bb;
        for (const TopoDS_Shape& e : found) {
            bb.Add(s.edges, e);
            s.any = true;
        }
    }
    return result;
}

BODY* sg_bool1_end(BODY* tool, BODY* blank) {
    staged_boolean& s = staged();
    if (!s.started || s.tool != tool || s.blank != blank) sys_error(kernel_err::NOT_STARTED);
    s.started = false;
    if (!s.any) return nullptr;
    BODY* graph = wire_body_of_edges(s.edges);
    if (graph) record_intersections(graph, s.met);
    return graph;
}

int imprint_cleanup(BODY* tool, BODY* blank, BODY* graph) {
    check_live(blank);
    (void)tool;
    if (!graph || graph->is_deleted() || !has_wires(graph)) return 0;
    occ_body_converter conv;
    const TopoDS_Shape a = conv.to_shape(blank);
    const TopoDS_Shape g = conv.to_shape(graph);
    if (!TopExp_Explorer(g, TopAbs_EDGE).More()) return 0;
    ENTITY_LIST before;
    check_outcome(api_get_edges(blank, before));
    imprint_edges(conv, blank, a, g);
    // A graph that gave the blank no new edge (its edges did not lie on the faces closely
    // enough for the splitter) imprinted nothing.
    ENTITY_LIST after;
    check_outcome(api_get_edges(blank, after));
    bool gained = false;
    for (ENTITY* e : after)
        if (before.lookup(e) < 0) gained = true;
    if (!gained) return 0;
    check_outcome(api_del_entity(graph));
    return 1;
}

outcome api_combine_body(BODY* from, BODY* to, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(from);
        check_live(to);
        if (from == to) sys_error(kernel_err::BAD_ARGUMENT, from);
        topo_edit::move_contents(from, to);
        check_outcome(api_del_entity(from));
    API_END
    return result;
}

outcome api_separate_body(BODY* body, int& num_bodies, BODY**& bodies, AcisOptions* ao) {
    std::vector<BODY*> made;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        made.push_back(body);
        SPAtransf t;
        if (body->transform()) t = body->transform()->transform();
        auto new_body = [&]() {
            BODY* nb = new BODY();
            if (!t.identity()) nb->set_transform(new TRANSFORM(t));
            made.push_back(nb);
            return nb;
        };
        // Lumps after the first.
        bool first_kept = body->lump() != nullptr;
        if (LUMP* first = body->lump()) {
            LUMP* l = first->next();
            first->set_next(nullptr);
            while (l) {
                LUMP* n = l->next();
                l->set_next(nullptr);
                BODY* nb = new_body();
                l->set_body(nb);
                nb->set_lump(l);
                l = n;
            }
        }
        // Body wires, one body each (the first stays when there is no lump).
        std::vector<WIRE*> ws;
        for (WIRE* w = body->wire(); w; w = w->next()) ws.push_back(w);
        for (std::size_t i = 0; i < ws.size(); ++i) {
            if (!first_kept && i == 0) {
                first_kept = true;
                continue;
            }
            unhook_wire(ws[i]);
            topo_edit::add_wire(new_body(), ws[i]);
        }
    API_END
    if (result.ok()) {
        num_bodies = static_cast<int>(made.size());
        bodies = new BODY*[made.size()];
        std::copy(made.begin(), made.end(), bodies);
    } else {
        num_bodies = 0;
        bodies = nullptr;
    }
    return result;
}

outcome api_unite_wires(BODY* tool, BODY* blank, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_tool_and_blank(tool, blank);
        if (!topo_edit::body_faces(tool).empty() || !topo_edit::body_faces(blank).empty())
            sys_error(kernel_err::WRONG_TYPE, tool, blank);
        unite_wires_in(tool, blank);
    API_END
    return result;
}

outcome api_unite_edges(const ENTITY_LIST& edges, BODY*& body, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<EDGE*> es;
        for (ENTITY* e : edges) {
            check_live(e);
            if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
            EDGE* ed = static_cast<EDGE*>(e);
            if (ed->coedge() || ed->start()->count_edges() > 1 || ed->end()->count_edges() > 1) {
                EDGE* copy = nullptr;
                check_outcome(api_edge(ed, copy));
                ed = copy;
            }
            es.push_back(ed);
        }
        if (es.empty()) sys_error(kernel_err::BAD_ARGUMENT);
        out = new BODY();
        for (WIRE* w : topo_edit::chain_edges(es, SPAresabs)) {
            w->set_next(nullptr);
            topo_edit::add_wire(out, w);
        }
    API_END
    body = result.ok() ? out : nullptr;
    return result;
}

outcome api_combine_edges(EDGE* edge1, EDGE* edge2, EDGE*& new_edge, AcisOptions* ao) {
    EDGE* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(edge1);
        check_live(edge2);
        if (edge1 == edge2 || !edge1->geometry() || !edge2->geometry()) sys_error(kernel_err::BAD_ARGUMENT, edge1, edge2);
        // Orient the two so that edge1's end meets edge2's start.
        const SPAposition s1 = edge1->start_pos(), e1 = edge1->end_pos();
        const SPAposition s2 = edge2->start_pos(), e2 = edge2->end_pos();
        auto near = [](const SPAposition& a, const SPAposition& b) { return (a - b).len() <= 10 * SPAresabs; };
        bool r1 = false, r2 = false;
        if (near(e1, s2)) {
        } else if (near(e1, e2)) {
            r2 = true;
        } else if (near(s1, s2)) {
            r1 = true;
        } else if (near(s1, e2)) {
            r1 = r2 = true;
        } else {
            sys_error(kernel_err::BAD_TOPOLOGY, edge1, edge2);
        }
        occ_body_converter conv;
        TopoDS_Edge o1 = conv.to_edge(edge1, false), o2 = conv.to_edge(edge2, false);
        auto trimmed = [](const TopoDS_Edge& e, bool rev) {
            double f = 0, l = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
            if (c.IsNull()) sys_error(kernel_err::BAD_ARGUMENT);
            if (e.Orientation() == TopAbs_REVERSED) rev = !rev;
            Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
            if (rev) bs->Reverse();
            return bs;
        };
        Handle(Geom_BSplineCurve) c1, c2;
        ops_occ::guarded([&] {
            c1 = trimmed(o1, r1);
            c2 = trimmed(o2, r2);
        });
        // The edges must meet where their tangents are continuous.
        {
            gp_Pnt p1, p2;
            gp_Vec d1, d2;
            ops_occ::guarded([&] {
                c1->D1(c1->LastParameter(), p1, d1);
                c2->D1(c2->FirstParameter(), p2, d2);
            });
            if (d1.Magnitude() <= gp::Resolution() || d2.Magnitude() <= gp::Resolution() ||
                d1.Normalized().Crossed(d2.Normalized()).Magnitude() > kernel_tol::linear || d1.Dot(d2) <= 0.0)
                sys_error(kernel_err::BAD_TOPOLOGY, edge1, edge2);
        }
        GeomConvert_CompCurveToBSplineCurve join(c1);
        bool ok = ops_occ::guarded([&] { return static_cast<bool>(join.Add(c2, 10 * SPAresabs, Standard_True)); });
        if (!ok) sys_error(kernel_err::BAD_TOPOLOGY, edge1, edge2);
        BRepBuilderAPI_MakeEdge me(join.BSplineCurve());
        if (!me.IsDone()) sys_error(kernel_err::API_FAILED, edge1, edge2);
        out = occ_make_edge(me.Edge());
        SPAtransf t;
        if (BODY* b = get_owning_body(edge1))
            if (b->transform()) t = b->transform()->transform();
        (void)t;   // body-frame geometry in, body-frame geometry out
    API_END
    new_edge = result.ok() ? out : nullptr;
    return result;
}
