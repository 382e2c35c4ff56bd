// The non-regularised union of several bodies in one general fuse (see bool_api.h).
#include "kernel/ops_bool/bool_api.h"

#include <cmath>
#include <vector>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/cells/ct_api.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_internal.h"

using namespace bool_detail;

namespace {

// Bodies the general fuse takes as they are: solids and sheets with faces, no cells yet. Others
// (wires, empty bodies, bodies whose cells must be fitted again) go through the Boolean of two.
bool fuse_takes(BODY* b) { return !is_wire_body(b) && !is_empty_body(b) && !ct_body_has_cells(b); }

// A piece of the fuse whose faces are narrower than this many times the modelling resolution
// (twice their area over their perimeter) is a sliver of the operands' overlap, not a volume.
constexpr double kThinPieceTolerances = 10.0;

// Whether the fuse made more pieces than it had operands (only an overlap of two adds one) and
// one of them is thinner than `width`: twice the area of its faces at most `width` times their
// perimeters. (Its volume cannot tell: integrated over faces a micrometre apart it comes out
// thousands of times too large.)
bool has_thin_piece(const TopoDS_Shape& res, int operands, double width) {
    int pieces = 0;
    for (TopExp_Explorer ex(res, TopAbs_SOLID); ex.More(); ex.Next()) ++pieces;
    if (pieces <= operands) return false;
    for (TopExp_Explorer ex(res, TopAbs_SOLID); ex.More(); ex.Next()) {
        double area = 0.0, perimeter = 0.0;
        for (TopExp_Explorer fx(ex.Current(), TopAbs_FACE); fx.More(); fx.Next()) {
            GProp_GProps a, l;
            BRepGProp::SurfaceProperties(fx.Current(), a);
            BRepGProp::LinearProperties(fx.Current(), l);
            area += std::fabs(a.Mass());
            perimeter += l.Mass();
        }
        if (perimeter > 0.0 && 2.0 * area <= width * perimeter) return true;
    }
    return false;
}

// Every body split by every other in one general fuse: each operand is an argument, so every
// pair meets once, where uniting them one after another meets the growing result again with
// each new one. The pieces share the faces where operands meet, which become the internal faces
// of one lump of cells, as the union of two makes them.
void fuse_into_first(const std::vector<BODY*>& bodies) {
    BODY* target = bodies.front();
    occ_body_converter conv;
    TopTools_ListOfShape args;
    bool closed = true;
    for (BODY* b : bodies) {
        const TopoDS_Shape s = conv.to_shape(b);
        args.Append(s);
        if (closed) closed = ops_occ::guarded([&] { return ops_occ::free_edge_count(s) == 0; });
    }
    // The fuse and its pieces; false when the engine failed or, of closed operands, left gaps.
    auto fuse = [&](BRepAlgoAPI_BuilderAlgo& op, TopoDS_Shape& res, double fuzzy) {
        try {
            op.SetArguments(args);
            op.SetRunParallel(Standard_False);
            if (fuzzy > 0.0) op.SetFuzzyValue(fuzzy);
            op.Build();
            if (op.HasErrors() || !op.IsDone()) return false;
            res = distinct_solids(op.Shape());
            // Closed operands give closed pieces: a fuse that failed silently leaves gaps.
            return !res.IsNull() && !(closed && ops_occ::free_edge_count(res) != 0);
        } catch (const Standard_Failure&) {
            return false;
        }
    };
    BRepAlgoAPI_BuilderAlgo plain, fuzzy;
    TopoDS_Shape res;
    if (!fuse(plain, res, 0.0)) sys_error(kernel_err::API_FAILED, target);
    BRepAlgoAPI_BuilderAlgo* op = &plain;
    // Operands that touch along a line but cross a hair apart there (a ball in its race's groove
    // of the same radius, placed to rounding) overlap in a lens far thinner than the tolerance:
    // the plain fuse makes it a piece of its own, bounded by faces no mesh can put a node
    // across, between sides split where neither operand has a vertex. The fuse then runs again
    // with the tolerance widened to that thinness, which takes surfaces that close as touching.
    const double thin = kThinPieceTolerances * SPAresabs;
    TopoDS_Shape again;
    if (ops_occ::guarded([&] { return has_thin_piece(res, args.Size(), thin); }) && fuse(fuzzy, again, thin) &&
        !ops_occ::guarded([&] { return has_thin_piece(again, args.Size(), thin); })) {
        res = again;
        op = &fuzzy;
    }
    occ_result_builder rb(conv);
    rb.apply(target, res, op->History());
    // Each lump is now one piece of the fuse: its cell is known, and the faces the pieces share
    // need no second intersection to find the regions they bound.
    const ct_noted_pieces pieces(target);
    merge_cells_across_twins(target);
    embed_sheets_in_solids(target);
    join_open_lumps_sharing_edges(target);
    if (!ct_attach_pieces(target, pieces)) check_outcome(api_ct_attach(target));
    // The faces stay as the fuse split them (each bounds its cells); edges the fuse split at a
    // vertex nothing else uses join again.
    if (merge_on()) merge_edges_at_two_edge_vertices(target, rb.report().built_faces);
    for (std::size_t i = 1; i < bodies.size(); ++i) check_outcome(api_del_entity(bodies[i]));
}

}  // namespace

outcome api_nonreg_unite_all(const std::vector<BODY*>& bodies, AcisOptions* ao) {
    // The engine changes its operands' shapes in place: a refused union gives them back.
    bool sound = !bodies.empty();
    for (std::size_t i = 0; i < bodies.size() && sound; ++i) {
        sound = is_live(bodies[i]);
        for (std::size_t j = 0; j < i && sound; ++j) sound = bodies[i] != bodies[j];
    }
    occ_kept_shapes kept(sound ? bodies : std::vector<BODY*>());
    API_BEGIN
        for (BODY* b : bodies) check_live(b);
        if (!sound) sys_error(kernel_err::BAD_ARGUMENT);
        bool one_fuse = bodies.size() > 1;
        for (BODY* b : bodies) one_fuse = one_fuse && fuse_takes(b);
        if (one_fuse) {
            fuse_into_first(bodies);
        } else {
            for (std::size_t i = 1; i < bodies.size(); ++i)
                check_outcome(api_boolean(bodies[i], bodies.front(), NONREG_UNION, NDBOOL_KEEP_NEITHER, ao));
            check_outcome(api_ct_attach(bodies.front()));
        }
    API_END
    if (!result.ok()) kept.restore();
    return result;
}
