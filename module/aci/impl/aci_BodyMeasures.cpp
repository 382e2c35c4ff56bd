/*
 * Computes a body's box and mass properties, scales and mirrors it, and decides whether it lies in
 * one plane and how to bring that plane to z = 0. Edits go through a kernel transform that is then
 * folded into the geometry, so later steps read final coordinates. The planar placement takes a
 * plane from the faces, has the planarity test collect sample points against it, and reuses those
 * points to find the smallest x. The sample points are heap blocks in an untyped list, which
 * whoever supplied the list must free.
 */
#include "aci/impl/aci_BodyMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_PlaneFit.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_BBox.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/box_cache.h"
#include "kernel/delta_state.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

cax_Point ToPoint(const SPAposition& p) { return {p.x(), p.y(), p.z()}; }

// Each list entry is its own heap block, released later by FreePoints. When the allocation fails
// the point is left out and the list stays valid.
void AppendPoint(aci_DynArray<void*>& points, const SPAposition& p) {
    cax_Point* block = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
    if (!block) return;
    *block = ToPoint(p);
    points.Append(block);
}

// The list stores bare pointers, so the blocks must be freed before Clear drops the only
// references to them.
void FreePoints(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

// Applies the transform and, when that worked, folds it into the geometry.
void ApplyAndBake(BODY* body, const SPAtransf& t) {
    if (api_apply_transf(body, t).ok()) api_change_body_trans(body, nullptr);
}

cax_Transform Translation(double x, double y, double z) {
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    cax_Transform_SetTranslation(&t, cax_Vector{x, y, z});
    return t;
}

}  // namespace

namespace {

// The box of the body (its transform folded into the geometry) as the union of the boxes of its
// faces and of its wires' edges. A face keeps its box while it is unchanged, so that the box of a
// body of which few faces changed costs little more than the changed faces.
SPAbox FaceAndWireBox(BODY* body) {
    SPAbox box;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // The faces without a box kept are boxed together on the facet threads, then all are taken
    // in their order.
    std::vector<FACE*> unboxed;
    // This walk and the one below visit the faces in the same order, which lets the second one
    // match new boxes to faces with a single index.
    for (ENTITY* f = faces.first(); f; f = faces.next())
        if (!get_box_container(f).get_ver_box()) unboxed.push_back(static_cast<FACE*>(f));
    const std::vector<SPAbox> made = get_face_boxes(unboxed, api_facet_threads());
    std::size_t next = 0;
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
        // With faces A, B, C and only B lacking a box, made holds one entry: A and C take their
        // kept boxes, B matches unboxed[0] and takes made[0]. The other branch can dereference the
        // kept box because the first walk found it present.
        if (next < unboxed.size() && f == unboxed[next])
            box |= made[next++];
        else
            box |= *get_box_container(f).get_ver_box();
    }
    // Wire edges belong to no face box, so they are added separately. An edge met twice does no
    // harm, since a union with the same box changes nothing.
    ENTITY_LIST wires;
    api_get_wires(body, wires);
    for (ENTITY* w = wires.first(); w; w = wires.next()) {
        ENTITY_LIST edges;
        api_get_edges(w, edges);
        for (ENTITY* e = edges.first(); e; e = edges.next()) box |= get_edge_box(static_cast<EDGE*>(e));
    }
    return box;
}

}  // namespace

cax_BBox aci_GetBodyBox(BODY* body) {
    cax_BBox box;
    // Initialised before the null test, so a missing body yields the empty box.
    cax_BBox_Init(&box);
    if (!body) return box;
    aci_InModifyBracket([&](outcome& result) {
        result = api_change_body_trans(body, nullptr, FALSE);
        SPAbox kernelBox;
        if (result.ok()) kernelBox = FaceAndWireBox(body);
        // Reached with an empty box when the folding failed or when neither faces nor wires
        // contributed; the vertex positions then stand in. Vertices without a point are skipped.
        if (kernelBox.empty()) {
            ENTITY_LIST vertices;
            api_get_vertices(body, vertices);
            for (ENTITY* v = vertices.first(); v; v = vertices.next())
                if (const APOINT* p = static_cast<VERTEX*>(v)->geometry()) cax_BBox_Add(&box, ToPoint(p->coords()));
        } else {
            cax_BBox_SetLowHigh(&box, ToPoint(kernelBox.low()), ToPoint(kernelBox.high()));
        }
    });
    return box;
}

