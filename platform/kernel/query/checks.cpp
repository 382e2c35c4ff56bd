// Entity checks: our own pointer structure, Open CASCADE's validity analysis, edge and vertex
// tolerances and their errors. The check of the faces an operation changed is in
// changed_faces_check.cpp.
#include "kernel/query/query_api.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/options.h"
#include "kernel/query/query_occ.h"

using namespace query_occ;

namespace {

// Checks entities in two stages: the kernel's own pointers and edge ends first, then the engine's
// validity analysis of the converted shape, which runs only when the first stage found nothing.
// Faults are gathered as entities, and on request as report lines or as coarse status codes. The
// public functions collect into local lists inside a bracket and pass them on only when the call
// succeeded, so finding faults is a success and only a check that could not run is a failure. The
// rest measures gaps between curves and vertices and compares them with tolerances.
const char* status_text(BRepCheck_Status s) {
    switch (s) {
        case BRepCheck_InvalidPointOnCurve: return "vertex off its edge's curve";
        case BRepCheck_InvalidPointOnCurveOnSurface: return "vertex off the edge's parameter curve";
        case BRepCheck_InvalidPointOnSurface: return "vertex off the face's surface";
        case BRepCheck_No3DCurve: return "edge without curve";
        case BRepCheck_InvalidCurveOnSurface: return "edge curve off the face's surface";
        case BRepCheck_InvalidCurveOnClosedSurface: return "seam edge off the surface";
        case BRepCheck_InvalidSameParameterFlag: return "edge and parameter curve disagree";
        case BRepCheck_FreeEdge: return "free edge";
        case BRepCheck_InvalidRange: return "bad edge parameter range";
        case BRepCheck_EmptyWire: return "empty loop";
        case BRepCheck_SelfIntersectingWire: return "loop crosses itself";
        case BRepCheck_NoSurface: return "face without surface";
        case BRepCheck_InvalidWire: return "bad loop";
        case BRepCheck_IntersectingWires: return "loops cross";
        case BRepCheck_InvalidImbricationOfWires: return "loops wrongly nested";
        case BRepCheck_NotClosed: return "open loop or shell";
        case BRepCheck_NotConnected: return "shell not connected";
        case BRepCheck_BadOrientation: return "bad orientation";
        case BRepCheck_BadOrientationOfSubshape: return "bad orientation of a sub-entity";
        case BRepCheck_UnorientableShape: return "unorientable shell";
        default: return "invalid geometry or topology";
    }
}

// Distance between an edge's curve ends and its vertices (only the given vertex when not null).
double ends_gap(EDGE* ed, VERTEX* only = nullptr) {
    // The edge must have a curve; the callers test geometry() first.
    const curve& c = ed->geometry()->equation();
    const SPAinterval r = ed->param_range();
    // An empty range has no end points to evaluate, so it counts as no gap.
    if (r.empty()) return 0.0;
    double t0 = r.start_pt(), t1 = r.end_pt();
    // The edge's range runs along the edge, while a reversed edge runs against its curve, so the
    // parameters are negated: a range of 2 to 5 is evaluated at -2 for the start vertex and -5 for
    // the end vertex.
    if (ed->sense() == REVERSED) {
        t0 = -r.start_pt();
        t1 = -r.end_pt();
    }
    double gap = 0.0;
    // On a closed edge whose start and end are the same vertex both tests pass, so both curve ends
    // are measured even for a single vertex.
    if (!only || only == ed->start()) gap = std::max(gap, (c.eval_position(t0) - ed->start_pos()).len());
    if (!only || only == ed->end()) gap = std::max(gap, (c.eval_position(t1) - ed->end_pos()).len());
    return gap;
}

}  // namespace

