// Faceting of a coedge's edge: the polyline of its curve between two parameters, with the
// points and parameters copied out, and the display mesh of a wire edge.
#include <algorithm>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_CoedgeInternal.h"
#include "aci/impl/aci_Edge.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_Util.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

using aci_coedge::CurveOf;

// --- facets -----------------------------------------------------------------------------------------

cax_DisplayMesh* aci_Coedge::FacetCurveRange(const ENTITY* entity, double from, double to, double tol,
                                             aci_DynArray<void*>* points, aci_DynArray<double>* params,
                                             bool* reachedEnd) {
    const EDGE* edge = ToEdge(entity);
    const curve* crv = CurveOf(edge);
    if (reachedEnd) *reachedEnd = true;
    if (!crv) {
        if (reachedEnd) *reachedEnd = false;
        return nullptr;
    }
    // An edge shorter than ten times the linear tolerance is not facetted at all: the bracket
    // returns at once, ok stays false and the two-point branch below takes over.
    const bool shortEdge = 10.0 * cax_Util_Get_LinTol() > aci_Edge::GetLength(edge);
    // The linear tolerance is the floor for the chordal request, so a caller passing zero still
    // gets a usable value.
    tol = std::max(tol, cax_Util_Get_LinTol());

    std::vector<SPAposition> pts;
    std::vector<double> prm;
    int n = 0;
    bool ok = false;
    bool truncated = false;
    aci_InQueryBracket([&](outcome& result) {
        if (shortEdge) return;
        int capacity = 500;
        int previous = 500;
        for (;;) {
            pts.assign(static_cast<std::size_t>(capacity), SPAposition());
            prm.assign(static_cast<std::size_t>(capacity), 0.0);
            result = api_facet_curve(*crv, from, to, tol, capacity, n, pts.data(), prm.data());
            if (!result.ok()) break;
            // This must be worked out before previous is updated, since it asks whether the count
            // grew since the last call. A first answer of 1200 points gives a retry with room for
            // 1800. The loop ends when the points fit, when the count stops growing or when it
            // reaches 5000; an answer of 6000 to the first call therefore leaves 500 points.
            const bool again = n > capacity && n < 5000 && n > previous;
            if (n > capacity) {
                previous = n;
                capacity = static_cast<int>(1.5 * n);
            }
            if (!again) break;
        }
        ok = result.ok();
        // Past the retry limit the kernel may report more points than the arrays of the last call
        // hold: only those are read, and the polyline is truncated there (it does not reach the
        // end).
        if (n > static_cast<int>(pts.size())) {
            n = static_cast<int>(pts.size());
            truncated = true;
        }
    });

    // The block is raw memory until cax_DisplayMesh_Init has run, so both branches below
    // initialise it before their first addPoint, which may delete it.
    cax_DisplayMesh* mesh = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    if (!mesh) nex_ThrowOutOfMemory(__FILE__, __LINE__);
    // Called once the mesh is initialised: when memory runs out the mesh is released, not lost.
    auto addPoint = [&](const SPAposition& p, double t) {
        if (points) {
            double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
            if (block) {
                block[0] = p.x();
                block[1] = p.y();
                block[2] = p.z();
            }
            // A block joins the caller's list only if Append succeeds; otherwise it is freed here.
            // Blocks appended earlier stay in the list and belong to the caller.
            if (!block || !points->Append(block)) {
                mem_Free(block);
                cax_DisplayMesh_Delete(mesh);
                nex_ThrowOutOfMemory(__FILE__, __LINE__);
            }
        }
        if (params && !params->Append(t)) {
            cax_DisplayMesh_Delete(mesh);
            nex_ThrowOutOfMemory(__FILE__, __LINE__);
        }
    };
    const double zero[3] = {0.0, 0.0, 0.0};
    // A short edge, a failed kernel call or an empty answer gives a straight segment between the
    // two ends. The lists receive both points, yet reachedEnd is false, so false does not mean
    // that there is no mesh.
    if (!ok || shortEdge || n <= 0) {
        const SPAposition p0 = crv->eval_position(from);
        const SPAposition p1 = crv->eval_position(to);
        cax_DisplayMesh_Init(mesh, 2, 0, 1);
        const double a[3] = {p0.x(), p0.y(), p0.z()};
        const double b[3] = {p1.x(), p1.y(), p1.z()};
        cax_DisplayMesh_SetNode(mesh, 0, a, zero, zero);
        cax_DisplayMesh_SetNode(mesh, 1, b, zero, zero);
        // The entity as passed in goes to the mesh, so a coedge is recorded as the coedge and not
        // as its edge.
        int* list = cax_DisplayMesh_SetEdgeData(mesh, 0, 2, const_cast<ENTITY*>(entity));
        list[0] = 0;
        list[1] = 1;
        addPoint(p0, from);
        addPoint(p1, to);
        if (reachedEnd) *reachedEnd = false;
        return mesh;
    }
    cax_DisplayMesh_Init(mesh, n, 0, 1);
    int* list = cax_DisplayMesh_SetEdgeData(mesh, 0, n, const_cast<ENTITY*>(entity));
    for (int i = 0; i < n; ++i) {
        const double p[3] = {pts[i].x(), pts[i].y(), pts[i].z()};
        cax_DisplayMesh_SetNode(mesh, i, p, zero, zero);
        // The mesh has one polyline that uses the nodes in order, so position and node index
        // coincide.
        list[i] = i;
        addPoint(pts[i], prm[i]);
    }
    // The end test compares the last copied parameter with to exactly, so it needs params. Without
    // that list reachedEnd keeps the true set at the top, unless the polyline was truncated.
    if (params && reachedEnd) {
        double last = 0.0;
        *reachedEnd = params->Get(params->Count() - 1, &last) && last == to;
    }
    if (truncated && reachedEnd) *reachedEnd = false;
    return mesh;
}

