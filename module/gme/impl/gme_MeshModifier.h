#pragma once
// Deletion of nodes and elements of one mesh record, and the questions asked before a deletion:
// which nodes a deletion would leave without elements, which elements use picked nodes, which
// elements duplicate others. On the system's own mesh (gme_Mesh) a deletion first stores the
// regeneration data, then stamps the deleted-node (2) or deleted-element (4) time, and keeps the
// reinforcements in step with the element numbering.
#include <memory>

#include "app/cow/cow_List.h"

class bme_FEMElemList;
class bme_Mesh;
class gdy_CompositeHit;
class gme_Mesh;

class gme_MeshModifier {
public:
    explicit gme_MeshModifier(bme_Mesh* mesh);
    ~gme_MeshModifier();
    gme_MeshModifier(const gme_MeshModifier&) = delete;
    gme_MeshModifier& operator=(const gme_MeshModifier&) = delete;

    // Drops the mesh's derived data.
    void UpdateData() const;
    // Old node index -> new index, -1 for a deleted node, over the node count before the last
    // DeleteNodes; null when there is none.
    int* GetNodeMap() { return m_NodeMap.get(); }

    // The nodes that deleting the picked nodes (and the elements on them) would leave without
    // elements; nodes no element uses already are not listed. Returns the count.
    int GetUnreferencedNodesAfterNodeDeletion(gdy_CompositeHit& nodes, cow_List<int>& out);
    // The same for deleting the picked elements; 1 for a pick without indices (out untouched).
    int GetUnreferencedNodesAfterElementDeletion(gdy_CompositeHit& elements, cow_List<int>& out);
    // The elements that use any picked node.
    int GetAssociatedElements(gdy_CompositeHit& nodes, cow_List<int>& out);

    // Elements with the same node count and the same nodes in any order: every element but the
    // lowest of such a set goes into duplicates; groups (one entry per element) numbers the
    // distinct elements 0, 1, 2 ... in the order of their first member.
    void IdentifyDuplicateElements(unsigned* groups, bme_FEMElemList& duplicates);
    // Removes the listed elements (the reinforcements are renumbered as by DeleteElements).
    void RemoveDuplicateElements(const bme_FEMElemList& elements);
    void RemoveDuplicateElements(unsigned* groups);

    // Deletes the listed elements; indices outside the mesh are ignored.
    void DeleteElements(const cow_List<int>& elements);
    // Deletes the listed nodes and keeps the node map. With renumberElements the connectivity
    // follows the new numbering; a listed node that an element still uses is then refused with
    // nex_TextException before anything changes. Without it the caller renumbers (and must no
    // longer use the deleted nodes).
    void DeleteNodes(const cow_List<int>& nodes, bool renumberElements);
    // Deletes the listed elements and nodes and renumbers the connectivity; a listed node that an
    // element outside the list uses is refused with nex_TextException before anything changes.
    // The node map is freed at the end.
    void DeleteNodesWithAssociatedElements(const cow_List<int>& nodes, const cow_List<int>& elements);

private:
    gme_Mesh* AsGmeMesh() const;
    void DeleteElementsInternal(const cow_List<int>& elements);
    void RenumberReinforcements(const bme_FEMElemList& elements);
    // Builds the node map over the listed nodes; false when none is a node of the mesh.
    bool BuildNodeMap(const cow_List<int>& nodes);
    // Refuses (nex_TextException) a deleted node used by an element not flagged as going.
    void CheckNodesUnused(const bme_FEMElemList* goingElements) const;

    bme_Mesh* m_Mesh;
    std::unique_ptr<int[]> m_NodeMap;
    unsigned m_NodeMapSize = 0;
};
