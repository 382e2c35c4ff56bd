// The healing sequence (see heal_api.h).
#include "kernel/ops_local/heal_api.h"

#include <cstdarg>
#include <cstdlib>

#include <BRepLib.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/ops_local/occ_sew.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/options.h"
#include "kernel/geom/tolerances.h"

namespace {

constexpr double kMaxHealTolerance = hh_max_heal_tolerance;

// Null means no logging. The stream is the caller's: it is not closed here, so it must stay open
// until another stream or null is set.
FILE* g_log = nullptr;

// Writes one line per call and flushes it at once, so that the log is complete up to the last step
// even if a later one crashes.
void hh_log(const char* fmt, ...) {
    if (!g_log) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(g_log, fmt, ap);
    va_end(ap);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

// Finds the first live attribute of exactly this kind on the body, or null. Deleted attributes can
// still be in the chain and are passed over; the identity test is what makes the cast valid.
template <class A>
A* leaf_of(BODY* body) {
    if (!body) return nullptr;
    for (ATTRIB* a = body->attrib(); a; a = a->next())
        if (!a->is_deleted() && a->identity(1) == A::id()) return static_cast<A*>(a);
    return nullptr;
}

// The entry check of the healing steps: the body must be live and carry the attribute that
// api_hh_init_body_for_healing attaches. It raises an error instead of returning null, so it
// belongs inside an API block.
ATTRIB_HH_AGGR_GEOMBUILD* started(BODY* body) {
    check_live(body);
    ATTRIB_HH_AGGR_GEOMBUILD* g = leaf_of<ATTRIB_HH_AGGR_GEOMBUILD>(body);
    if (!g) sys_error(kernel_err::NOT_STARTED, body);
    return g;
}

// Counts shells outside any solid, then faces outside any shell, each such face as a shell of its
// own. One solid, one free shell of five faces and two loose faces give 0 + 1 + 2 = 3. The place
// in the shape decides, not whether a shell happens to be closed.
int open_shell_count(const TopoDS_Shape& s) {
    int n = 0;
    for (TopExp_Explorer ex(s, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next()) ++n;
    for (TopExp_Explorer ex(s, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) ++n;
    return n;
}

// Runs Open CASCADE's shape fixing; the context's history follows the changes.
TopoDS_Shape shape_fix(const TopoDS_Shape& s, bool shells, Handle(BRepTools_History)& hist, double prec) {
    TopoDS_Shape out;
    ops_occ::guarded([&] {
        Handle(ShapeFix_Shape) fx = new ShapeFix_Shape(s);
        fx->SetPrecision(prec);
        // The upper limit never lies below the working precision: a precision above the healing
        // maximum raises the limit to itself.
        fx->SetMaxTolerance(std::max(prec, kMaxHealTolerance));
        // Without shells, the fixing builds neither solids nor free shells and keeps to the lower
        // levels. Preprocessing uses it so, before any sewing; the geometry build, which has just
        // sewn the faces, asks for both.
        if (!shells) {
            fx->FixSolidMode() = 0;
            fx->FixFreeShellMode() = 0;
        }
        fx->Perform();
        out = fx->Shape();
        hist = fx->Context()->History();
    });
    if (out.IsNull()) sys_error(kernel_err::API_FAILED);
    return out;
}

}  // namespace

int ATTRIB_HH_AGGR_GEOMBUILD::type_number() {
    static const int t = kernel_new_type_number();
    return t;
}

// The backup comes before the first change to a field, so that rolling back restores the earlier
// analysis. A negative gap tolerance means that none was determined.
void ATTRIB_HH_AGGR_GEOMBUILD::set_analysis(int free_edges, int open_shells, double gap_tol) {
    backup();
    analysed_ = true;
    free_edges_ = free_edges;
    open_shells_ = open_shells;
    gap_tol_ = gap_tol;
}

// Returns to the state before analysis, in which api_hh_geombuild_auto refuses to run.
void ATTRIB_HH_AGGR_GEOMBUILD::clear_analysis() {
    backup();
    analysed_ = false;
    free_edges_ = open_shells_ = 0;
    gap_tol_ = -1.0;
}

int ATTRIB_HH_AGGR_SIMPLIFY::type_number() {
    static const int t = kernel_new_type_number();
    return t;
}

void ATTRIB_HH_AGGR_SIMPLIFY::set_candidates(int n) {
    backup();
    candidates_ = n;
}

void ATTRIB_HH_AGGR_SIMPLIFY::set_calculated(logical c) {
    backup();
    calculated_ = c != 0;
}

ATTRIB_HH_AGGR_GEOMBUILD* find_aggr_geombuild(BODY* body) { return leaf_of<ATTRIB_HH_AGGR_GEOMBUILD>(body); }
ATTRIB_HH_AGGR_SIMPLIFY* find_aggr_simplify(BODY* body) { return leaf_of<ATTRIB_HH_AGGR_SIMPLIFY>(body); }

void hh_set_bhl_log_file(FILE* fp) { g_log = fp; }
FILE* hh_get_bhl_log_file() { return g_log; }

// Can be called again on the same body: attributes already there are reset instead of added twice.
// A new attribute hangs itself on the body given to its constructor, so no pointer is kept, and
// later steps find it through the body.
outcome api_hh_init_body_for_healing(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        if (ATTRIB_HH_AGGR_GEOMBUILD* g = find_aggr_geombuild(body)) g->clear_analysis();
        else new ATTRIB_HH_AGGR_GEOMBUILD(body);
        if (ATTRIB_HH_AGGR_SIMPLIFY* s = find_aggr_simplify(body)) {
            s->set_candidates(0);
            s->set_calculated(FALSE);
        } else {
            new ATTRIB_HH_AGGR_SIMPLIFY(body);
        }
        hh_log("healing: body initialised");
    API_END
    return result;
}

// Converts the body, repairs it at the kernel's own resolution and writes the result back through
// the history. A body without faces passes with nothing done.
outcome api_hh_preprocess(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        if (!topo_edit::body_faces(body).empty()) {
            occ_body_converter conv;
            const TopoDS_Shape s = conv.to_shape(body);
            Handle(BRepTools_History) hist;
            const TopoDS_Shape fixed = shape_fix(s, false, hist, SPAresabs);
            occ_result_builder rb(conv);
            rb.apply(body, fixed, hist);
        }
        hh_log("healing: pre-processing done");
    API_END
    return result;
}

// Measures the body without changing its shape and stores the findings on the attribute, where the
// automatic build picks them up.
outcome api_hh_geombuild_analyze(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        ATTRIB_HH_AGGR_GEOMBUILD* g = started(body);
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(body);
        const int free_edges = ops_occ::free_edge_count(s);
        const int open_shells = ops_occ::has_faces(s) ? open_shell_count(s) : 0;
        double gap = -1.0;
        // Only free edges need a closing tolerance; without them the gap stays at -1.
        if (free_edges > 0) gap = ops_occ::guarded([&] { return occ_sew::closing_tolerance(s, kernel_tol::linear, 0.1); });
        g->set_analysis(free_edges, open_shells, gap);
        hh_log("healing: analysis: %d free edges, %d open shells, gap tolerance %g", free_edges, open_shells, gap);
    API_END
    return result;
}

// Sews the faces, fixes shells and solids, and applies both changes to the body in one go. An
// analysis must have been made first, otherwise the call fails with BAD_STATE.
outcome api_hh_geombuild_auto(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        ATTRIB_HH_AGGR_GEOMBUILD* g = started(body);
        if (!g->analysed()) sys_error(kernel_err::BAD_STATE, body);
        if (g->do_geombuild()) {
            // The analysis may have left -1, in which case the sewing works at SPAresabs; a found
            // gap of 0.003 is used as it is.
            const double tol = g->gap_tolerance() > 0.0 ? g->gap_tolerance() : SPAresabs;
            occ_body_converter conv;
            const TopoDS_Shape s = conv.to_shape(body);
            occ_sew::result sewn = occ_sew::sew({s}, tol, true, true);
            Handle(BRepTools_History) fix_hist;
            const TopoDS_Shape fixed = shape_fix(sewn.shape, true, fix_hist, tol);
            Handle(BRepTools_History) hist = sewn.history;
            // The sewing history leads from the body's shapes to the sewn ones, the fixing history
            // from there to the final ones. Merged, they lead from start to end, which the result
            // builder needs to follow a face changed by both.
            if (!fix_hist.IsNull()) ops_occ::guarded([&] { hist->Merge(fix_hist); });
            occ_result_builder rb(conv);
            rb.apply(body, fixed, hist);
            settle_tolerances(body);
            hh_log("healing: geometry built with tolerance %g", tol);
        }
        // The findings are dropped even when the build was switched off, so each further automatic
        // run needs a fresh analysis.
        g->clear_analysis();
    API_END
    return result;
}

outcome api_hh_postprocess(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        if (!topo_edit::body_faces(body).empty()) {
            occ_body_converter conv;
            TopoDS_Shape s = conv.to_shape(body);
            bool flipped = false;
            TopoDS_Compound co;
            BRep_Builder bb;
            bb.MakeCompound(co);
            ops_occ::guarded([&] {
                for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
                    TopoDS_Solid so = TopoDS::Solid(ex.Current());
                    const TopoDS_Shape before = so;
                    BRepLib::OrientClosedSolid(so);
                    // The reoriented solid serves only as a test; the turning itself is done on
                    // the kernel faces below.
                    if (!so.IsEqual(before)) flipped = true;
                }
                ShapeFix_ShapeTolerance().LimitTolerance(s, SPAresabs, kMaxHealTolerance);
            });
            (void)co;
            if (flipped) {
                // Inside-out solids are turned round.
                for (LUMP* l = body->lump(); l; l = l->next()) {
                    occ_body_converter c2;
                    TopoDS_Shape ls = c2.to_shape(l);
                    // A negative volume means the faces point inwards. All faces of all the lump's
                    // shells are then reversed together, which keeps the shells' senses relative
                    // to each other. A lump that does not convert to a solid is left alone.
                    if (ls.ShapeType() == TopAbs_SOLID && ops_occ::volume(ls) < 0.0)
                        for (SHELL* sh = l->shell(); sh; sh = sh->next())
                            for (FACE* f = sh->first_face(); f; f = f->next_face()) check_outcome(api_reverse_face(f));
                }
            }
        }
        hh_log("healing: post-processing done");
    API_END
    return result;
}

// Takes both attributes off the body, after which the other steps fail with NOT_STARTED until the
// body is initialised again.
outcome api_hh_end_body_for_healing(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        for (ATTRIB* a : {static_cast<ATTRIB*>(find_aggr_geombuild(body)), static_cast<ATTRIB*>(find_aggr_simplify(body))})
            if (a) {
                body->remove_attrib(a);
                a->lose();
            }
        hh_log("healing: body released");
    API_END
    return result;
}

outcome api_hh_simplify_analyze(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        ATTRIB_HH_AGGR_SIMPLIFY* s = find_aggr_simplify(body);
        if (!s) sys_error(kernel_err::NOT_STARTED, body);
        int n = 0;
        for (FACE* f : topo_edit::body_faces(body))
            if (f->geometry() && is_SPLINE(f->geometry())) ++n;
        for (EDGE* e : topo_edit::body_edges(body))
            if (e->geometry() && is_INTCURVE(e->geometry())) ++n;
        s->set_candidates(n);
        // A new count makes an earlier calculation stale, so the calculate step has to be run
        // again before the fix.
        s->set_calculated(FALSE);
        hh_log("healing: %d spline candidates for simplification", n);
    API_END
    return result;
}

outcome api_hh_simplify_calculate(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        ATTRIB_HH_AGGR_SIMPLIFY* s = find_aggr_simplify(body);
        if (!s) sys_error(kernel_err::NOT_STARTED, body);
        s->set_calculated(TRUE);
    API_END
    return result;
}

// Last of the sequence analyse, calculate, fix; without the calculated flag it fails with
// BAD_STATE. The candidate count only decides whether anything is done: with zero the call
// succeeds at once, otherwise the whole body is handed to the simplification.
outcome api_hh_simplify_fix(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        ATTRIB_HH_AGGR_SIMPLIFY* s = find_aggr_simplify(body);
        if (!s || !s->calculated()) sys_error(kernel_err::BAD_STATE, body);
        if (s->candidates() > 0) check_outcome(api_simplify_entity(body));
    API_END
    return result;
}

// Resets the counters but keeps the attribute, so a new analysis can follow without initialising
// again.
outcome api_hh_simplify_cleanup(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        started(body);
        if (ATTRIB_HH_AGGR_SIMPLIFY* s = find_aggr_simplify(body)) {
            s->set_candidates(0);
            s->set_calculated(FALSE);
        }
    API_END
    return result;
}

// The first body met, given directly or as an entity's owner, becomes the result and absorbs the
// others. Free faces are gathered and made into one body at the end, which is combined into the
// result or, when there were only free faces, is the result. An empty list or a failure gives
// null.
BODY* hh_make_single_body(const ENTITY_LIST& ents) {
    BODY* out = nullptr;
    API_BEGIN
        std::vector<FACE*> free_faces;
        for (ENTITY* e : ents) {
            check_live(e);
            BODY* b = is_BODY(e) ? static_cast<BODY*>(e) : get_owning_body(e);
            if (b) {
                if (!out) out = b;
                else if (b != out) check_outcome(api_combine_body(b, out));
            } else if (is_FACE(e)) {
                free_faces.push_back(static_cast<FACE*>(e));
            } else {
                sys_error(kernel_err::WRONG_TYPE, e);
            }
        }
        if (!free_faces.empty()) {
            BODY* made = nullptr;
            check_outcome(api_mk_by_faces(nullptr, static_cast<int>(free_faces.size()), free_faces.data(), made));
            if (!out) out = made;
            else check_outcome(api_combine_body(made, out));
        }
    API_END
    return result.ok() ? out : nullptr;
}
