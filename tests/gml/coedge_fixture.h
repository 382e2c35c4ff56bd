#pragma once
// Interface objects over every cell, face, coedge (wire coedges included) and vertex of a kernel
// body, made the way a geometric model makes them (each names itself in its entity's back
// pointer), for the tests of the coedge and vertex objects and of the free functions.

#include <vector>

#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml_bodies.h"

namespace gml_test {

class Components {
public:
    // Makes the interface objects over the body's entities (the body stays the caller's).
    explicit Components(BODY* body);
    ~Components();
    Components(const Components&) = delete;
    Components& operator=(const Components&) = delete;

    gml_GeometricModel& Model();

    const std::vector<gml_CoedgeGI*>& Coedges() const { return m_Coedges; }
    const std::vector<gml_FaceGI*>& Faces() const { return m_Faces; }
    const std::vector<gml_VertexGI*>& Vertices() const { return m_Vertices; }
    const std::vector<gml_CellGI*>& Cells() const { return m_Cells; }

    // The coedge whose end points are a and b (either way), or null.
    gml_CoedgeGI* CoedgeBetween(const gsl_Point& a, const gsl_Point& b) const;
    // The vertex at p, or null.
    gml_VertexGI* VertexAt(const gsl_Point& p) const;

private:
    std::vector<gml_CoedgeGI*> m_Coedges;
    std::vector<gml_FaceGI*> m_Faces;
    std::vector<gml_VertexGI*> m_Vertices;
    std::vector<gml_CellGI*> m_Cells;
};

}  // namespace gml_test
