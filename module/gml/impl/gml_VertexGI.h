#pragma once
// gml_VertexGI: the interface object of one kernel vertex of a geometric model.

#include "gml/impl/gml_GeometricComponent.h"

class gml_CoedgeGI;

class gml_VertexGI : public gml_GeometricComponent {
public:
    gml_VertexGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_VertexGI() override;
    // Reads a stored record (the base part, then the class's own); the object belongs to no
    // model and stands for no entity until the model that reads it places it.
    explicit gml_VertexGI(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // A new vertex over `entity` in `model` with a copy of this vertex's display mesh, this
    // vertex as its original and its persistent ids.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 12; }
    unsigned TypeMask() const override { return 0u; }
    gml_CompType CompType() const override { return VERTEX_TYPE; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E000Bu; }

    // The vertex's position (the origin when the kernel gives none).
    void GetCoords(gsl_Point& p) const;
    // --- virtual operations of vertices (after the shared ones)
    // The number of edge circuits at the vertex: the edges with a curve that meet there.
    virtual int CircuitCount() const;
    // A new array (mem_Free) of one coedge per circuit (the interface object the back pointer of
    // the edge's first coedge names), in circuit order; null with count 0 when there is none.
    virtual gml_CoedgeGI** CircuitCoedges(int& count) const;
    // The vertex's display mesh (a point mark), kept as this object's display mesh and recorded
    // as valid with the kernel; made again with `recompute` or when the kernel no longer holds
    // it. Null when the vertex cannot be faceted.
    virtual cax_DisplayMesh* GetFacets(bool recompute = false);
    // The turning angle in radians at the vertex from c1's edge to c2's (0 when c2 continues c1
    // straight on, pi when it folds back); false (angle 0) when the edges are the same, either is
    // null or does not end at the vertex.
    virtual bool GetAngleBetweenEdges(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, double& angle) const;

    // A tolerant vertex and its tolerance (at least the geometric tolerance); false (tol 0)
    // otherwise.
    bool IsTolerant(double& tol) const;
    // A new array (mem_Free) of the interface objects of the coedges that start or end at the
    // vertex, each once; coedges without an interface object are left out. Null with n = 0 when
    // there is none.
    virtual const gml_CoedgeGI** Coedges(int& n) const;
    // The vertex's circuit count as the flat interface gives it: the edges with a curve that meet
    // at the vertex (2 where it merely joins two pieces of one chain); 0 when it cannot tell.
    int CountCircuits() const;

    const cls_Uid& Uid() const { return m_Uid; }

    bool operator==(const gml_VertexGI& other) const { return this == &other; }
    bool operator!=(const gml_VertexGI& other) const { return this != &other; }

private:
    cls_Uid m_Uid;
};
