#pragma once
// Snapshot of a mesh taken before its part is regenerated: node, element and class counts, the
// user node labels (when every node has one), the element labels (of the classes that carry
// them) and the element connectivity. Features that refer to nodes and elements by label find
// them again through it.
#include <unordered_map>
#include <vector>

class gme_Mesh;

class gme_RegenerationData {
public:
    explicit gme_RegenerationData(const gme_Mesh& mesh);
    gme_RegenerationData(const gme_RegenerationData& other) = default;
    gme_RegenerationData& operator=(const gme_RegenerationData&) = delete;
    ~gme_RegenerationData();

    unsigned NodeCount() const { return m_NumNodes; }
    unsigned GetNumNodes() const { return m_NumNodes; }
    unsigned ElementCount() const { return m_NumElems; }
    unsigned ClassCount() const { return m_NumClasses; }
    bool HasNodeLabels() const { return !m_NodeLabels.empty(); }
    // The snapshot's node or element index of a label, -1 when none has it. Without user node
    // labels a node's label is its index + 1; an element of a class without labels has none.
    int NodeIndexFromLabel(int label) const;
    int ElemIndexFromLabel(int label) const;
    // The connectivity row of an element of the snapshot (null out of range) and its length.
    const int* ElementNodes(unsigned element, unsigned& count) const;

private:
    unsigned m_NumNodes = 0;
    unsigned m_NumElems = 0;
    unsigned m_NumClasses = 0;
    std::vector<int> m_NodeLabels;
    std::unordered_map<int, int> m_NodeByLabel;
    std::unordered_map<int, int> m_ElemByLabel;
    std::vector<int> m_Conn;
    std::vector<unsigned> m_RowStart;  // per element, plus the end
};
