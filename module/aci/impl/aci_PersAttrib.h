#pragma once
// aci_PersAttrib: the persistent identifier of a kernel entity and that of the entity it came
// from (its parent), with a run-time new-or-changed state (1 made in this run, 2 set again or
// split or merged, 0 after a restore or a reset of the body; never saved).
//
// Identifiers are cax_PersId {entity number, feature code}; the feature code is the feature id
// times 2 plus the context flag. The persistent-id context is process-wide, -1 until set.

#include "aci/impl/aci_AttribWPJ.h"
#include "cax/impl/cax_Types.h"

class BODY;
class ENTITY_LIST;

class aci_PersAttrib : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_PersAttrib, AttribWPJ, 3, "PersId")
public:
    aci_PersAttrib();   // no owner, null identifiers, version 2, state 1
    aci_PersAttrib(ENTITY* owner, int number, int featureCode, int parentNumber, int parentFeatureCode);

    static aci_PersAttrib* Find(const ENTITY* entity);
    static aci_PersAttrib* Create(ENTITY* entity, int number, int featureCode, int parentNumber,
                                  int parentFeatureCode);
    // The entity's identifier (parent: its parent identifier); null identifier when none.
    static cax_PersId GetEntityPersId(const ENTITY* entity, bool parent);
    // Sets the identifier (parent: the parent identifier). Backed up for roll-back.
    static void SetPersIds(aci_PersAttrib* attrib, int number, int featureCode, bool parent);
    static void SetNewOrChanged(aci_PersAttrib* attrib, int state);   // backed up
    // True when the entity has no attribute or its state is not 0.
    static bool IsNewOrChanged(const ENTITY* entity);
    // The first entity of the list whose identifier equals the given one, or null.
    static ENTITY* FindComponent(ENTITY_LIST& list, const cax_PersId& id);
    // State 0 for every face, coedge, vertex and 3-D cell of the body.
    static void ResetBody(BODY* body);

    static cax_PersId EncodePersId(int featureId, bool flag, int number);
    static void DecodeFeatureId(int featureCode, int* featureId, int* flag);
    static void SetContext(int context);
    static int GetCurrentContext();

    cax_PersId GetPersId() const { return m_id; }
    cax_PersId GetParentPersId() const { return m_parent; }
    int GetNewOrChanged() const { return m_state; }
    int RecordVersion() const { return m_version; }

    // Same attribute, or equal identifiers and parents.
    bool operator==(const aci_PersAttrib& other) const;
    bool operator!=(const aci_PersAttrib& other) const { return !(*this == other); }

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    int m_version = 2;
    cax_PersId m_id = {0, 0};
    cax_PersId m_parent = {0, 0};
    int m_state = 1;
};
ENTITY_IS_FUNCTION(aci_PersAttrib)
