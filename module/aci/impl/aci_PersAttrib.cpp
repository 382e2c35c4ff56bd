/*
 * Keeps on each marked entity an identifier, the identifier of its parent and a state telling
 * whether it is new or changed. Splits and merges set the state to 2, and a split also turns the
 * old identifier into the parent of both pieces; ResetBody clears the state over a whole body.
 * Identifiers pair a number with a feature code that packs a feature id and a flag. Saving writes
 * one layout, while restoring also reads older ones and starts with a clear state.
 */
#include "aci/impl/aci_PersAttrib.h"

#include <cstring>

#include "cax/impl/cax_PersId.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/topology.h"

ACI_ATTRIB_DEFINE(aci_PersAttrib, AttribWPJ, AttribWPJ::Subtypes())

namespace {
// Shared by all callers; -1 until SetContext is first called.
int g_context = -1;

bool IsNull(const cax_PersId& id) { return id.first == 0 && id.second == 0; }
bool Equal(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

// Every face, coedge whose edge has a curve (wire coedges first) and vertex of the body, each
// once, in one walk.
void CollectTopology(BODY* body, ENTITY_LIST& faces, ENTITY_LIST& coedges, ENTITY_LIST& vertices) {
    // Coedges of a wire are added without asking whether their edge has a curve, unlike those of
    // the face loops below.
    auto addWire = [&](WIRE* w) {
        for (; w; w = w->next()) {
            COEDGE* first = w->coedge();
            for (COEDGE* c = first; c;) {
                coedges.add(c);
                vertices.add(c->start());
                vertices.add(c->end());
                c = c->next();
                // A closed ring ends on returning to its first coedge, an open chain on a null
                // next().
                if (c == first) break;
            }
        }
    };
    addWire(body->wire());
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
        for (SHELL* shell = lump->shell(); shell; shell = shell->next()) {
            addWire(shell->wire());
            for (FACE* face = shell->first_face(); face; face = face->next_face()) {
                faces.add(face);
                for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
                    COEDGE* first = loop->start();
                    for (COEDGE* c = first; c;) {
                        if (c->edge() && c->edge()->geometry()) {
                            coedges.add(c);
                            vertices.add(c->start());
                            vertices.add(c->end());
                        } else {
                            // Without a curve the coedge is left out, and only its start vertex is
                            // taken.
                            vertices.add(c->start());
                        }
                        c = c->next();
                        if (c == first) break;
                    }
                }
            }
        }
}
}  // namespace

aci_PersAttrib::aci_PersAttrib() = default;

aci_PersAttrib::aci_PersAttrib(ENTITY* owner, int number, int featureCode, int parentNumber, int parentFeatureCode)
    : AttribWPJ(owner), m_id{number, featureCode}, m_parent{parentNumber, parentFeatureCode} {}

aci_PersAttrib* aci_PersAttrib::Find(const ENTITY* entity) {
    return static_cast<aci_PersAttrib*>(find_attrib(entity, AttribWPJ::TypeNumber(), TypeNumber()));
}

aci_PersAttrib* aci_PersAttrib::Create(ENTITY* entity, int number, int featureCode, int parentNumber,
                                       int parentFeatureCode) {
    // No lookup is made for an attribute already on the entity; that is left to the caller.
    return new aci_PersAttrib(entity, number, featureCode, parentNumber, parentFeatureCode);
}

cax_PersId aci_PersAttrib::GetEntityPersId(const ENTITY* entity, bool parent) {
    const aci_PersAttrib* a = Find(entity);
    // {0, 0} stands for no identifier, so a missing attribute and a null identifier look the same
    // to the caller.
    if (!a) return cax_PersId{0, 0};
    return parent ? a->m_parent : a->m_id;
}

void aci_PersAttrib::SetPersIds(aci_PersAttrib* attrib, int number, int featureCode, bool parent) {
    if (!attrib) return;
    attrib->backup();
    (parent ? attrib->m_parent : attrib->m_id) = cax_PersId{number, featureCode};
}

void aci_PersAttrib::SetNewOrChanged(aci_PersAttrib* attrib, int state) {
    // Leaving early on an equal state spares a backup, which matters when ResetBody runs over
    // every entity of a body.
    if (!attrib || attrib->m_state == state) return;
    attrib->backup();
    attrib->m_state = state;
}

bool aci_PersAttrib::IsNewOrChanged(const ENTITY* entity) {
    const aci_PersAttrib* a = Find(entity);
    // An entity without the attribute counts as new.
    return !a || a->m_state != 0;
}

ENTITY* aci_PersAttrib::FindComponent(ENTITY_LIST& list, const cax_PersId& id) {
    for (ENTITY* e : list) {
        const aci_PersAttrib* a = Find(e);
        if (a && Equal(a->m_id, id)) return e;
    }
    return nullptr;
}

