/*
 * Cleans up small edges, faces and slivers, blends or chamfers edges, and splits edges where a
 * tool sheet cuts them. The clean-up functions convert the caller's list, let a worker change the
 * kernel list and rebuild the caller's list from it on success. Blending switches a global kernel
 * option for its duration, and splitting depends on a fixed order: place both bodies, intersect,
 * take the placement off, then split.
 */
#include "aci/impl/aci_caxModelingCleanup.h"

#include <vector>

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeMerge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SmallFaces.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_Transform.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

// The edge of every coedge of the flat list, each once, in list order.
void DistinctEdges(const cax_ENTITY_LIST* coedges, ENTITY_LIST& edges) {
    // Two coedges of the same edge give one entry, since the kernel list ignores an entity it
    // already holds. Entries that are not coedges, and coedges without an edge, are skipped.
    ENTITY_LIST list;
    Acis(coedges, list);
    for (ENTITY* e : list)
        if (e && is_COEDGE(e))
            if (EDGE* edge = static_cast<COEDGE*>(e)->edge()) edges.add(edge);
}

void Rebuild(const ENTITY_LIST& from, cax_ENTITY_LIST* list) {
    cax_ClearEntityList(list);
    Cax(from, list);
}

// Null and identity both count as "no movement", so callers skip applying the transform and also
// skip undoing it.
bool Moves(const cax_Transform* t) { return t && !cax_Transform_Is_Identity(*t); }

}  // namespace

// --- clean-up

int cax_Modeling_RemoveSmallEdges(cax_ENTITY_LIST* coedges, int* count, double* size) {
    aci_CallFrame frame;
    if (!coedges || !count || !size) return 1;
    ENTITY_LIST edges;
    DistinctEdges(coedges, edges);
    if (!aci_RemoveSmallEdges(edges, *count, *size)) return 1;
    // The list came in holding coedges and goes back holding what the worker left in the edge
    // list, so callers must not read its items as coedges afterwards.
    Rebuild(edges, coedges);
    return 0;
}

int cax_Modeling_MergeEdges(cax_ENTITY_LIST* coedges, int chain) {
    aci_CallFrame frame;
    if (!coedges) return 1;
    ENTITY_LIST edges;
    DistinctEdges(coedges, edges);
    if (!aci_MergeEdgeChains(edges, chain != 0)) return 1;
    Rebuild(edges, coedges);
    return 0;
}

int cax_Modeling_RemoveSmallFaces(cax_ENTITY_LIST* faces, int* count, double* size) {
    aci_CallFrame frame;
    if (!faces || !count || !size) return 1;
    ENTITY_LIST list;
    Acis(faces, list);
    if (!aci_RemoveSmallFaces(list, *count, *size)) return 1;
    Rebuild(list, faces);
    return 0;
}

int cax_Modeling_RemoveSlivers(cax_ENTITY_LIST* faces, double* tolerance) {
    aci_CallFrame frame;
    if (!faces || !tolerance) return 1;
    ENTITY_LIST list, slivers;
    Acis(faces, list);
    // Only the picked slivers go to the removal. On success the caller's list is rebuilt from
    // them, so faces that were not picked are no longer in it.
    aci_Face::PickSliver(list, slivers);
    int count = 0;
    if (!aci_RemoveSmallFaces(slivers, count, *tolerance)) return 1;
    Rebuild(slivers, faces);
    return 0;
}

// --- blends and chamfers

