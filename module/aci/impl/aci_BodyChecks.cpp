/*
 * Answers questions about a body by asking the kernel or by walking its topology. Checks run by
 * the kernel have their reports turned into a bool or a count; topology questions start from
 * aci_TraverseBody, the solid faces' list or the lumps and pick out members. aci_DiscretizeEdges
 * is the largest piece: it samples one coedge per edge through Facets, coarsens the sampling when
 * there are too many points, and packs the result into three arrays owned by the caller.
 */
#include "aci/impl/aci_BodyChecks.h"

#include <memory>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Types.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_start.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

bool aci_HasOverlappingVertices(ENTITY* entity) {
    if (!entity) return false;
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    insanity_list* list = nullptr;
    outcome result(0);
    {
        // The raised check level is confined to these braces, so it covers the kernel check but
        // not the reading of its report.
        aci_PushedOption level("check_level", 10);
        result = api_check_entity(entity, list);
    }
    // Takes over the list the kernel allocated, so it is freed on return even when the check
    // failed.
    std::unique_ptr<insanity_list> owned(list);
    return result.ok() && owned && owned->exist(spaacis_insanity_errmod, 56);
}

bool aci_HasFaceFaceIntersections(ENTITY* entity) {
    if (!entity) return false;
    bool found = false;
    aci_InQueryBracket([&](outcome& result) {
        ENTITY_LIST faces;
        logical clash = FALSE;
        result = api_check_entity_ff_ints(entity, &faces, clash, get_debug_file_ptr(), nullptr);
        found = result.ok() && clash;
        // Only a proven clash ends here. After a failed check, as after a clean one, the faces are
        // examined one at a time.
        if (found) return;
        ENTITY_LIST each;
        aci_GetSolidFaces(entity, each);
        aci_GetShellFaces(entity, each);
        for (ENTITY* f = each.first(); f && !found; f = each.next()) found = aci_FaceCheckHasStatus3(static_cast<FACE*>(f));
    });
    return found;
}

bool aci_AreCellsValid(ENTITY* entity) {
    ENTITY_LIST faces;
    return !aci_FindBadCells(entity, faces);
}

int aci_CountInvalidEntities(ENTITY_LIST& faces, bool progress) {
    if (progress) aci_PostStage(12);
    // One member that is not a face voids the whole count, so the list is screened before the
    // first check.
    for (ENTITY* e = faces.first(); e; e = faces.next())
        if (!is_FACE(e)) return 0;
    ENTITY_LIST bad;
    for (ENTITY* f = faces.first(); f; f = faces.next()) aci_CollectIfInvalid(f, bad);
    int count = bad.count();
    ENTITY_LIST subs, badSubs;
    if (aci_GetFaceSubEntities(faces, subs)) {
        // An edge or vertex shared by several faces counts once, because the lists hold no
        // duplicates: 2 faulty faces sharing 1 faulty edge give 3.
        for (ENTITY* e = subs.first(); e; e = subs.next()) aci_CollectIfInvalid(e, badSubs);
        count += badSubs.count();
    }
    return count;
}

bool aci_GetFreeEdgeList(ENTITY* entity, ENTITY_LIST& list) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(entity, faces, coedges, vertices);
    for (ENTITY* e = coedges.first(); e; e = coedges.next()) {
        const COEDGE* c = static_cast<COEDGE*>(e);
        if (!c->loop() || !c->partner()) list.add(e);
    }
    return list.count() > 0;
}

bool aci_IsMixedDimensionBody(BODY* body) { return aci_DimensionTypeFromMask(aci_GetDimensionMask(body)) == 4; }

int cax_Body_GetBodyType(cax_BODY* body, int* type) {
    aci_CallFrame frame;
    const int t = aci_GetBodyType(body ? static_cast<ENTITY*>(Acis(body)) : nullptr);
    if (type) *type = t;
    return 0;
}

COEDGE* aci_CommonCoedge(VERTEX* a, VERTEX* b) {
    if (!a || !b) return nullptr;
    aci_CallFrame frame;
    ENTITY_LIST edges;
    api_q_edges_around_vertex(a, &edges);
    for (ENTITY* e = edges.first(); e; e = edges.next()) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (edge->start() != b && edge->end() != b) continue;
        COEDGE* first = edge->coedge();
        COEDGE* c = first;
        // Walks the ring of partner coedges round the edge. A free edge has no partner, so the
        // walk may end in null instead of coming back to first. Partners can run in opposite
        // directions, so one may start at a where its neighbour starts at b.
        do {
            if (!c) break;
            if (c->start() == a) return c;
            c = c->partner();
        } while (c != first);
    }
    return nullptr;
}

