// The combination of bodies and edges (see bool_api.h): bodies combined and separated, wire
// bodies united, and edges joined into one wire body or combined into one edge.
#include "kernel/ops_bool/bool_api.h"

#include <algorithm>
#include <functional>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/ops_bool/bool_internal.h"
#include "kernel/geom/tolerances.h"

using namespace bool_detail;

// Moves first, deletes second: the lumps and wires must already belong to `to` when `from` goes,
// or they would be deleted with it.
outcome api_combine_body(BODY* from, BODY* to, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(from);
        check_live(to);
        // A body combined with itself would be emptied into itself and then deleted, so the call
        // is refused before anything moves.
        if (from == to) sys_error(kernel_err::BAD_ARGUMENT, from);
        topo_edit::move_contents(from, to);
        check_outcome(api_del_entity(from));
    API_END
    return result;
}

// Keeps the first lump in `body`, or the first wire when there is no lump, and gives every other
// piece a new body. Two lumps and one wire give three bodies; two wires alone give two; an empty
// body comes back as the single entry.
outcome api_separate_body(BODY* body, int& num_bodies, BODY**& bodies, AcisOptions* ao) {
    // Declared outside the bracket because the array is filled from it after the bracket has
    // closed.
    std::vector<BODY*> made;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        made.push_back(body);
        SPAtransf t;
        if (body->transform()) t = body->transform()->transform();
        // Each new body gets its own TRANSFORM with the value of the original's, so a piece keeps
        // its place in space when it changes owner.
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
            // Cuts the chain after the first lump; the rest is then reachable only through `l`.
            first->set_next(nullptr);
            while (l) {
                // The successor is read before the link is cleared, otherwise the walk would end
                // at the first lump moved.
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
        // After a failure the new bodies are rolled back, so no pointer to them may reach the
        // caller.
        num_bodies = 0;
        bodies = nullptr;
    }
    return result;
}

outcome api_unite_wires(BODY* tool, BODY* blank, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_tool_and_blank(tool, blank);
        // A single face in either body refuses the call, before any wire is touched.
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
            // An edge that has a coedge, or shares an end vertex with another edge, is copied so
            // that chaining leaves its present owner alone. A free edge is not copied and becomes
            // part of the new body itself.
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
            // Each wire is detached from any neighbour before it is added, so that it goes in
            // singly.
            w->set_next(nullptr);
            topo_edit::add_wire(out, w);
        }
    API_END
    body = result.ok() ? out : nullptr;
    return result;
}

// Turns both edges into B-splines running the same way, checks the joint and joins them into one
// curve for a new edge.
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
        // r1 and r2 say which curve to reverse. With edge1 from x=0 to x=1 and edge2 from x=2 to
        // x=1, the two ends meet, so r2 is set and the result runs from 0 to 2. The first match
        // wins: edges that meet at both ends are joined at edge1's end if edge2 starts there.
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
        // BRep_Tool::Curve ignores the edge's orientation, so a reversed edge flips the request:
        // reversed and asked to be reversed cancel out, and the curve stays as it is.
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
            // The cross product of the unit tangents is the sine of the angle between them: 1 at a
            // square corner, 0 on a smooth joint. It is also 0 where the path doubles back on
            // itself, which the dot product catches. Zero-length tangents are tested first because
            // they cannot be normalised. Only directions count, so the speeds may differ.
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
        // The tolerance is the one the ends were matched with above. The last argument puts c2
        // after c1 when it would fit at either end, as with edges that close a ring.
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
