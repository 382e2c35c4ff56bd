/*
 * Cuts a cell with a face spanned over a closed loop of edges. SplitCellCoverEdges drives the
 * work: it checks the body, has SplitFacesAlongWires turn free wire edges into face coedges, asks
 * FindPatchSurface for a surface to reuse, then joins wire copies of the loop, covers them and
 * cuts the cell with the result. The steps share the caller's coedge array, whose entries are
 * replaced on the way. Imprinting comes before the surface search, since that search reaches the
 * neighbouring faces through coedges that belong to face loops. Failures inside the brackets leave
 * through Abort or a raised kernel error.
 */
#include "acm/impl/acm_Solid.h"

#include <vector>

#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_SplitCells.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Wire.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_Shell.h"
#include "app/aio/aio_Streams.h"
#include "cax/impl/cax_Util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// Never returns, so code after a failed check can rely on the checked value. With a null message
// it raises without storing a text of its own.
[[noreturn]] void Abort(const char* message) {
    if (message) aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

bool Debug2() { return cax_GetDebugFlag() == 2; }

void Say(const char* text) {
    aio_cout << text << "\n";
    aio_cout.flush();
}

BODY* BodyOfCell(CELL3D* cell) { return cell && cell->lump() ? cell->lump()->body() : nullptr; }

// Null for a coedge that belongs to a face loop instead of a wire.
BODY* WireBody(COEDGE* c) {
    WIRE* w = c ? c->wire() : nullptr;
    return w ? w->body() : nullptr;
}

bool Near(const SPAposition& a, const SPAposition& b, double tol) { return (a - b).len() <= tol; }

// The relation code of the position to the face through a temporary point; false when a kernel
// call failed (its message stored).
bool Relate(const SPAposition& p, FACE* face, point_entity_rel& rel) {
    APOINT* point = nullptr;
    if (!api_create_point(p, point).ok() || !point) {
        aci_StoreErrorMessage("failed to create point.");
        return false;
    }
    const outcome r = api_ptent_rel(point, face, rel);
    // Deleted before the outcome is looked at, so the temporary point goes away on both paths.
    api_del_entity(point);
    if (!r.ok()) {
        aci_StoreErrorMessage("failed to establish point in face relationship");
        return false;
    }
    return true;
}

// The first face of the cell to whose boundary both positions relate; null when none (or a
// kernel call failed).
FACE* FindFaceToSplit(CELL3D* cell, const SPAposition& s, const SPAposition& e) {
    // Position on the boundary is required for both ends, so a face that holds one of them in its
    // interior is passed over. When several faces qualify, the first in shell order wins; a caller
    // who needs another one must name it in the faces array.
    for (CSHELL* sh = cell->cshell(); sh; sh = sh->next())
        for (CFACE* cf = sh->cface(); cf; cf = cf->next()) {
            FACE* f = cf->face();
            if (!f) continue;
            point_entity_rel a, b;
            if (!Relate(s, f, a) || !Relate(e, f, b)) return nullptr;
            if (a == point_boundary_entity && b == point_boundary_entity) return f;
        }
    return nullptr;
}

// The edges of the loop's coedges as a kernel list.
void LoopEdges(int n, COEDGE** coedges, ENTITY_LIST& edges) {
    for (int i = 0; i < n; ++i)
        if (coedges[i] && coedges[i]->edge()) edges.add(coedges[i]->edge());
}

// Asks about one parameter direction and goes on to the other only if the first does not wrap.
bool Wraps(const ENTITY_LIST& edges, FACE* face) {
    bool u = false, v = false;
    acm_Face::EdgesWrapPeriod(edges, face, 1, &u);
    if (u) return true;
    acm_Face::EdgesWrapPeriod(edges, face, 0, &v);
    return v;
}

// The unit tangent at the vertex pointing along the edge away from it.
SPAvector TangentAway(EDGE* edge, const SPAposition& at, bool atEnd) {
    const curve& c = edge->geometry()->equation();
    SPAvector t = c.eval_direction(c.param(at));
    // Two independent flips: a reversed edge runs against its curve, and at the edge's end the way
    // back into the edge is against its run. A reversed edge on a curve along +x, taken at its
    // end, goes from +x to -x and back to +x.
    if (edge->sense() == REVERSED) t = -t;
    if (atEnd) t = -t;
    return t;
}

}  // namespace