int cax_Modeling_BlendEdges(cax_ENTITY_LIST* coedges, double size, int chamfer, int* fallbackUsed) {
    aci_CallFrame frame;
    // Merging is on for the blend's own duration only: the value before comes back after it.
    static option_header* const merge = find_option("merge");
    // The option is looked up once and kept. It may be null, so each use is guarded, and the 0 is
    // a filler that is never written back.
    const int mergeBefore = merge ? merge->count() : 0;
    if (merge) merge->set(1);
    if (fallbackUsed) *fallbackUsed = 0;
    ENTITY_LIST edges;
    DistinctEdges(coedges, edges);

    outcome result;
    // A blend is made in one call. A chamfer is first tried as attributes that are then fixed,
    // both in one bracket, so that they succeed or fail together.
    if (!chamfer) {
        aci_CallFrame blendFrame;
        result = api_blend_edges(edges, size);
    } else {
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bracket.Run([&](outcome& r) {
            // The same size is given for both sides, which makes the chamfer symmetric.
            r = api_set_const_chamfers(edges, size, size, 0.0, 0.0, TRUE, TRUE);
            if (r.ok()) r = api_fix_blends(edges);
        });
        // A second method is tried only after the bracket has failed. The flag says that it was
        // tried, not that it worked; the status tells that. When the first attempt succeeds,
        // result keeps its initial good state and the function returns 0.
        if (bracket.Failed()) {
            if (fallbackUsed) *fallbackUsed = 1;
            aci_CallFrame fallbackFrame;
            result = api_chamfer_edges(edges, size, -1.0);
        }
    }
    if (!result.ok()) aci_StoreAcisError(result.error_number());
    if (merge) merge->set(mergeBefore);
    return result.ok() ? 0 : 1;
}

// --- edges split by a tool sheet

int cax_Modeling_SplitEdgeByShell(cax_BODY* tool, cax_Transform* toolTransform, cax_BODY* body,
                                  cax_ENTITY_LIST* coedges, cax_Transform* bodyTransform) {
    aci_CallFrame frame;
    BODY* sheet = aci_BodyOfHandle(tool);
    BODY* target = aci_BodyOfHandle(body);
    if (!sheet || !target) return 1;

    // One coedge with its intersection points: an array of count pointers, where the array and
    // each point are separate allocations.
    struct Hits {
        COEDGE* coedge;
        cax_Point** points;
        int count;
    };
    // The intersection arrays are released however the bracket is left (an interrupt included).
    struct HitList : std::vector<Hits> {
        ~HitList() {
            for (Hits& h : *this) {
                for (int i = 0; i < h.count; ++i) mem_Free(h.points[i]);
                mem_Free(h.points);
            }
        }
    } hits;
    bool found = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) {
        FACE* face = aci_AnyFace(sheet);
        std::vector<COEDGE*> items;
        for (int i = 0; coedges && coedges->items && i < coedges->count; ++i)
            if (ENTITY* e = coedges->items[i]; e && is_COEDGE(e)) items.push_back(static_cast<COEDGE*>(e));
        // Returning here leaves found false, so the function answers 1 although the bracket itself
        // did not fail.
        if (items.empty() || !face) return;
        if (Moves(toolTransform)) {
            result = aci_ApplyTransform(sheet, toolTransform);
            if (!result.ok()) return;
        }
        if (Moves(bodyTransform)) {
            result = aci_ApplyTransform(target, bodyTransform);
            if (!result.ok()) return;
        }
        // All intersections are collected before the first split, because they need the bodies in
        // their placed position and the splits are made after the placement is gone.
        for (COEDGE* c : items) {
            Hits h{c, nullptr, 0};
            h.points = aci_Edge::IntersectWithFace(c, face, &h.count);
            found = found || h.count > 0;
            hits.push_back(h);
        }
        // Takes the transformation off the target before the hit test, so the body loses its
        // placement even when nothing was cut.
        result = api_remove_transf(target);
        if (!result.ok() || !found) return;
        cax_Transform inverse;
        cax_Transform_FillIdentity(&inverse);
        // The hits were measured on the placed body and must be brought back to its own
        // coordinates. With a body transform that shifts x by 10, a hit at x = 12 becomes x = 2,
        // which lies on the edge as it is now.
        if (Moves(bodyTransform)) cax_Transform_GetInverse(&inverse, *bodyTransform);
        for (Hits& h : hits) {
            if (h.count < 1) continue;
            std::vector<cax_Point> points;
            for (int i = 0; i < h.count; ++i) {
                // Works on a copy; the original stays with the hit list, which releases it.
                cax_Point p = *h.points[i];
                if (Moves(bodyTransform)) cax_Point_Transform(&p, inverse);
                points.push_back(p);
            }
            aci_Edge::SplitAtPoints(h.coedge, points.data(), h.count);
        }
    });
    // Tested before found, which may already be true when a later split or transform step failed.
    if (bracket.Failed()) return 1;
    return found ? 0 : 1;
}