double aci_GetMassProps(BODY* body, cax_Point* centroid, cax_Transform* inertia, double accuracy) {
    // Declared outside the bracket so that the results outlive it and can be read after it has
    // closed.
    mass_props props;
    aci_KernelBracket bracket(aci_KernelBracket::Query);
    bracket.Run([&](outcome& result) {
        mass_props_options options;
        options.set_level(2);
        options.set_req_rel_accy(accuracy);
        options.set_one_sided_sheet_opt(1);
        options.set_threads(api_facet_threads());
        result = api_body_mass_props(body, props, &options);
    });
    // On failure the kernel's error number is stored and the volume held in props is still
    // returned, so a caller must look at the stored error and not at the number alone.
    if (bracket.Failed()) {
        aci_StoreAcisError(bracket.Result().error_number());
        return props.get_volume();
    }
    const double volume = props.get_volume();
    if (volume >= 0.0) {
        if (centroid) *centroid = ToPoint(props.get_centroid());
        if (inertia)
            for (int row = 0; row < 3; ++row) {
                const SPAvector r = props.get_inertia().row(row);
                cax_Transform_SetRow(inertia, row, cax_Vector{r.x(), r.y(), r.z()});
            }
    }
    return volume;
}

void aci_ScaleBody(BODY* body, double factor) {
    if (!body) return;
    aci_CallFrame frame;
    ApplyAndBake(body, scale_transf(factor));
}

// Works in three moves: the plane's point goes to the origin, the body is reflected in the
// parallel plane through the origin, and the first move is reversed. For the plane z = 5, a point
// at z = 7 goes to 2, then -2, then 3.
void aci_MirrorBody(BODY* body, const cax_Point& point, const cax_Vector& normal) {
    if (!body) return;
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    aci_PositionBody(body, Translation(-point.x, -point.y, -point.z), identity);
    {
        aci_CallFrame frame;
        const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // The normal is divided by its length here. A zero normal skips the reflection, and the
        // two translations cancel out.
        if (length > 0.0)
            ApplyAndBake(body, reflect_transf(SPAvector(normal.x / length, normal.y / length, normal.z / length)));
    }
    aci_PositionBody(body, Translation(point.x, point.y, point.z), identity);
}

// The cells are removed before the conversion to a shell body and before this function opens its
// own call frame.
void aci_SetBodyAsShell(BODY* body) {
    if (!body) return;
    aci_RemoveCells(body);
    aci_CallFrame frame;
    api_body_to_2d(body);
}

