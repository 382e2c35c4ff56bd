// The Boolean proper (see bool_api.h): the engine's operation on the converted operands, the
// same-domain unification of its result, the merges after it and the check of the result, run
// in a bracket of its own that gives the operands back when it fails.
#include "kernel/ops_bool/bool_api.h"

#include <functional>
#include <memory>
#include <unordered_set>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <Precision.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/cells/ct_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_tshape_state.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/solid_outward.h"
#include "kernel/ops_bool/unify_scan.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/ops_bool/bool_internal.h"
#include "kernel/geom/tolerances.h"

using namespace bool_detail;

namespace {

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

}  // namespace

namespace bool_detail {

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

}  // namespace bool_detail
