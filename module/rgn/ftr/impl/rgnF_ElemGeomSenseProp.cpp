/*
 * Attaches a true or false element sense to geometric components as a kernel attribute. The value
 * sits in m_Sense from construction or reading; AttachAttribute turns it into an integer and
 * passes it on with the control's id, migration rules and dominance. The stored record is the base
 * control part followed by this one field.
 */
#include "rgn/ftr/impl/rgnF_ElemGeomSenseProp.h"

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxSeamCrack.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_Arrays.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {
// One handle serves the read, the write and the metadata, so the field name stays the same in all
// three.
const cls_FieldHandle kSense(0, "tempElemSense");
}  // namespace

rgnF_ElemGeomSenseProp::rgnF_ElemGeomSenseProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                               const cax_ElemGeomSense& sense, cax_MigrationType split,
                                               cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance)
    : rgnF_Property(list, components, split, merge, kind, dominance, false), m_Sense(sense) {}

rgnF_ElemGeomSenseProp::rgnF_ElemGeomSenseProp(const rgnF_ElemGeomSenseProp& other)
    : rgnF_Property(other), m_Sense(other.m_Sense), m_OwnUid(other.m_OwnUid) {}

rgnF_ElemGeomSenseProp& rgnF_ElemGeomSenseProp::operator=(const rgnF_ElemGeomSenseProp& other) {
    // Past this check the base data and the sense are replaced, while the target's own uid stays.
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_Sense = other.m_Sense;
    return *this;
}

// A record without the sense reads false, not the record's default of true.
rgnF_ElemGeomSenseProp::rgnF_ElemGeomSenseProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_Sense(visitor.Read(kSense, false)), m_OwnUid(visitor.GetUid()) {}

rgnF_ElemGeomSenseProp::~rgnF_ElemGeomSenseProp() = default;

void rgnF_ElemGeomSenseProp::UpdateTimeStamps() { UpdateTimeStamp(3, false); }

bool rgnF_ElemGeomSenseProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    if (!component) return false;
    // The kernel call takes the sense by address as an int, so true is sent as 1 and false as 0.
    int sense = m_Sense.Get() ? 1 : 0;
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    const int status = cax_ElemGeomSensePropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                                          static_cast<int>(DominanceLevel()), &sense);
    // The array made for the id is released before the status is converted, so this happens on
    // failure as well.
    cax_ClearIntArray(&ids);
    return cax_ConvertStatus(status);
}

void rgnF_ElemGeomSenseProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The base part gets its own visitor, whose scope closes before the sense is written to
        // this class's part.
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    visitor.Write(kSense, m_Sense.Get());
}

void rgnF_ElemGeomSenseProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<rgnF_ElemGeomSenseProp>("rgnF_ElemGeomSenseProp", ClassVersion(),
                                                                 rgnF_Property::TypeId()))
        .AddAttribute(kSense, cls_AttrBool, 0, cls_CollNone);
}
