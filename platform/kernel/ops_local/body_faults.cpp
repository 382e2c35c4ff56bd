// Healing and sorting of the faults the check finds in a body (see body_faults.h).
#include "kernel/ops_local/body_faults.h"

#include <algorithm>
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "kernel/api_bracket.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/occ_sew.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Whether one status the engine's check gives a sub-shape leaves the shape sound. A wire that
// does not close in a face's parameters is sound when it closes in space (the check of the wire
// on its own finds it closed); a face whose wires the check cannot orient for that reason is too.
bool sound_status(TopAbs_ShapeEnum kind, BRepCheck_Status s, bool in_face, bool wire_closed_in_space) {
    switch (s) {
        case BRepCheck_NoError: return true;
        // A geometry off its neighbour by more than the tolerance: the edge mesh follows the
        // curves, and the faces take their boundary from it.
        case BRepCheck_InvalidPointOnCurve:
        case BRepCheck_InvalidPointOnCurveOnSurface:
        case BRepCheck_InvalidPointOnSurface:
        case BRepCheck_InvalidCurveOnSurface:
        case BRepCheck_InvalidCurveOnClosedSurface:
        case BRepCheck_InvalidSameRangeFlag:
        case BRepCheck_InvalidSameParameterFlag:
        case BRepCheck_InvalidToleranceValue: return kind == TopAbs_VERTEX || kind == TopAbs_EDGE;
        case BRepCheck_NotClosed: return kind == TopAbs_WIRE && in_face && wire_closed_in_space;
        case BRepCheck_BadOrientation: return kind == TopAbs_WIRE && in_face;
        case BRepCheck_BadOrientationOfSubshape:
        case BRepCheck_UnorientableShape: return kind == TopAbs_FACE;
        default: return false;
    }
}

bool has_status(const BRepCheck_ListOfStatus& l, BRepCheck_Status s) {
    for (BRepCheck_ListOfStatus::Iterator it(l); it.More(); it.Next())
        if (it.Value() == s) return true;
    return false;
}

// The sub-shapes of the shape the check finds faulty, each with whether all its faults are sound.
std::vector<std::pair<TopoDS_Shape, bool>> sorted_faults(const TopoDS_Shape& shape) {
    std::vector<std::pair<TopoDS_Shape, bool>> out;
    BRepCheck_Analyzer an(shape);
    if (an.IsValid()) return out;
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, all);
    for (int i = 1; i <= all.Extent(); ++i) {
        const Handle(BRepCheck_Result) r = an.Result(all(i));
        if (r.IsNull()) continue;
        const TopAbs_ShapeEnum kind = all(i).ShapeType();
        const bool closed = !has_status(r->Status(), BRepCheck_NotClosed);
        bool faulty = false, sound = true;
        for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next()) {
            if (it.Value() == BRepCheck_NoError) continue;
            faulty = true;
            sound = sound && sound_status(kind, it.Value(), false, closed);
        }
        for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext()) {
            const bool in_face = r->ContextualShape().ShapeType() == TopAbs_FACE;
            for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next()) {
                if (it.Value() == BRepCheck_NoError) continue;
                faulty = true;
                sound = sound && sound_status(kind, it.Value(), in_face, closed);
            }
        }
        if (faulty) out.emplace_back(all(i), sound);
    }
    return out;
}

// Whether the face's only faults are loops closed in space but not in its parameters.
bool only_loops_open_in_parameters(const TopoDS_Face& face) {
    bool any = false;
    for (const auto& [s, sound] : sorted_faults(face)) {
        if (!sound || s.ShapeType() == TopAbs_EDGE || s.ShapeType() == TopAbs_VERTEX) return false;
        any = any || s.ShapeType() == TopAbs_WIRE;
    }
    return any;
}

