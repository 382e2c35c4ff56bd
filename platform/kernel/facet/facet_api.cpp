// Refinements, the mesh manager and facet deletion (the faceting itself is in facet_engine.cpp).
#include "kernel/facet/facet_api.h"

#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

MESH_MANAGER* g_mesh_manager = nullptr;

// Built on first use with a plain new REFINEMENT. Returning it by reference lets
// api_set_default_refinement replace what later callers get.
refinement_ref& default_refinement_holder() {
    static refinement_ref holder(new REFINEMENT);
    return holder;
}

// An entity may carry several of these attributes, one per surface mode, so the search walks them
// until the mode matches exactly. AF_SURF_ALL is a mode like the others here and does not stand in
// for a missing one.
ATTRIB_EYE_REFINEMENT* own_refinement_attrib(const ENTITY* ent, int surf_mode) {
    for (ATTRIB* a = find_leaf_attrib(ent, ATTRIB_EYE_REFINEMENT::id()); a; a = find_next_leaf_attrib(a)) {
        auto* r = static_cast<ATTRIB_EYE_REFINEMENT*>(a);
        if (r->surf_mode() == surf_mode) return r;
    }
    return nullptr;
}

// Keeps one attribute per mode by changing the one found; a second of the same mode could stay
// hidden behind the first in own_refinement_attrib. A null ref with nothing attached does nothing.
void set_own_refinement(ENTITY* ent, REFINEMENT* ref, int surf_mode) {
    ATTRIB_EYE_REFINEMENT* a = own_refinement_attrib(ent, surf_mode);
    if (!ref) {
        if (a) a->lose();
        return;
    }
    if (a)
        a->set_refinement(ref);
    else
        new ATTRIB_EYE_REFINEMENT(ent, ref, surf_mode);
}

// Relies on AF_SURF_ALL being the lowest mode and AF_SURF_SPLINE the highest.
void check_surf_mode(int surf_mode) {
    if (surf_mode < AF_SURF_ALL || surf_mode > AF_SURF_SPLINE) sys_error(kernel_err::BAD_ARGUMENT);
}

}  // namespace

outcome api_set_mesh_manager(MESH_MANAGER* mm) {
    g_mesh_manager = mm;
    return outcome(0);
}

outcome api_get_mesh_manager(MESH_MANAGER*& mm) {
    mm = g_mesh_manager;
    return outcome(0);
}

outcome api_create_refinement(REFINEMENT*& ref) {
    ref = nullptr;
    API_NOP_BEGIN
        ref = new REFINEMENT;
    API_NOP_END
    return result;
}

outcome api_get_default_refinement(REFINEMENT*& ref, int surf_mode) {
    ref = nullptr;
    API_NOP_BEGIN
        check_surf_mode(surf_mode);
        ref = default_refinement_holder().get();
    API_NOP_END
    return result;
}

outcome api_set_default_refinement(REFINEMENT* ref, int surf_mode) {
    API_NOP_BEGIN
        check_surf_mode(surf_mode);
        default_refinement_holder() = refinement_ref(ref ? ref : new REFINEMENT);
    API_NOP_END
    return result;
}

outcome api_get_entity_refinement(ENTITY* ent, REFINEMENT*& ref, logical inherit, int surf_mode) {
    ref = nullptr;
    API_NOP_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        check_surf_mode(surf_mode);
        // Only the asked mode is looked for at each level: a face with just an AF_SURF_ALL
        // refinement, asked for AF_SURF_SPLINE with inherit, is passed over and the search goes on
        // to its owner. Without inherit the step yields null, so the loop runs once.
        for (const ENTITY* e = ent; e && !ref; e = inherit ? e->owner() : nullptr) {
            if (ATTRIB_EYE_REFINEMENT* a = own_refinement_attrib(e, surf_mode)) ref = a->refinement();
        }
    API_NOP_END
    return result;
}

outcome api_set_entity_refinement(ENTITY* ent, REFINEMENT* ref, logical apply_to_descendants, int surf_mode) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        if (is_ATTRIB(ent)) sys_error(kernel_err::WRONG_TYPE);
        check_surf_mode(surf_mode);
        // Hold a use while the refinement moves between entities.
        refinement_ref hold(ref);
        set_own_refinement(ent, ref, surf_mode);
        if (apply_to_descendants) {
            ENTITY_LIST below;
            check_outcome(api_get_entities(ent, below, topo_filter::ALL_TOPOLOGY));
            // The list may hold ent itself, which is already done.
            for (ENTITY* e : below)
                if (e != ent) set_own_refinement(e, ref, surf_mode);
        }
    API_END
    return result;
}

outcome api_delete_entity_facets(ENTITY* ent, logical delete_point_lists) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        ENTITY_LIST all;
        all.add(ent);
        // An edge or vertex is handled alone, and so is a face whose point lists stay; a face that
        // loses them needs its edges and vertices too.
        if (!is_FACE(ent) && !is_EDGE(ent) && !is_VERTEX(ent)) {
            ENTITY_LIST below;
            check_outcome(api_get_entities(ent, below, topo_filter::ALL_TOPOLOGY));
            all.add(below);
        } else if (is_FACE(ent) && delete_point_lists) {
            ENTITY_LIST below;
            check_outcome(api_get_entities(ent, below, topo_filter::EDGE | topo_filter::VERTEX));
            all.add(below);
        }
        // Each search starts again from the entity, because a lost attribute cannot lead to the
        // next one. An entity listed twice does no harm: the second pass finds nothing.
        for (ENTITY* e : all) {
            while (ATTRIB* a = find_leaf_attrib(e, ATTRIB_EYE_ATTACHED_MESH::id())) a->lose();
            if (delete_point_lists)
                while (ATTRIB* a = find_leaf_attrib(e, ATTRIB_EYE_POINTLIST_HEADER::id())) a->lose();
        }
    API_END
    return result;
}