bool acm_Solid::SplitFacesAlongWires(CELL3D* cell, int n, COEDGE** coedges, FACE** faces) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        const double lintol = cax_Util_Get_LinTol();
        BODY* body = BodyOfCell(cell);
        if (!body || n < 1 || !coedges) aci_RaiseApiError();
        // Per-coedge tables, one entry for every coedge of the loop.
        std::vector<SPAposition> starts(n), ends(n);
        std::vector<FACE*> found(n, nullptr);
        std::vector<bool> pending(n, false);
        for (int i = 0; i < n; ++i) {
            WIRE* wire = coedges[i] ? coedges[i]->wire() : nullptr;
            // A coedge without a wire already lies on a face. Its found entry stays null, which
            // keeps it out of the imprint and of the search below.
            if (!wire || !wire->coedge()) continue;
            starts[i] = wire->coedge()->start_pos();
            ends[i] = wire->coedge()->end_pos();
            FACE* face = faces ? faces[i] : nullptr;
            // A face named by the caller is taken without testing that the ends lie on its
            // boundary.
            if (!face) face = FindFaceToSplit(cell, starts[i], ends[i]);
            if (!face) Abort("failed to find a face to split");
            found[i] = face;
        }
        for (int i = 0; i < n; ++i) {
            if (!found[i]) continue;
            const cax_Point p1{starts[i].x(), starts[i].y(), starts[i].z()};
            const cax_Point p2{ends[i].x(), ends[i].y(), ends[i].z()};
            BODY* tool = nullptr;
            if (!acm_Shell::SplitShellLineBy2Points(found[i], &p1, &p2, nullptr, &tool) || !tool)
                Abort("failed to construct shell tool to split a face of the cell");
            if (Debug2()) {
                aci_WriteEntitySat("before_face_split.sat", aci_GetOwningBody(found[i]));
                aci_WriteEntitySat("shell_tool.sat", tool);
            }
            ENTITY_LIST toolFaces, blankFaces;
            api_get_faces(tool, toolFaces);
            // Only the chosen face is offered as blank, so the tool, which may reach past it, does
            // not mark its neighbours.
            blankFaces.add(found[i]);
            const bool imprinted = acm_Face::SelectiveImprint_NON_CONST(tool, toolFaces, body, blankFaces);
            // The tool is deleted before the imprint's result is judged, so a failed imprint does
            // not keep it.
            if (!api_del_entity(tool).ok()) Abort("failed to delete shell tool");
            if (!imprinted) Abort("failed to split a face of the cell");
            pending[i] = true;
        }
        // The new face coedges, found by their ends.
        int left = 0;
        // Counts the entries still to be replaced; the nested loops below stop as soon as it
        // reaches zero.
        for (bool p : pending) left += p ? 1 : 0;
        for (LUMP* lump = body->lump(); lump && left; lump = lump->next())
            for (SHELL* sh = lump->shell(); sh && left; sh = sh->next()) {
                ENTITY_LIST shellFaces;
                api_get_faces(sh, shellFaces);
                for (ENTITY* fe : shellFaces) {
                    if (!left) break;
                    for (LOOP* loop = static_cast<FACE*>(fe)->loop(); loop && left; loop = loop->next()) {
                        COEDGE* first = loop->start();
                        COEDGE* c = first;
                        // Ends on return to the first coedge, on a null link of an open chain, or
                        // when nothing is left to find.
                        do {
                            if (!c) break;
                            const SPAposition a = c->start_pos(), b = c->end_pos();
                            for (int i = 0; i < n; ++i) {
                                if (!pending[i]) continue;
                                // The face coedge may run either way along the imprinted edge, so
                                // both pairings of the ends count. Only the ends are compared,
                                // within the linear tolerance, not the curve between them.
                                if ((Near(a, starts[i], lintol) && Near(b, ends[i], lintol)) ||
                                    (Near(a, ends[i], lintol) && Near(b, starts[i], lintol))) {
                                    coedges[i] = c;
                                    pending[i] = false;
                                    --left;
                                    // One coedge fills one entry at most, so two pending edges
                                    // with the same ends do not both take it.
                                    break;
                                }
                            }
                            c = c->next();
                        } while (c && c != first && left);
                    }
                }
            }
        if (left) Abort("failed to find all the newly created edges");
    });
    return !bracket.Failed();
}

