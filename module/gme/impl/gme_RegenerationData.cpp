#include "gme/impl/gme_RegenerationData.h"

#include "gme/impl/gme_Mesh.h"

gme_RegenerationData::gme_RegenerationData(const gme_Mesh& mesh)
    : m_NumNodes(mesh.GetNumNodes()), m_NumElems(mesh.GetNumElems()),
      m_NumClasses(mesh.GetElementData().GetNumClasses()) {
    const bme_NodeData& nd = mesh.GetNodeData();
    if (nd.HasUserNodeLabels()) {
        m_NodeLabels.assign(nd.GetUserNodeLabels(), nd.GetUserNodeLabels() + m_NumNodes);
        for (unsigned i = 0; i < m_NumNodes; ++i) m_NodeByLabel.emplace(m_NodeLabels[i], static_cast<int>(i));
    }
    const bme_ElementData& ed = mesh.GetElementData();
    m_RowStart.reserve(m_NumElems + 1u);
    for (unsigned c = 0; c < m_NumClasses; ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const unsigned n = cls->NumNodesPerElem();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            m_RowStart.push_back(static_cast<unsigned>(m_Conn.size()));
            const int* row = cls->GetElemConnectivity(i);
            m_Conn.insert(m_Conn.end(), row, row + n);
            if (cls->HasLabels())
                m_ElemByLabel.emplace(cls->GetLabels()[i], static_cast<int>(cls->GetFirstElemIndex() + i));
        }
    }
    m_RowStart.push_back(static_cast<unsigned>(m_Conn.size()));
}

gme_RegenerationData::~gme_RegenerationData() = default;

int gme_RegenerationData::NodeIndexFromLabel(int label) const {
    if (m_NodeLabels.empty()) return label >= 1 && static_cast<unsigned>(label) <= m_NumNodes ? label - 1 : -1;
    auto it = m_NodeByLabel.find(label);
    return it == m_NodeByLabel.end() ? -1 : it->second;
}

int gme_RegenerationData::ElemIndexFromLabel(int label) const {
    auto it = m_ElemByLabel.find(label);
    return it == m_ElemByLabel.end() ? -1 : it->second;
}

const int* gme_RegenerationData::ElementNodes(unsigned element, unsigned& count) const {
    count = 0;
    if (element >= m_NumElems) return nullptr;
    count = m_RowStart[element + 1u] - m_RowStart[element];
    return m_Conn.data() + m_RowStart[element];
}
