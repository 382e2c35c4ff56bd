// The Booleans' entry points, the staged Boolean, imprint and slice through Open CASCADE (see
// bool_api.h); the Boolean proper is in bool_run.cpp, the combination of bodies in bool_bodies.cpp.
#include "kernel/ops_bool/bool_api.h"

#include <algorithm>
#include <functional>

#include <BRepAlgoAPI_Section.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/api_bracket.h"
#include "kernel/journal.h"
#include "kernel/geometry.h"
#include "kernel/kernel_attribs.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/ops_bool/bool_internal.h"
#include "kernel/geom/tolerances.h"

using namespace bool_detail;

namespace {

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

}  // namespace

namespace bool_detail {

void check_tool_and_blank(BODY* tool, BODY* blank) {
    check_live(tool);
    check_live(blank);
    if (tool == blank) sys_error(kernel_err::BAD_ARGUMENT, tool);
}

}  // namespace bool_detail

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
