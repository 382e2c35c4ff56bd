/*
 * Builds a surface from an edge loop by treating it as a height field over a fitted plane.
 * aci_CreateMbaSurface samples the loop, appends the interior points, and has ProjectToFitPlane
 * turn them all into unit-square coordinates plus a height for aci_MbaApproximation to fit.
 * MakeMbaFace undoes the scaling with the same box, fairs the net and moves a temporary face into
 * model space with the same frame; its surface is copied out. Boundary samples must stay first in
 * the point list, because their count alone separates them from the interior ones.
 */
#include "aci/impl/aci_MbaSurface.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_MbaApproximation.h"
#include "aci/impl/aci_PlaneFit.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_SplineSurfFairer.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Types.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"
#include "kernel/geometry.h"

namespace {

// The lattice starts with one cell per side and doubles between levels, so six levels end at 32
// cells and a 35 x 35 net at most.
constexpr int kLevels = 6;
// Multiplied by the edge count to give the number requested for the whole chain: four edges ask
// for 60.
constexpr int kSamplesPerEdge = 15;

struct Box {
    double xmin, ymin, zmin, xmax, ymax, zmax;
};

void WritePoints(const char* name, const char* mode, const double* xyz, int n) {
    if (aci_GetDebugFlag() < 2) return;
    if (FILE* f = std::fopen(name, mode)) {
        for (int k = 0; k < n; ++k) std::fprintf(f, "point\n%lf,%lf,%lf \n", xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
        std::fclose(f);
    }
}

// The frame of the plane through the centroid: origin, and the in-plane axes as the kernel lays
// out a planar face with that normal (first to second and first to fourth vertex).
bool MakePlaneFrame(const SPAposition& centre, const SPAvector& normal, SPAtransf& frame) {
    FACE* face = nullptr;
    // The face serves only to read its vertices; its size drops out when the axes are normalised.
    if (!api_face_plane(centre, 100.0, 100.0, &normal, face).ok() || !face) return false;
    ENTITY_LIST vs;
    api_get_vertices(face, vs);
    bool ok = false;
    // With fewer than four vertices the frame stays unset and the result is false, but the face is
    // still deleted below.
    if (vs.count() >= 4) {
        const SPAposition p0 = static_cast<VERTEX*>(vs[0])->geometry()->coords();
        const SPAposition p1 = static_cast<VERTEX*>(vs[1])->geometry()->coords();
        const SPAposition p3 = static_cast<VERTEX*>(vs[3])->geometry()->coords();
        frame = coordinate_transf(centre, normalise(p1 - p0), normalise(p3 - p0));
        ok = true;
    }
    api_delent(face);
    return ok;
}

// Plane coordinates of the points, normalised in x and y to the unit square.
bool ProjectToFitPlane(const aci_DynArray<void*>& points, std::vector<double>& xyz, SPAtransf& frame, Box& box) {
    cax_Point c{0, 0, 0};
    cax_Vector n{0, 0, 1};
    double h = 0, r = 0;
    aci_FitPlane(points, &c, &n, 0.0, &h, &r);
    if (!MakePlaneFrame(SPAposition(c.x, c.y, c.z), SPAvector(n.x, n.y, n.z), frame)) return false;
    // The inverse takes model points into the plane's frame, where the third coordinate is the
    // height above the plane.
    const SPAtransf inv = frame.inverse();
    const int count = points.Count();
    xyz.assign(static_cast<std::size_t>(count) * 3, 0.0);
    for (int k = 0; k < count; ++k) {
        const cax_Point* p = static_cast<const cax_Point*>(points.At(k));
        SPAposition q(p->x, p->y, p->z);
        q *= inv;
        for (int c3 = 0; c3 < 3; ++c3) xyz[3 * k + c3] = q[c3];
    }
    WritePoints("projected.txt", "w", xyz.data(), count);
    // Needs at least one point; the caller sees to that by asking for three boundary samples.
    box = {xyz[0], xyz[1], xyz[2], xyz[0], xyz[1], xyz[2]};
    for (int k = 1; k < count; ++k) {
        box.xmin = std::min(box.xmin, xyz[3 * k]);
        box.ymin = std::min(box.ymin, xyz[3 * k + 1]);
        box.zmin = std::min(box.zmin, xyz[3 * k + 2]);
        box.xmax = std::max(box.xmax, xyz[3 * k]);
        box.ymax = std::max(box.ymax, xyz[3 * k + 1]);
        box.zmax = std::max(box.zmax, xyz[3 * k + 2]);
    }
    // The margin keeps the divisors below from being zero when the samples share one x or y: with
    // every x at 0 the width is 2 SPAresnor and the normalised x is 0.5.
    box.xmin -= SPAresnor;
    box.ymin -= SPAresnor;
    box.xmax += SPAresnor;
    box.ymax += SPAresnor;
    for (int k = 0; k < count; ++k) {
        // Only x and y are scaled. The height stays a model length, so the fit's error can be
        // compared directly with the edge tolerances.
        xyz[3 * k] = (xyz[3 * k] - box.xmin) / (box.xmax - box.xmin);
        xyz[3 * k + 1] = (xyz[3 * k + 1] - box.ymin) / (box.ymax - box.ymin);
    }
    WritePoints("normalized_projected.txt", "w", xyz.data(), count);
    return true;
}

// The spline face of the fitted net in model space (null on failure).
FACE* MakeMbaFace(const aci_MbaApproximation& mba, const SPAtransf& frame, const Box& box,
                  std::vector<double>& boundary, int fairIterations) {
    const aci_MbaLattice& lat = mba.Lattice();
    const int nu = lat.SizeU(), nv = lat.SizeV();
    const std::vector<double>& cp = lat.ControlPoints();
    std::vector<SPAposition> net(static_cast<std::size_t>(nu) * nv);
    const double wx = box.xmax - box.xmin, wy = box.ymax - box.ymin;
    // Reverses the scaling of ProjectToFitPlane for x and y; the heights were never scaled.
    for (std::size_t k = 0; k < net.size(); ++k)
        net[k] = SPAposition(cp[3 * k] * wx + box.xmin, cp[3 * k + 1] * wy + box.ymin, cp[3 * k + 2]);
    const int b = static_cast<int>(boundary.size() / 3);
    for (int k = 0; k < b; ++k) {
        // The boundary goes back to the same plane coordinates as the net, so that the two can be
        // compared. This changes the caller's vector in place.
        boundary[3 * k] = boundary[3 * k] * wx + box.xmin;
        boundary[3 * k + 1] = boundary[3 * k + 1] * wy + box.ymin;
    }
    // Fair the net inside the boundary when it is large enough.
    aci_DynArray<int> status;
    aci_CtrlPtsInOutCalc(nu, nv, net.data(), b, boundary.data()).Compute(status);
    std::vector<SPAposition> faired;
    {
        // The limit is clamped before the cast, since a negative count would turn into a huge
        // unsigned one.
        aci_SplineSurfFairer fairer(nu, nv, net.data(), lat.KnotsU(), lat.KnotsV(), status,
                                    static_cast<unsigned>(std::max(fairIterations, 0)));
        if (fairer.CheckInput() == 0) {
            fairer.Fair();
            faired = fairer.TakeWorkingNet();
        } else {
            // A net the fairer does not accept is used as fitted; this is not treated as a
            // failure.
            faired = net;
        }
    }
    std::vector<double> weights(net.size(), 1.0);
    std::vector<double> ku(lat.KnotsU().Items(), lat.KnotsU().Items() + lat.KnotsU().Count());
    std::vector<double> kv(lat.KnotsV().Items(), lat.KnotsV().Items() + lat.KnotsV().Count());
    FACE* face = nullptr;
    // Each direction has size + degree + 1 knots, so 35 control points go with 39. All weights are
    // 1, which makes the surface an ordinary polynomial spline.
    if (!api_mk_fa_spl_ctrlpts(3, FALSE, 0, 0, nu, 3, FALSE, 0, 0, nv, faired.data(), weights.data(), SPAresabs,
                               nu + 4, ku.data(), nv + 4, kv.data(), SPAresnor, face)
             .ok() ||
        !face) {
        aci_StoreErrorMessage("ACIS surface creation failed");
        return nullptr;
    }
    aci_DebugSaveEntity("face_mba_Z", face);
    // Up to here the face lies in plane coordinates. If the move fails it is deleted here, as the
    // caller only gets null.
    if (!api_transform_entity(face, frame).ok()) {
        api_delent(face);
        return nullptr;
    }
    aci_DebugSaveEntity("face_mba_3D", face);
    return face;
}

void ReleasePoints(aci_DynArray<void*>& points) {
    for (int k = 0; k < points.Count(); ++k) mem_Free(points.At(k));
    points.Clear();
}

}  // namespace

bool aci_CreateMbaSurface(const ENTITY_LIST& edges, aci_DynArray<void*>& interiorPoints, surface*& surf,
                          double& tolerance, int fairIterations) {
    surf = nullptr;
    // The incoming value is not used; the result is built up from SPAresabs.
    tolerance = SPAresabs;
    for (int k = 0; k < edges.count(); ++k)
        if (is_TEDGE(edges[k])) tolerance = std::max(tolerance, static_cast<EDGE*>(edges[k])->get_tolerance());

    aci_DynArray<void*> points;
    aci_Edge::DivideChain(edges, kSamplesPerEdge * edges.count(), points, true);
    const int b = points.Count();
    if (aci_GetDebugFlag() >= 2) {
        std::vector<double> xyz;
        for (int k = 0; k < b; ++k) {
            const cax_Point* p = static_cast<const cax_Point*>(points.At(k));
            xyz.insert(xyz.end(), {p->x, p->y, p->z});
        }
        WritePoints("faceted_3D.txt", "a", xyz.data(), b);
    }
    // The interior records join the combined list, which releases them.
    for (int k = 0; k < interiorPoints.Count(); ++k) points.Append(interiorPoints.At(k));
    interiorPoints.Clear();

    bool made = false;
    std::vector<double> xyz;
    SPAtransf frame;
    Box box{};
    if (b >= 3 && ProjectToFitPlane(points, xyz, frame, box)) {
        // Copied before the fit, because Run overwrites the heights in xyz with residuals and
        // scales x and y.
        std::vector<double> boundary(xyz.begin(), xyz.begin() + 3 * b);
        aci_MbaApproximation mba(points.Count(), xyz.data(), kLevels);
        mba.Run(tolerance);
        // The tolerance was the goal of the fit; if the levels run out first, the larger error is
        // reported. A goal of 0.001 with an error of 0.004 gives 0.004.
        tolerance = std::max(tolerance, mba.Error());
        if (FACE* face = MakeMbaFace(mba, frame, box, boundary, fairIterations)) {
            if (face->geometry()) {
                // The copy has to be taken before the face is deleted, since the face's own
                // surface goes with it.
                surf = face->geometry()->equation().make_copy();
                made = surf != nullptr;
            }
            api_delent(face);
        }
    }
    if (!made) aci_StoreErrorMessage("MBA surface creation failed");
    // Reached on success and failure alike, and frees the interior records together with the
    // samples.
    ReleasePoints(points);
    return made;
}
