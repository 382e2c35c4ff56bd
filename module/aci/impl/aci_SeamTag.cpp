/*
 * Keeps feature ids attached to the right entities by answering the kernel's split and merge
 * callbacks, and saves one integer after the base class part.
 */
#include "aci/impl/aci_SeamTag.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_SeamTag, aci_Feature, aci_Feature::Subtypes())

aci_SeamTag::aci_SeamTag() = default;

aci_SeamTag::aci_SeamTag(ENTITY* owner, int firstFeatureId) : aci_Feature(owner, firstFeatureId) {}

void aci_SeamTag::split_owner(ENTITY* newPiece) {
    backup();
    aci_SeamTag* piece = new aci_SeamTag(newPiece, GetFeatureId(0));
    piece->AppendIdsAfterFirst(this);
}

void aci_SeamTag::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    // An owner that survives the merge keeps its tag, so there is nothing to move.
    if (!deleteOwner) return;
    const aci_SeamTag* there = static_cast<const aci_SeamTag*>(find_leaf_attrib(other, TypeNumber()));
    // Returning here leaves this tag on the owner being deleted, which spares the other entity a
    // second tag with these ids.
    if (there && there->HasSameIds(this)) return;
    move(other);
}

// Record part: reserved.
void aci_SeamTag::SavePart() const {
    write_id_level(TypeId(), 4);
    aci_Feature::SavePart();
    write_int(m_reserved);
}

void aci_SeamTag::RestorePart() {
    aci_Feature::RestorePart();
    m_reserved = read_int();
}
