/*
 * Puts a mapped-mesh attribute on a region's kernel entity, and stores and reads back the corner
 * vertices that go with it. The corners are fixed as descriptors at construction; AttachAttribute
 * turns them back into current vertices each time it runs, so the descriptors and not kernel
 * pointers are what is copied and saved. Reading and writing must keep the same order: the base
 * record first, then the corner list, with the uids carried over from the record read.
 */
#include "rgn/ftr/impl/rgnF_MapRegionProp.h"

#include "acm/impl/acm_caxMeshProps.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Reader, writer and class metadata share this handle, so the stored field name cannot differ
// between them.
const cls_FieldHandle kCorners(0, "_vx_descriptors");

// An empty slot is copied as an empty slot, so corner indices stay the same in the copy.
std::vector<std::unique_ptr<geu_VtxDescriptor>> Clone(const std::vector<std::unique_ptr<geu_VtxDescriptor>>& from) {
    std::vector<std::unique_ptr<geu_VtxDescriptor>> out;
    out.reserve(from.size());
    for (const auto& d : from) out.emplace_back(d ? new geu_VtxDescriptor(*d) : nullptr);
    return out;
}

}  // namespace

// The base gets the region as a list of one. The corners are cast to vertices without a check, so
// the caller must pass vertex components only.
rgnF_MapRegionProp::rgnF_MapRegionProp(ftr_FeatureList* list, const gml_InstanceGC& region,
                                       const cow_List<gml_InstanceGC>& corners, cax_MigrationType split,
                                       cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance)
    : rgnF_Property(list, cow_List<gml_InstanceGC>{region}, split, merge, kind, dominance, false) {
    for (int i = 0; i < corners.Length(); ++i)
        m_Corners.emplace_back(new geu_VtxDescriptor(static_cast<const gml_VertexGI*>(corners[i].Component()),
                                                     corners[i].InstanceId()));
}

rgnF_MapRegionProp::rgnF_MapRegionProp(const rgnF_MapRegionProp& other)
    : rgnF_Property(other), m_Corners(Clone(other.m_Corners)), m_OwnUid(other.m_OwnUid) {}

rgnF_MapRegionProp& rgnF_MapRegionProp::operator=(const rgnF_MapRegionProp& other) {
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_Corners = Clone(other.m_Corners);
    return *this;
}

rgnF_MapRegionProp::rgnF_MapRegionProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    // A record without the field gives a region without corners; the corner-list uid then keeps
    // its default.
    if (!visitor.Has(kCorners)) return;
    cls_ReadVisitor list(visitor, kCorners);
    cls_ListReader reader(list);
    m_CornersUid = reader.GetUid();
    m_Corners.reserve(reader.Count());
    while (reader.More()) m_Corners.emplace_back(reader.NextObject<geu_VtxDescriptor>());
}

rgnF_MapRegionProp::~rgnF_MapRegionProp() = default;

// Returns true once the attribute call has been made, and false before anything is created if the
// component is null or a corner cannot be located.
bool rgnF_MapRegionProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    if (!component) return false;
    // Every corner must be found, in order; one lost corner keeps the whole region unmapped.
    omu_ObjVarray<gml_GeometricComponent> found;
    for (const auto& d : m_Corners) {
        // An empty slot counts as a lost corner, just like a descriptor that no longer locates its
        // vertex.
        gml_GeometricComponent* vertex = d ? LocateEntity(d.get()) : nullptr;
        if (!vertex) return false;
        found.append(vertex);
    }
    cax_ENTITY_LIST corners = gml_OmuToCax(found);
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    (void)cax_MapRegionPropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                         static_cast<int>(DominanceLevel()), &corners);
    // The converted arrays are not released on their own; both must be cleared after the call,
    // which is why the early returns come before they are built.
    cax_ClearIntArray(&ids);
    cax_ClearEntityList(&corners);
    return true;
}

// When StartWrite declines, the record is left out altogether. The inner block ends the base
// visitor's life before the corner list is opened.
void rgnF_MapRegionProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    cls_WriteVisitor list(visitor, kCorners);
    if (!list.StartWrite(cls_ListTypeId, m_CornersUid)) return;
    list.CheckCollectionType(cls_CollObjectList);
    cls_ListWriter writer(list);
    // Empty slots are written too, as null objects, so the reader restores the same number of
    // corners in the same order.
    for (const auto& d : m_Corners) writer.WriteObject(d.get(), geu_VtxDescriptor::TypeId());
}

void rgnF_MapRegionProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<rgnF_MapRegionProp>("rgnF_MapRegionProp", ClassVersion(),
                                                             rgnF_Property::TypeId()))
        .AddAttribute(kCorners, cls_AttrObject, cls_ListTypeId, cls_CollObjectList);
}
