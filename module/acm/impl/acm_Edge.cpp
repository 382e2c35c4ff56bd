/*
 * Finds where two edges meet by trying the cheapest test first: shared end points, then a kernel
 * curve intersection, then a point-on-edge test for an edge without extent. The first case that
 * applies decides the result, so edges sharing an end point report that point alone, even if they
 * also cross elsewhere.
 */
#include "acm/impl/acm_Edge.h"

#include "aci/impl/aci_InterfaceState.h"
#include "app/aio/aio_Streams.h"
#include "cax/impl/cax_Util.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// The tolerance applies to each coordinate separately, so two points off by nearly t in x, y and z
// still match although they lie about 1.7 t apart.
bool SamePoint(const SPAposition& p, const SPAposition& q) {
    const double t = cax_Util_Get_LinTol();
    return cax_RealEqual(p.x(), q.x(), t) && cax_RealEqual(p.y(), q.y(), t) && cax_RealEqual(p.z(), q.z(), t);
}

}  // namespace

bool acm_Edge::IntersectEdges(EDGE* a, EDGE* b, bool* clean, int* count, std::vector<SPAposition>& points) {
    // The outputs are reset before any test, so an early return leaves no values from a previous
    // call.
    if (clean) *clean = true;
    if (count) *count = 0;
    points.clear();
    if (!a || !b || !a->start() || !a->end() || !b->start() || !b->end()) return false;
    const SPAposition as = a->start_pos(), ae = a->end_pos(), bs = b->start_pos(), be = b->end_pos();
    const SPAposition* shared = SamePoint(as, bs)   ? &as
                                : SamePoint(ae, be) ? &ae
                                : SamePoint(as, be) ? &as
                                : SamePoint(ae, bs) ? &ae
                                                    : nullptr;
    if (shared) {
        points.push_back(*shared);
    } else if (a->start() != a->end() || a->geometry()) {
        curve_curve_int* ints = nullptr;
        const outcome r = api_inter_ed_ed(a, b, ints);
        if (!r.ok()) {
            if (cax_GetDebugFlag() == 2) aio_cout << "Error - edge-edge intersect   " << r.error_number();
            return false;
        }
        for (curve_curve_int* i = ints; i; i = i->next) {
            points.push_back(i->int_point);
            // One overlapping side is enough to clear the flag, and later intersections never set
            // it again.
            if (i->low_rel == cur_cur_coin || i->high_rel == cur_cur_coin)
                if (clean) *clean = false;
        }
        delete_curve_curve_ints(ints);
    } else {
        APOINT* pt = nullptr;
        point_entity_rel rel = point_outside_entity;
        outcome r = api_create_point(as, pt);
        if (r.ok()) r = api_ptent_rel(pt, b, rel);
        // The temporary point is deleted before the outcome is examined, so a failed relation test
        // removes it too.
        if (pt) api_del_entity(pt);
        if (!r.ok()) {
            if (cax_GetDebugFlag() == 2)
                aio_cout << "ERROR - failed to establish point in edge  relationship  " << "   " << r.error_number();
            return false;
        }
        if (rel == point_inside_entity || rel == point_boundary_entity) points.push_back(as);
    }
    if (count) *count = static_cast<int>(points.size());
    return !points.empty();
}
