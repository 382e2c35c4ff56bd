/*
 * Keeps a copy of a mesh's labels and connectivity, so that they can still be queried after the
 * mesh has changed. The constructor flattens the per-class data into arrays indexed by mesh
 * element, and the queries translate between labels, indices and node lists from these arrays
 * alone. Label tables are filled on the first look-up that needs them and are shared between
 * copies of the object.
 */
#include "gme/impl/gme_RegenerationData.h"

#include "app/omi/omi_IntTable.h"
#include "gme/impl/gme_Mesh.h"

// Label -> index, filled from the label array on the first look-up; the label arrays of every
// copy are the same, so one filled table serves them all.
struct gme_RegenerationData::LabelTable {
    omi_IntTable<int> table;
    // Doubles as the "already filled" flag for LookUp, and is shared along with the table.
    int fills = 0;
};

namespace {
// `unlabelled` marks the entries that only stand in for a missing label (elements of a class
// without labels): they are not entered, so no label finds them.
int LookUp(const std::vector<int>& labels, const std::vector<char>* unlabelled, bool hasLabels, unsigned count,
           gme_RegenerationData::LabelTable& table, int label) {
    if (count == 0) return -1;
    // Without stored labels the numbering is implicit, from 1 to count: label 5 gives index 4 if
    // there are at least five entries, while 0 or a negative label gives -1.
    if (!hasLabels) return label >= 1 && static_cast<unsigned>(label) <= count ? label - 1 : -1;
    if (table.fills == 0) {
        for (unsigned i = 0; i < count; ++i)
            if (!unlabelled || !(*unlabelled)[i]) table.table.Insert(labels[i], static_cast<int>(i));
        ++table.fills;
    }
    int index = -1;
    return table.table.Lookup(label, index) ? index : -1;
}
}  // namespace

gme_RegenerationData::gme_RegenerationData(const gme_Mesh& mesh)
    : m_nodeLabelTable(std::make_shared<LabelTable>()), m_elemLabelTable(std::make_shared<LabelTable>()) {
    const bme_NodeData& nodes = mesh.GetNodeData();
    const bme_ElementData& elements = mesh.GetElementData();
    m_numNodes = nodes.GetNumNodes();
    m_numElems = elements.GetNumElems();
    m_numClasses = elements.GetNumClasses();
    if (nodes.HasUserNodeLabels()) {
        m_hasNodeLabels = true;
        m_nodeLabels.assign(nodes.GetUserNodeLabels(), nodes.GetUserNodeLabels() + m_numNodes);
    }
    if (m_numClasses > 0 && elements.GetClass(0)->HasLabels()) {
        m_hasElemLabels = true;
        m_elemLabels.reserve(m_numElems);
        m_elemUnlabelled.reserve(m_numElems);
        // Classes without labels are padded with -1 so that the array stays aligned with the
        // element index. Two elements labelled 10 and 11 followed by a class of two without labels
        // give 10, 11, -1, -1 and flags 0, 0, 1, 1.
        for (unsigned c = 0; c < m_numClasses; ++c) {
            const bme_ElementClass* cls = elements.GetClass(c);
            const unsigned n = cls->GetNumElems();
            if (cls->HasLabels())
                m_elemLabels.insert(m_elemLabels.end(), cls->GetLabels(), cls->GetLabels() + n);
            else
                m_elemLabels.insert(m_elemLabels.end(), n, -1);
            m_elemUnlabelled.insert(m_elemUnlabelled.end(), n, cls->HasLabels() ? 0 : 1);
        }
    }
    m_classConnectivity.resize(m_numClasses);
    m_classFirstElem.resize(m_numClasses);
    m_classNodesPerElem.resize(m_numClasses);
    // Running sum of the class sizes: classes of 4 and 3 elements start at 0 and 4. ClassOfElem
    // relies on these starts never decreasing.
    unsigned first = 0;
    for (unsigned c = 0; c < m_numClasses; ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        m_classNodesPerElem[c] = cls->NumNodesPerElem();
        m_classFirstElem[c] = first;
        const std::size_t length = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        if (length) m_classConnectivity[c].assign(conn, conn + length);
        first += cls->GetNumElems();
    }
}

// The member-wise copy duplicates the arrays but shares the label tables, so a table filled
// through one copy serves the others.
gme_RegenerationData::gme_RegenerationData(const gme_RegenerationData& other) = default;

gme_RegenerationData::~gme_RegenerationData() = default;

// Finds the last class that starts at or before the element, which must be in range. Empty classes
// are stepped over: sizes 4, 0, 3 give starts 0, 4, 4, and element 4 falls in class 2.
unsigned gme_RegenerationData::ClassOfElem(unsigned element) const {
    unsigned cls = 0;
    for (unsigned c = 1; c < m_numClasses && m_classFirstElem[c] <= element; ++c) cls = c;
    return cls;
}

const int* gme_RegenerationData::ElemConnectivity(int element) const {
    if (element < 0 || static_cast<unsigned>(element) >= m_numElems) return nullptr;
    const unsigned e = static_cast<unsigned>(element);
    const unsigned c = ClassOfElem(e);
    // The pointer leads into this object's own copy and is valid only while the object lives.
    // Element 5 in a class starting at 4 with 8 nodes each begins 8 entries in.
    return m_classConnectivity[c].data() + static_cast<std::size_t>(e - m_classFirstElem[c]) * m_classNodesPerElem[c];
}

unsigned gme_RegenerationData::NumNodesInElem(int element) const {
    if (element < 0 || static_cast<unsigned>(element) >= m_numElems) return 0;
    return m_classNodesPerElem[ClassOfElem(static_cast<unsigned>(element))];
}

int gme_RegenerationData::ElemIndexFromLabel(int label) const {
    return LookUp(m_elemLabels, &m_elemUnlabelled, m_hasElemLabels, m_numElems, *m_elemLabelTable, label);
}

int gme_RegenerationData::NodeIndexFromLabel(int label) const {
    return LookUp(m_nodeLabels, nullptr, m_hasNodeLabels, m_numNodes, *m_nodeLabelTable, label);
}

int gme_RegenerationData::NodeLabel(int node) const {
    if (node < 0 || static_cast<unsigned>(node) >= m_numNodes) return -1;
    return m_hasNodeLabels ? m_nodeLabels[static_cast<std::size_t>(node)] : node + 1;
}

// The answer -1 covers both an index out of range and an element whose class had no labels in a
// labelled mesh.
int gme_RegenerationData::ElemLabel(int element) const {
    if (element < 0 || static_cast<unsigned>(element) >= m_numElems) return -1;
    return m_hasElemLabels ? m_elemLabels[static_cast<std::size_t>(element)] : element + 1;
}

// Stays 0 while no look-up has needed the table, as with implicit numbering, and is 1 after the
// fill, whichever copy caused it.
int gme_RegenerationData::ElemLabelTableFills() const { return m_elemLabelTable->fills; }

int gme_RegenerationData::NodeLabelTableFills() const { return m_nodeLabelTable->fills; }
