/*
 * Records on an entity how its last faceting went and withdraws the valid flag when the owner
 * changes. The setters and Invalidate call backup before they write, and the kernel's change
 * notifications end in clearing the flag. Saving and restoring must agree on the order of the
 * integers.
 */
#include "aci/impl/aci_ValidMesh.h"

#include <cstring>

#include "aci/impl/aci_ElemGeomSenseProp.h"
#include "aci/impl/aci_SeamCrackProp.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_ValidMesh, AttribWPJ, AttribWPJ::Subtypes())

aci_ValidMesh::aci_ValidMesh() = default;

aci_ValidMesh::aci_ValidMesh(ENTITY* owner, void* facetMesh, int state, bool attempted, bool valid)
    : AttribWPJ(owner), m_facetMesh(facetMesh), m_state(state), m_attempted(attempted), m_valid(valid) {}

void aci_ValidMesh::Set(void* facetMesh, int state, bool attempted, bool valid) {
    // Has to precede the writes, because backup records the old values that a rollback brings
    // back.
    backup();
    m_facetMesh = facetMesh;
    m_state = state;
    m_attempted = attempted;
    m_valid = valid;
}

void aci_ValidMesh::SetAttempted(bool attempted) {
    backup();
    m_attempted = attempted;
}

void aci_ValidMesh::SetValid(bool valid) {
    backup();
    m_valid = valid;
}

void aci_ValidMesh::SetFacetMesh(void* facetMesh) {
    backup();
    m_facetMesh = facetMesh;
}

void aci_ValidMesh::SetFacetState(int state) {
    backup();
    m_state = state;
}

aci_ValidMesh* aci_ValidMesh::Find(const ENTITY* entity) {
    return static_cast<aci_ValidMesh*>(find_leaf_attrib(entity, TypeNumber()));
}

void aci_ValidMesh::Invalidate() {
    backup();
    m_valid = false;
}

void aci_ValidMesh::split_owner(ENTITY* newPiece) {
    const ENTITY* owner = entity();
    if (owner && owner->identity(1) == VERTEX_TYPE) return;   // a vertex keeps its mark
    Invalidate();
}

void aci_ValidMesh::merge_owner(ENTITY* other, logical deleteOwner) { Invalidate(); }
void aci_ValidMesh::warp_owner() { Invalidate(); }
void aci_ValidMesh::replace_owner_geometry(ENTITY* newGeometry) { Invalidate(); }
void aci_ValidMesh::replace_owner(ENTITY* other, logical replaceGeometry) { Invalidate(); }
void aci_ValidMesh::lop_change_owner() { m_valid = false; }

AttribWPJ* aci_ValidMesh::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    // Starts without an owner and is attached by the move below. A source with state 2 and a set
    // valid flag gives a copy with the same two values.
    auto* c = new aci_ValidMesh(nullptr, nullptr, m_state, false, m_valid);
    c->move(target);
    return c;
}

// Record part: version 3, state, valid flag. The facet mesh belongs to this session and the
// attempted flag to the faceting that set it: neither is written.
void aci_ValidMesh::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    // Writes the current version, not m_version, so a mark restored from an older record is saved
    // in the layout that includes the valid flag.
    write_int(kCurrentVersion);
    write_int(m_state);
    write_int(m_valid ? 1 : 0);
}

void aci_ValidMesh::RestorePart() {
    AttribWPJ::RestorePart();
    // A record of format 0 holds neither version nor state, so nothing may be read for them.
    if (FormatVersion() != 0) {
        m_version = read_int();
        m_state = read_int();
    } else {
        m_version = 0;
        m_state = kNone;
    }
    m_facetMesh = nullptr;
    m_attempted = false;
    // The flag is in the record from version 3 on. A version 2 record, or one of format 0, reads
    // nothing here and counts as valid.
    m_valid = m_version > 2 ? read_int() != 0 : true;
}

