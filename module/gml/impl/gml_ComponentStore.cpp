// Stored records of the interface objects: the base part (persistent ids, current flag, feature
// id, index) under the base's own uid, then each class's own part under the object's uid.
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Persistence.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Fields of the base part, numbered 0 to 6 in the order in which DBWrite writes them and the
// metadata registers them. Reading, writing and registration share these handles, so a field added
// in one place needs the other two as well.
const cls_FieldHandle kPersId(0, "_pers_id_pers_id");
const cls_FieldHandle kPersFeature(1, "_pers_id_feature_id");
const cls_FieldHandle kParentId(2, "_parent_pers_id_pers_id");
const cls_FieldHandle kParentFeature(3, "_parent_pers_id_feature_id");
const cls_FieldHandle kIsCurrent(4, "_is_current");
const cls_FieldHandle kFeatureId(5, "_feature_id");
const cls_FieldHandle kMaskedIndex(6, "_masked_index");

// The numbers start again at 0 because these fields belong to the coedge's own part of the record,
// not to the base part.
const cls_FieldHandle kStartId(0, "_start_pers_id_pers_id");
const cls_FieldHandle kStartFeature(1, "_start_pers_id_feature_id");
const cls_FieldHandle kEndId(2, "_end_pers_id_pers_id");
const cls_FieldHandle kEndFeature(3, "_end_pers_id_feature_id");

// Type codes handed to AddAttribute: kBool for the current flag, kInt for the ids and the index.
constexpr int kInt = 5;
constexpr int kBool = 13;

// A persistent id is stored as two integer fields, the number and the feature, with 0 passed to
// both reads as the fallback.
cax_PersId ReadPersId(const cls_ReadVisitor& v, const cls_FieldHandle& number, const cls_FieldHandle& feature) {
    return cax_PersId{v.Read(number, 0), v.Read(feature, 0)};
}

// Must split the pair just as ReadPersId joins it: first under the number's handle, second under
// the feature's.
void WritePersId(const cls_WriteVisitor& v, const cls_FieldHandle& number, const cls_FieldHandle& feature,
                 const cax_PersId& id) {
    v.Write(number, id.first);
    v.Write(feature, id.second);
}

// The base part of a derived object's record, through a visitor for the base level.
void WriteBasePart(const gml_GeometricComponent& gc, const cls_WriteVisitor& visitor) {
    cls_WriteVisitor base(visitor, gml_GeometricComponent::TypeId());
    // The qualified call binds to the base version even if DBWrite is virtual; dispatch to a
    // derived version would come back through StartDerived without end.
    gc.gml_GeometricComponent::DBWrite(base);
}

// Starts the record of a derived class and writes its base part; false when the visitor refused.
bool StartDerived(const gml_GeometricComponent& gc, std::uint32_t typeId, const cls_Uid& uid,
                  const cls_WriteVisitor& visitor) {
    // A refusal stops the whole object, base part included, so a caller must not write fields of
    // its own after false.
    if (!visitor.StartWrite(typeId, uid)) return false;
    WriteBasePart(gc, visitor);
    return true;
}

// Serves the kinds that add no attributes of their own; the coedge registers itself because it has
// four to chain on.
template <class T>
void BuildDerived(cls_ClassRegistrar& registrar, const char* name) {
    registrar.AddClassMD(new cls_TypeAdapter<T>(name, gml_ComponentClassVersion, gml_GeometricComponent::TypeId()));
}

}  // namespace

// --- base ------------------------------------------------------------------------------------

gml_GeometricComponent::gml_GeometricComponent(const cls_ReadVisitor& visitor)
    : m_PersId(ReadPersId(visitor, kPersId, kPersFeature)),
      m_ParentPersId(ReadPersId(visitor, kParentId, kParentFeature)),
      m_IsCurrent(visitor.Read(kIsCurrent, true)),
      m_FeatureId(visitor.Read(kFeatureId, 0)),
      m_BaseUid(visitor.GetUid()) {
    // DBWrite stores what GetGCIndex returns, not m_Index itself, so anything that call strips
    // from the index does not come back here.
    m_Index = visitor.Read(kMaskedIndex, 0);
    CountLive(1);
}

// The base part goes out under m_BaseUid and the derived part under the derived class's m_Uid,
// which is why an object keeps two uids. When the visitor refuses the base uid, the base fields
// are skipped but the derived class still goes on with its own.
void gml_GeometricComponent::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_BaseUid)) return;
    WritePersId(visitor, kPersId, kPersFeature, m_PersId);
    WritePersId(visitor, kParentId, kParentFeature, m_ParentPersId);
    visitor.Write(kIsCurrent, m_IsCurrent);
    visitor.Write(kFeatureId, m_FeatureId);
    visitor.Write(kMaskedIndex, GetGCIndex());
}

