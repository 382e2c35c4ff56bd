#pragma once
// Planar sheet faces bounded by lines and circular arcs, made on the kernel layer and wrapped in
// a geometric model, for the tests of the mesher utilities' face services.

#include <vector>

#include "app/gsl/gsl_Point.h"
#include "mut_face_bodies.h"

class BODY;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;
class gml_VertexGI;

namespace mut_test {

class PlanarFace {
public:
    // Null face when the kernel refused the boundary.
    explicit PlanarFace(const std::vector<Piece>& boundary);
    // A model over the body (the model takes it).
    explicit PlanarFace(BODY* body);
    ~PlanarFace();
    PlanarFace(const PlanarFace&) = delete;
    PlanarFace& operator=(const PlanarFace&) = delete;

    gml_GeometricModel& Model() { return *m_Model; }
    const gml_FaceGI* Face() const { return m_Face; }
    // The model's last face of that many loops, or null.
    const gml_FaceGI* FaceWithLoops(int loops) const;
    const gml_VertexGI* VertexAt(double x, double y, double z = 0) const;
    // The face's coedge from a to b.
    const gml_CoedgeGI* CoedgeFrom(double ax, double ay, double bx, double by) const;
    // The face's loop from its first coedge: the start vertices.
    std::vector<const gml_VertexGI*> LoopVertices() const;

private:
    void Wrap(BODY* body);
    gml_GeometricModel* m_Model = nullptr;
    const gml_FaceGI* m_Face = nullptr;
};

gsl_Point At(const gml_VertexGI* v);

}  // namespace mut_test