// Walks the topology below the entity and tests each item alone, adding to bad without clearing
// it. A null report silences the text only.
void query_occ::check_structure(ENTITY* ent, ENTITY_LIST& bad, FILE* report) {
    ENTITY_LIST all;
    api_get_entities(ent, all, topo_filter::ALL_TOPOLOGY);
    all.add(ent);
    auto fail = [&](ENTITY* e, const char* what) {
        bad.add(e);
        if (report) std::fprintf(report, "%s: %s\n", e->type_name(), what);
    };
    for (ENTITY* e : all) {
        if (is_COEDGE(e)) {
            COEDGE* c = static_cast<COEDGE*>(e);
            if (!c->edge()) fail(c, "coedge without edge");
            // Neighbours must point at each other. A missing next is left to the following test,
            // which calls it an open loop only if the coedge belongs to a loop.
            if (c->next() && c->next()->previous() != c) fail(c, "coedge ring broken");
            if (c->loop() && c->next() == nullptr) fail(c, "open loop");
        } else if (is_FACE(e)) {
            if (!static_cast<FACE*>(e)->geometry()) fail(e, "face without surface");
        } else if (is_EDGE(e)) {
            EDGE* ed = static_cast<EDGE*>(e);
            // Comes first in the chain because the later branches read the vertices' positions and
            // tolerances. A deleted vertex counts as missing.
            if (!ed->start() || !ed->end() || ed->start()->is_deleted() || ed->end()->is_deleted())
                fail(e, "edge without vertices");
            else if (!ed->geometry() && ed->start() != ed->end()) fail(e, "edge without curve");
            else if (ed->geometry()) {
                // The curve must end at the vertices (within the tolerances).
                const double gap = ends_gap(ed);
                // One limit serves both ends, the loosest of the edge, its two vertices and the
                // resolution. With a tolerance of 1e-4 on the start vertex alone, a gap of 5e-5 at
                // the end vertex is accepted too.
                const double allowed = std::max({ed->get_tolerance(), ed->start()->get_tolerance(),
                                                 ed->end()->get_tolerance(), SPAresabs});
                if (gap > allowed) {
                    fail(e, "vertex off its edge's curve");
                    // The edge is reported once, and each vertex that is itself off the curve is
                    // listed beside it, so a caller can tell which end is at fault.
                    if (ends_gap(ed, ed->start()) > allowed) bad.add(ed->start());
                    if (ends_gap(ed, ed->end()) > allowed) bad.add(ed->end());
                }
            }
        } else if (is_LOOP(e)) {
            if (!static_cast<LOOP*>(e)->start()) fail(e, "empty loop");
        }
    }
    // Free edges are faults only where a closed shell is expected; a face checked alone naturally
    // has borders.
    if (is_BODY(ent) || is_LUMP(ent))
        for (EDGE* e : open_shell_edges(ent)) fail(e, "free edge: the solid's shell is open");
}

namespace {

// Folds the engine's statuses into three classes: crossing loops, faulty topology, and geometry
// for whatever is not named here, such as a vertex off its curve.
int status_code(BRepCheck_Status s) {
    switch (s) {
        case BRepCheck_SelfIntersectingWire:
        case BRepCheck_IntersectingWires: return check_self_intersects;
        case BRepCheck_No3DCurve:
        case BRepCheck_NoSurface:
        case BRepCheck_EmptyWire:
        case BRepCheck_InvalidWire:
        case BRepCheck_NotClosed:
        case BRepCheck_NotConnected:
        case BRepCheck_BadOrientation:
        case BRepCheck_BadOrientationOfSubshape:
        case BRepCheck_UnorientableShape:
        case BRepCheck_InvalidImbricationOfWires: return check_bad_topology;
        default: return check_bad_geometry;
    }
}

}  // namespace