// --- the four kinds ----------------------------------------------------------------------------

gml_CellGI::gml_CellGI(const cls_ReadVisitor& visitor)
    : gml_GeometricComponent(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {}

// The result can be ignored here, since a cell writes nothing after the base part; the same holds
// for faces and vertices.
void gml_CellGI::DBWrite(const cls_WriteVisitor& visitor) const { StartDerived(*this, TypeId(), m_Uid, visitor); }

gml_FaceGI::gml_FaceGI(const cls_ReadVisitor& visitor)
    : gml_GeometricComponent(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {}

void gml_FaceGI::DBWrite(const cls_WriteVisitor& visitor) const { StartDerived(*this, TypeId(), m_Uid, visitor); }

gml_VertexGI::gml_VertexGI(const cls_ReadVisitor& visitor)
    : gml_GeometricComponent(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {}

void gml_VertexGI::DBWrite(const cls_WriteVisitor& visitor) const { StartDerived(*this, TypeId(), m_Uid, visitor); }

// The cached point is not part of the record, so a coedge that has been read starts without one.
gml_CoedgeGI::gml_CoedgeGI(const cls_ReadVisitor& visitor)
    : gml_GeometricComponent(cls_ReadVisitor(visitor)),
      m_StartPersId(ReadPersId(visitor, kStartId, kStartFeature)),
      m_EndPersId(ReadPersId(visitor, kEndId, kEndFeature)),
      m_HasCachedPoint(false),
      m_Uid(visitor.GetUid()) {}

void gml_CoedgeGI::DBWrite(const cls_WriteVisitor& visitor) const {
    // The start and end ids may follow only an accepted start, so this is the one kind that tests
    // the result.
    if (!StartDerived(*this, TypeId(), m_Uid, visitor)) return;
    WritePersId(visitor, kStartId, kStartFeature, m_StartPersId);
    WritePersId(visitor, kEndId, kEndFeature, m_EndPersId);
}

// --- metadata ----------------------------------------------------------------------------------

void gml_GeometricComponent_BuildMetadata(cls_ClassRegistrar& registrar) {
    // The base has no parent class, hence cls_NoTypeId as its parent, and it takes the abstract
    // adapter because only the derived kinds are created from records.
    registrar
        .AddClassMD(new cls_AbsTypeAdapter<gml_GeometricComponent>("gml_GeometricComponent", gml_ComponentClassVersion,
                                                                   cls_NoTypeId))
        .AddAttribute(kPersId, kInt, cls_NoTypeId, 0)
        .AddAttribute(kPersFeature, kInt, cls_NoTypeId, 0)
        .AddAttribute(kParentId, kInt, cls_NoTypeId, 0)
        .AddAttribute(kParentFeature, kInt, cls_NoTypeId, 0)
        .AddAttribute(kIsCurrent, kBool, cls_NoTypeId, 0)
        .AddAttribute(kFeatureId, kInt, cls_NoTypeId, 0)
        .AddAttribute(kMaskedIndex, kInt, cls_NoTypeId, 0);
}

void gml_CellGI_BuildMetadata(cls_ClassRegistrar& registrar) { BuildDerived<gml_CellGI>(registrar, "gml_CellGI"); }

void gml_FaceGI_BuildMetadata(cls_ClassRegistrar& registrar) { BuildDerived<gml_FaceGI>(registrar, "gml_FaceGI"); }

void gml_VertexGI_BuildMetadata(cls_ClassRegistrar& registrar) {
    BuildDerived<gml_VertexGI>(registrar, "gml_VertexGI");
}

void gml_CoedgeGI_BuildMetadata(cls_ClassRegistrar& registrar) {
    // The base's type id links this level to the seven inherited attributes, so only the coedge's
    // own four are added.
    registrar
        .AddClassMD(new cls_TypeAdapter<gml_CoedgeGI>("gml_CoedgeGI", gml_ComponentClassVersion,
                                                      gml_GeometricComponent::TypeId()))
        .AddAttribute(kStartId, kInt, cls_NoTypeId, 0)
        .AddAttribute(kStartFeature, kInt, cls_NoTypeId, 0)
        .AddAttribute(kEndId, kInt, cls_NoTypeId, 0)
        .AddAttribute(kEndFeature, kInt, cls_NoTypeId, 0);
}
