#include "app/ftr/ftr_FeatureList.h"

#include <algorithm>

#include "app/bme/bme_Mesh.h"

ftr_FeatureList::ftr_FeatureList() = default;
ftr_FeatureList::~ftr_FeatureList() = default;

const ftr_EvaluatedData* ftr_EvaluatedRep::GetGeom(unsigned id) const {
    auto it = m_Geoms.find(id);
    return it == m_Geoms.end() ? nullptr : it->second.get();
}

ftr_EvaluatedData* ftr_EvaluatedRep::GetGeom(unsigned id) {
    auto it = m_Geoms.find(id);
    return it == m_Geoms.end() ? nullptr : it->second.get();
}

void ftr_EvaluatedRep::AddId(unsigned id) {
    auto it = std::lower_bound(m_Ids.begin(), m_Ids.end(), id);
    if (it == m_Ids.end() || *it != id) m_Ids.insert(it, id);
}

void ftr_EvaluatedRep::SetGeom(unsigned id, ftr_EvaluatedData* geometry) {
    AddId(id);
    if (geometry)
        m_Geoms[id].reset(geometry);
    else
        m_Geoms.erase(id);
}

void ftr_FeatureList::AddInstance(unsigned id, const bdo_Theory& theory) {
    m_Instances[id].theory = theory;
    m_Rep.AddId(id);
}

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
    m_Rep.AddId(id);
    if (inst.mesh.get() != mesh) inst.mesh.reset(mesh);
}

bool ftr_FeatureList::MeshExists(unsigned id) const { return ConstGetMesh(id) != nullptr; }

const bdo_Theory& ftr_FeatureList::GetTheory(unsigned id) const {
    static const bdo_Theory kDefault;
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? kDefault : it->second.theory;
}
