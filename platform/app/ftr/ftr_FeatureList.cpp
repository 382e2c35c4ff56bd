#include "app/ftr/ftr_FeatureList.h"

#include "app/bme/bme_Mesh.h"

ftr_FeatureList::ftr_FeatureList() = default;
ftr_FeatureList::~ftr_FeatureList() = default;

void ftr_FeatureList::AddInstance(unsigned id, const bdo_Theory& theory) { m_Instances[id].theory = theory; }

const bme_Mesh* ftr_FeatureList::ConstGetMesh(unsigned id) const {
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? nullptr : it->second.mesh.get();
}

bme_Mesh* ftr_FeatureList::GetMesh(unsigned id) {
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? nullptr : it->second.mesh.get();
}

void ftr_FeatureList::SetMesh(unsigned id, bme_Mesh* mesh) {
    ++m_SetMeshCount;
    Instance& inst = m_Instances[id];
    if (inst.mesh.get() != mesh) inst.mesh.reset(mesh);
}

bool ftr_FeatureList::MeshExists(unsigned id) const { return ConstGetMesh(id) != nullptr; }

const bdo_Theory& ftr_FeatureList::GetTheory(unsigned id) const {
    static const bdo_Theory kDefault;
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? kDefault : it->second.theory;
}

ftr_EvaluatedRep ftr_FeatureList::EvaluatedRep() const {
    std::vector<unsigned> ids;
    ids.reserve(m_Instances.size());
    for (const auto& [id, inst] : m_Instances) ids.push_back(id);
    return ftr_EvaluatedRep(ids);
}
