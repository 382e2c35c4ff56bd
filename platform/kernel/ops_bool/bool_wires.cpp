// Booleans of wire bodies: the wires of tool and blank joined into chains.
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

namespace bool_detail {

// Looks at the body's own wire list first, then at the wire list of each shell in each lump, and
// stops at the first wire found.
bool has_wires(BODY* b) {
    if (b->wire()) return true;
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            if (s->wire()) return true;
    return false;
}

// A body with both faces and wires is neither a wire body nor an empty one, so do_boolean passes
// it by both of those branches and on to the engine.
bool is_wire_body(BODY* b) { return !topo_edit::body_faces(b).size() && has_wires(b); }

bool is_empty_body(BODY* b) { return topo_edit::body_faces(b).empty() && !has_wires(b); }

// The body-level and shell-level wires of a body.
std::vector<WIRE*> all_wires(BODY* b) {
    // The order matters to rechain_wires: the first entry decides where the new wires go, and a
    // lower index wins when a chain could reuse several wires. Shell wires come before body-level
    // ones.
    std::vector<WIRE*> out;
    for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (WIRE* w = s->wire(); w; w = w->next()) out.push_back(w);
    for (WIRE* w = b->wire(); w; w = w->next()) out.push_back(w);
    return out;
}

// Unlinks a wire from its owner's list.
void unhook_wire(WIRE* w) {
    ENTITY* o = w->owner();
    WIRE* head = nullptr;
    if (is_BODY(o)) head = static_cast<BODY*>(o)->wire();
    else if (is_SHELL(o)) head = static_cast<SHELL*>(o)->wire();
    // The head of a list has no predecessor to relink, so the owner's own pointer moves on
    // instead. With an owner that is neither body nor shell, head stays null and only the wire's
    // next link is cleared.
    if (head == w) {
        if (is_BODY(o)) static_cast<BODY*>(o)->set_wire(w->next());
        else if (is_SHELL(o)) static_cast<SHELL*>(o)->set_wire(w->next());
    } else {
        for (WIRE* p = head; p; p = p->next())
            if (p->next() == w) {
                p->set_next(w->next());
                break;
            }
    }
    w->set_next(nullptr);
}

// Joins the wires of the blank (and of the tool, already moved in) into chains: the first wires
// of the blank are reused for the chains that hold their edges.
void rechain_wires(BODY* blank) {
    std::vector<WIRE*> old = all_wires(blank);
    if (old.empty()) return;
    std::vector<EDGE*> edges;
    std::unordered_map<EDGE*, WIRE*> wire_of;
    std::vector<std::vector<COEDGE*>> old_coedges;
    for (WIRE* w : old) {
        old_coedges.push_back(wire_coedges(w));
        for (COEDGE* c : old_coedges.back())
            if (c->edge() && !wire_of.count(c->edge())) {
                wire_of[c->edge()] = w;
                edges.push_back(c->edge());
            }
    }
    // Read while the old wires are still linked, since they are unhooked below.
    ENTITY* home = old.front()->owner();
    // The new chains are built before the old coedges are lost, so the edges have coedges
    // throughout.
    std::vector<WIRE*> fresh = topo_edit::chain_edges(edges, SPAresabs);
    // Old coedges go (the edges stay with the new coedges).
    for (auto& cs : old_coedges)
        for (COEDGE* c : cs) c->lose();
    std::unordered_set<WIRE*> reused;
    for (WIRE* w : old) unhook_wire(w);
    std::vector<WIRE*> result;
    for (WIRE* nw : fresh) {
        // The earliest old wire (the blank's come first) that gave the chain an edge.
        WIRE* keep = nullptr;
        // One past the last index, so the first candidate is taken. With three old wires and a
        // chain whose edges come from the third and then the first, best goes 3, 2, 0 and the
        // first wire is kept.
        std::size_t best = old.size();
        for (COEDGE* c : wire_coedges(nw)) {
            WIRE* o = wire_of[c->edge()];
            // An old wire serves one chain only: when its edges end up in two chains, the second
            // takes another wire or keeps its new one.
            if (!o || reused.count(o)) continue;
            const auto at = static_cast<std::size_t>(std::find(old.begin(), old.end(), o) - old.begin());
            if (at < best) {
                best = at;
                keep = o;
            }
        }
        if (keep) {
            reused.insert(keep);
            keep->set_coedge(nw->coedge());
            // The coedges are walked from nw, so this has to come before its coedge pointer is
            // cleared.
            for (COEDGE* c : wire_coedges(nw)) c->set_wire(keep);
            nw->set_coedge(nullptr);
            nw->lose();
            result.push_back(keep);
        } else {
            result.push_back(nw);
        }
    }
    for (WIRE* w : old)
        if (!reused.count(w)) {
            // Its coedges were lost above, so the pointer is cleared before the wire goes.
            w->set_coedge(nullptr);
            w->lose();
        }
    for (WIRE* w : result) {
        // All chains go to the owner of the first old wire, even those whose edges came from
        // elsewhere. Each is put at the head of the shell's list, which therefore ends up in the
        // reverse order of result.
        if (is_SHELL(home)) {
            SHELL* s = static_cast<SHELL*>(home);
            w->set_shell(s);
            w->set_next(s->wire());
            s->set_wire(w);
        } else {
            w->set_next(nullptr);
            topo_edit::add_wire(blank, w);
        }
    }
}

void unite_wires_in(BODY* tool, BODY* blank) {
    // The contents move before the tool is deleted, and the chaining comes last so that it sees
    // the wires of both. The tool is gone afterwards, so callers must not use it again.
    topo_edit::move_contents(tool, blank);
    check_outcome(api_del_entity(tool));
    rechain_wires(blank);
}

}  // namespace bool_detail
