/*
 * Keeps a cax_ElemGeomSense record on an entity as an attribute, through copying, saving and
 * restoring. Find is the common lookup, and CopyOnto uses it to clear the target first, so that
 * the target ends with a single attribute of this type.
 */
#include "aci/impl/aci_ElemGeomSenseProp.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_ElemGeomSenseProp, aci_Property, aci_Property::Subtypes())

aci_ElemGeomSenseProp::aci_ElemGeomSenseProp() = default;

aci_ElemGeomSenseProp::aci_ElemGeomSenseProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
       unsigned dominanceLevel, const cax_ElemGeomSense& record)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel), m_record(record) {}

aci_ElemGeomSenseProp* aci_ElemGeomSenseProp::Find(const ENTITY* entity) { return static_cast<aci_ElemGeomSenseProp*>(find_leaf_attrib(entity, TypeNumber())); }

AttribWPJ* aci_ElemGeomSenseProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    while (aci_ElemGeomSenseProp* old = Find(target)) old->lose();
    // The constructor takes one feature id, so the first goes in here, or 0 when there is none,
    // and the others follow by the append below.
    auto* c = new aci_ElemGeomSenseProp(target, GetFeatureIdCount() > 0 ? FeatureIds()[0] : 0, SplitRule(), MergeRule(), PropertyKind(),
                     DominanceLevel(), m_record);
    c->AppendIdsAfterFirst(this);
    return c;
}

void* aci_ElemGeomSenseProp::GetData() {
    // Callers can write through the returned pointer, so the state is backed up first for
    // rollback.
    backup();
    return &m_record;
}

// Record part: version, flag.
void aci_ElemGeomSenseProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(m_version);
    write_int(m_record.m_sense ? 1 : 0);
}

// Must read in the order SavePart writes.
void aci_ElemGeomSenseProp::RestorePart() {
    aci_Property::RestorePart();
    m_version = read_int();
    m_record.m_sense = read_int() != 0;
}
