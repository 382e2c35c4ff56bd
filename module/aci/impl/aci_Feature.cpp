/*
 * Keeps an ordered list of feature ids on an entity, together with an original flag and a reserved
 * number. Changes to an attached attribute call backup() before touching a field, so that the
 * kernel can roll them back. Copies take over all fields, but one made through copy_owner is no
 * longer original. Saving and restoring must handle the fields in the same order.
 */
#include "aci/impl/aci_Feature.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_Feature, AttribWPJ, AttribWPJ::Subtypes())

aci_Feature::aci_Feature() : AttribWPJ(nullptr) {}

aci_Feature::aci_Feature(ENTITY* owner, int firstFeatureId) : AttribWPJ(owner) { m_featureIds.Append(firstFeatureId); }

// The 0 for a bad index looks the same as a stored id of 0; check the count where that matters.
int aci_Feature::GetFeatureId(int index) const {
    if (index < 0 || index >= m_featureIds.Count()) return 0;
    return m_featureIds[index];
}

void aci_Feature::AddFeatureId(int id) {
    backup();
    m_featureIds.Append(id);
}

// The empty case returns before backup(), so a call that changes nothing records no change.
bool aci_Feature::RemoveLastFeatureId() {
    if (m_featureIds.IsEmpty()) return false;
    backup();
    m_featureIds.Pop();
    return true;
}

void aci_Feature::ClearOriginal() { SetOriginal(false); }

void aci_Feature::SetOriginal(bool original) {
    backup();
    m_original = original;
}

void aci_Feature::SetReserved(int value) {
    backup();
    m_reserved = value;
}

bool aci_Feature::HasSameIds(const aci_Feature* other) const {
    if (!other) return false;
    if (other == this) return true;
    return HasIds(other->m_featureIds.Items(), other->m_featureIds.Count());
}

// Order counts: 3, 5 does not match 5, 3. The array is not read unless the counts agree, so it may
// be null when count is 0.
bool aci_Feature::HasIds(const int* ids, int count) const {
    if (count != m_featureIds.Count()) return false;
    for (int i = 0; i < count; ++i)
        if (m_featureIds[i] != ids[i]) return false;
    return true;
}

// Ids 4, 7, 9 appended to a list holding 2 give 2, 7, 9. The source must be a different, non-null
// attribute, because its count is read again on each round.
void aci_Feature::AppendIdsAfterFirst(const aci_Feature* from) {
    for (int i = 1; i < from->m_featureIds.Count(); ++i) AddFeatureId(from->m_featureIds[i]);
}

void aci_Feature::copy_owner(ENTITY* copy) {
    backup();
    if (AttribWPJ* made = CopyOnto(copy)) {
        if (aci_Feature* f = dynamic_cast<aci_Feature*>(made)) f->SetOriginal(false);
    }
}

// The duplicate has no owner until move() attaches it to the target.
AttribWPJ* aci_Feature::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    aci_Feature* c = DuplicateUnowned<aci_Feature>();
    c->move(target);
    return c;
}

// Record part: version 1, reserved, count, ids, original flag.
void aci_Feature::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(1);
    write_int(m_reserved);
    write_int(m_featureIds.Count());
    for (int i = 0; i < m_featureIds.Count(); ++i) write_int(m_featureIds[i]);
    write_int(m_original ? 1 : 0);
}

void aci_Feature::RestorePart() {
    AttribWPJ::RestorePart();
    const int version = read_int();
    // Any version other than 1 is read as having no reserved field, so its next number is the id
    // count. The version is then set to 1, the layout that SavePart writes.
    m_reserved = version == 1 ? read_int() : 0;
    m_version = 1;
    const int count = read_int();
    m_featureIds.Clear();
    for (int i = 0; i < count; ++i) m_featureIds.Append(read_int());
    m_original = read_int() != 0;
}