// Adds to bad the entities behind each faulty sub-shape. The converter must be the one that made
// the shape, since entity_of is what leads back to the kernel's entities.
void query_occ::check_occ(occ_body_converter& conv, ENTITY* ent, const TopoDS_Shape& s, ENTITY_LIST& bad,
                          FILE* report, check_status_list* statuses) {
    BRepCheck_Analyzer an(s);
    if (an.IsValid()) return;
    if (statuses) {
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(s, all);
        // The map holds the shape itself and each sub-shape once, and its indices start at 1.
        for (int i = 1; i <= all.Extent(); ++i) {
            Handle(BRepCheck_Result) r = an.Result(all(i));
            if (r.IsNull()) continue;
            for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next())
                if (it.Value() != BRepCheck_NoError) statuses->add(status_code(it.Value()));
            // A sub-shape can be sound alone and faulty where it is used, as an edge whose
            // parameter curve leaves one face, so the statuses kept for each context are read as
            // well.
            for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
                for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next())
                    if (it.Value() != BRepCheck_NoError) statuses->add(status_code(it.Value()));
        }
    }
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, m);
    bool listed = false;
    for (int i = 1; i <= m.Extent(); ++i) {
        Handle(BRepCheck_Result) r = an.Result(m(i));
        if (r.IsNull()) continue;
        // Holds the last fault read, with those in context replacing the shape's own, so a
        // sub-shape gives one report line however many faults it has.
        BRepCheck_Status worst = BRepCheck_NoError;
        for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next())
            if (it.Value() != BRepCheck_NoError) worst = it.Value();
        for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
            for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next())
                if (it.Value() != BRepCheck_NoError) worst = it.Value();
        if (worst == BRepCheck_NoError) continue;
        ENTITY* e = conv.entity_of(m(i));
        // A sub-shape with no entity of its own is charged to the entity being checked, so its
        // fault is not lost.
        if (!e) e = ent;
        bad.add(e);
        listed = true;
        if (report) std::fprintf(report, "%s: %s\n", e->type_name(), status_text(worst));
    }
    // The analysis refused the shape but no sub-shape gave a reason; without this the caller would
    // see an empty list and take the entity for sound.
    if (!listed) {
        bad.add(ent);
        if (report) std::fprintf(report, "%s: invalid\n", ent->type_name());
    }
}

namespace {

void check_any(ENTITY* ent, ENTITY_LIST& bad, FILE* report, check_status_list* statuses = nullptr) {
    check_live(ent);
    // A list of its own, so that entities already in bad are not mistaken for structural faults of
    // this one.
    ENTITY_LIST structural;
    check_structure(ent, structural, report);
    if (structural.iteration_count() > 0) {
        bad.add(structural);
        if (statuses) statuses->add(check_bad_topology);
        // The conversion follows the pointers just found broken, so the check ends here, and
        // faults only the engine would see are not reported until these are gone.
        return;
    }
    occ_body_converter conv;
    TopoDS_Shape s;
    try {
        s = conv.to_shape(ent, false);
    } catch (const acis_exception&) {
        // A shape that cannot be converted is a check that could not be made, so it is raised as
        // an error instead of being listed as a fault. The same holds for an engine failure below.
        sys_error(kernel_err::CHECK_INSANE, ent);
    }
    try {
        check_occ(conv, ent, s, bad, report, statuses);
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::CHECK_INSANE, ent);
    }
}

// The gap between an edge's curve and its vertices and parameter curves.
double edge_gap(const TopoDS_Edge& e) {
    ShapeAnalysis_Edge sae;
    double gap = 0.0;
    double dev = 0.0;
    if (sae.CheckSameParameter(e, dev)) gap = std::max(gap, dev);
    else gap = std::max(gap, dev);
    TopoDS_Vertex v1, v2;
    // Vertices gives the forward vertex first without regard to the edge's own orientation, so v1
    // belongs to the first parameter f and v2 to the last, even on a reversed edge.
    TopExp::Vertices(e, v1, v2);
    double f, l;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    // Without a 3D curve only the deviation measured above counts.
    if (!c.IsNull()) {
        if (!v1.IsNull()) gap = std::max(gap, c->Value(f).Distance(BRep_Tool::Pnt(v1)));
        if (!v2.IsNull()) gap = std::max(gap, c->Value(l).Distance(BRep_Tool::Pnt(v2)));
    }
    return gap;
}

}  // namespace

