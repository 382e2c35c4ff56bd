/*
 * Turns the per-node s and t parameters of a mesh into two short lists of distinct values plus,
 * for each node, its index in each list. SetParamNodes has to supply the parameter store first;
 * SetST then drops the old tables, checks the store, reads all parameters and reduces each
 * direction on its own. A copied mesh starts without tables and needs its own SetST call.
 */
#include "msh/impl/msh_SideMeshTrans.h"

#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_HashTableReals.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource = "msh/impl/msh_SideMeshTrans";

// The distinct values (within 1e-8) in the order first met, and each value's index among them.
unsigned Distinct(const float* values, unsigned count, unsigned* index, float* distinct) {
    mut_HashTableReals table(static_cast<int>(count * 1.4), 1e-8);
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i) {
        int at = static_cast<int>(n);
        // A true result means an equal value is already held and its index is now in at. Values 0,
        // 1, 0, 2 give the indices 0, 1, 0, 2, the distinct values 0, 1, 2 and the result 3.
        if (table.Insert(static_cast<double>(values[i]), at)) {
            index[i] = static_cast<unsigned>(at);
        } else {
            distinct[n] = values[i];
            index[i] = n++;
        }
    }
    return n;
}

}  // namespace

msh_SideMeshTrans::msh_SideMeshTrans(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements,
                                     const gsl_Matrix* transform)
    : msh_Mesh2D(tag, nodes, elements, transform, 3) {}

msh_SideMeshTrans::msh_SideMeshTrans(const msh_SideMeshTrans& other)
    : msh_Mesh2D(other),
      m_ParamNodes(other.m_ParamNodes ? static_cast<msh_NodeData*>(other.m_ParamNodes->Clone()) : nullptr) {}

msh_SideMeshTrans::~msh_SideMeshTrans() = default;

void msh_SideMeshTrans::SetParamNodes(msh_NodeData* nodes) {
    // Resetting to the pointer already held would delete the store and leave it dangling.
    if (nodes != m_ParamNodes.get()) m_ParamNodes.reset(nodes);
}

void msh_SideMeshTrans::FreeTables() {
    m_MS.reset();
    m_MT.reset();
    m_S.reset();
    m_T.reset();
    m_NS = 0;
    m_Nt = 0;
}

void msh_SideMeshTrans::GetSTCoords(unsigned count, float* s, float* t) const {
    for (unsigned i = 0; i < count; ++i) m_ParamNodes->GetParams(i, s[i], t[i]);
}

void msh_SideMeshTrans::SetST() {
    FreeTables();
    const unsigned count = GetNumNodes();
    if (!m_ParamNodes || m_ParamNodes->NumNodeRecords() < static_cast<int>(count))
        mut_ThrowMesException("msh_SideMeshTrans: the parametric nodes do not cover the mesh", kSource, __LINE__);
    if (count == 0) return;
    std::unique_ptr<float[]> s(new float[count]), t(new float[count]);
    GetSTCoords(count, s.get(), t.get());
    m_MS.reset(new unsigned[count]);
    m_MT.reset(new unsigned[count]);
    // Sized for the case where no two values match; only the first m_NS entries are filled.
    m_S.reset(new float[count]);
    m_T.reset(new float[count]);
    m_NS = Distinct(s.get(), count, m_MS.get(), m_S.get());
    m_Nt = Distinct(t.get(), count, m_MT.get(), m_T.get());
}