bool acm_Solid::FindPatchSurface(int n, COEDGE** coedges, FACE** face, bool* exists) {
    aci_EntryHook();
    if (face) *face = nullptr;
    if (exists) *exists = false;
    // A face next to the loop, with the index of the loop edge at which it was first met.
    struct Around {
        FACE* face;
        int index;
    };
    std::vector<Around> around;
    for (int i = 0; i < n; ++i) {
        COEDGE* start = coedges[i];
        // Walks the ring of partner coedges around the edge to gather the faces meeting there. A
        // free wire coedge has no loop and contributes nothing; a null partner ends the walk at an
        // open edge.
        for (COEDGE* c = start; c && c->loop();) {
            FACE* f = c->loop()->face();
            bool seen = false;
            for (const Around& a : around) seen = seen || a.face == f;
            if (f && !seen) around.push_back({f, i});
            c = c->partner();
            if (c == start) break;
        }
    }
    // With fewer than two faces, or with all of them on one surface, the search ends without a
    // candidate and without reporting an existing patch.
    if (around.size() < 2) return true;
    bool allSame = true;
    for (std::size_t k = 1; k < around.size(); ++k)
        allSame = allSame && aci_Face::SameSurface(around[0].face, around[k].face);
    if (allSame) return true;

    ENTITY_LIST edges;
    LoopEdges(n, coedges, edges);
    // A face bounded by exactly the loop.
    for (const Around& a : around) {
        LOOP* loop = a.face->loop();
        // A face with further loops has holes or several boundaries, so it cannot be the plain
        // patch.
        if (!loop || loop->next()) continue;
        int count = 0;
        COEDGE* first = loop->start();
        COEDGE* c = first;
        do {
            if (!c) break;
            if (edges.lookup(c->edge()) >= 0) ++count;
            c = c->next();
        } while (c && c != first);
        // A loop that runs round a periodic direction, such as one circling a cylinder, does not
        // count as enclosing the face.
        if (count == n && !Wraps(edges, a.face)) {
            if (exists) *exists = true;
            return true;
        }
    }
    // The best fit among the analytic surfaces around the loop.
    for (const Around& a : around) {
        if (!a.face->geometry()) continue;
        const surface& surf = a.face->geometry()->equation();
        const int kind = surf.type();
        // Relies on the analytic kinds lying together in the enumeration from plane_type to
        // torus_type; other surfaces are not candidates.
        if (kind < plane_type || kind > torus_type) continue;
        bool fits = true;
        for (int i = 0; i < n && fits; ++i)
            if (i != a.index) fits = coedges[i] && coedges[i]->edge() && aci_IsEdgeOnSurface(coedges[i]->edge(), surf);
        if (fits && (kind == cone_type || kind == torus_type)) fits = !Wraps(edges, a.face);
        if (!fits) continue;
        if (face) *face = a.face;
        if (Debug2()) Say("Best fit surface has been found for N-sided patch.");
        return true;
    }
    return true;
}

bool acm_Solid::CheckLoopSense(int n, COEDGE** coedges, const surface& surf, bool* same) {
    aci_EntryHook();
    if (same) *same = true;
    EDGE* e1 = coedges[0] ? coedges[0]->edge() : nullptr;
    EDGE* e2 = coedges[n - 1] ? coedges[n - 1]->edge() : nullptr;
    const double tol = cax_Util_Get_LinTol();
    bool closes = e1 && e2 && e1->geometry() && e2->geometry();
    SPAposition v;
    if (closes) {
        const SPAposition s1 = e1->start_pos(), t1e = e1->end_pos();
        const SPAposition s2 = e2->start_pos(), t2e = e2->end_pos();
        // Finds the end shared by the first and last edges. The edges' own directions do not
        // matter here, so all four pairings are tried.
        if (Near(s1, s2, tol) || Near(s1, t2e, tol)) v = s1;
        else if (Near(t1e, s2, tol) || Near(t1e, t2e, tol)) v = t1e;
        else closes = false;
    }
    if (!closes) {
        if (Debug2()) Say("\nERROR: coedges of wire body do not form a closed loop.");
        return false;
    }
    const SPAvector t1 = TangentAway(e1, v, !Near(v, e1->start_pos(), tol));
    const SPAvector t2 = TangentAway(e2, v, !Near(v, e2->start_pos(), tol));
    const SPAunit_vector normal = surf.point_normal(v);
    // For a loop turning counterclockwise in the xy plane, the first edge may leave v along +x and
    // the last one lie along +y. Their cross product is +z, which agrees with a +z normal; turned
    // the other way it gives -z. A zero product, as with a single closed edge, counts as agreeing.
    // Only this one corner is judged.
    const bool agrees = (normal % (t1 * t2)) >= 0.0;
    if (same) *same = agrees;
    if (!agrees && Debug2()) Say("edge loop sense is opposite to surface sense");
    return true;
}

