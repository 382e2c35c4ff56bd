#include "aci/impl/aci_FaceDistance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"
#include "kernel/topology.h"

namespace {

SPAvector Vec(const cax_Vector& v) { return SPAvector(v.x, v.y, v.z); }

// Every edge of every loop of the face, each once, in loop and coedge order.
void LoopEdges(const FACE* face, ENTITY_LIST& edges) {
    for (LOOP* loop = face ? face->loop() : nullptr; loop; loop = loop->next()) {
        COEDGE* first = loop->start();
        for (COEDGE* c = first; c; c = c->next()) {
            if (c->edge()) edges.add(c->edge());
            if (c->next() == first) break;
        }
    }
}

// The edges of every face of the body, each once.
void FaceEdges(BODY* body, ENTITY_LIST& edges) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f : faces) LoopEdges(static_cast<FACE*>(f), edges);
}

// Whether the edge lies in the face: its curve on the face's surface at five samples of its
// interval, and its middle inside the face or on its boundary.
bool LiesInFace(const EDGE* edge, FACE* face) {
    if (!edge || !edge->geometry() || !face || !face->geometry()) return false;
    double a = 0.0, b = 0.0;
    aci_Edge::GetParamRange(edge, &a, &b);
    const curve& c = edge->geometry()->equation();
    const surface& surf = face->geometry()->equation();
    for (int i = 0; i <= 4; ++i) {
        const SPAposition p = c.eval_position(a + (b - a) * i / 4.0);
        SPAposition foot;
        surf.point_perp(p, foot);
        if ((p - foot).len() > cax_Util_Get_LinTol()) return false;
    }
    point_face_containment where = point_unknown_face;
    if (!api_point_in_face(c.eval_position(0.5 * (a + b)), face, nullptr, where).ok()) return false;
    return where == point_inside_face || where == point_boundary_face;
}

// The placement of the target: rotations about x, y and z (in that order), then the translation.
SPAtransf Placement(const cax_Transform& t) {
    double ax = 0.0, ay = 0.0, az = 0.0;
    cax_Transform_GetRotationAngles(t, &ax, &ay, &az);
    SPAtransf T;
    T = T * rotate_transf(ax, SPAvector(1.0, 0.0, 0.0));
    T = T * rotate_transf(ay, SPAvector(0.0, 1.0, 0.0));
    T = T * rotate_transf(az, SPAvector(0.0, 0.0, 1.0));
    return T * translate_transf(Vec(cax_Transform_GetTranslation(t)));
}

}  // namespace

