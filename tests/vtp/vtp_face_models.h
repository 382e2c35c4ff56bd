#pragma once
// A geometric model over a test body with its facets (display meshes and boxes), and the face
// lookups of the virtual-face tests.

#include <memory>

#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace vtp_face_models {

struct Part {
    // Null model for a null body.
    explicit Part(cax_BODY body);
    std::unique_ptr<gml_GeometricModel> model;

    omu_ObjVarray<gml_FaceGI> AllFaces() const;
    // The planar faces lying in the plane z = h.
    omu_ObjVarray<gml_FaceGI> FacesAt(double h) const;
    // The first face of the surface kind.
    gml_FaceGI* FaceOfType(int type) const;
};

}  // namespace vtp_face_models
