#pragma once
// Builds reinforcement elements on a mesh and removes them again: skins (two-dimensional
// elements laid on element faces, or copied over two-dimensional elements) and stringers
// (one-dimensional elements along element edges, or copied over one-dimensional elements). The
// new elements share the nodes of their hosts and go into new element classes appended to the
// mesh, with types chosen from the host's shape and space; BuildReinforcements also records them
// under a reinforcement id. The builder has no state.
//
// Picks arrive as entity-list numbers with a pick kind: 3 whole elements (element index), 4
// element faces (element * 8 + face), 5 element edges (element * 32 + face * 4 + edge). The
// lower-level operations take element indices with 1-based local face or edge numbers.
#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
enum gdy_CompHitType : int;

class bme_ElementClass;
class bme_ElementData;
class bme_Mesh;
class gme_Mesh;
class gme_ReinforcementData;
class omi_BlkBitVect;

class gme_ReinforcementBuilder {
public:
    gme_ReinforcementBuilder() = default;
    ~gme_ReinforcementBuilder() = default;

    // Skins or stringers on the picked entities, recorded under rnfId in `data` (one record per
    // class made). Entries outside the mesh, on elements that already are reinforcements, whole
    // solids, and other pick kinds are passed over, and so are groups for which no element type
    // exists. True when at least one class was made.
    bool BuildReinforcements(gme_Mesh* mesh, const cow_List<unsigned>& ids, gdy_CompHitType kind, unsigned rnfId,
                             gme_ReinforcementData* data) const;
    // Skins on face faces[k] (1-based; face 1 for all when faces is null) of element elems[k].
    // firstElem: the first new element (the element count when nothing is made); numCreated: how
    // many were made. Records nothing.
    void Build2DReinforcement(bme_Mesh* mesh, const unsigned* elems, const unsigned* faces, unsigned n,
                              unsigned& firstElem, unsigned& numCreated, bool cornersOnly) const;
    // A chain of numElems stringers through the nodes: corners first, then (second order) one
    // mid-side node per element. The order and type follow hostElem's class (first order when
    // `linear`).
    void Build1DReinforcement(bme_Mesh* mesh, const unsigned* nodes, unsigned numNodes, unsigned hostElem,
                              unsigned& firstElem, unsigned numElems, bool linear) const;
    // Stringers on edge edges[k] (1-based) of element elems[k].
    void Build1DReinforcement(bme_Mesh* mesh, const unsigned* elems, const unsigned* edges, unsigned n,
                              unsigned& firstElem, bool linear) const;
    // Deletes every reinforcement element and the nodes only they use (through the mesh
    // modifier), reports both and empties the reinforcement list.
    void RemoveReinforcements(gme_Mesh* mesh, omi_BlkBitVect& removedElems, omi_BlkBitVect& removedNodes) const;

    // Element type names for a host class and a node count (empty where none exists).
    static cow_String GetSkinElementType(const bme_ElementClass* host, unsigned numNodes);
    static cow_String GetStringerElementType(const bme_ElementClass* host, unsigned numNodes);
    // Nodes of face f (1-based) of element `row` of the class, in skin order; throws the builder's
    // text exception for a face the gasket wedge lacks. Empty for faces the shape lacks.
    static std::vector<int> GetFaceNodes(const bme_ElementClass* cls, unsigned row, unsigned face);
    static std::vector<int> GetFaceCornerNodes(const bme_ElementClass* cls, unsigned row, unsigned face);
    // End nodes (and, for order 2, the mid-side node) of edge `edge` (1-based) from the edge
    // tables.
    static std::vector<int> GetElemEdgeNodes(const bme_ElementData& data, unsigned element, unsigned edge,
                                             unsigned order);

private:
    static unsigned NumFaceNodes(const bme_ElementClass* cls, unsigned face, bool cornersOnly);
    static unsigned NumEdgeNodes(const bme_ElementClass* cls, unsigned face, unsigned edge);
    static std::vector<int> GetEdgeNodes(const bme_ElementClass* cls, unsigned row, unsigned face, unsigned edge);
    static unsigned GetElementOrder(const bme_Mesh* mesh, unsigned element);
    // A new class appended to the mesh (labels continuing the mesh's); false when no type name
    // exists or the class cannot be made. firstElem: its first element index.
    static bool CreateElementClass(bme_Mesh* mesh, const cow_String& typeName, const std::vector<std::vector<int>>& rows,
                                   unsigned& firstElem);
    static void AppendReinforcementRecord(gme_ReinforcementData* data, unsigned rnfId, unsigned firstElem,
                                          unsigned count);
};
