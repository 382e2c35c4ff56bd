#pragma once
// Geometric models over the bodies of face_cell_bodies.h (each model owns its body) and the
// lookups of the face and cell tests.

#include <memory>

#include "gml/impl/gml_GeometricModel.h"

namespace face_cell {

// A model of the body (null for a null body).
std::unique_ptr<gml_GeometricModel> ModelOf(cax_BODY body);
std::unique_ptr<gml_GeometricModel> Block();
std::unique_ptr<gml_GeometricModel> Cone();
std::unique_ptr<gml_GeometricModel> Partitioned();
std::unique_ptr<gml_GeometricModel> Enclosed();

// The model's first face of the surface kind (1 plane, 2 cone ...); the planar face whose
// outward normal is (nx, ny, nz). Null when there is none.
gml_FaceGI* FaceOfType(const gml_GeometricModel& model, int type);
gml_FaceGI* PlanarFace(const gml_GeometricModel& model, double nx, double ny, double nz);
// The model's last face with a cell on each side, or null.
gml_FaceGI* TwoCellFace(const gml_GeometricModel& model);

// The position of a vertex object.
gsl_Point CoordsOf(const gml_VertexGI* vertex);

}  // namespace face_cell