bool aci_TestPlanarity(BODY* body, double tolerance, cax_Point* point, cax_Vector* normal, bool fit,
                       aci_DynArray<void*>& points) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    // Leaves before point and normal are touched, even when a fit was asked for.
    if (coedges.count() == 0) return true;

    ENTITY_LIST seenVertices, edges;
    for (ENTITY* e = coedges.first(); e; e = coedges.next()) {
        COEDGE* c = static_cast<COEDGE*>(e);
        // A vertex is shared by neighbouring coedges, and a closed edge starts and ends at the
        // same one, so the lookup keeps its point from being appended again.
        for (VERTEX* v : {c->start(), c->end()})
            if (v && seenVertices.lookup(v) < 0) {
                seenVertices.add(v);
                if (v->geometry()) AppendPoint(points, v->geometry()->coords());
            }
        if (c->edge()) edges.add(c->edge());
    }
    for (ENTITY* e = edges.first(); e; e = edges.next()) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (!edge->geometry()) continue;
        const SPAinterval range = edge->param_range();
        // An unbounded curve has no quarter points to sample.
        if (!range.finite()) continue;
        for (double s : {0.25, 0.5, 0.75}) {
            // For a range of 2 to 6 the samples are at 3, 4 and 5.
            const double t = (1.0 - s) * range.start_pt() + s * range.end_pt();
            // A reversed edge has its parameters negated against its curve, so edge parameter 3 is
            // evaluated on the curve at -3.
            AppendPoint(points, edge->geometry()->equation().eval_position(edge->sense() == FORWARD ? t : -t));
        }
    }
    double height = 0.0, distance = 0.0;
    // Without a given plane the test uses the XY plane through the origin.
    cax_Point p = point ? *point : cax_Point{0, 0, 0};
    cax_Vector n = normal ? *normal : cax_Vector{0, 0, 1};
    // The fit starts from the origin and not from the caller's point. Point and normal are written
    // back even when the fit fails, and an empty list counts as planar.
    if (fit) {
        p = cax_Point{0, 0, 0};
        const bool ok = points.Count() > 0 ? aci_FitPlane(points, &p, &n, tolerance, &height, &distance) : true;
        if (point) *point = p;
        if (normal) *normal = n;
        return ok;
    }
    return aci_CheckPlaneFit(points, p, n, tolerance, &height, &distance);
}

bool aci_GetPlanarPlacement(BODY* body, double tolerance, bool* planar, cax_Transform* rotation,
                            cax_Transform* shift) {
    // Cleared first, so every early or failed exit reports not planar.
    if (planar) *planar = false;
    if (!body) return false;
    bool found = false;
    // A read-only bracket without the depth counters: the folding of the body's transform is
    // undone with the rest when it closes.
    aci_BulletinBoardScope board;
    outcome result(0);
    aci_DynArray<void*> points;
    board.Begin(&result, 1);
    try {
        api_change_body_trans(body, nullptr);
        cax_Point p{0, 0, 0};
        cax_Vector n{0, 0, 1};
        bool noFaces = false;
        // The noFaces flag is passed on as the fit switch: a body with faces is tested against
        // their plane, one without gets a plane fitted to its edges. The call also fills points,
        // which the search for the smallest x needs.
        if (aci_GetSheetPlane(body, &p, &n, &noFaces) && aci_TestPlanarity(body, tolerance, &p, &n, noFaces, points)) {
            found = true;
            cax_Transform placement;
            cax_Transform_FillIdentity(&placement);
            cax_Vector z{0, 0, 1};
            cax_Vector axis = cax_Vector_GetCrossProduct(z, n);
            cax_Vector from = n;
            double angle = 0.0;
            // The rotation is left out when the normal is already within the angular tolerance of
            // +z or no angle can be determined.
            if (cax_Vector_GetAngleBetween(&axis, &from, &z, &angle) && std::fabs(angle) >= cax_Util_Get_AngTol())
                cax_Transform_AxisRotation(&placement, p, axis, angle);
            // The rotation leaves p where it is, so lowering by p.z puts the plane on z = 0; with
            // p at (1, 2, 5) the lift is -5.
            cax_Transform_Concatenate(&placement, Translation(0, 0, -p.z));
            // Starting at 0 means only negative x counts. Placed points at x = -3 and 2 give u =
            // -3 and a shift of +3; points at 1 and 2 leave u at 0 and shift unwritten.
            double u = 0.0;
            for (int i = 0; i < points.Count(); ++i) {
                // A copy is transformed, so the collected points keep their coordinates.
                cax_Point q = *static_cast<cax_Point*>(points[i]);
                cax_Point_Transform(&q, placement);
                u = std::min(u, q.x);
            }
            if (planar) *planar = true;
            if (rotation) *rotation = placement;
            if (shift && u < 0.0) *shift = Translation(-u, 0, 0);
        }
    } catch (...) {
        found = false;
        if (planar) *planar = false;
        // Marks the outcome that was handed to Begin as failed before End closes the board. Since
        // the exception stops here, the points are freed on this path too.
        result = outcome(kernel_err::API_FAILED);
    }
    board.End();
    FreePoints(points);
    return found;
}