COEDGE* aci_AnyCoedge(BODY* body) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    return static_cast<COEDGE*>(coedges.first());
}

FACE* aci_AnyFace(BODY* body) {
    if (!body) return nullptr;
    for (LUMP* l = body->lump(); l; l = l->next())
        if (SHELL* s = l->shell()) return s->face();
    return nullptr;
}

void aci_GetCoedgesOnSolids(BODY* body, ENTITY_LIST& coedges) {
    ENTITY_LIST faces;
    aci_GetSolidFaces(body, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        for (LOOP* l = static_cast<FACE*>(f)->loop(); l; l = l->next())
            if (l->start()) coedges.add(l->start());
}

namespace {

void FreePoints(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

// The coedge's facet points at the tolerance, in its direction (the list is refilled).
void Facets(COEDGE* coedge, double tol, aci_DynArray<void*>& points) {
    FreePoints(points);
    aci_Coedge::GetFacets(coedge, tol, points, coedge->sense() == REVERSED);
}

}  // namespace

void aci_DiscretizeEdges(ENTITY* entity, int* edgeCount, int* pointCount, COEDGE*** coedges, int** counts,
                         double** coords) {
    *edgeCount = 0;
    *pointCount = 0;
    *coedges = nullptr;
    *counts = nullptr;
    *coords = nullptr;
    BODY* body = entity ? (is_BODY(entity) ? static_cast<BODY*>(entity) : aci_GetOwningBody(entity)) : nullptr;
    if (!body) return;
    ENTITY_LIST edges;
    aci_GetEdgeList(body, edges);
    const int n = edges.count();
    if (n == 0) return;
    // 600 reals are 200 points of 3 coordinates for each edge, but pooled: an edge with more
    // points can use what shorter ones left.
    const std::size_t room = 600u * static_cast<std::size_t>(n);
    *coedges = static_cast<COEDGE**>(mem_Malloc(sizeof(COEDGE*) * static_cast<std::size_t>(n)));
    *counts = static_cast<int*>(mem_Malloc(sizeof(int) * static_cast<std::size_t>(n)));
    *coords = static_cast<double*>(mem_Malloc(sizeof(double) * room));
    if (!*coedges || !*counts || !*coords) {
        mem_Free(*coedges);
        mem_Free(*counts);
        mem_Free(*coords);
        *coedges = nullptr;
        *counts = nullptr;
        *coords = nullptr;
        aci_StoreAcisError(kernel_err::NO_MEMORY);
        return;
    }
    aci_DynArray<void*> points;
    for (ENTITY* e = edges.first(); e; e = edges.next()) {
        EDGE* edge = static_cast<EDGE*>(e);
        COEDGE* coedge = edge->coedge();
        if (!coedge) continue;
        double tol = 0.0006 * aci_Edge::GetLength(edge);
        Facets(coedge, tol, points);
        int m = points.Count();
        while (m > 200) {
            // Doubling the tolerance coarsens the polyline. Counts of 900, 450, 230 and 120 would
            // stop at 8 times the first tolerance; a retry that gives no fewer points than before
            // also ends the loop, so the count may stay above 200.
            tol *= 2.0;
            aci_DynArray<void*> next;
            aci_Coedge::GetFacets(coedge, tol, next, coedge->sense() == REVERSED);
            const int fewer = next.Count();
            FreePoints(points);
            points = next;   // the last attempt stands
            // The point blocks now belong to points; clearing drops only the pointers, as freeing
            // the blocks takes FreePoints.
            next.Clear();
            if (fewer >= m) {
                m = fewer;
                break;
            }
            m = fewer;
        }
        if (m == 0) {
            aci_StoreErrorMessage("A single vertex loop was returned");
            continue;
        }
        const std::size_t total = static_cast<std::size_t>(*pointCount + m);
        // With 2 edges the room is 1200 reals: after 120 points, another 300 would make 420 points
        // or 1260 reals, so the loop stops with the first edge stored. The counts are running
        // totals: edges of 5 and 7 points give 5 and 12.
        if (3 * total > room) {
            aci_StoreErrorMessage("Too many coordinates for size of coords array.");
            break;
        }
        (*coedges)[*edgeCount] = coedge;
        (*counts)[*edgeCount] = static_cast<int>(total);
        for (int i = 0; i < m; ++i) {
            const cax_Point* p = static_cast<const cax_Point*>(points[i]);
            double* out = *coords + 3 * (*pointCount + i);
            out[0] = p->x;
            out[1] = p->y;
            out[2] = p->z;
        }
        *pointCount += m;
        ++*edgeCount;
    }
    FreePoints(points);
}