void aci_PersAttrib::ResetBody(BODY* body) {
    if (!body) return;
    ENTITY_LIST faces, coedges, vertices;
    CollectTopology(body, faces, coedges, vertices);
    ENTITY_LIST cells;
    for (LUMP* lump = body->lump(); lump; lump = lump->next()) ct_lump_cells(lump, cells);
    // Find may give null, which SetNewOrChanged accepts; such entities stay without an attribute
    // and still answer as new.
    for (const ENTITY_LIST* list : {&faces, &coedges, &vertices, &cells})
        for (ENTITY* e : *list) SetNewOrChanged(Find(e), 0);
}

cax_PersId aci_PersAttrib::EncodePersId(int featureId, bool flag, int number) {
    // The flag takes the lowest bit and the id the bits above: id 5 with the flag set gives 11.
    // Unsigned arithmetic keeps a negative id well defined: -3 with the flag gives -5.
    const unsigned code = static_cast<unsigned>(featureId) * 2u + (flag ? 1u : 0u);
    return cax_PersId{number, static_cast<int>(code)};
}

void aci_PersAttrib::DecodeFeatureId(int featureCode, int* featureId, int* flag) {
    // Undoes EncodePersId: 11 gives id 5 and flag 11 - 10 = 1; -5 gives id -3 and flag -5 + 6 = 1.
    const int id = featureCode >> 1;   // arithmetic shift: the sign stays
    if (featureId) *featureId = id;
    if (flag) *flag = static_cast<int>(static_cast<unsigned>(featureCode) - 2u * static_cast<unsigned>(id));
}

void aci_PersAttrib::SetContext(int context) { g_context = context; }
int aci_PersAttrib::GetCurrentContext() { return g_context; }

bool aci_PersAttrib::operator==(const aci_PersAttrib& other) const {
    // The state takes no part in the comparison.
    return this == &other || (Equal(m_id, other.m_id) && Equal(m_parent, other.m_parent));
}

void aci_PersAttrib::split_owner(ENTITY* newPiece) {
    backup();
    // With a null identifier, as after an earlier split, the parent is handed on as it is; moving
    // the identifier up would overwrite the parent with zeros.
    if (IsNull(m_id)) {
        new aci_PersAttrib(newPiece, m_id.first, m_id.second, m_parent.first, m_parent.second);
    } else {
        // Neither piece keeps the identifier: {7, 10} becomes the parent of both, and both
        // identifiers become {0, 0}.
        new aci_PersAttrib(newPiece, 0, 0, m_id.first, m_id.second);
        m_parent = m_id;
        m_id = cax_PersId{0, 0};
    }
    m_state = 2;
}

void aci_PersAttrib::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    aci_PersAttrib* there = Find(other);
    if (there) SetNewOrChanged(there, 2);
    m_state = 2;
    // Only an owner about to go gives its attribute away, and only where the other entity has
    // none; otherwise the other keeps its own identifiers.
    if (!there && deleteOwner) move(other);
}

AttribWPJ* aci_PersAttrib::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    aci_PersAttrib* c = DuplicateUnowned<aci_PersAttrib>();
    c->move(target);
    return c;
}

// Record part: the literal 2, the identifier, the parent identifier (the state is not written).
void aci_PersAttrib::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    // The literal, not m_version, is written, because the four ints below are that layout even
    // when the attribute was restored from an older one.
    write_int(2);
    write_int(m_id.first);
    write_int(m_id.second);
    write_int(m_parent.first);
    write_int(m_parent.second);
}

void aci_PersAttrib::RestorePart() {
    AttribWPJ::RestorePart();
    m_version = read_int();
    m_id = cax_PersId{0, 0};
    m_parent = cax_PersId{0, 0};
    // Each branch must consume exactly the ints its layout holds, or the reads that follow would
    // start at the wrong place.
    if (m_version >= 2) {
        m_id.first = read_int();
        m_id.second = read_int();
        m_parent.first = read_int();
        m_parent.second = read_int();
    } else if (m_version == 1) {
        // Here each identifier is a single int, converted to a pair.
        m_id = cax_ConvertOldStylePersId(read_int());
        m_parent = cax_ConvertOldStylePersId(read_int());
    } else if (m_version == 0) {
        // Four ints, of which the outer two are skipped; the feature codes stay 0 from the reset
        // above.
        read_int();
        m_id.first = read_int();
        m_parent.first = read_int();
        read_int();
    } else {
        // A negative version: two ints are passed over and both identifiers stay null.
        read_int();
        read_int();
    }
    // The state is not in the record, so a restored entity starts as unchanged.
    m_state = 0;
}
