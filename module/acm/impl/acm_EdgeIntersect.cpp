#include <vector>

#include "acm/impl/acm_Edge.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/topology.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A new pointer array of new point records, or null for none.
int HandOut(const std::vector<SPAposition>& found, cax_Point*** points) {
    if (found.empty()) return 0;
    auto** out = static_cast<cax_Point**>(mem_Malloc(found.size() * sizeof(cax_Point*)));
    for (std::size_t i = 0; i < found.size(); ++i) {
        out[i] = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
        *out[i] = cax_Point{found[i].x(), found[i].y(), found[i].z()};
    }
    if (points) *points = out;
    else {
        for (std::size_t i = 0; i < found.size(); ++i) mem_Free(out[i]);
        mem_Free(out);
    }
    return static_cast<int>(found.size());
}

void StoreFailure(const char* text, const outcome& r) {
    aci_StoreErrorMessage(text);
    aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
}

EDGE* EdgeOf(COEDGE* coedge) { return coedge ? coedge->edge() : nullptr; }

}  // namespace

int acm_Edge::IntersectCircle(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                              const cax_Vector& radius, cax_Point*** points) {
    const SPAvector major(radius.x, radius.y, radius.z);
    EDGE* circle = nullptr;
    outcome r = api_mk_ed_ellipse(SPAposition(centre.x, centre.y, centre.z),
                                  normalise(SPAvector(normal.x, normal.y, normal.z)), major, 1.0, 0.0, kTwoPi, circle);
    if (!r.ok() || !circle) {
        StoreFailure("Failed to make an ellipse", r);
        return 0;
    }
    curve_curve_int* inters = nullptr;
    r = api_inter_ed_ed(EdgeOf(coedge), circle, inters);
    if (!r.ok()) {
        delete_curve_curve_ints(inters);
        StoreFailure("Failed to perform edge-edge intersection.", r);
        return 0;
    }
    std::vector<SPAposition> found;
    for (curve_curve_int* i = inters; i; i = i->next) found.push_back(i->int_point);
    delete_curve_curve_ints(inters);
    return HandOut(found, points);
}

int acm_Edge::IntersectSphere(COEDGE* coedge, const cax_Point& centre, double radius, cax_Point*** points) {
    BODY* sphere = nullptr;
    outcome r = api_make_sphere(radius, sphere);
    if (!r.ok() || !sphere) {
        aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
        return 0;
    }
    r = api_apply_transf(sphere, translate_transf(SPAvector(centre.x, centre.y, centre.z)));
    if (!r.ok()) {
        StoreFailure("Failed apply a transform.", r);
        return 0;
    }
    r = api_change_body_trans(sphere, nullptr);
    if (!r.ok()) {
        StoreFailure("Failed change a body transform.", r);
        return 0;
    }
    FACE* face = nullptr;
    if (sphere->lump() && sphere->lump()->shell()) face = sphere->lump()->shell()->face();
    ENTITY_LIST* inters = nullptr;
    r = api_edfa_int(EdgeOf(coedge), face, inters);
    std::vector<SPAposition> found;
    if (inters) {
        for (ENTITY* e : *inters)
            if (e && e->identity(1) == VERTEX_TYPE) found.push_back(static_cast<VERTEX*>(e)->position());
        delete inters;
    }
    if (!r.ok()) {
        StoreFailure("Failed to perform an edge face intersection.", r);
        return 0;
    }
    return HandOut(found, points);
}

bool acm_Edge::EvalCircleIntersect(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                                   const cax_Vector& radius, cax_Point*** points, int* count) {
    if (count) *count = 0;
    int n = 0;
    const outcome r =
        aci_InQueryBracket([&](outcome&) { n = IntersectCircle(coedge, normal, centre, radius, points); });
    if (!r.ok()) return false;
    if (count) *count = n;
    return true;
}

bool acm_Edge::EvalSphereIntersect(COEDGE* coedge, const cax_Point& centre, double radius, cax_Point*** points,
                                   int* count) {
    if (count) *count = 0;
    int n = 0;
    const outcome r = aci_InQueryBracket([&](outcome&) { n = IntersectSphere(coedge, centre, radius, points); });
    if (!r.ok()) return false;
    if (count) *count = n;
    return true;
}
