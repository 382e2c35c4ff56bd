#include "app/ftr/ftr_FeatureList.h"

#include <algorithm>

#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/ftr/ftr_CommandTable.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"

namespace {
const cls_FieldHandle kId(0, "_id");
const cls_FieldHandle kTime(1, "_time");

// Type table of component 769 (the feature kernel): class 8 is the evaluated data.
const typ_Entry kTypeTable[9] = {
    {0, 0u, nullptr}, {0, 0u, nullptr}, {0, 0u, nullptr}, {0, 0u, nullptr}, {0, 0u, nullptr},
    {0, 0u, nullptr}, {0, 0u, nullptr}, {0, 0u, nullptr}, {7, 1u, "ftr_EvaluatedData"},
};
}  // namespace

ftr_EvaluatedData::ftr_EvaluatedData(const cls_ReadVisitor& visitor)
    : m_InstanceId(visitor.Read(kId, 0u)), m_TimeStamp(visitor.Read(kTime, 0.0)), m_Uid(visitor.GetUid()) {}

ftr_EvaluatedData* ftr_EvaluatedData::Copy(const ftr_FeatureList&) const { return nullptr; }
const bme_Mesh* ftr_EvaluatedData::ConstGetNativeMesh(const ftr_FeatureList*) const { return nullptr; }
bme_Mesh* ftr_EvaluatedData::GetOwnedNativeMesh(ftr_FeatureList*) { return nullptr; }
void ftr_EvaluatedData::SetNativeMesh(bme_Mesh*, const ftr_FeatureList*) {}
bool ftr_EvaluatedData::HasNativeMesh(int) const { return false; }
void ftr_EvaluatedData::SetTheoryOnGMs(const bdo_Theory&) {}
void ftr_EvaluatedData::AppendDisplayData(ftr_DisplayRep&, const ftr_FeatureList&, unsigned, gsl_BBox&,
                                          const gsl_Matrix&) {}
void ftr_EvaluatedData::UpdateDisplayData(ftr_DisplayRep&, const ftr_FeatureList&, unsigned) {}
gsl_BBox ftr_EvaluatedData::GetMeshBBox(int, int) const { return gsl_BBox(); }

void ftr_EvaluatedData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kId, m_InstanceId);
    visitor.Write(kTime, m_TimeStamp);
}

void ftr_EvaluatedData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<ftr_EvaluatedData>("ftr_EvaluatedData", ClassVersion(), 1u))
        .AddAttribute(kId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kTime, cls_AttrDouble, 1, 0);
}

void ftr_EvaluatedData::RegisterClasses() {
    typ_ArchCompTable::InsertEntry(769, typ_ArchCompEntry(kTypeTable, 9));
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&ftr_EvaluatedData::BuildClassMetadata, 2);
}

ftr_FeatureList::ftr_FeatureList() = default;
ftr_FeatureList::~ftr_FeatureList() { ftr_CommandTable::Instance().Forget(this); }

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

const ftr_EvaluatedData* ftr_EvaluatedRep::GetDataByType(unsigned id, const omu_Atom& type) const {
    auto it = m_Data.find({id, type});
    return it == m_Data.end() ? nullptr : it->second.get();
}

ftr_EvaluatedData* ftr_EvaluatedRep::GetDataByType(unsigned id, const omu_Atom& type) {
    auto it = m_Data.find({id, type});
    return it == m_Data.end() ? nullptr : it->second.get();
}

bool ftr_EvaluatedRep::SetData(unsigned id, ftr_EvaluatedData* data) {
    std::shared_ptr<ftr_EvaluatedData> held(data);
    if (!held || held->GetTypeAtom().IsNull()) return false;
    AddId(id);
    m_Data[{id, held->GetTypeAtom()}] = std::move(held);
    return true;
}

void ftr_EvaluatedRep::RemoveData(unsigned id, const omu_Atom& type) { m_Data.erase({id, type}); }

gsl_Matrix ftr_EvaluatedRep::GetTransform(unsigned id) const {
    auto it = m_Transforms.find(id);
    return it == m_Transforms.end() ? gsl_Matrix() : it->second;
}

void ftr_EvaluatedRep::SetTransform(unsigned id, const gsl_Matrix& transform) { m_Transforms[id] = transform; }

omu_Atom ftr_FeatureList::MeshDataAtom() {
    static const omu_Atom atom = omu_Atom::CreateAtom("mes_EvaluatedData");
    return atom;
}

const ftr_EvaluatedData* ftr_FeatureList::MeshData(unsigned id) const { return m_Rep.GetDataByType(id, MeshDataAtom()); }
ftr_EvaluatedData* ftr_FeatureList::MeshData(unsigned id) { return m_Rep.GetDataByType(id, MeshDataAtom()); }

void ftr_FeatureList::AddInstance(unsigned id, const bdo_Theory& theory) {
    m_Instances[id].theory = theory;
    m_Rep.AddId(id);
}

const bme_Mesh* ftr_FeatureList::ConstGetMesh(unsigned id) const {
    if (const ftr_EvaluatedData* data = MeshData(id)) return data->ConstGetNativeMesh(this);
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? nullptr : it->second.mesh.get();
}

bme_Mesh* ftr_FeatureList::GetMesh(unsigned id) {
    if (ftr_EvaluatedData* data = MeshData(id)) return data->GetOwnedNativeMesh(this);
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? nullptr : it->second.mesh.get();
}

void ftr_FeatureList::SetMesh(unsigned id, bme_Mesh* mesh) {
    ++m_SetMeshCount;
    Instance& inst = m_Instances[id];
    m_Rep.AddId(id);
    if (ftr_EvaluatedData* data = MeshData(id)) {
        data->SetNativeMesh(mesh, this);
        return;
    }
    if (inst.mesh.get() != mesh) inst.mesh.reset(mesh);
}

bool ftr_FeatureList::MeshExists(unsigned id) const {
    if (const ftr_EvaluatedData* data = MeshData(id)) return data->HasNativeMesh(0);
    auto it = m_Instances.find(id);
    return it != m_Instances.end() && it->second.mesh != nullptr;
}

const bdo_Theory& ftr_FeatureList::GetTheory(unsigned id) const {
    static const bdo_Theory kDefault;
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? kDefault : it->second.theory;
}

ftr_Feature* ftr_FeatureList::Get(unsigned id) {
    auto it = m_Features.find(id);
    return it == m_Features.end() ? nullptr : it->second.get();
}

const ftr_Feature* ftr_FeatureList::Get(unsigned id) const {
    auto it = m_Features.find(id);
    return it == m_Features.end() ? nullptr : it->second.get();
}

ftr_Feature* ftr_FeatureList::AddFeature(unsigned id) {
    std::unique_ptr<ftr_Feature>& f = m_Features[id];
    if (!f) f = std::make_unique<ftr_Feature>();
    return f.get();
}

void ftr_FeatureList::UpdateTimeStamp(int kind, bool, const char*) {
    m_Time += 1.0;
    m_KindStamps[kind] = m_Time;
}

void ftr_FeatureList::UpdateInstanceTimeStamp(unsigned id, int kind) { m_InstanceStamps[{id, kind}] = m_Time; }

double ftr_FeatureList::TimeStamp(int kind) const {
    auto it = m_KindStamps.find(kind);
    return it == m_KindStamps.end() ? 0.0 : it->second;
}

double ftr_FeatureList::InstanceTimeStamp(unsigned id, int kind) const {
    auto it = m_InstanceStamps.find({id, kind});
    return it == m_InstanceStamps.end() ? 0.0 : it->second;
}
