#pragma once
// The first planar face of a model (the face of interest of the sheet fixtures), or null.

#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

inline gml_FaceGI* As2PlaneFace(const gml_GeometricModel& model) {
    const auto& faces = model.GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        auto* f = static_cast<gml_FaceGI*>(faces.at(i));
        if (f->Type() == 1) return f;
    }
    return nullptr;
}