bool aci_FaceDistanceUpToFace(FACE* face, const cax_Vector& n, const cax_Point& p0, const cax_Vector& s, FACE* target,
                              const cax_Transform& transform, double x, double* m) {
    if (!face || !target || !m) return false;
    ENTITY_LIST edges;
    LoopEdges(face, edges);
    bool answer = false;
    aci_KernelBracket bracket(aci_KernelBracket::ModifyNoUpdate);
    bracket.Run([&](outcome& result) {
        // The boundary as a wire body of edge copies.
        std::vector<EDGE*> copies;
        for (ENTITY* e : edges) {
            EDGE* copy = nullptr;
            result = api_edge(static_cast<EDGE*>(e), copy);
            if (!result.ok() || !copy) {
                aci_StoreErrorMessage("Error: failed to copy edge - error:\t");
                aci_StoreAcisError(result.ok() ? kernel_err::API_FAILED : result.error_number());
                if (result.ok()) result = outcome(kernel_err::API_FAILED);
                break;
            }
            copies.push_back(copy);
        }
        BODY* wire = nullptr;
        if (result.ok()) {
            result = api_make_ewire(static_cast<int>(copies.size()), copies.data(), wire);
            if (!result.ok()) aci_StoreAcisError(result.error_number());
        }
        // Swept along s into a sheet; its edges are marked so that the imprint's new edges stand
        // out as the unmarked ones.
        if (result.ok()) {
            sweep_options options;
            options.set_solid(FALSE);
            BODY* swept = nullptr;
            result = api_sweep_with_options(wire, Vec(s), &options, swept);
            if (!result.ok()) aci_StoreAcisError(result.error_number());
            else if (swept) wire = swept;
        }
        if (!result.ok()) return;
        ENTITY_LIST sheetEdges;
        FaceEdges(wire, sheetEdges);
        for (ENTITY* e : sheetEdges) new aci_BoolMark(e, 0, -1, -1);

        // The placed copy of the target.
        BODY* placed = aci_Face::CopyToBody(target);
        if (!placed) {
            result = outcome(kernel_err::API_FAILED);
        } else {
            result = api_apply_transf(placed, Placement(transform));
            if (result.ok()) result = api_change_body_trans(placed, nullptr);
        }
        if (result.ok()) {
            result = api_imprint(placed, wire);
            if (result.error_number() == kernel_err::API_FAILED) {
                result = outcome();
            } else if (result.ok()) {
                // The new edges are where the sheet crosses the target. Where the sheet only
                // touches it (the travel ends exactly on the target), the sheet's own edges lie
                // in the target face and the imprint adds nothing there: those count too.
                SHELL* shell = placed->lump() ? placed->lump()->shell() : nullptr;
                FACE* targetCopy = shell ? shell->face() : nullptr;
                ENTITY_LIST imprinted;
                FaceEdges(wire, imprinted);
                for (ENTITY* e : imprinted) {
                    EDGE* edge = static_cast<EDGE*>(e);
                    if (aci_BoolMark::First(edge) && !LiesInFace(edge, targetCopy)) continue;
                    if (aci_EdgeDistanceAlongDirection(edge, n, p0, s, x, m)) answer = true;
                }
            }
        }
        if (!result.ok()) {
            aci_StoreAcisError(result.error_number());
            return;
        }
        // The working bodies go: the query leaves the model as it found it.
        result = api_del_entity(wire);
        if (result.ok()) result = api_del_entity(placed);
    });
    return bracket.Failed() ? false : answer;
}

bool aci_EdgeDistanceAlongDirection(const EDGE* edge, const cax_Vector& n, const cax_Point& p0, const cax_Vector& s,
                                    double x, double* m) {
    if (!edge || !edge->geometry() || !m) return false;
    double a = 0.0, b = 0.0;
    aci_Edge::GetParamRange(edge, &a, &b);
    const curve& c = edge->geometry()->equation();
    const SPAvector normal = Vec(n);
    const SPAunit_vector nu = normalise(normal);
    const SPAunit_vector u = normalise(Vec(s));
    const SPAposition origin(p0.x, p0.y, p0.z);
    const double nDotU = nu % u;

    double t = a;
    SPAposition P;
    SPAvector D1, D2;
    c.eval(t, P, &D1, &D2);
    double v = D1.len();

    // Uniform step: at most ten per edge, none finer than the sampling tolerance.
    const double count = x > 0.0 ? v * (b - a) / x : 10.0;
    const int k = static_cast<int>(std::min(10.0, std::isfinite(count) ? count : 10.0));
    const double h = (b - a) / std::max(k, 1);

    bool answer = false;
    for (;;) {
        const double d = std::fabs(((origin - P) % nu) / nDotU);
        if (d < *m) {
            *m = d;
            answer = true;
        }
        if (std::fabs(b - t) <= x / v) return answer;
        const double kappa = (D1 * D2).len() / (v * v * v);
        double L = h;
        if (kappa >= 0.01) {
            const double r = 1.0 - x * kappa;
            L = 2.0 * r * r / kappa;
            // A curvature radius at (or within rounding of) x gives no usable step: the uniform
            // step keeps the walk going.
            if (L < cax_Util_Get_LinTol()) L = h;
        }
        const double step = std::min(h, L / v);
        t = step > 0.0 ? t + step : b;
        if (t >= b) t = b;
        c.eval(t, P, &D1, &D2);
        v = D1.len();
    }
}
