#pragma once
// Small helpers of the subdivider's tests.

#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"

// The coedge of the face's first loop that starts at the corner (x, y), or null.
inline const gml_CoedgeGI* As2CoedgeFrom(const gml_FaceGI* face, double x, double y) {
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int k = 0; c && k < face->LoopCoedgeCount(1); ++k, c = c->Next()) {
        gsl_Point p;
        c->StartVertex()->GetCoords(p);
        if (std::fabs(p.X() - x) < 1e-9 && std::fabs(p.Y() - y) < 1e-9) return c;
    }
    return nullptr;
}
