/*
 * Wraps the test bodies in geometric models and finds faces in them by property. A body that could
 * not be built becomes a null model, so a test has one pointer to check before it goes on. The
 * face lookups walk the model's faces by index from 1 until GetFace returns null, and the pointers
 * they return belong to the model and must not outlive it.
 */
#include "face_cell_models.h"

#include "aci/impl/aci_caxVertex.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "cax/impl/cax_GslConvert.h"
#include "face_cell_bodies.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"

namespace face_cell {

std::unique_ptr<gml_GeometricModel> ModelOf(cax_BODY body) {
    if (!body.body) return nullptr;
    return std::make_unique<gml_GeometricModel>(&body);
}

std::unique_ptr<gml_GeometricModel> Block() { return ModelOf(BlockBody()); }
std::unique_ptr<gml_GeometricModel> Cone() { return ModelOf(ConeBody()); }
std::unique_ptr<gml_GeometricModel> Partitioned() { return ModelOf(PartitionedBody()); }
std::unique_ptr<gml_GeometricModel> Enclosed() { return ModelOf(EnclosedBody()); }

gml_FaceGI* FaceOfType(const gml_GeometricModel& model, int type) {
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i)
        if (f->Type() == type) return f;
    return nullptr;
}

gml_FaceGI* PlanarFace(const gml_GeometricModel& model, double nx, double ny, double nz) {
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i) {
        gsl_Point root;
        gsl_Vector n;
        if (f->Type() != 1 || !f->GetPlaneSurfaceData(root, n)) continue;
        // The surface normal may point into the material; a face not aligned with its surface
        // needs it reversed to get the outward one. A bottom face lying on a plane with normal (0,
        // 0, 1) thus counts as (0, 0, -1).
        if (!f->Aligned()) n = -n;
        // The dot product is a cosine only if (nx, ny, nz) has length 1; 0.999 then allows about
        // 2.6 degrees.
        if (n.GetX() * nx + n.GetY() * ny + n.GetZ() * nz > 0.999) return f;
    }
    return nullptr;
}

gml_FaceGI* TwoCellFace(const gml_GeometricModel& model) {
    gml_FaceGI* wall = nullptr;
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i)
        if (f->HasBothCells()) wall = f;
    return wall;
}

gsl_Point CoordsOf(const gml_VertexGI* vertex) {
    cax_VERTEX v = CaxVertexFromEntity(vertex->CaxRepresentation().entity);
    cax_Point p{0, 0, 0};
    cax_Vertex_GetPoint(&v, &p);
    return CaxToGsl(p);
}

}  // namespace face_cell
