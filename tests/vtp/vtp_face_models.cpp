/*
 * Answers face lookups by walking the model's faces from index 1 until GetFace gives null, so a
 * body with no matching face yields an empty list or null.
 */
#include "vtp_face_models.h"

#include <cmath>

#include "fixtures/vtp_models.h"

namespace vtp_face_models {

Part::Part(cax_BODY body) : model(vtp_fixtures::ModelOf(body, true)) {}

omu_ObjVarray<gml_FaceGI> Part::AllFaces() const {
    omu_ObjVarray<gml_FaceGI> out;
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) out.append(f);
    return out;
}

omu_ObjVarray<gml_FaceGI> Part::FacesAt(double h) const {
    omu_ObjVarray<gml_FaceGI> out;
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) {
        if (f->Type() != 1) continue;
        const gsl_BBox box = f->GetBBox();
        // Both box ends must match: an upright planar face from z = 0 to 10 fails for h = 10 on
        // its minimum.
        if (std::fabs(box.Min().Z() - h) < 1e-6 && std::fabs(box.Max().Z() - h) < 1e-6) out.append(f);
    }
    return out;
}

gml_FaceGI* Part::FaceOfType(int type) const {
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i)
        if (f->Type() == type) return f;
    return nullptr;
}

}  // namespace vtp_face_models