outcome api_check_entity(ENTITY* ent, ENTITY_LIST* insanes, FILE* report, AcisOptions*) {
    // Declared outside the bracket so that it outlives it; insanes is touched only once the
    // outcome is known to be good.
    ENTITY_LIST bad;
    API_NOP_BEGIN
        const option_header* forced = find_option("check_raise_error");
        // Raised before the real check and for bodies only, with the option's value as the error
        // number; at its default of 0 it does nothing.
        if (forced && forced->count() != 0 && ent && is_BODY(ent)) sys_error(forced->count(), ent);
        if (report) {
            const option_header* level = find_option("check_level");
            std::fprintf(report, "check level %d\n", level ? level->count() : 20);
        }
        // A check of a large body takes seconds of the engine's, which it cannot be told to stop:
        // an interrupt is heeded before it and after it.
        acis_check_interrupt("check");
        check_any(ent, bad, report);
        acis_check_interrupt("check");
        if (report && bad.iteration_count() == 0) std::fprintf(report, "%s: checked, no problems\n", ent->type_name());
    API_NOP_END
    if (result.ok() && insanes) insanes->add(bad);
    return result;
}

bool insanity_list::exist(const message_module& module, int code) const {
    for (const insanity_data& d : items_)
        if (d.get_insane_id() == module.message_code(code)) return true;
    return false;
}

namespace {
// Distinct vertices of the body closer to each other than the resolution: each pair's second
// vertex (by x) is reported. Sorted by x, so only near neighbours along x are compared.
void find_coincident_vertices(ENTITY* ent, insanity_list& list) {
    // A face or edge is widened to its owning body, so a near pair is found even when only one of
    // its vertices belongs to the entity asked about. Without an owner the entity's own vertices
    // are used.
    BODY* body = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
    ENTITY_LIST vertices;
    api_get_vertices(body ? static_cast<ENTITY*>(body) : ent, vertices);
    struct at {
        VERTEX* v;
        SPAposition p;
    };
    std::vector<at> pts;
    for (ENTITY* e : vertices) {
        VERTEX* v = static_cast<VERTEX*>(e);
        if (v && v->geometry()) pts.push_back({v, v->geometry()->coords()});
    }
    std::sort(pts.begin(), pts.end(), [](const at& l, const at& r) { return l.p.x() < r.p.x(); });
    const double res = SPAresabs;
    // The inner loop stops at the first vertex too far along x, as the sort puts the rest farther
    // still. With x at 0, 4e-7 and 3e-6 and a resolution of 1e-6, the first is measured against
    // the second only. Nearness along x is not enough, so the full distance decides.
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size() && pts[j].p.x() - pts[i].p.x() < res; ++j)
            if ((pts[j].p - pts[i].p).len() < res) list.add(pts[j].v, spaacis_insanity_errmod, 56);
}
}  // namespace

// On success the caller owns the list, which is then non-null even if it is empty; on failure it
// stays null.
outcome api_check_entity(ENTITY* ent, insanity_list*& list, FILE* report, AcisOptions* ao) {
    list = nullptr;
    const option_header* output = find_option("check_output");
    // Turning check_output off drops the text but not the check; a missing option counts as on.
    FILE* to = output && !output->on() ? nullptr : report;
    ENTITY_LIST bad;
    outcome result = api_check_entity(ent, &bad, to, ao);
    if (!result.ok()) return result;
    auto found = std::make_unique<insanity_list>();
    for (ENTITY* e : bad) found->add(e, spaacis_insanity_errmod, 1);
    const option_header* level = find_option("check_level");
    // The search for coincident vertices runs from level 10 up: the registered default of 20
    // includes it, a level of 5 skips it.
    if (!level || level->count() >= 10) find_coincident_vertices(ent, *found);
    list = found.release();
    return result;
}

namespace {
// The check of one face or edge: its faulty entities are added to insanes.
outcome check_one(ENTITY* ent, ENTITY_LIST& insanes) {
    // Kept apart from insanes, so a check that fails midway adds nothing to the caller's list.
    ENTITY_LIST bad;
    API_NOP_BEGIN
        check_live(ent);
        check_any(ent, bad, nullptr);
    API_NOP_END
    if (result.ok()) insanes.add(bad);
    return result;
}
}  // namespace

outcome api_check_face(FACE* face, ENTITY_LIST& insanes, AcisOptions*) { return check_one(face, insanes); }

outcome api_check_edge(EDGE* edge, ENTITY_LIST& insanes, AcisOptions*) { return check_one(edge, insanes); }

