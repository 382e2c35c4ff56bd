#pragma once
// msh_DiscreteEntityBuilder: associates an existing mesh with geometry after the fact. Given the
// element edges on a geometric coedge, or the element faces on a geometric face, it creates or
// rewrites the discrete coedge, the discrete face and the discrete vertices at the coedge ends of
// an msh_Mesh. Its heart is a walk that puts the nodes along a coedge in chain order from the
// start vertex's node to the end vertex's node, finding at every step the element edge joining
// two consecutive nodes; msh_DiscreteCoedge::IsOrdered uses the same walk. Everything built is
// marked manually created and the components touched are reported to the caller.
//
// Point comparisons use 0.2 x the shortest element edge concerned (of the given edges, or around
// the node the walk has reached). The builder throws nothing of its own: a walk that fails leaves
// a coedge unordered (coedge form) or untouched (face boundary form).

#include <vector>

#include "app/bme/bme_Types.h"
#include "app/cow/cow_Map.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"

class bme_FEMEdgeList;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_FEMNodeList;
class bme_Mesh;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_VertexGI;
class msh_DiscreteCoedge;
class msh_DiscreteCoedgeArray;
class msh_Mesh;
template <class T>
class omu_ObjVarray;

class msh_DiscreteEntityBuilder : public mem_AllocationOperators {
public:
    // A node index or vertex index with its position.
    struct msh_EntLocation {
        unsigned id = 0;
        gsl_Point location;
        // Orders by x, then y, then z (equal within the geometric tolerance); 0 when all are equal.
        static int Compare(const msh_EntLocation& a, const msh_EntLocation& b);
    };

    explicit msh_DiscreteEntityBuilder(const bme_Mesh* mesh);
    msh_DiscreteEntityBuilder(const msh_DiscreteEntityBuilder&) = delete;
    msh_DiscreteEntityBuilder& operator=(const msh_DiscreteEntityBuilder&) = delete;
    ~msh_DiscreteEntityBuilder();

    // Associates the coedge with the element edges (nothing unless the mesh is an msh_Mesh of
    // mesh type 2). With makeVertices, vertices found at the chain ends get discrete vertices.
    void BuildDiscreteCoedge(const gml_CoedgeGI* coedge, const bme_FEMEdgeList& edges,
                             omu_ObjVarray<gml_GeometricComponent>& touched, bool makeVertices);
    // Associates the face (towards the cell) with the element faces; withBoundary also builds the
    // coedges and vertices of its boundary.
    void BuildDiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell, const bme_FEMFaceList& faces,
                           omu_ObjVarray<gml_GeometricComponent>& touched, bool withBoundary);

    // --- the walk, shared with msh_DiscreteCoedge::IsOrdered
    // Walks from start to end over the candidate nodes, appending the element edge of every step
    // to `walked`. Strict mode (lenient false) fails at a candidate next to the chain that lies
    // off the coedge, and when candidates were left unvisited. With `within` given, every step is
    // taken on an element edge of a listed element: along a model edge a mesh edge is also held by
    // the elements of the neighbouring face, and the chain must name the elements it was built for.
    bool WalkChain(const gml_CoedgeGI* coedge, unsigned start, unsigned end, const bme_FEMNodeList& candidates,
                   std::vector<ElementFaceEdge>& walked, bool lenient, const bme_FEMElemList* within = nullptr);
    // Rewrites the discrete coedge in chain order from the walked edges: corner nodes, then mid
    // nodes; edge codes evaluated afresh; a boundary coedge.
    void BuildChain(msh_DiscreteCoedge& coedge, unsigned start, unsigned end,
                    const std::vector<ElementFaceEdge>& walked);
    // The nodes visited by the last walk.
    const bme_FEMNodeList* Visited() const { return m_Visited; }

private:
    msh_Mesh* BuildableMesh() const;
    // The mesh's coedge array, made (room for 8) when missing; null unless buildable.
    msh_DiscreteCoedgeArray* CoedgeArray() const;
    void BuildDiscreteCoedge(const gml_CoedgeGI* coedge, const bme_FEMEdgeList& edges,
                             const bme_FEMNodeList& candidates, unsigned start, unsigned end, bool walk, bool lenient,
                             bool replacePartner, omu_ObjVarray<gml_GeometricComponent>& touched);
    void BuildDiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell, const bme_FEMFaceList& faces,
                           omu_ObjVarray<gml_GeometricComponent>& touched);
    void BuildDiscreteFaceBndr(const gml_FaceGI* face, const bme_FEMFaceList& faces,
                               omu_ObjVarray<gml_GeometricComponent>& touched);
    void BuildDiscreteCoedgeOnFaceBndr(const gml_CoedgeGI* coedge, const bme_FEMElemList& elements,
                                       const bme_FEMNodeList& candidates, const bme_FEMEdgeList& edges,
                                       omu_ObjVarray<gml_GeometricComponent>& touched);
    void BuildDiscreteCoedgeOnFaceBndr(const gml_CoedgeGI* coedge, const bme_FEMElemList& elements,
                                       const bme_FEMNodeList& candidates, unsigned start, unsigned end,
                                       omu_ObjVarray<gml_GeometricComponent>& touched);
    void MatchVerticesToNodes(const gml_FaceGI* face, const bme_FEMNodeList& candidates, double tolerance);
    bool FindVertexNode(const gml_VertexGI* vertex, const bme_FEMNodeList& candidates, double tolerance,
                        unsigned& node, bool& hadVertex) const;
    void EnsureDiscreteVertex(const gml_VertexGI* vertex, unsigned node,
                              omu_ObjVarray<gml_GeometricComponent>& touched);
    bool FindNextChainNode(const gml_CoedgeGI* coedge, unsigned current, unsigned start, unsigned end,
                           const bme_FEMNodeList& candidates, double tolerance, bool lenient,
                           const bme_FEMElemList* within, unsigned& next, ElementFaceEdge& edge) const;
    bool IsNextChainNode(const bme_FEMNodeList& candidates, unsigned node, unsigned start, unsigned end,
                         unsigned current) const;
    bool IsNodeOnCoedge(const gml_CoedgeGI* coedge, unsigned node, double tolerance) const;
    static bool PointsCoincide(const gsl_Point& p, const gsl_Point& q, double tolerance);
    void PropagateToPartners(const msh_DiscreteCoedge& coedge);
    gsl_Point NodePosition(unsigned node) const;

    const bme_Mesh* m_Mesh = nullptr;
    cow_Map<int, int> m_VertexNodes;
    bme_FEMNodeList* m_Visited = nullptr;
};
