/*
 * Repairs bodies by replacing short edges with tolerant vertices, removing faces around bad
 * entities, recomputing parameter-space curves and collapsing small faces. The short-edge removal
 * is a full transaction: it sets a rollback mark, works in a bracket, and keeps the result only
 * after checking the tolerances around the replaced edges. The face collapses build on each other,
 * from the vertex-edge distance to the short edges to the tolerant edge or vertex. They can fail
 * after some replacements are already made, so their caller must be ready to roll back.
 */
#include "aci/impl/aci_GeometryCleanup.h"

#include <algorithm>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_FaceRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_OlderForms.h"
#include "aci/impl/aci_RepairOld.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_ValidMesh.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_query.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// Starting value for the minimum search; a measured distance has to be below it to be recorded.
constexpr double kNoDistanceYet = 10000000.0;

// The edges of the entity (a face, a loop's face ...), as the kernel lists them.
std::vector<EDGE*> EdgesOf(ENTITY* entity) {
    // A null entity and a refused query both give an empty result, so callers cannot tell them
    // from an entity without edges.
    ENTITY_LIST list;
    std::vector<EDGE*> out;
    if (!entity || !api_get_edges(entity, list).ok()) return out;
    for (ENTITY* e : list) out.push_back(static_cast<EDGE*>(e));
    return out;
}

int CountEdges(ENTITY* entity) { return static_cast<int>(EdgesOf(entity).size()); }

// Loops, coedges, edges and vertices of the faces lose their back pointers, then their
// valid-mesh marks.
void InvalidateFaceSubEntities(ENTITY_LIST& faces) {
    ENTITY_LIST subs;
    if (!aci_GetFaceSubEntities(faces, subs)) return;
    aci_DeleteWPJAttribsOfList(subs, aci_BackPointer::TypeNumber(), false);
    aci_DeleteWPJAttribsOfList(subs, aci_ValidMesh::TypeNumber(), false);
}

// An empty list is a success without a kernel call, so a collapse with nothing to shorten goes on
// to its next step.
bool ReplaceByTolerantVertices(const ENTITY_LIST& edges) {
    if (edges.iteration_count() == 0) return true;
    ENTITY_LIST made;
    return api_replace_edge_with_tvertex(edges, made).ok();
}

}  // namespace

// Measures the chord, not the curve: a half circle of radius 1 counts as 2, not 3.14.
// aci_CollapseSmallFace compares the curve length instead.
bool aci_IsShortEdge(const EDGE* edge, double limit) {
    if (!edge) return false;
    return (edge->end_pos() - edge->start_pos()).len() <= limit;
}

bool aci_HasToleranceAbove(const ENTITY_LIST& entities, double limit, double& largest, bool progress) {
    if (progress) aci_PostStage(aci_kStageCheckTolerances);
    ENTITY_LIST edges, vertices;
    for (ENTITY* e : entities) {
        if (!e || e->is_deleted()) continue;
        api_get_edges(e, edges);
        api_get_vertices(e, vertices);
    }
    // Whatever the caller had in largest is discarded. With limit 0.01 and tolerances 0.004 and
    // 0.02 the result is 0.02 and true; a tolerance of exactly 0.01 does not exceed the limit.
    // Entities whose tolerance cannot be computed are left out.
    largest = 0.0;
    bool above = false;
    auto take = [&](double t) {
        largest = std::max(largest, t);
        if (t > limit) above = true;
    };
    for (ENTITY* e : edges) {
        double t = 0.0;
        if (api_calculate_edge_tolerance(static_cast<EDGE*>(e), t).ok()) take(t);
    }
    for (ENTITY* v : vertices) {
        double t = 0.0;
        if (api_calculate_vertex_tolerance(static_cast<VERTEX*>(v), t).ok()) take(t);
    }
    return above;
}

