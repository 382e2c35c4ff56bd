/*
 * Finds the cell beside a face, or the coedge of a pair, on the side the viewer names. The cell
 * follows from the face's sidedness and alignment. The coedge follows from its parameter direction
 * when both coedges bound one face, and otherwise from a probe point tested against the two faces.
 * Undecided cases return the coedge passed in, so only a null coedge gives null.
 */
#include "brp/impl/brp_Sides.h"

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"

namespace {
constexpr int kOutside = 1;
}

const gml_CellGI* brp_GetNeighborCell(const gml_FaceGI* face, gdy_SurfType side) {
    if (!face) return nullptr;
    if (gml_FaceDoubleSided(face)) {
        const bool aligned = face->Aligned();
        if ((side == gdy_SURF_SIDE2 && aligned) || (side == gdy_SURF_SIDE1 && !aligned)) return face->PtrFrontCell();
    }
    return face->PtrBackCell();
}

const gml_CoedgeGI* brp_GetPartnerCoedge(const gml_CoedgeGI* coedge, gdy_SurfType side) {
    if (!coedge || coedge->SingleCoedge()) return coedge;
    const gml_CoedgeGI* partner = coedge->NextOnEdge();
    // Only the next coedge on the edge is weighed, even where more than two share it.
    if (!partner || partner == coedge) return coedge;
    const gml_FaceGI* face = coedge->GetFacePtr();
    const gml_FaceGI* partnerFace = partner->GetFacePtr();
    if (!face || !partnerFace) return coedge;
    if (face == partnerFace) {
        const bool increasing = coedge->IncreasingParameter();
        return (side == gdy_SURF_SIDE1 && increasing) || (side == gdy_SURF_SIDE2 && !increasing) ? partner : coedge;
    }
    gsl_Point range;
    coedge->ParameterRange(range);
    const double t = 0.5 * (range.X() + range.Y());
    gsl_Point mid;
    coedge->EvaluatePosition(mid, t);
    gsl_Vector tangent;
    coedge->EvaluateTangent(tangent, t);
    // Across the tangent in the xy plane: (-ty, tx) to one side, the opposite for 107.
    gsl_Vector across(-tangent.GetY(), tangent.GetX(), 0.0);
    // Unit length makes the offset a true distance: tangent (0, 2, 0) gives (-1, 0, 0), so the
    // first probe for 106 lies 0.0005 towards negative x.
    across.Normalize();
    if (side == gdy_SURF_SIDE2) across = across * -1.0;
    double offset = 0.0005;
    for (int attempt = 0; attempt < 3; ++attempt, offset *= 0.1) {
        const gsl_Point probe(mid.X() + offset * across.GetX(), mid.Y() + offset * across.GetY(),
                              mid.Z() + offset * across.GetZ());
        // The coedge's own face is asked first, so a probe outside both faces gives the partner.
        if (face->PointContainment(&probe) == kOutside) return partner;
        if (partnerFace->PointContainment(&probe) == kOutside) return coedge;
    }
    return coedge;
}
