// Face removal (the neighbours grow over the gap, or the body gets a hole) and unhooking
// faces and wire edges into bodies of their own.
#include "kernel/ops_local/local_api.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"

namespace {

// The owning body's transformation (identity when none).
SPAtransf transf_of(const ENTITY* e) {
    BODY* b = get_owning_body(e);
    return b && b->transform() ? b->transform()->transform() : SPAtransf();
}

}  // namespace

// Takes the face out of the topology alone, so no neighbour grows and the body is left with a
// hole. The owning body is looked up before the removal, while the face still leads to it, because
// the cleanup afterwards works on the body. A face without a body is removed without that cleanup.
outcome api_remove_face(FACE* face, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        BODY* body = get_owning_body(face);
        topo_edit::remove_face(face);
        if (body) topo_edit::drop_empty_containers(body);
    API_END
    return result;
}

outcome api_uncover_face(FACE* face, AcisOptions* ao) { return api_remove_face(face, ao); }

// Closes the gap by extending the neighbouring faces, which the defeaturing algorithm does on a
// converted copy of the body. The body itself changes only in the last step, when the checked
// result is applied, so each failure before that leaves it untouched.
outcome api_remove_faces(int num_faces, FACE* faces[], const SPAposition& box_low, const SPAposition& box_high,
                         lop_options* opts, AcisOptions* ao) {
    (void)opts;
    (void)box_low;
    (void)box_high;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        if (num_faces < 1 || !faces) sys_error(kernel_err::BAD_ARGUMENT);
        BODY* body = nullptr;
        for (int i = 0; i < num_faces; ++i) {
            check_live(faces[i]);
            BODY* b = get_owning_body(faces[i]);
            // Faces must all belong to one body, since that one body is converted and rebuilt. A
            // face with no owner or from a second body is refused before any conversion starts.
            if (!b || (body && b != body)) sys_error(kernel_err::BAD_ARGUMENT, faces[i]);
            body = b;
        }
        // The converter has to live until the result is applied: it links each kernel face to its
        // shape, and the same links are used to name the faces to remove, to look for leftovers
        // and to write the result back.
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(body);
        BRepAlgoAPI_Defeaturing df;
        df.SetShape(s);
        for (int i = 0; i < num_faces; ++i) df.AddFaceToRemove(conv.shape_of(faces[i]));
        // The history must be recorded during the build, because the result builder below uses it
        // to relate the new shapes to the old ones.
        df.SetToFillHistory(Standard_True);
        ops_occ::guarded([&] { df.Build(); });
        if (!df.IsDone() || df.HasErrors() || df.Shape().IsNull()) sys_error(kernel_err::API_FAILED, faces[0]);
        if (!ops_occ::valid(df.Shape())) sys_error(kernel_err::API_FAILED, faces[0]);
        // A feature the algorithm could not take away stays (with a warning): that is a failure.
        TopTools_IndexedMapOfShape left;
        TopExp::MapShapes(df.Shape(), TopAbs_FACE, left);
        for (int i = 0; i < num_faces; ++i)
            if (left.Contains(conv.shape_of(faces[i]))) sys_error(kernel_err::API_FAILED, faces[i]);
        occ_result_builder rb(conv);
        rb.apply(body, df.Shape(), df.History());
    API_END
    return result;
}

