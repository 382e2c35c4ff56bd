/*
 * Answers questions about a body's topology for callers that hold only flat handles and lists.
 * Each function checks its addresses inside aci_CaxF, lets an aci_ worker or a short walk over
 * lumps and cells find the answer, and converts it with Cax. Some workers run inside a query
 * bracket, with their result carried out in a local variable. The status usually tells whether the
 * question could be asked, but the searches for free edges, tolerances and loops also use 1 for a
 * negative answer. The edge list functions at the end work on lists alone and need no body.
 */
#include "aci/impl/aci_caxBody.h"

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_caxGuard.h"
#include "cax/impl/cax_Transform.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// The entity a body handle holds; null for a null address or an empty handle.
ENTITY* Held(cax_BODY* h) { return h ? static_cast<ENTITY*>(Acis(h)) : nullptr; }

// Gives null for a held entity that is not a body, so the functions that walk lumps answer 1 for
// it. Those that use Held instead pass an entity of any type on to their worker.
BODY* BodyOf(cax_BODY* h) {
    ENTITY* e = Held(h);
    return e && e->identity(0) == BODY_TYPE ? static_cast<BODY*>(e) : nullptr;
}

// One list out of a worker that fills a kernel list from the body.
template <class F>
int ListOut(cax_BODY* body, cax_ENTITY_LIST* out, F&& fill) {
    // The checks come before fill runs, so a bad handle leaves the output untouched. The kernel
    // list lives only for this call and Cax carries its entries over to the caller's list.
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !out) return 1;
        ENTITY_LIST list;
        fill(e, list);
        Cax(list, out);
        return 0;
    });
}

// The lump of the number (1 or less: the first); null past the last lump.
LUMP* NthLump(BODY* body, int number) {
    LUMP* lump = body ? body->lump() : nullptr;
    // With number 3 the loop steps twice, to the third lump. In a body of two lumps the second
    // step makes lump null, which ends the loop and is the result.
    for (int i = 1; lump && i < number; ++i) lump = lump->next();
    return lump;
}

// Cell topology hangs on the lump as an attribute; a null lump is accepted, so the result of
// NthLump can be passed in unchecked.
const ATTRIB_CELL* CellsOf(const LUMP* lump) {
    return lump ? static_cast<const ATTRIB_CELL*>(find_attrib(lump, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE)) : nullptr;
}

}  // namespace

// --- entity lists

int cax_Body_GetCellList(cax_BODY* body, cax_ENTITY_LIST* cells) {
    return ListOut(body, cells, [](ENTITY* e, ENTITY_LIST& l) { aci_GetCellList(e, l); });
}

int cax_Body_GetEdgeList(cax_BODY* body, cax_ENTITY_LIST* edges) {
    return ListOut(body, edges, [](ENTITY* e, ENTITY_LIST& l) { aci_GetEdgeList(e, l); });
}

int cax_Body_GetEdgesOnShells(cax_BODY* body, cax_ENTITY_LIST* coedges) {
    return ListOut(body, coedges, [](ENTITY* e, ENTITY_LIST& l) { aci_GetCoedgesOnShells(e, l); });
}

int cax_Body_GetShellFaces(cax_BODY* body, cax_ENTITY_LIST* faces) {
    return ListOut(body, faces, [](ENTITY* e, ENTITY_LIST& l) { aci_GetShellFaces(e, l); });
}

int cax_Body_GetSolidFaces(cax_BODY* body, cax_ENTITY_LIST* faces) {
    return ListOut(body, faces, [](ENTITY* e, ENTITY_LIST& l) { aci_GetSolidFaces(e, l); });
}

int cax_Body_GetWireCoedges(cax_BODY* body, cax_ENTITY_LIST* coedges) {
    return ListOut(body, coedges, [](ENTITY* e, ENTITY_LIST& l) { aci_GetWireCoedges(e, l); });
}

int cax_Body_GetVertices(cax_BODY* body, cax_ENTITY_LIST* vertices) {
    return ListOut(body, vertices, [](ENTITY* e, ENTITY_LIST& l) { aci_GetVertices(e, l); });
}

int cax_Body_Traverse(cax_BODY* body, cax_ENTITY_LIST* faces, cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* vertices) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        // All four addresses are checked before the traversal, so one missing output refuses the
        // whole call and no list is delivered alone.
        if (!e || !faces || !coedges || !vertices) return 1;
        ENTITY_LIST f, c, v;
        aci_TraverseBody(e, f, c, v);
        Cax(f, faces);
        Cax(c, coedges);
        Cax(v, vertices);
        return 0;
    });
}

