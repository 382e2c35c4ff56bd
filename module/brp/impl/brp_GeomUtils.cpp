/*
 * Picks the cell or coedge that lies on a requested side of a face or coedge. Both functions only
 * read the model and return pointers to its existing components, null only for null input or where
 * the face has no such cell.
 */
#include "brp/impl/brp_GeomUtils.h"

#include "app/bdo/bdo_Theory.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {
constexpr int kSide1 = 106;
constexpr int kSide2 = 107;
}  // namespace

gml_CellGI* brp_GetNeighborCell(const gml_FaceGI* face, int side) {
    if (!face) return nullptr;
    if (!gml_FaceDoubleSided(face)) return face->PtrBackCell();
    const bool aligned = face->Aligned();
    // Alignment swaps the two cells: side 107 of a face that is not aligned gives the back cell,
    // the same one side 106 gives when it is aligned.
    if (side == kSide2) return aligned ? face->PtrFrontCell() : face->PtrBackCell();
    if (side == kSide1) return aligned ? face->PtrBackCell() : face->PtrFrontCell();
    return face->PtrBackCell();
}

const gml_CoedgeGI* brp_GetPartnerCoedge(const gml_CoedgeGI* coedge, int side) {
    if (!coedge) return nullptr;
    const gml_GeometricModel* model = coedge->Model();
    if ((model && model->GetTheory().GetSpace() == bdo_SPACE_THREE_D) || coedge->SingleCoedge()) return coedge;
    const gml_CoedgeGI* partner = coedge->NextOnEdge();
    if (!partner || partner == coedge) return coedge;
    const gml_FaceGI* own = coedge->GetFacePtr();
    const gml_FaceGI* other = partner->GetFacePtr();
    // Two missing faces also compare equal and are settled by parameter direction, so the null
    // test further down catches the case of one missing face.
    if (own == other) {
        if (coedge->IncreasingParameter()) return side == kSide1 ? partner : coedge;
        return side == kSide2 ? partner : coedge;
    }
    if (!own || !other) return coedge;
    gsl_Point mid;
    double t = 0.0;
    coedge->EvaluatePositionNormParam(mid, t, 0.5);
    gsl_Vector tangent;
    coedge->EvaluateTangent(tangent, t);
    // A tangent of (1, 0, 0) gives (0, -1, 0), so side 106 probes below the coedge and side 107
    // above it. A tangent along z has no such normal and fails to normalise.
    gsl_Vector normal = tangent.Cross(gsl_Vector(0.0, 0.0, 1.0));
    if (!normal.Normalize()) return coedge;
    if (side == kSide2) normal = normal * -1.0;
    gsl_Vector step = normal * 0.0005;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const gsl_Point probe(mid.X() + step.GetX(), mid.Y() + step.GetY(), mid.Z() + step.GetZ());
        // 0 inside, 1 outside, 2 on the boundary.
        if (own->PointContainment(&probe) == 1) return partner;
        if (other->PointContainment(&probe) == 1) return coedge;
        step = step * 0.1;
    }
    return coedge;
}
