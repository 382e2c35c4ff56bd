#pragma once
// msh_DiscreteMesherEdge: a boundary discrete coedge that also knows which stretch of a
// one-dimensional mesher edge its nodes came from: the mesher edge and the indices, in the
// mesher edge's node array, of its first and last node. The mergers match the discrete edges of
// neighbouring meshes that come from one mesher edge by these indices.
//
// Every discrete mesher edge holds exactly one use of the mesher edge it refers to and gives it
// back through msh_MesherEdge::Release (deleting the mesher edge when it held the last use).
// It is stored as a plain discrete coedge (the mesher edge and the indices are not stored) and
// reads back as a msh_DiscreteCoedge.

#include "msh/impl/msh_DiscreteCoedge.h"

class msh_MesherEdge;

class msh_DiscreteMesherEdge : public msh_DiscreteCoedge {
public:
    // A boundary discrete coedge without a mesher edge.
    msh_DiscreteMesherEdge();
    // Empty lists; one use of the mesher edge.
    msh_DiscreteMesherEdge(msh_MesherEdge* edge, unsigned first, unsigned last);
    // Copies of the three arrays, no geometric coedge; one use of the mesher edge.
    msh_DiscreteMesherEdge(msh_MesherEdge* edge, unsigned numNodes, unsigned numElements, const unsigned* nodes,
                           const unsigned* elements, const signed char* codes, unsigned first, unsigned last);
    msh_DiscreteMesherEdge(const msh_DiscreteMesherEdge& other);
    ~msh_DiscreteMesherEdge() override;
    // Takes the other's indices and mesher edge (giving back the use of the one held before)
    // and copies of its node, element and edge-code lists; the other members stay.
    msh_DiscreteMesherEdge& operator=(const msh_DiscreteMesherEdge& other);
    bool operator==(const msh_DiscreteMesherEdge& other) const;
    bool operator!=(const msh_DiscreteMesherEdge& other) const { return !(*this == other); }

    const msh_MesherEdge* MEdge() const { return m_MEdge; }
    // Refers to another mesher edge: gives back the use of the one held, takes one of the new.
    void SetMEdge(msh_MesherEdge* edge);
    unsigned FirstNodeIndex() const { return m_First; }
    unsigned LastNodeIndex() const { return m_Last; }
    void SetFirstNodeIndex(unsigned first) { m_First = first; }
    void SetLastNodeIndex(unsigned last) { m_Last = last; }
    // Inverts the chain and mirrors the index range in a mesher edge of n nodes.
    void FlipIndexRange(int n);

private:
    msh_MesherEdge* m_MEdge = nullptr;
    unsigned m_First = 0;
    unsigned m_Last = 0;
};