bool aci_RemoveSmallEdges(ENTITY_LIST& edges, int& count, double& largest) {
    if (aci_TakesOlderForm(aci_VersionedOperation::RemoveSmallEdges)) return aci_RemoveSmallEdgesOld(edges, count, largest);
    count = 0;
    largest = 0.0;
    const double maxTol = cax_Util_Get_MaxTol();
    // A vertex midway between the ends reaches both with the maximum tolerance up to this
    // distance: at 0.01, ends 0.02 apart are each 0.01 from the middle.
    const double limit = 2.0 * maxTol;
    const int given = edges.iteration_count();
    ENTITY_LIST neighbourhood;
    // Kept apart from the bracket's outcome, because the bracket can succeed although no edge went
    // or a tolerance grew too large.
    bool removed = false;

    aci_CleanDeltaState();
    aci_RollbackMarkStart();
    aci_EnableInterruptState();
    const outcome result = aci_InModifyBracket([&](outcome& res) {
        aci_PostStage(aci_kStageSmallEdges);
        ENTITY_LIST shortEdges;
        for (ENTITY* e : edges) {
            // Anything but a live edge stays as it is and counts as remaining.
            EDGE* edge = e && is_EDGE(e) && !e->is_deleted() ? static_cast<EDGE*>(e) : nullptr;
            if (!edge || !aci_IsShortEdge(edge, limit)) {
                ++count;
                continue;
            }
            // The faces must be collected while the edge still exists; the tolerance check and the
            // mark removal below both need them.
            aci_GetAdjacentEntities(edge, neighbourhood);
            shortEdges.add(edge);
        }
        ENTITY_LIST tvertices;
        if (shortEdges.iteration_count() > 0) {
            aci_CallFrame frame;
            res = api_replace_edge_with_tvertex(shortEdges, tvertices);
        }
        // With 10 edges given, 6 long and 4 short, 3 new tolerant vertices leave 6 + 4 - 3 = 7. A
        // refused replacement leaves all 10.
        count += shortEdges.iteration_count() - (res.ok() ? tvertices.iteration_count() : 0);
        if (!res.ok()) return;
        aci_PollInterrupt();
        removed = count < given;
        if (removed && aci_HasToleranceAbove(neighbourhood, maxTol, largest, false)) removed = false;
    });
    aci_DisableInterruptState();
    // Tested before the outcome, because the rollback brings back all the edges and count must say
    // so.
    if (aci_GetInterruptedState()) {
        count = given;
        aci_RollbackToMarkStart();
        return false;
    }
    if (!removed || !result.ok()) {
        aci_RollbackToMarkStart();
        return false;
    }
    // Reached only when the replacement is kept.
    InvalidateFaceSubEntities(neighbourhood);
    aci_CleanDeltaState();
    return true;
}

bool aci_RemoveInvalidGeometry(aci_BodyWrapper* holder) {
    ENTITY* entity = holder ? holder->body : nullptr;
    if (!entity) return true;
    ENTITY_LIST bad, faces;
    aci_CheckBody(entity, bad, false, 0, false);
    for (ENTITY* e : bad) {
        if (!e || e->is_deleted()) continue;
        if (is_FACE(e)) {
            faces.add(e);
            continue;
        }
        // Faces are searched from the bad entity itself, except that a coedge is represented by
        // its loop.
        ENTITY* around = e;
        if (is_COEDGE(e)) {
            around = static_cast<COEDGE*>(e)->loop();
            if (!around) continue;   // a wire coedge
        } else if (!is_EDGE(e) && !is_VERTEX(e) && !is_LOOP(e)) {
            continue;
        }
        ENTITY_LIST found;
        aci_CallFrame frame;
        if (api_get_faces(around, found).ok()) faces.add(found);
    }
    // Bad entities that lead to no face, such as wire coedges, stay in place and also answer true
    // here.
    if (faces.iteration_count() == 0) return true;
    return aci_RemoveFaces(faces, false);
}

bool aci_ResetPcurves(ENTITY_LIST& entities) {
    aci_EnableInterruptState();
    const outcome result = aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : entities) {
            if (!e || e->is_deleted()) continue;
            // Removal has to come first; in the reverse order the new curves would be the ones
            // dropped. The poll comes after both calls, so an entity is not left between them by
            // it.
            sg_rm_pcurves_from_entity(e, FALSE, TRUE);
            sg_add_pcurves_to_entity(e);
            aci_PollInterrupt();
        }
    });
    aci_DisableInterruptState();
    return result.ok() && !aci_GetInterruptedState();
}

bool aci_AreFacesAcceptable(ENTITY_LIST& faces, int allowedInvalid, double limit, double& largest) {
    bool acceptable = false;
    aci_InModifyBracket([&](outcome&) {
        // With 2 allowed, 3 invalid entities end the test here and largest keeps the caller's
        // value; 2 go on to the tolerance check.
        if (aci_CountInvalidEntities(faces, false) > allowedInvalid) return;
        acceptable = !aci_HasToleranceAbove(faces, limit, largest, false);
    });
    return acceptable;
}

double aci_CharacteristicEdgeLength(ENTITY* entity) {
    std::vector<double> lengths;
    for (EDGE* e : EdgesOf(entity)) lengths.push_back(e->length());
    // An entity without edges has no length to offer.
    if (lengths.empty()) return 0.0;
    std::sort(lengths.begin(), lengths.end());
    const std::size_t n = lengths.size();
    // The indices below need three entries, since n - 3 is unsigned and would wrap. Lengths 3 and
    // 7 give 3.
    if (n < 3) return lengths.front();
    // The longest edge is left out: lengths 1, 2, 5 and 9 give (2 + 5) / 2 = 3.5.
    return 0.5 * (lengths[n - 3] + lengths[n - 2]);
}

