/*
 * Makes new edges from given ones, either relative to a surface or on a plane fitted to them. With
 * a surface, edges already lying on it are passed through and the others are refitted as splines
 * through their facet points. With a plane, points sampled from the edges give the fit, and each
 * edge's curve is then projected and made into a new edge. Both ways gather results in a local
 * list inside a modify bracket and hand them over only when it succeeded, so a failure leaves the
 * caller's list as it was.
 */
#include "aci/impl/aci_EdgeProjection.h"

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_PlaneFit.h"
#include "aci/impl/aci_Util.h"
#include "app/aio/aio_Streams.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/edge_geom.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace {

// The array holds bare pointers to blocks from mem_Malloc, so clearing it without this loop would
// lose them.
void FreeBlocks(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

void AppendPoint(aci_DynArray<void*>& points, const SPAposition& p) {
    cax_Point* block = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
    *block = cax_Point{p.x(), p.y(), p.z()};
    points.Append(block);
}

// A spline edge through the edge's facet points with its end directions; null when the kernel
// refused (the outcome in result).
EDGE* Refit(EDGE* edge, outcome& result) {
    aci_DynArray<void*> blocks;
    // The value passed scales with the edge: a length of 50 gives 0.3.
    aci_Coedge::GetFacets(edge, 0.006 * aci_Edge::GetLength(edge), blocks, false);
    std::vector<SPAposition> points;
    points.reserve(blocks.Count());
    for (int i = 0; i < blocks.Count(); ++i) {
        const double* p = static_cast<const double*>(blocks[i]);
        points.emplace_back(p[0], p[1], p[2]);
    }
    // The positions are copies, so the blocks can go before the kernel is called.
    FreeBlocks(blocks);
    // The facet points run from the edge's start vertex to its end vertex, and so do the
    // directions the kernel gives for the edge's ends.
    const SPAunit_vector start = edge_start_dir(edge);
    const SPAunit_vector end = edge_end_dir(edge);
    EDGE* made = nullptr;
    result = api_curve_spline(static_cast<int>(points.size()), points.data(), &start, &end, made, TRUE, FALSE);
    return result.ok() ? made : nullptr;
}

}  // namespace

bool aci_ProjectEdgesOnSurface(const ENTITY_LIST& edges, const surface& surf, ENTITY_LIST& out) {
    ENTITY_LIST made;
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        for (ENTITY* e : edges) {
            EDGE* edge = static_cast<EDGE*>(e);
            if (aci_IsEdgeOnSurface(edge, surf)) {
                // The caller's own edge goes into the result, not a copy, so out can mix old and
                // new edges. Adding without the duplicate check keeps one entry per input edge, in
                // input order.
                made.add(edge, false);
                continue;
            }
            EDGE* spline = Refit(edge, r);
            if (!spline) {
                // Refit can also return null with an ok outcome, when the kernel made no edge;
                // API_FAILED then stands in for the missing error number.
                aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
                aci_StoreErrorMessage("Edge could not be projected on surface");
                aci_RaiseApiError();
            }
            made.add(spline, false);
        }
    });
    if (!result.ok()) return false;
    for (ENTITY* e : made) out.add(e, false);
    return true;
}

bool aci_ProjectEdgesToBestFitPlane(const ENTITY_LIST& edges, double x, ENTITY_LIST& out, double* achieved) {
    ENTITY_LIST made;
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        // The list drops duplicates, so a shared vertex weighs once in the fit. Two curved edges
        // meeting at one vertex give 3 vertices and 6 inner points, 9 in all.
        ENTITY_LIST vertices;
        for (ENTITY* e : edges) {
            EDGE* edge = static_cast<EDGE*>(e);
            if (edge->start()) vertices.add(edge->start());
            if (edge->end()) vertices.add(edge->end());
        }
        aci_DynArray<void*> points;
        for (ENTITY* v : vertices) AppendPoint(points, static_cast<VERTEX*>(v)->geometry()->coords());
        for (ENTITY* e : edges) {
            EDGE* edge = static_cast<EDGE*>(e);
            if (!edge->geometry()) continue;
            double a = 0.0, b = 0.0;
            aci_Edge::GetParamRange(edge, &a, &b);
            // Inner points let the bulge of a curve count, not just its ends. For a = 2 and b = 6
            // the parameters are 3, 4 and 5.
            for (double w : {0.25, 0.5, 0.75})
                AppendPoint(points, edge->geometry()->equation().eval_position((1.0 - w) * a + w * b));
        }
        // With no points at all these values stand: the plane z = 0, and 1000 as the achieved
        // tolerance.
        cax_Point centroid{0.0, 0.0, 0.0};
        cax_Vector normal{0.0, 0.0, 1.0};
        double height = 1000.0, radius = -1.0;
        // The fit's verdict does not stop the projection; when it stopped its walk at a point above
        // x, the heights of the remaining points are taken as well, so that the achieved
        // tolerance is the largest height of all.
        if (points.Count() > 0 && !aci_FitPlane(points, &centroid, &normal, x, &height, &radius))
            aci_CheckPlaneFit(points, centroid, normal, 0.0, &height, &radius);
        // Freed before the kernel calls below, because raising an error there would leave the
        // lambda with the blocks still allocated.
        FreeBlocks(points);
        // Written before the projection starts, so the caller gets the tolerance even when a later
        // step fails.
        if (achieved) *achieved = height;
        if (aci_GetDebugFlag() > 0) {
            aio_cout << " Achieved tolerance in plane fit " << height << "\n";
            aio_cout.flush();
        }

        FACE* disk = nullptr;
        r = api_make_planar_disk(SPAposition(centroid.x, centroid.y, centroid.z),
                                 normalise(SPAvector(normal.x, normal.y, normal.z)), 10.0, disk);
        if (!r.ok() || !disk) aci_RaiseApiError();
        // A reference into the disk's geometry, so the disk must live until the last edge is
        // projected. The plane itself is unbounded; the disk's size does not limit the projection.
        const surface& plane = disk->geometry()->equation();
        for (ENTITY* e : edges) {
            EDGE* edge = static_cast<EDGE*>(e);
            double a = 0.0, b = 0.0;
            aci_Edge::GetParamRange(edge, &a, &b);
            curve* projected = nullptr;
            SPAinterval range;
            if (edge->geometry())
                r = api_project_curve_to_surface(edge->geometry()->equation(), SPAinterval(a, b), plane, projected,
                                                 &range);
            // An edge without a curve also ends here: projected is still null while r is ok, which
            // is stored as API_FAILED and fails the whole call.
            if (!r.ok() || !projected) {
                aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
                aci_RaiseApiError();
            }
            EDGE* flat = nullptr;
            // Uses the range the projection returned, not a to b, as the projected curve can have
            // its own parameters.
            r = api_make_edge_from_curve(projected, flat, &range);
            // Deleted before the outcome is tested, so that raising the error below does not leave
            // the curve behind.
            delete projected;
            if (!r.ok() || !flat) {
                aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
                aci_RaiseApiError();
            }
            made.add(flat, false);
        }
        // The disk only carried the plane.
        r = api_del_entity(disk);
    });
    if (!result.ok()) return false;
    for (ENTITY* e : made) out.add(e, false);
    return true;
}
