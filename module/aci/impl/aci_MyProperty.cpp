/*
 * Carries two caller-given ints on an entity as an attribute that survives copying, splitting,
 * merging and saving. FirstCreation makes a new property inside a modifying bracket, and CopyOnto
 * goes through it again with the ids, rules and values of the existing one. GetData and the split
 * and merge handlers call backup() first, so that a rollback can bring the earlier state back.
 */
#include "aci/impl/aci_MyProperty.h"

#include <cstring>

#include "aci/impl/aci_CallFrame.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_MyProperty, aci_Property, aci_Property::Subtypes())

aci_MyProperty::aci_MyProperty() = default;

aci_MyProperty::aci_MyProperty(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                               unsigned dominanceLevel, const int* values)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel) {
    if (values) {
        m_values[0] = values[0];
        m_values[1] = values[1];
    }
}

bool aci_MyProperty::FirstCreation(ENTITY* entity, const cax_IntArray* ids, int splitRule, int mergeRule,
                                   int propertyKind, int dominanceLevel, int first, int second) {
    // The first id is read from the list below, so a null or empty list has to stop here, before
    // the bracket opens.
    if (!ids || ids->count < 1 || !ids->items) return false;
    const int values[2] = {first, second};
    bool attached = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        aci_MyProperty* p = new aci_MyProperty(nullptr, ids->items[0], splitRule, mergeRule, propertyKind,
                                               static_cast<unsigned>(dominanceLevel), values);
        attached = p->AttachTo(entity, ids);
    });
    // The flag may have been set before the bracket failed, so both are asked.
    return attached && !bracket.Failed();
}

void* aci_MyProperty::GetData() {
    backup();
    return m_values;
}

AttribWPJ* aci_MyProperty::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    const aci_DynArray<int>& list = FeatureIds();
    // A view on this property's own id storage, not a copy; it must not outlive the list.
    const cax_IntArray ids{list.Count(), const_cast<int*>(list.Items())};
    FirstCreation(target, &ids, SplitRule(), MergeRule(), PropertyKind(), static_cast<int>(DominanceLevel()),
                  m_values[0], m_values[1]);
    // The result of the creation is not looked at: the lookup on the target decides what is
    // returned.
    return FindSameSet(target, false);
}

void aci_MyProperty::CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) {
    backup();
    // GetData is called for its backup alone; the address it gives is dropped.
    if (aci_Set* same = FindSameSet(absorbing, false))
        if (aci_Property* p = dynamic_cast<aci_Property*>(same)) p->GetData();
    keep = true;
}

void aci_MyProperty::CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData, bool& keepOwn,
                                 bool& keepCopy) {
    backup();
    keepOwn = true;
    keepCopy = true;
}

// Record part: reserved int, first value, second value.
void aci_MyProperty::SavePart() const {
    // The level must match the 6 in the class's ACI_ATTRIB_FUNCTIONS line.
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(m_reserved);
    write_int(m_values[0]);
    write_int(m_values[1]);
}

void aci_MyProperty::RestorePart() {
    aci_Property::RestorePart();
    m_reserved = read_int();
    m_values[0] = read_int();
    m_values[1] = read_int();
}
