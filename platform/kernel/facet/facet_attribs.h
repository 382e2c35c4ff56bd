#pragma once
// The faceter's attributes, all under ATTRIB_EYE (lost when their owner is split or merged, not
// saved, not copied with their owner):
//   ATTRIB_EYE_REFINEMENT        a refinement attached to an entity for one surface mode
//   ATTRIB_EYE_ATTACHED_MESH     the INDEXED_MESH an INDEXED_MESH_MANAGER left on a face
//   ATTRIB_EYE_POINTLIST_HEADER  a cached point list of an edge or vertex

#include <memory>
#include <vector>

#include "kernel/facet/refinement.h"
#include "kernel/kernel_attribs.h"

class INDEXED_MESH;

int eye_refinement_type_number();
int eye_attached_mesh_type_number();

class ATTRIB_EYE_REFINEMENT : public ATTRIB_EYE {
    ENTITY_FUNCTIONS(ATTRIB_EYE_REFINEMENT, ATTRIB_EYE, 3, eye_refinement_type_number(), "eye_refinement")
public:
    ATTRIB_EYE_REFINEMENT(ENTITY* owner = nullptr, REFINEMENT* ref = nullptr, int surf_mode = AF_SURF_ALL);
    REFINEMENT* refinement() const { return ref_.get(); }
    int surf_mode() const { return surf_mode_; }
    void set_refinement(REFINEMENT* ref);   // backs up
    logical savable() const override { return FALSE; }

private:
    refinement_ref ref_;
    int surf_mode_ = AF_SURF_ALL;
};
ENTITY_IS_FUNCTION(ATTRIB_EYE_REFINEMENT)

class ATTRIB_EYE_ATTACHED_MESH : public ATTRIB_EYE {
    ENTITY_FUNCTIONS(ATTRIB_EYE_ATTACHED_MESH, ATTRIB_EYE, 3, eye_attached_mesh_type_number(), "eye_attached_mesh")
public:
    ATTRIB_EYE_ATTACHED_MESH(ENTITY* owner = nullptr, INDEXED_MESH* mesh = nullptr);   // takes the mesh
    INDEXED_MESH* mesh() const { return mesh_.get(); }
    void set_mesh(INDEXED_MESH* mesh);   // backs up; takes the mesh
    logical savable() const override { return FALSE; }

private:
    std::shared_ptr<INDEXED_MESH> mesh_;
};
ENTITY_IS_FUNCTION(ATTRIB_EYE_ATTACHED_MESH)

class ATTRIB_EYE_POINTLIST_HEADER : public ATTRIB_EYE {
    ENTITY_FUNCTIONS(ATTRIB_EYE_POINTLIST_HEADER, ATTRIB_EYE, 3, ATTRIB_EYE_POINTLIST_HEADER_TYPE,
                     "eye_pointlist_header")
public:
    explicit ATTRIB_EYE_POINTLIST_HEADER(ENTITY* owner = nullptr, const std::vector<double>& params = {});
    const std::vector<double>& params() const { return params_; }
    logical savable() const override { return FALSE; }

private:
    std::vector<double> params_;
};
ENTITY_IS_FUNCTION(ATTRIB_EYE_POINTLIST_HEADER)
