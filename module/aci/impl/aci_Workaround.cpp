/*
 * Splits an edge at a vertex by rebuilding the topology by hand, and moves a wire hanging directly
 * on a body under a shell. The split cuts the parameter range, gives the far part to a new edge,
 * and adds a new coedge beside each old one before joining the new ones as partners.
 * SplitEdgeAtVertex opens no bracket itself, whereas aci_fix_wire_body_bug does.
 */
#include "aci/impl/aci_Workaround.h"

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

namespace {

// The ends swap as well as change sign, which keeps the interval ascending: [4, 10] becomes [-10,
// -4].
SPAinterval Negated(const SPAinterval& r) { return SPAinterval(-r.end_pt(), -r.start_pt()); }

// Links n into k's loop or wire right before k (before) or right after it. Where k ended an
// open chain on that side (its link pointed at itself), n ends it now.
void InsertBeside(COEDGE* k, COEDGE* n, bool before, bool open) {
    COEDGE* (COEDGE::*away)() const = before ? &COEDGE::previous : &COEDGE::next;
    void (COEDGE::*setAway)(COEDGE*) = before ? &COEDGE::set_previous : &COEDGE::set_next;
    void (COEDGE::*setToward)(COEDGE*) = before ? &COEDGE::set_next : &COEDGE::set_previous;
    // Read before k is relinked, as k's link is overwritten last. In a closed ring of one coedge
    // far is k too, but open is false, so the second branch makes k and n each other's next and
    // previous.
    COEDGE* far = (k->*away)();
    (n->*setToward)(k);
    if (open && far == k) {
        (n->*setAway)(n);
    } else {
        (n->*setAway)(far);
        if (far) (far->*setToward)(n);
    }
    (k->*setAway)(n);
}

}  // namespace

bool aci_Workaround::SplitEdgeAtVertex(EDGE* edge, VERTEX* vertex, ENTITY_LIST* newCoedges) {
    // The partner ring of the new pieces needs at least one coedge.
    if (!edge || !vertex || !edge->coedge() || !edge->geometry()) return false;
    const curve& crv = edge->geometry()->equation();
    SPAposition foot;
    double t = 0.0;
    crv.point_perp(vertex->position(), foot, nullptr, &t);
    // A reversed edge runs against its curve, so its parameter is the negated one: 3 on the curve
    // is -3 on the edge.
    if (edge->sense() == REVERSED) t = -t;

    // Both ranges, the open test and the old end must be read before the edge is shortened. A
    // range of [0, 10] with t = 4 gives [0, 4] for the old edge and [4, 10] for the new piece.
    const SPAinterval r1(edge->start_param(), t);
    const SPAinterval r2(t, edge->end_param());
    const bool open = edge->start() != edge->end();
    const bool tolerant = is_TEDGE(edge);
    VERTEX* oldEnd = edge->end();

    EDGE* piece = tolerant ? new TEDGE(vertex, oldEnd, edge->geometry(), edge->sense(), edge->get_convexity(),
                                       edge->get_tolerance())
                           : new EDGE(vertex, oldEnd, edge->geometry(), edge->sense());
    split_attrib(edge, piece);
    if (oldEnd && oldEnd->edge_linked(edge)) oldEnd->delete_edge(edge);
    edge->backup();
    edge->set_end(vertex);
    // The old edge keeps a range of its own only for the part it still covers.
    edge->set_param_range(&r1);
    if (tolerant) piece->set_param_range(&r2);

    std::vector<COEDGE*> ring;
    edge->coedges(ring);
    std::vector<COEDGE*> made;
    for (COEDGE* k : ring) {
        const bool reversed = k->sense() == REVERSED;
        COEDGE* n = nullptr;
        if (tolerant) {
            // A reversed coedge counts its parameter backwards. With edge ranges [0, 4] and [4,
            // 10], k gets [-4, 0] and n gets [-10, -4], so n comes first, matching its insertion
            // before k.
            const SPAinterval rk = reversed ? Negated(r1) : r1;
            const SPAinterval rn = reversed ? Negated(r2) : r2;
            if (is_TCOEDGE(k)) static_cast<TCOEDGE*>(k)->set_param_range(rk);
            TCOEDGE* tn = new TCOEDGE(nullptr, k->sense());
            tn->set_param_range(rn);
            n = tn;
        } else {
            n = new COEDGE(nullptr, k->sense());
        }
        n->set_edge(piece);
        // A reversed coedge runs through the new piece first.
        InsertBeside(k, n, reversed, open);
        if (k->geometry()) n->set_geometry(k->geometry());
        if (k->loop())
            n->set_loop(k->loop());
        else if (k->wire())
            n->set_wire(k->wire());
        if (newCoedges) newCoedges->add(n);
        split_attrib(k, n);
        made.push_back(n);
    }
    piece->set_coedge(made.front());
    // Each new coedge points to the following one and the last to the first, so three give 0 to 1
    // to 2 to 0. A lone coedge gets no partner.
    if (made.size() > 1)
        for (std::size_t i = 0; i < made.size(); ++i) made[i]->set_partner(made[(i + 1) % made.size()]);
    vertex->backup();
    vertex->set_edge(piece);
    return true;
}

// Does nothing without a wire on the body, so a repeated call is harmless. A body without a lump
// first gets one with an empty shell to hold the wire.
void aci_fix_wire_body_bug(BODY* body) {
    if (!body || !body->wire()) return;
    aci_InModifyBracket([&](outcome&) {
        if (!body->lump()) {
            SHELL* shell = new SHELL(nullptr, nullptr, nullptr);
            LUMP* lump = new LUMP(shell, nullptr);
            body->set_lump(lump);
            lump->set_body(body);
        }
        SHELL* shell = body->lump()->shell();
        WIRE* wire = body->wire();
        shell->set_wire(wire);
        wire->set_shell(shell);
        // Cleared last, once the shell holds the wire, so that the wire has one owner.
        body->set_wire(nullptr);
    });
}