int cax_Body_GetCoedgesOnSolids(cax_BODY* body, cax_ENTITY_LIST* coedges) {
    return aci_CaxF([&] {
        // The worker takes a BODY and not any entity, so this one cannot go through ListOut, which
        // hands over the entity as held.
        BODY* b = BodyOf(body);
        if (!b || !coedges) return 1;
        ENTITY_LIST list;
        aci_GetCoedgesOnSolids(b, list);
        Cax(list, coedges);
        return 0;
    });
}

int cax_Body_GetFreeEdgeList(cax_BODY* body, cax_ENTITY_LIST* coedges) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !coedges) return 1;
        ENTITY_LIST list;
        // Starts as false, so a worker that does not get to its answer inside the bracket counts
        // as nothing found.
        bool found = false;
        aci_InQueryBracket([&](outcome&) { found = aci_GetFreeEdgeList(e, list); });
        Cax(list, coedges);
        return found ? 0 : 1;
    });
}

int cax_Body_GetTolerantEntityList(cax_BODY* body, cax_ENTITY_LIST* entities) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !entities) return 1;
        ENTITY_LIST list;
        aci_InQueryBracket([&](outcome&) { aci_GetTolerantEntityList(e, list); });
        Cax(list, entities);
        return 0;
    });
}

int cax_Body_GetTolerantToValueEntityList(cax_BODY* body, double tolerance, cax_ENTITY_LIST* entities, int skipSoft) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !entities) return 1;
        ENTITY_LIST list;
        bool found = false;
        aci_InQueryBracket([&](outcome&) {
            found = aci_GetEntitiesAboveTolerance(e, tolerance, list, cax_IntToBool(skipSoft));
        });
        Cax(list, entities);
        return found ? 0 : 1;
    });
}

int cax_Body_GetShortEdgeEntityList(cax_ENTITY_LIST* coedges, double limit, cax_ENTITY_LIST* shortCoedges) {
    return aci_CaxF([&] {
        // Missing item arrays are refused only when there is something to read: an empty input
        // list may come with null items and gives count 0.
        if (!coedges || !shortCoedges || (coedges->count > 0 && (!coedges->items || !shortCoedges->items)))
            return 1;
        int n = 0;
        aci_InQueryBracket([&](outcome&) {
            for (int i = 0; i < coedges->count; ++i) {
                ENTITY* c = coedges->items[i];
                // n never runs ahead of i, so the hits are packed at the front and fit an array of
                // the input's size. With lengths 2, 5 and 3 and a limit of 3, only the first is
                // kept and the count is 1, as a length equal to the limit does not pass. Null
                // entries are skipped before GetLength is called.
                if (c && aci_Edge::GetLength(c) < limit) shortCoedges->items[n++] = c;
            }
        });
        // Set after the loop, so the loop bound stays right even when the same list is given as
        // input and output.
        shortCoedges->count = n;
        return 0;
    });
}

// --- counts and single entities

int cax_Body_CountEntities(cax_BODY* body, int* vertices, int* coedges, int* faces, int* cells) {
    return aci_CaxF([&] {
        // Counted into locals that start at zero, so every output gets a value even without a
        // body, and each output address may be null on its own.
        int v = 0, c = 0, f = 0, k = 0;
        if (ENTITY* e = Held(body)) aci_CountEntities(e, &v, &c, &f, &k);
        if (vertices) *vertices = v;
        if (coedges) *coedges = c;
        if (faces) *faces = f;
        if (cells) *cells = k;
        return 0;
    });
}

int cax_Body_CountLumps(cax_BODY* body, int* count) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !count) return 1;
        int n = 0;
        for (LUMP* l = b->lump(); l; l = l->next()) ++n;
        *count = n;
        return 0;
    });
}

int cax_Body_GetCellCountInLump(cax_BODY* body, int lump, int* count) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !count) return 1;
        int n = 0;
        // A lump past the end and a lump without the attribute both arrive here as null and leave
        // n at 0.
        if (const ATTRIB_CELL* a = CellsOf(NthLump(b, lump)))
            for (CELL* c = a->cell(); c; c = c->next())
                if (c->identity(2) == CELL3D_TYPE) ++n;
        *count = n;
        return 0;
    });
}

