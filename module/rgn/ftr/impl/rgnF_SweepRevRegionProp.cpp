/*
 * Ties a path edge and an alignment flag to one region and hands them to the mesher as an
 * attribute. The edge is held as a descriptor, not as a pointer into the geometry, so it can be
 * copied and stored, and AttachAttribute looks the real edge up again each time it runs. The
 * writer, the reading constructor and the class metadata describe the same two fields and must
 * change together.
 */
#include "rgn/ftr/impl/rgnF_SweepRevRegionProp.h"

#include "aci/impl/aci_Handles.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_Arrays.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {
// Shared by reader, writer and metadata, so that index and name agree in all three.
const cls_FieldHandle kEdge(0, "_edge_descriptor");
const cls_FieldHandle kAligned(1, "_edge_aligned");

std::unique_ptr<geu_EdgeDescriptor> Clone(const std::unique_ptr<geu_EdgeDescriptor>& d) {
    return d ? std::make_unique<geu_EdgeDescriptor>(*d) : nullptr;
}
}  // namespace

// The cast to gml_CoedgeGI is unchecked, so pathEdge must be an instance whose component is a
// coedge.
rgnF_SweepRevRegionProp::rgnF_SweepRevRegionProp(ftr_FeatureList* list, const gml_InstanceGC& region,
                                                 const gml_InstanceGC& pathEdge, bool aligned,
                                                 cax_MigrationType split, cax_MigrationType merge,
                                                 cax_PropertyKind kind, unsigned dominance)
    : rgnF_Property(list, cow_List<gml_InstanceGC>{region}, split, merge, kind, dominance, false),
      m_PathEdge(std::make_unique<geu_EdgeDescriptor>(static_cast<const gml_CoedgeGI*>(pathEdge.Component()),
                                                      pathEdge.InstanceId(), true)),
      m_Aligned(aligned) {}

rgnF_SweepRevRegionProp::rgnF_SweepRevRegionProp(const rgnF_SweepRevRegionProp& other)
    : rgnF_Property(other), m_PathEdge(Clone(other.m_PathEdge)), m_Aligned(other.m_Aligned), m_OwnUid(other.m_OwnUid) {}

// m_OwnUid is not assigned: the target keeps its own uid, whereas the copy constructor takes over
// the source's.
rgnF_SweepRevRegionProp& rgnF_SweepRevRegionProp::operator=(const rgnF_SweepRevRegionProp& other) {
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_PathEdge = Clone(other.m_PathEdge);
    m_Aligned = other.m_Aligned;
    return *this;
}

rgnF_SweepRevRegionProp::rgnF_SweepRevRegionProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)),
      m_PathEdge(visitor.Has(kEdge) && !visitor.IsNull(kEdge) ? visitor.ReadObject<geu_EdgeDescriptor>(kEdge)
                                                               : nullptr),
      m_Aligned(visitor.Read(kAligned, false)),
      m_OwnUid(visitor.GetUid()) {}

rgnF_SweepRevRegionProp::~rgnF_SweepRevRegionProp() = default;

bool rgnF_SweepRevRegionProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    if (!component || !m_PathEdge) return false;
    // The descriptor may no longer match anything in the current geometry; that ends here, before
    // any kernel array is made.
    gml_GeometricComponent* edge = LocateEntity(m_PathEdge.get());
    if (!edge) return false;
    // The attribute carries this feature's id. The array is a kernel copy, released below once the
    // creation call has returned.
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    cax_ENTITY pathHandle = edge->CaxRepresentation();
    cax_COEDGE path = CaxCoedgeFromEntity(Acis(&pathHandle));
    (void)cax_SweepRevRegionPropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                              static_cast<int>(DominanceLevel()), &path, m_Aligned ? 1 : 0);
    cax_ClearIntArray(&ids);
    return true;
}

void rgnF_SweepRevRegionProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The inner scope ends the base visitor's life before this class writes its own fields.
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    visitor.WriteObject(kEdge, m_PathEdge.get(), geu_EdgeDescriptor::TypeId());
    visitor.Write(kAligned, m_Aligned);
}

void rgnF_SweepRevRegionProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<rgnF_SweepRevRegionProp>("rgnF_SweepRevRegionProp", ClassVersion(),
                                                                  rgnF_Property::TypeId()))
        .AddAttribute(kEdge, cls_AttrObject, geu_EdgeDescriptor::TypeId(), cls_CollNone)
        .AddAttribute(kAligned, cls_AttrBool, 0, cls_CollNone);
}