// How far the face's parameter curves end from the vertices they share, in space.
double loop_gap(const TopoDS_Face& face) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double gap = 0.0;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(ex.Current());
        double a, b;
        const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(edge, face, a, b);
        if (c.IsNull()) continue;
        TopoDS_Vertex first, last;
        TopExp::Vertices(edge, first, last);
        if (first.IsNull() || last.IsNull()) continue;
        const gp_Pnt2d p = c->Value(a), q = c->Value(b);
        gap = std::max(gap, surface->Value(p.X(), p.Y()).Distance(BRep_Tool::Pnt(first)));
        gap = std::max(gap, surface->Value(q.X(), q.Y()).Distance(BRep_Tool::Pnt(last)));
    }
    return gap;
}

// The smallest tolerance, ten times at a step from what the face's vertices and gap ask, up to
// the largest healing gives, with which the face's vertices close its loops; 0 when none does.
// Tried on a copy: the face keeps its shape whatever comes of it.
double closing_vertex_tolerance(const TopoDS_Face& face) {
    double held = 0.0;
    for (TopExp_Explorer vx(face, TopAbs_VERTEX); vx.More(); vx.Next())
        held = std::max(held, BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())));
    BRepBuilderAPI_Copy dup(face);
    const TopoDS_Face trial = TopoDS::Face(dup.Shape());
    BRep_Builder bb;
    for (double t = std::max(2.0 * loop_gap(face), 10.0 * held); t <= hh_max_heal_tolerance; t *= 10.0) {
        for (TopExp_Explorer vx(trial, TopAbs_VERTEX); vx.More(); vx.Next())
            if (BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())) < t) bb.UpdateVertex(TopoDS::Vertex(vx.Current()), t);
        if (BRepCheck_Analyzer(trial).IsValid()) return t;
    }
    return 0.0;
}

// The engine's fixing of the faces (wires reordered, parameter curves moved by a period or
// made again, seams put back) on the faces it makes valid, each tried on a copy first so that a
// face it does not mend stays as it was; the body takes the fixed faces in place of the old.
// The number of faces fixed; touched tells whether the fixing went over the body's own shapes at
// all (it mends them in place as it goes, whether or not the body then takes the result).
int fix_faces(BODY* body, const std::vector<FACE*>& faces, bool& touched) {
    touched = false;
    occ_body_converter conv;
    const TopoDS_Shape shape = conv.to_shape(body, false);
    Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
    int fixed = 0;
    ops_occ::guarded([&] {
        for (FACE* f : faces) {
            const TopoDS_Face face = TopoDS::Face(conv.shape_of(f));
            auto fixer = [&](const TopoDS_Face& on) {
                Handle(ShapeFix_Face) fix = new ShapeFix_Face(on);
                fix->SetPrecision(SPAresabs);
                fix->SetMaxTolerance(hh_max_heal_tolerance);
                return fix;
            };
            Handle(ShapeFix_Face) trial = fixer(TopoDS::Face(BRepBuilderAPI_Copy(face).Shape()));
            trial->Perform();
            if (!BRepCheck_Analyzer(trial->Face()).IsValid()) continue;
            // The context takes the face's and its edges' replacements, which the neighbours
            // then share.
            Handle(ShapeFix_Face) fix = fixer(face);
            touched = true;
            fix->SetContext(context);
            fix->Perform();
            ++fixed;
        }
    });
    if (fixed == 0) return 0;
    const TopoDS_Shape result = ops_occ::guarded([&] { return context->Apply(shape); });
    // A fix that opened the shell is not taken.
    if (ops_occ::guarded([&] { return ops_occ::free_edge_count(result) > ops_occ::free_edge_count(shape); })) return 0;
    occ_result_builder rb(conv);
    rb.apply(body, result, context->History());
    return fixed;
}

// The body's faces the engine's check finds faulty.
std::vector<FACE*> faulty_faces(BODY* body) {
    std::vector<FACE*> out;
    occ_body_converter conv;
    conv.to_shape(body, false);
    for (FACE* f : topo_edit::body_faces(body)) {
        const TopoDS_Shape s = conv.shape_of(f);
        if (!s.IsNull() && !ops_occ::guarded([&] { return BRepCheck_Analyzer(s).IsValid(); })) out.push_back(f);
    }
    return out;
}

}  // namespace