// Moves the face object itself, with its coedges, into a new body. Its edges and vertices are
// replaced by copies so that neighbours keep the old ones. The coedges are moved to the new edges
// first, then the face leaves its shell, and last the new shell, lump and body are built round it.
// On failure new_body is null.
outcome api_unhook_face(FACE* face, BODY*& new_body, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        BODY* old_body = get_owning_body(face);
        // Every edge and vertex of the face is duplicated for the new body.
        std::unordered_map<VERTEX*, VERTEX*> vmap;
        // The two maps keep the sharing within the face. A cylinder side with a seam has four
        // coedges but three edges and two vertices: the seam's second coedge finds the edge
        // already copied, and both circles and the seam meet at the same new vertices.
        std::unordered_map<EDGE*, EDGE*> emap;
        auto new_vertex = [&](VERTEX* v) -> VERTEX* {
            if (!v) return nullptr;
            auto it = vmap.find(v);
            if (it != vmap.end()) return it->second;
            // A tolerant vertex stays tolerant with its tolerance, as tolerant edges do below; a
            // plain copy would lose the allowed gap.
            VERTEX* nv = is_TVERTEX(v) ? new TVERTEX(new APOINT(v->position()), v->get_tolerance())
                                        : new VERTEX(new APOINT(v->position()));
            vmap[v] = nv;
            return nv;
        };
        std::vector<COEDGE*> cs = topo_edit::face_coedges(face);
        std::vector<EDGE*> olds;
        for (COEDGE* c : cs) {
            EDGE* e = c->edge();
            if (!e) continue;
            EDGE* ne = nullptr;
            auto it = emap.find(e);
            if (it != emap.end()) {
                ne = it->second;
            } else {
                // The curve is rebuilt from its equation, so that old and new edge do not share
                // one CURVE. An edge without geometry gets a copy without geometry, and then no
                // parameter range either.
                CURVE* cu = e->geometry() ? make_curve(e->geometry()->equation()) : nullptr;
                ne = is_TEDGE(e) ? new TEDGE(new_vertex(e->start()), new_vertex(e->end()), cu, e->sense(),
                                             e->get_convexity(), e->get_tolerance())
                                 : new EDGE(new_vertex(e->start()), new_vertex(e->end()), cu, e->sense(),
                                            e->get_convexity());
                SPAinterval r = e->param_range();
                if (cu) ne->set_param_range(&r);
                if (ne->start()) ne->start()->add_edge(ne);
                if (ne->end()) ne->end()->add_edge(ne);
                emap[e] = ne;
                olds.push_back(e);
            }
            // The coedge must leave the old edge before it joins the new one. Once the loop is
            // over, an old edge without a coedge is therefore one that only this face used.
            topo_edit::detach_from_edge(c);
            topo_edit::attach_to_edge(c, ne);
        }
        // Old edges nothing uses any more go (with their vertices when those are left unused).
        for (EDGE* e : olds)
            if (!e->coedge()) e->lose();
        topo_edit::unhook_face(face);
        SHELL* sh = new SHELL(face);
        face->set_shell(sh);
        LUMP* lu = new LUMP(sh);
        sh->set_lump(lu);
        out = new BODY(lu);
        lu->set_body(out);
        // Geometry is held in body coordinates, so the new body needs the old one's transformation
        // for the face to stay where it was in space. An identity is not stored.
        SPAtransf t = old_body && old_body->transform() ? old_body->transform()->transform() : SPAtransf();
        if (!t.identity()) out->set_transform(new TRANSFORM(t));
        if (old_body) topo_edit::drop_empty_containers(old_body);
    API_END
    new_body = result.ok() ? out : nullptr;
    return result;
}