int cax_Body_GetFirstCellInLump(cax_BODY* body, int lump, cax_CELL* cell) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !cell) return 1;
        // Unlike in the count above, a missing lump or attribute is a failure here, as there is no
        // cell to hand out.
        if (const ATTRIB_CELL* a = CellsOf(NthLump(b, lump)))
            for (CELL* c = a->cell(); c; c = c->next())
                if (c->identity(2) == CELL3D_TYPE) {
                    *cell = Cax(static_cast<CELL3D*>(c));
                    return 0;
                }
        return 1;
    });
}

int cax_Body_GetNumberOfVertices(cax_BODY* body, int* count) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !count) return 1;
        *count = aci_GetNumberOfVertices(e);
        return 0;
    });
}

int cax_Body_GetNumberOfCells(cax_BODY* body, int* count) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !count) return 1;
        *count = aci_GetNumberOfCells(e);
        return 0;
    });
}

int cax_Body_AnyCoedge(cax_BODY* body, cax_COEDGE* coedge) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        // Status 1 is kept for a missing body or output. A body without coedges answers 0, so the
        // caller has to look at the handle itself.
        if (!b || !coedge) return 1;
        *coedge = Cax(aci_AnyCoedge(b));
        return 0;
    });
}

int cax_Body_AnyFace(cax_BODY* body, cax_FACE* face) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !face) return 1;
        *face = Cax(aci_AnyFace(b));
        return 0;
    });
}

// --- kinds

int cax_Body_GetDimensionType(cax_BODY* body, int* mask) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !mask) return 1;
        *mask = aci_GetDimensionMask(e);
        return 0;
    });
}

int cax_Body_ValidateType(int mask, int* type) {
    return aci_CaxF([&] {
        // In two's complement -1 has every bit set and would look like several kinds at once, so
        // negative masks are sorted out before aci_DimensionTypeFromMask sees them.
        if (!type) return 1;
        // A negative mask stands for an entity that is not a body: no bit of a body's kind.
        *type = mask < 0 ? 3 : aci_DimensionTypeFromMask(mask);
        return 0;
    });
}

int cax_Body_IsPlanar(cax_BODY* body, double tolerance, int* planar) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !planar) return 1;
        // Needed only as arguments of the placement test: the flag and both transforms are
        // dropped, and the return value alone gives the answer.
        bool placed = false;
        cax_Transform rotation{}, shift{};
        cax_Transform_FillIdentity(&rotation);
        cax_Transform_FillIdentity(&shift);
        *planar = cax_BoolToInt(aci_GetPlanarPlacement(b, tolerance, &placed, &rotation, &shift));
        return 0;
    });
}

// --- edge lists

int cax_Body_EntityListLookup(cax_ENTITY_LIST* first, cax_ENTITY_LIST* second) {
    return aci_CaxF([&] {
        if (!first || !second) return 1;
        ENTITY_LIST a, b;
        Acis(first, a);
        Acis(second, b);
        // Comparing the counts first makes the one-way search below enough when no entity is
        // listed twice. For a = {e1, e2} and b = {e1} every entity of b is found in a, and only
        // the counts show the difference.
        if (a.iteration_count() != b.iteration_count()) return 1;
        for (ENTITY* e : b)
            if (!aci_ListContains(a, e)) return 1;
        return 0;
    });
}

int cax_Body_FindValidLoop(cax_ENTITY_LIST* edges, cax_ENTITY_LIST* loop, int* tolerant) {
    return aci_CaxF([&] {
        if (!edges || !loop || !tolerant) return 1;
        ENTITY_LIST candidates, found, noFaces;
        Acis(edges, candidates);
        bool tol = false;
        // An empty input never reaches FindValidLoop: the loop comes back empty, tolerant is 0 and
        // the status is 1.
        const bool closed = !candidates.empty() && FindValidLoop(candidates, found, noFaces, tol);
        Cax(found, loop);
        *tolerant = cax_BoolToInt(tol);
        return closed ? 0 : 1;
    });
}

int cax_Body_FindNumLoops(cax_ENTITY_LIST* edges, int* count) {
    return aci_CaxF([&] {
        if (!edges || !count) return 1;
        ENTITY_LIST candidates;
        Acis(edges, candidates);
        int n = 0;
        // The count is written before the status is chosen, so with status 1 the caller still gets
        // the value the worker left in n.
        const bool ok = aci_FindNumLoops(candidates, n);
        *count = n;
        return ok ? 0 : 1;
    });
}