outcome api_heal_body_faults(BODY* body, body_fault_heal& healed) {
    healed = body_fault_heal();
    body_fault_heal found;
    API_BEGIN
        check_live(body);
        const std::vector<FACE*> before = faulty_faces(body);
        found.faces_before = static_cast<int>(before.size());
        // The engine's check goes over every face: it runs again only where the body may have
        // changed since it last ran.
        bool touched = false;
        if (!before.empty()) fix_faces(body, before, touched);
        const std::vector<FACE*> left = touched ? faulty_faces(body) : before;
        found.faces_fixed = std::max(0, found.faces_before - static_cast<int>(left.size()));
        std::vector<std::pair<VERTEX*, double>> raised;
        occ_body_converter conv;
        conv.to_shape(body, false);
        for (FACE* f : left) {
            const TopoDS_Face face = TopoDS::Face(conv.shape_of(f));
            const double t = ops_occ::guarded([&] {
                return only_loops_open_in_parameters(face) ? closing_vertex_tolerance(face) : 0.0;
            });
            if (!(t > 0.0)) continue;
            for (TopExp_Explorer vx(face, TopAbs_VERTEX); vx.More(); vx.Next()) {
                VERTEX* v = static_cast<VERTEX*>(conv.entity_of(vx.Current()));
                if (v && is_VERTEX(v) && v->get_tolerance() < t) raised.emplace_back(v, t);
            }
        }
        std::sort(raised.begin(), raised.end());
        std::vector<std::pair<VERTEX*, double>> once;
        for (std::size_t i = 0; i < raised.size(); ++i) {
            // A vertex two faces raise takes the larger tolerance, once.
            if (i + 1 < raised.size() && raised[i + 1].first == raised[i].first) continue;
            once.push_back(raised[i]);
            ++found.loop_vertices;
            found.loop_tolerance = std::max(found.loop_tolerance, raised[i].second);
        }
        raise_vertex_tolerances(once);
        found.faces_after = static_cast<int>(once.empty() ? left.size() : faulty_faces(body).size());
    API_END
    if (result.ok()) healed = found;
    return result;
}

outcome api_sort_body_faults(BODY* body, ENTITY_LIST& sound, ENTITY_LIST& unsound) {
    API_NOP_BEGIN
        check_live(body);
        ENTITY_LIST bad;
        check_outcome(api_check_entity(body, &bad));
        occ_body_converter conv;
        const TopoDS_Shape shape = conv.to_shape(body, false);
        const auto faults = ops_occ::guarded([&] { return sorted_faults(shape); });
        ENTITY_LIST sound_found, unsound_found;
        bool all_sound = true;
        for (const auto& [s, ok] : faults) {
            all_sound = all_sound && ok;
            if (ENTITY* e = conv.entity_of(s)) (ok ? sound_found : unsound_found).add(e);
        }
        // The check's own list decides what is faulty (its structure checks come before the
        // engine's); the engine's statuses only which of it is sound. The check lists the body
        // itself for a faulty sub-shape that is no entity of ours (a wire): sound when every
        // fault the engine finds is.
        // A shell that does not close bounds no volume, whether the check counts its free edges
        // (a solid's) or not (a sheet's): an edge of a face loop with no partner coedge.
        for (EDGE* e : topo_edit::body_edges(body)) {
            COEDGE* c = e->coedge();
            if (c && c->loop() && !c->partner()) unsound.add(e);
        }
        for (ENTITY* e : bad) {
            if (!e) continue;
            const bool ok = unsound_found.lookup(e) < 0 &&
                            (sound_found.lookup(e) >= 0 || (e == static_cast<ENTITY*>(body) && all_sound));
            if (!ok) unsound.add(e);
            else if (e != static_cast<ENTITY*>(body)) sound.add(e);
        }
    API_NOP_END
    return result;
}
