#include "msh/impl/msh_Reinforcement.h"

#include <map>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Varray.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CompTypeEnum.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"

namespace {
const cls_FieldHandle kGcId(0, "gcId");
const cls_FieldHandle kGmPid(1, "gmPid");
const cls_FieldHandle kGcPoint(2, "gcPoint");
const cls_FieldHandle kGcType(3, "gcType");
const cls_FieldHandle kSense(4, "elemGeomSense");
const cls_FieldHandle kAcisVersion(5, "acisVersion");

gsl_Point ReadPoint(const cls_ReadVisitor& visitor) {
    cls_ReadVisitor sub(visitor, kGcPoint);
    return sub.HasRecord() ? gsl_Point(sub) : gsl_Point();
}

const gml_GeometricComponent* Up(const gml_GeometricComponent* c) { return c; }

// Reinforcement positions grouped by component index.
using Groups = std::map<unsigned, std::vector<msh_Reinforcement*>>;

// Copies the entity's reference point into every reinforcement of its group; true when the
// entity's component has a group.
bool CopyPointToGroup(const msh_DiscreteEntity* entity, Groups& groups) {
    if (!entity || !entity->IsPointSet()) return false;
    auto it = groups.find(static_cast<unsigned>(entity->GCId()));
    if (it == groups.end()) return false;
    gsl_Point point;
    entity->GetPoint(point);
    for (msh_Reinforcement* r : it->second) {
        gsl_Point p = r->GcPoint();
        p.Set(point.X(), point.Y(), point.Z());
        r->SetGcPoint(p);
    }
    return true;
}

// Visits the entities of the array in order, counting those whose group was met; stops when
// every group was counted.
unsigned CopyPoints(const msh_DiscreteEntityArray* array, Groups& groups) {
    unsigned counted = 0;
    if (!array || groups.empty()) return 0;
    for (unsigned i = 0; i < array->NumDEntities() && counted < groups.size(); ++i)
        if (CopyPointToGroup(array->DEntity(i), groups)) ++counted;
    return counted;
}
}  // namespace

msh_Reinforcement::msh_Reinforcement() : m_AcisVersion(gml_GeometricModel::GetCurrentAcisVersion()) {}

msh_Reinforcement::msh_Reinforcement(const gml_GeometricComponent* component, unsigned rnfId, unsigned count,
                                     const unsigned* elementIndices)
    : gme_Reinforcement(rnfId, count, elementIndices) {
    Associate(component);
}

msh_Reinforcement::msh_Reinforcement(const gme_Reinforcement& base, const gml_GeometricComponent* component)
    : gme_Reinforcement(base) {
    Associate(component);
}

msh_Reinforcement::msh_Reinforcement(const msh_Reinforcement& other)
    : gme_Reinforcement(other),
      m_Component(other.m_Component),
      m_GcId(other.m_GcId),
      m_GmPid(other.m_GmPid),
      m_AcisVersion(other.m_AcisVersion),
      m_GcPoint(other.m_GcPoint),
      m_GcType(other.m_GcType),
      m_ElemGeomSense(other.m_ElemGeomSense),
      m_Uid(other.m_Uid) {}

msh_Reinforcement::msh_Reinforcement(const cls_ReadVisitor& visitor)
    : gme_Reinforcement(cls_ReadVisitor(visitor)),
      m_GcId(visitor.Read(kGcId, 0u)),
      m_GmPid(visitor.Read(kGmPid, 0u)),
      m_AcisVersion(visitor.Read(kAcisVersion, 0)),
      m_GcPoint(ReadPoint(visitor)),
      m_GcType(gml_CompType_Enum::FromStoredName(visitor.Read(kGcType, cow_String("INVALID_COMP_TYPE"))).Get()),
      m_ElemGeomSense(visitor.Read(kSense, true)),
      m_Uid(visitor.GetUid()) {}

msh_Reinforcement::~msh_Reinforcement() = default;

void msh_Reinforcement::Associate(const gml_GeometricComponent* component) {
    m_AcisVersion = gml_GeometricModel::GetCurrentAcisVersion();
    m_ElemGeomSense = true;
    m_Component = component;
    if (!component) return;
    m_GcId = static_cast<unsigned>(component->GetGCIndex());
    m_GcPoint = component->GetArbitraryPointIn();
    m_GmPid = component->Model() ? static_cast<unsigned>(component->Model()->GetPID()) : 0u;
    m_GcType = component->CompType();
}

