#pragma once
// A geometric model over a kernel body, with its interface objects by kind, for the tests of the
// coedge and vertex objects and of the free functions.

#include <vector>

#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "coedge_bodies.h"

namespace coedge_test {

// Restores an entity's back pointer when it goes: test objects made over an entity of a model
// name themselves in it, and the model's own object must be named again once they are gone.
class BackPointerGuard {
public:
    explicit BackPointerGuard(cax_ENTITY entity);
    ~BackPointerGuard();
    BackPointerGuard(const BackPointerGuard&) = delete;
    BackPointerGuard& operator=(const BackPointerGuard&) = delete;

private:
    cax_ENTITY m_Entity;
    void* m_Current = nullptr;
    void* m_Original = nullptr;
};

class Components {
public:
    // A model over the body (the model takes the body; a null body makes an empty model).
    explicit Components(BODY* body);
    ~Components();
    Components(const Components&) = delete;
    Components& operator=(const Components&) = delete;

    gml_GeometricModel& Model() { return *m_Model; }
    BODY* Body() const { return m_Body; }

    const std::vector<gml_CoedgeGI*>& Coedges() const { return m_Coedges; }
    const std::vector<gml_FaceGI*>& Faces() const { return m_Faces; }
    const std::vector<gml_VertexGI*>& Vertices() const { return m_Vertices; }
    const std::vector<gml_CellGI*>& Cells() const { return m_Cells; }

    // The coedge whose end points are a and b (either way), or null.
    gml_CoedgeGI* CoedgeBetween(const gsl_Point& a, const gsl_Point& b) const;
    // The vertex at p, or null.
    gml_VertexGI* VertexAt(const gsl_Point& p) const;

private:
    BODY* m_Body;
    gml_GeometricModel* m_Model;
    std::vector<gml_CoedgeGI*> m_Coedges;
    std::vector<gml_FaceGI*> m_Faces;
    std::vector<gml_VertexGI*> m_Vertices;
    std::vector<gml_CellGI*> m_Cells;
};

}  // namespace coedge_test