// Cuts one edge out of a wire and gives it a wire and body of its own. What remains is no chain,
// one or two: the existing wire takes the first non-empty chain and a second one gets a new wire
// with the same owner. An edge whose coedge lies in no wire is refused with WRONG_TYPE.
outcome api_unhook_wire_edge(EDGE* edge, BODY*& new_body, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(edge);
        COEDGE* c = edge->coedge();
        WIRE* w = c ? c->wire() : nullptr;
        if (!w) sys_error(kernel_err::WRONG_TYPE, edge);
        // The chain in order, from its first coedge.
        COEDGE* first = w->coedge();
        {
            // The start of an open chain has no previous coedge or points to itself. In a ring
            // there is no such end, and the set stops the walk when it comes back to a coedge
            // already visited.
            std::unordered_set<COEDGE*> seen;
            while (first->previous() && first->previous() != first && seen.insert(first).second) first = first->previous();
        }
        std::vector<COEDGE*> chain;
        {
            std::unordered_set<COEDGE*> seen;
            for (COEDGE* x = first; x && seen.insert(x).second; x = x->next() == x ? nullptr : x->next()) chain.push_back(x);
        }
        // The size test keeps a lone coedge that points to itself from counting as a ring; it then
        // leaves two empty parts.
        const bool ring = chain.size() > 1 && chain.back()->next() == chain.front();
        const auto pos = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), c) - chain.begin());
        std::vector<std::vector<COEDGE*>> parts;
        if (ring) {
            std::vector<COEDGE*> p;
            // A ring opens into a single chain that starts after the removed coedge. With four
            // coedges and pos 1, the order is 2, 3, 0.
            for (std::size_t i = 1; i < chain.size(); ++i) p.push_back(chain[(pos + i) % chain.size()]);
            parts.push_back(p);
        } else {
            // An open chain falls into the parts before and after the edge. With five coedges and
            // pos 2 these are 0, 1 and 3, 4; at either end of the chain one part is empty.
            parts.emplace_back(chain.begin(), chain.begin() + static_cast<long>(pos));
            parts.emplace_back(chain.begin() + static_cast<long>(pos) + 1, chain.end());
        }
        // The edge gets vertices of its own where its neighbours still use them.
        for (VERTEX* v : {edge->start(), edge->end()}) {
            bool shared = false;
            for (auto& p : parts)
                for (COEDGE* x : p)
                    if (x->edge() && (x->edge()->start() == v || x->edge()->end() == v)) shared = true;
            if (!shared) continue;
            VERTEX* nv = new VERTEX(new APOINT(v->position()));
            // Read before set_start, which would make the two ends differ. On a closed edge both
            // ends move to the one new vertex, and the loop stops because the second pass would
            // meet the same old vertex.
            const bool closed = edge->start() == edge->end();
            if (edge->start() == v) edge->set_start(nv);
            if (edge->end() == v || closed) edge->set_end(nv);
            v->delete_edge(edge);
            nv->add_edge(edge);
            // The old vertex stays with the remaining edges, so those that use it are entered with
            // it again after the removed edge has been taken off.
            for (auto& p : parts)
                for (COEDGE* x : p)
                    if (x->edge() && (x->edge()->start() == v || x->edge()->end() == v)) v->add_edge(x->edge());
            if (closed) break;
        }
        // Rebuild the remaining chains.
        ENTITY* owner = w->owner();
        bool reused = false;
        for (auto& p : parts) {
            if (p.empty()) continue;
            for (std::size_t i = 0; i < p.size(); ++i) {
                // Ends point to themselves, the same mark the walks above stop at. For three
                // coedges, previous becomes 0, 0, 1 and next becomes 1, 2, 2.
                p[i]->set_previous(i > 0 ? p[i - 1] : p[i]);
                p[i]->set_next(i + 1 < p.size() ? p[i + 1] : p[i]);
            }
            WIRE* target = w;
            if (reused) {
                target = new WIRE(p.front());
                if (is_BODY(owner)) {
                    target->set_next(nullptr);
                    topo_edit::add_wire(static_cast<BODY*>(owner), target);
                } else if (is_SHELL(owner)) {
                    SHELL* s = static_cast<SHELL*>(owner);
                    target->set_shell(s);
                    target->set_next(s->wire());
                    s->set_wire(target);
                }
            }
            target->set_coedge(p.front());
            for (COEDGE* x : p) x->set_wire(target);
            reused = true;
        }
        if (!reused) {
            // The wire held only this edge: it goes.
            WIRE* head = is_BODY(owner) ? static_cast<BODY*>(owner)->wire()
                                        : (is_SHELL(owner) ? static_cast<SHELL*>(owner)->wire() : nullptr);
            // The wire is unlinked from its owner's list: as the head by moving the head on,
            // otherwise by letting its predecessor skip it.
            if (head == w) {
                if (is_BODY(owner)) static_cast<BODY*>(owner)->set_wire(w->next());
                else static_cast<SHELL*>(owner)->set_wire(w->next());
            } else {
                for (WIRE* x = head; x; x = x->next())
                    if (x->next() == w) {
                        x->set_next(w->next());
                        break;
                    }
            }
            // The links are cleared before the wire is lost, since the coedge lives on in the new
            // wire and the next wire still belongs to the owner.
            w->set_coedge(nullptr);
            w->set_next(nullptr);
            w->lose();
        }
        c->set_next(c);
        c->set_previous(c);
        WIRE* nw = new WIRE(c);
        c->set_wire(nw);
        out = new BODY(nw);
        nw->set_body(out);
        SPAtransf t = transf_of(owner);
        if (!t.identity()) out->set_transform(new TRANSFORM(t));
    API_END
    new_body = result.ok() ? out : nullptr;
    return result;
}