// Compares each distinct start vertex of the first loop with each distinct edge. Because running
// is both input and output, a caller can carry one minimum over several faces: 0.5 from an earlier
// face stays unless a smaller distance turns up. A face without a loop succeeds and leaves the
// outputs untouched.
bool aci_MinVertexEdgeDistance(FACE* face, SPAposition& onVertex, SPAposition& onEdge, double& running) {
    LOOP* loop = face ? face->loop() : nullptr;
    if (!loop) return true;
    std::vector<VERTEX*> vertices;
    std::vector<EDGE*> edges;
    std::vector<COEDGE*> ring;
    loop->coedges(ring);
    for (COEDGE* c : ring) {
        if (c->start() && std::find(vertices.begin(), vertices.end(), c->start()) == vertices.end())
            vertices.push_back(c->start());
        if (c->edge() && std::find(edges.begin(), edges.end(), c->edge()) == edges.end()) edges.push_back(c->edge());
    }
    if (running == 0.0) running = kNoDistanceYet;
    for (VERTEX* v : vertices)
        for (EDGE* e : edges) {
            // An edge that meets the vertex is at distance 0 and would always win.
            if (e->start() == v || e->end() == v) continue;
            SPAposition a, b;
            double d = 0.0;
            if (!api_entity_entity_distance(v, e, a, b, d).ok()) return false;
            if (d < running) {
                running = d;
                onVertex = a;
                onEdge = b;
            }
        }
    return true;
}

bool aci_CollapseSmallFace(FACE* face) {
    SPAposition a, b;
    // Zero makes the search start afresh for this face.
    double distance = 0.0;
    if (!aci_MinVertexEdgeDistance(face, a, b, distance)) return false;
    // A 5 by 0.01 rectangle has distance 0.01 and limit 0.02, so its two 0.01 edges are short.
    // Once they are replaced, two edges are left and the face goes to aci_CollapseNarrowFace.
    const double limit = 2.0 * distance;
    const std::vector<EDGE*> edges = EdgesOf(face);
    ENTITY_LIST shortEdges;
    for (EDGE* e : edges)
        if (e->length() <= limit) shortEdges.add(e);
    if (!edges.empty() && shortEdges.iteration_count() == static_cast<int>(edges.size()))
        return aci_CollapseFaceToVertex(face);
    if (!ReplaceByTolerantVertices(shortEdges)) return false;
    // Counted again from the face, because the replacement above has changed its edges.
    const int left = CountEdges(face);
    if (left == 2 || left == 3) return aci_CollapseNarrowFace(face);
    // Short edges may already have been replaced at this point, so false does not mean the face is
    // unchanged.
    return false;
}

bool aci_CollapseNarrowFace(FACE* face) {
    const int n = CountEdges(face);
    // Without edges there is no characteristic length to judge the face by.
    if (n == 0) return false;
    if (n == 2) {
        ENTITY_LIST made;
        return api_replace_face_with_tedge(face, made).ok();
    }
    if (n > 4) return true;
    ENTITY_LIST slivers;
    // A successful call that reports no sliver still counts as failure. For a 5 by 0.01 rectangle
    // the length passed is (0.01 + 5) / 2 = 2.505.
    return api_detect_sliver_faces(face, slivers, aci_CharacteristicEdgeLength(face), TRUE).ok() &&
           slivers.iteration_count() > 0;
}

bool aci_CollapseFaceToVertex(FACE* face) {
    LOOP* loop = face ? face->loop() : nullptr;
    if (!loop) return false;
    std::vector<COEDGE*> ring;
    loop->coedges(ring);
    ENTITY_LIST rest;
    // Skipping the first two coedges leaves a two-sided face for the tolerant-edge step: of four,
    // the edges of the third and fourth are replaced. A loop of two leaves the list empty, which
    // the helper accepts.
    for (std::size_t i = 2; i < ring.size(); ++i)
        if (ring[i]->edge()) rest.add(ring[i]->edge());
    if (!ReplaceByTolerantVertices(rest)) return false;
    ENTITY_LIST tedges;
    if (!api_replace_face_with_tedge(face, tedges).ok()) return false;
    ENTITY_LIST tvertices;
    // Works on the tolerant edges made just above, so the three steps cannot be reordered; a
    // failure here leaves the earlier ones in place.
    return api_replace_edge_with_tvertex(tedges, tvertices).ok();
}