msh_Reinforcement* msh_Reinforcement::Clone() const { return new msh_Reinforcement(*this); }

void msh_Reinforcement::UpdateIdFromPtr() {
    if (m_Component) m_GcId = static_cast<unsigned>(m_Component->GetGCIndex());
}

bool msh_Reinforcement::UpdateBackPointer() {
    const gml_GeometricComponent* successor = gml_GetChildsBackPointer(m_Component);
    if (!successor) return false;
    m_Component = successor;
    return true;
}

bool msh_Reinforcement::Rewire(const ftr_FeatureList* features, unsigned stateIndex) {
    const gml_GeometricModel* model = msh_DiscreteEntity::ModelOf(features, stateIndex);
    if (!model) return false;
    const int current = gml_GeometricModel::GetCurrentAcisVersion();
    const gml_GeometricComponent* found = nullptr;
    if (m_AcisVersion >= current || features->LookupByIndex()) {
        const int index = static_cast<int>(m_GcId);
        switch (m_GcType) {
            case CELL_TYPE: found = Up(model->GetCell(index)); break;
            case FACE_TYPE: found = Up(model->GetFace(index)); break;
            case COEDGE_TYPE: found = Up(model->GetCoedge(index)); break;
            case VERTEX_TYPE: found = Up(model->GetVertex(index)); break;
            default: return false;
        }
    } else {
        if (m_GcType < CELL_TYPE || m_GcType > VERTEX_TYPE) return false;
        m_AcisVersion = current;
        omu_ObjVarray<gml_GeometricComponent> components;
        model->GetGMComps(m_GcType, components);
        found = gml_GetMatchingComponent(components, m_GcPoint, static_cast<int>(m_GcId));
        if (!found) return false;
        m_GcId = static_cast<unsigned>(found->GetGCIndex());
    }
    if (!found) return false;
    m_Component = found;
    return true;
}

bool msh_Reinforcement::UpdatePointsFromDiscreteEntities(msh_Mesh* mesh) {
    if (!mesh) return true;
    const gme_ReinforcementData* data = mesh->Reinforcements();
    if (!data || data->GetNumReinforcements() == 0) return true;
    Groups faceGroups, coedgeGroups;
    for (unsigned i = 0; i < data->GetNumReinforcements(); ++i) {
        auto* r = dynamic_cast<msh_Reinforcement*>(
            const_cast<gme_ReinforcementData*>(data)->GetReinforcementNonConst(i));
        if (!r) continue;
        if (r->GcType() == FACE_TYPE) faceGroups[r->GcId()].push_back(r);
        if (r->GcType() == COEDGE_TYPE) coedgeGroups[r->GcId()].push_back(r);
    }
    const unsigned faces = CopyPoints(mesh->Dfl(), faceGroups);
    const unsigned coedges = CopyPoints(mesh->Dcel(), coedgeGroups);
    return faces >= faceGroups.size() && coedges >= coedgeGroups.size();
}

void msh_Reinforcement::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gme_Reinforcement::TypeId());
        gme_Reinforcement::DBWrite(base);
    }
    visitor.Write(kGcId, m_GcId);
    visitor.Write(kGmPid, m_GmPid);
    {
        cls_WriteVisitor sub(visitor, kGcPoint);
        m_GcPoint.DBWrite(sub);
    }
    visitor.Write(kGcType, gml_CompType_Enum(m_GcType).GetString());
    visitor.Write(kSense, m_ElemGeomSense);
    visitor.Write(kAcisVersion, m_AcisVersion);
}

void msh_Reinforcement::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_Reinforcement>("msh_Reinforcement", ClassVersion(),
                                                           gme_Reinforcement::TypeId()))
        .AddAttribute(kGcId, 7, 1, 0)
        .AddAttribute(kGmPid, 7, 1, 0)
        .AddAttribute(kGcPoint, 15, 778u * 65536u + 1u, 0)
        .AddAttribute(kGcType, 14, 1, 0)
        .AddAttribute(kSense, 13, 1, 0)
        .AddAttribute(kAcisVersion, 5, 1, 0);
}
