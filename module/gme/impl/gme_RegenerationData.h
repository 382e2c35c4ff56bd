#pragma once
// Snapshot of a mesh's numbering taken before the mesh is rebuilt or edited: node, element and
// class counts, the user node labels (when every node has one), the element labels (when the
// first class carries labels; -1 for the elements of a class without them) and each class's
// connectivity. Owners of stored node and element references ask it which index a label had and
// which nodes an old element had.
#include <memory>
#include <vector>

class gme_Mesh;

class gme_RegenerationData {
public:
    explicit gme_RegenerationData(const gme_Mesh& mesh);
    // Copies the counts and arrays; the label tables are shared with the source.
    gme_RegenerationData(const gme_RegenerationData& other);
    gme_RegenerationData& operator=(const gme_RegenerationData&) = delete;
    ~gme_RegenerationData();

    unsigned NodeCount() const { return m_numNodes; }
    unsigned GetNumNodes() const { return m_numNodes; }
    unsigned ElementCount() const { return m_numElems; }
    unsigned ClassCount() const { return m_numClasses; }
    bool HasNodeLabels() const { return m_hasNodeLabels; }
    bool HasElemLabels() const { return m_hasElemLabels; }

    // The element's node indices in the snapshot; null outside 0 .. ElementCount() - 1.
    const int* ElemConnectivity(int element) const;
    // The element's node count; 0 outside the range.
    unsigned NumNodesInElem(int element) const;
    // The snapshot's index of a label, -1 when none has it. Without labels, label L stands for
    // index L - 1. The elements of a class without labels (-1 in the label array) are found by
    // no label.
    int ElemIndexFromLabel(int label) const;
    int NodeIndexFromLabel(int label) const;
    // The label an old index had: the kept label, or index + 1 when none were kept; -1 for an
    // index outside the snapshot (and for an element of a class that had no labels).
    int NodeLabel(int node) const;
    int ElemLabel(int element) const;

    // The label tables: made with the snapshot, shared by every copy of it, filled on the
    // first look-up through any of them.
    const void* ElemLabelTableId() const { return m_elemLabelTable.get(); }
    const void* NodeLabelTableId() const { return m_nodeLabelTable.get(); }
    // How many times a table was filled, over all copies sharing it (0 before the first look-up).
    int ElemLabelTableFills() const;
    int NodeLabelTableFills() const;

    struct LabelTable;

private:
    // The class holding element e: the last whose first element index is not above e.
    unsigned ClassOfElem(unsigned element) const;

    unsigned m_numNodes = 0;
    unsigned m_numElems = 0;
    unsigned m_numClasses = 0;
    bool m_hasNodeLabels = false;
    bool m_hasElemLabels = false;
    std::vector<int> m_nodeLabels;
    std::vector<int> m_elemLabels;
    std::vector<char> m_elemUnlabelled;  // per element: its class has no labels (its -1 is no label)
    std::vector<std::vector<int>> m_classConnectivity;
    std::vector<unsigned> m_classFirstElem;
    std::vector<unsigned> m_classNodesPerElem;
    std::shared_ptr<LabelTable> m_nodeLabelTable;
    std::shared_ptr<LabelTable> m_elemLabelTable;
};