bool aci_Coedge::FacetRange(const ENTITY* entity, double from, double to, double tol, aci_DynArray<void*>& points,
                            aci_DynArray<double>& params) {
    points.Clear();
    params.Clear();
    bool reached = false;
    // Only the copied points and parameters are wanted, so the mesh is deleted as soon as the
    // lists are filled.
    cax_DisplayMesh_Delete(FacetCurveRange(entity, from, to, tol, &points, &params, &reached));
    return reached;
}

bool aci_Coedge::GetFacets(const ENTITY* entity, double tol, aci_DynArray<void*>& points, bool reverse) {
    const EDGE* edge = ToEdge(entity);
    if (!edge) return false;
    double from = aci_Edge::GetStartParam(edge), to = aci_Edge::GetEndParam(edge);
    // Edge parameters are turned into curve parameters, as FacetCurveRange evaluates the curve
    // directly. A reversed edge from 2 to 5 is facetted from -2 to -5, which keeps the points in
    // the edge's own direction.
    if (aci_Edge::IsSenseReversed(edge)) {
        from = -from;
        to = -to;
    }
    aci_DynArray<double> params;
    // This path empties points first through FacetRange, while the reversed path below adds to
    // whatever points already holds.
    if (!reverse) return FacetRange(edge, from, to, tol, points, params);
    aci_DynArray<void*> scratch;
    const bool reached = FacetRange(edge, from, to, tol, scratch, params);
    // Only pointers move across, so the blocks made for scratch now belong to the owner of points
    // and must not be freed through scratch.
    for (int i = scratch.Count() - 1; i >= 0; --i) points.Append(scratch[i]);
    return reached;
}

cax_DisplayMesh* aci_Coedge::GetWireFacets(const ENTITY* entity, double factor) {
    const EDGE* edge = ToEdge(entity);
    if (!edge || !CurveOf(edge)) return nullptr;
    double a = 0.0, b = 0.0;
    aci_Edge::GetParamRange(edge, &a, &b);
    // The tolerance grows with the edge, which keeps the relative fineness alike: length 100 and
    // factor 1 ask for 0.04. FacetCurveRange raises it to the linear tolerance on small edges.
    // With null lists no point blocks are allocated, and the returned mesh is the caller's to
    // delete.
    return FacetCurveRange(edge, a, b, factor * 0.0004 * aci_Edge::GetLength(edge), nullptr, nullptr, nullptr);
}