// Each status is kept once, in the order first found, however many sub-shapes show it.
void check_status_list::add(int status) {
    if (!contains(status)) statuses_.push_back(status);
}

bool check_status_list::contains(int status) const {
    return std::find(statuses_.begin(), statuses_.end(), status) != statuses_.end();
}

namespace {
// Whether the edge's curve crosses itself: the curve is sampled into a polyline; pairs of
// non-neighbouring pieces that come close are measured on the curve itself.
bool curve_self_intersects(EDGE* edge) {
    if (!edge->geometry()) return false;
    occ_body_converter conv;
    const TopoDS_Edge e = conv.to_edge(edge, false);
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
    // Without a curve or a range of positive length there is nothing to sample, and the answer is
    // no crossing.
    if (c.IsNull() || l - f <= 0.0) return false;
    const int n = 256;
    std::vector<gp_Pnt> p(n + 1);
    for (int i = 0; i <= n; ++i) p[static_cast<std::size_t>(i)] = c->Value(f + (l - f) * i / n);
    // The longest piece sets the reach of the quick rejection below. The pieces are equal in
    // parameter, not in length, so one length cannot stand for all.
    double chord = 0.0;
    for (int i = 0; i < n; ++i) chord = std::max(chord, p[static_cast<std::size_t>(i)].Distance(p[static_cast<std::size_t>(i) + 1]));
    const bool closed = p.front().Distance(p.back()) <= SPAresabs;
    auto param = [&](int i) { return f + (l - f) * i / n; };
    // Neighbouring pieces share a sample point and would seem to meet, so the second piece starts
    // two further on.
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (closed && i == 0 && j == n - 1) continue;   // the two ends of a closed curve meet
            // Pieces farther apart than two chords cannot meet.
            const gp_Pnt mi((p[i].XYZ() + p[i + 1].XYZ()) / 2), mj((p[j].XYZ() + p[j + 1].XYZ()) / 2);
            // Midpoints are cheap to compare, and this spares the costly curve-to-curve search for
            // most pairs on an ordinary curve. For a longest chord of 0.1, pairs with midpoints
            // over 0.2 apart are dropped.
            if (mi.Distance(mj) > 2.0 * chord) continue;
            GeomAPI_ExtremaCurveCurve ext(c, c, param(i), param(i + 1), param(j), param(j + 1));
            if (ext.NbExtrema() > 0 && ext.LowerDistance() <= 10 * SPAresabs) {
                double u = 0, v = 0;
                ext.LowerDistanceParameters(u, v);
                // The two points must be more than one piece apart in parameter. Over a range of 0
                // to 256 each piece is 1 long, and pieces 10 and 12 come nearest at 11 and 12,
                // exactly 1 apart, which is the curve running on and not a crossing.
                if (std::fabs(u - v) > (l - f) / n) return true;
            }
        }
    return false;
}

// Unlike the insanity list, the status list stays null when nothing was found; when it is given,
// the caller owns it.
outcome check_statuses(ENTITY* ent, check_status_list*& list) {
    list = nullptr;
    auto found = std::make_unique<check_status_list>();
    API_NOP_BEGIN
        ENTITY_LIST bad;
        check_any(ent, bad, nullptr, found.get());
        // The engine's analysis of a lone edge does not look for this, so the curve is searched
        // separately.
        if (is_EDGE(ent) && ops_occ::guarded([&] { return curve_self_intersects(static_cast<EDGE*>(ent)); }, kernel_err::API_FAILED, ent))
            found->add(check_self_intersects);
        // Keeps the two results in step: faulty entities without a recorded status still give a
        // non-null list.
        if (bad.iteration_count() > 0 && found->count() == 0) found->add(check_bad_geometry);
    API_NOP_END
    if (result.ok() && found->count() > 0) list = found.release();
    return result;
}
}  // namespace

outcome api_check_face(FACE* face, check_status_list*& list, AcisOptions*) { return check_statuses(face, list); }

outcome api_check_edge(EDGE* edge, check_status_list*& list, AcisOptions*) { return check_statuses(edge, list); }

