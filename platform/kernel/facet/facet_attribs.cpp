/*
 * Creates and changes the faceter's attributes; both setters call backup() before they touch the
 * field, so that the old state is recorded first.
 */
#include "kernel/facet/facet_attribs.h"

#include "kernel/facet/indexed_mesh_manager.h"

int eye_refinement_type_number() {
    static const int n = kernel_new_type_number();
    return n;
}

int eye_attached_mesh_type_number() {
    static const int n = kernel_new_type_number();
    return n;
}

ATTRIB_EYE_REFINEMENT::ATTRIB_EYE_REFINEMENT(ENTITY* owner, REFINEMENT* ref, int surf_mode)
    : ATTRIB_EYE(owner), ref_(ref), surf_mode_(surf_mode) {}

void ATTRIB_EYE_REFINEMENT::set_refinement(REFINEMENT* ref) {
    backup();
    ref_ = refinement_ref(ref);
}

ATTRIB_EYE_ATTACHED_MESH::ATTRIB_EYE_ATTACHED_MESH(ENTITY* owner, INDEXED_MESH* mesh)
    : ATTRIB_EYE(owner), mesh_(mesh) {}

// The attribute becomes the owner of the raw pointer, so a mesh that another smart pointer owns,
// or this attribute's own mesh(), must not be passed.
void ATTRIB_EYE_ATTACHED_MESH::set_mesh(INDEXED_MESH* mesh) {
    backup();
    mesh_.reset(mesh);
}

ATTRIB_EYE_POINTLIST_HEADER::ATTRIB_EYE_POINTLIST_HEADER(ENTITY* owner, const std::vector<double>& params)
    : ATTRIB_EYE(owner), params_(params) {}