bool acm_Solid::SplitCellCoverEdges(CELL3D* cell, int n, COEDGE** coedges, FACE** faces, bool skipImprint) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        BODY* body = BodyOfCell(cell);
        if (!body || n < 1 || !coedges) aci_RaiseApiError();
        // Every entry is checked before the first change, so the later steps can use the edges
        // without testing them again.
        for (int i = 0; i < n; ++i)
            if (!coedges[i] || !coedges[i]->edge()) aci_RaiseApiError();
        if (!aci_CheckBodyIntegrity(body, true)) Abort(nullptr);
        if (!skipImprint && !SplitFacesAlongWires(cell, n, coedges, faces)) Abort("splitting failed");

        FACE* fit = nullptr;
        bool exists = false;
        FindPatchSurface(n, coedges, &fit, &exists);
        if (exists) Abort("the N-sided patch already exists");
        if (fit) {
            bool same = true;
            // Fails only when the first and last edges share no end, which means that the loop is
            // not closed.
            if (!CheckLoopSense(n, coedges, fit->geometry()->equation(), &same))
                Abort("failed to check edge loop sense against surface");
        }
        // Loop coedges on faces are replaced by free wire copies of their edges.
        for (int i = 0; i < n; ++i) {
            // Entries already in a free wire, as when imprinting is skipped, are used directly.
            if (coedges[i]->wire()) continue;
            BODY* copy = aci_Wire::MakeFromCoedge(coedges[i]);
            COEDGE* c = copy && copy->wire() ? copy->wire()->coedge() : nullptr;
            // A wire may hang on the body itself or on the shell of its first lump, so both places
            // are tried.
            if (!c && copy && copy->lump() && copy->lump()->shell() && copy->lump()->shell()->wire())
                c = copy->lump()->shell()->wire()->coedge();
            if (!c) Abort("splitting failed");
            coedges[i] = c;
        }
        // One wire: each wire body united into the next one's.
        BODY* wire = WireBody(coedges[0]);
        outcome last;
        for (int i = 1; i < n && wire; ++i) {
            BODY* next = WireBody(coedges[i]);
            if (!next) {
                wire = nullptr;
                break;
            }
            // Neighbouring entries may already share a wire body, and a body must not be united
            // with itself. For three separate wires A, B and C, A goes into B and then B into C,
            // leaving C as the wire to cover.
            if (next != wire) last = api_unite_wires(wire, next);
            if (!last.ok()) break;
            wire = next;
        }
        if (!wire) Abort("splitting failed");
        if (last.ok() && n >= 5) last = api_clean_body(wire);
        ENTITY_LIST bad;
        if (!last.ok() || !aci_CheckBody(wire, bad, false, 30, false)) {
            // The joined wire is deleted before raising, here and after a failed cover.
            api_del_entity(wire);
            Abort("splitting failed");
        }
        if (Debug2()) aci_WriteEntitySat("wire_to_cover.sat", wire);

        WIRE* toCover = wire->wire();
        if (!toCover && wire->lump() && wire->lump()->shell()) toCover = wire->lump()->shell()->wire();
        FACE* patch = nullptr;
        const surface* surf = fit ? &fit->geometry()->equation() : nullptr;
        // A missing wire is turned into a failed outcome so that it takes the same clean-up path
        // as a failed cover. Without a fitting surface the cover call receives null.
        const outcome covered = toCover ? api_cover_wire(toCover, surf, patch) : outcome(kernel_err::API_FAILED);
        bad.clear();
        if (!covered.ok() || !patch || !patch->geometry() || !aci_CheckBody(wire, bad, false, 30, false)) {
            api_del_entity(wire);
            Abort("splitting failed");
        }
        ENTITY_LIST cells;
        cells.add(cell);
        if (!aci_SplitCellsWithSheet(patch, cells, nullptr, nullptr, 0)) Abort("splitting failed");
        // The wire body goes only after the cut, because the patch that does the cutting was built
        // on its wire.
        api_del_entity(wire);
    });
    return !bracket.Failed();
}