// Measures the tolerance the edge would need to cover its gaps; the one stored on the edge is
// neither read nor changed.
outcome api_calculate_edge_tolerance(EDGE* edge, double& tol, AcisOptions*) {
    API_NOP_BEGIN
        check_live(edge);
        occ_body_converter conv;
        TopoDS_Edge e = conv.to_edge(edge, false);
        tol = ops_occ::guarded([&] { return edge_gap(e); }, kernel_err::API_FAILED, edge);
    API_NOP_END
    return result;
}

outcome api_calculate_vertex_tolerance(VERTEX* vertex, double& tol, AcisOptions*) {
    API_NOP_BEGIN
        check_live(vertex);
        ENTITY_LIST edges;
        api_q_edges_around_vertex(vertex, &edges);
        // Stays 0 when no edge with a curve meets the vertex.
        double gap = 0.0;
        for (ENTITY* e : edges) {
            EDGE* ed = static_cast<EDGE*>(e);
            // Only the ends at this vertex are measured, so a gap at an edge's far end does not
            // count here; the largest over the edges is the answer.
            if (ed->geometry()) gap = std::max(gap, ends_gap(ed, vertex));
        }
        tol = gap;
    API_NOP_END
    return result;
}

namespace {

// The entities of one kind whose gap exceeds the allowed tolerance: tol, or when tol is negative
// the larger of the entity's own tolerance and SPAresabs; worst gets the largest gap. gap_of
// measures an entity's gap, or answers false for one that has none to measure.
template <class T, class Kind, class Gap>
outcome check_gaps(const ENTITY_LIST& ents, ENTITY_LIST& bad_out, double& worst, double tol, Kind is_kind,
                   Gap gap_of) {
    // Results are built in locals, so one entity of the wrong kind fails the call and leaves both
    // outputs as they were.
    ENTITY_LIST bad;
    double w = 0.0;
    API_NOP_BEGIN
        for (ENTITY* e : ents) {
            if (!is_kind(e)) sys_error(kernel_err::WRONG_TYPE, e);
            T* x = static_cast<T*>(e);
            double gap = 0.0;
            if (!gap_of(x, gap)) continue;
            // A tol of 0 is a real limit and not a request for the default. With a gap of 5e-5 and
            // an own tolerance of 1e-4, the entity passes at tol -1 and is listed at tol 0.
            const double allowed = tol >= 0.0 ? tol : std::max(x->get_tolerance(), SPAresabs);
            if (gap > allowed) bad.add(x);
            // Gaps within the limit count too, so worst can be above 0 with no entity listed.
            w = std::max(w, gap);
        }
    API_NOP_END
    if (result.ok()) {
        // The entities are added to what the list already holds, while worst is overwritten, with
        // 0 when nothing was measured.
        bad_out.add(bad);
        worst = w;
    }
    return result;
}

}  // namespace

outcome api_check_edge_errors(const ENTITY_LIST& edges, ENTITY_LIST& bad_edges, double& worst, double tol,
                              AcisOptions*) {
    return check_gaps<EDGE>(edges, bad_edges, worst, tol, [](const ENTITY* e) { return is_EDGE(e); },
                            [](EDGE* ed, double& gap) {
                                if (!ed->geometry()) return false;   // a point edge: no curve ends
                                // The measuring call returns its failure as an outcome;
                                // check_outcome raises it again so that the bracket in check_gaps
                                // ends the whole run.
                                check_outcome(api_calculate_edge_tolerance(ed, gap));
                                return true;
                            });
}

outcome api_check_vertex_errors(const ENTITY_LIST& vertices, ENTITY_LIST& bad_vertices, double& worst, double tol,
                                AcisOptions*) {
    return check_gaps<VERTEX>(vertices, bad_vertices, worst, tol, [](const ENTITY* e) { return is_VERTEX(e); },
                              [](VERTEX* v, double& gap) {
                                  // Every vertex is measured, also one without edges, which gives
                                  // a gap of 0, so this never answers false.
                                  check_outcome(api_calculate_vertex_tolerance(v, gap));
                                  return true;
                              });
}
