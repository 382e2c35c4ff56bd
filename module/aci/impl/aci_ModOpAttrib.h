#pragma once
// aci_ModOp: the modification mark of a kernel entity: which modelling operation last created or
// changed it, encoded as the operation number times 2 plus 1 when the persistent-id context was
// not 0 (the feature part of a cax_PersId). Beside it, the process-wide modification state: the
// current operation number and the four entity counters (faces, coedges, vertices, cells) from
// which the persistent-id assignment draws entity numbers.

#include "aci/impl/aci_AttribWPJ.h"

class aci_ModOp : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_ModOp, AttribWPJ, 3, "ModOp")
public:
    aci_ModOp();
    aci_ModOp(ENTITY* owner, int value);

    // The entity's mark (the first), or null.
    static aci_ModOp* Find(const ENTITY* entity);
    // A new mark on the entity with the current value (CurrentValue).
    static aci_ModOp* Create(ENTITY* entity);
    // Backs the mark up and gives it the current value.
    static void Update(aci_ModOp* mark);
    // Current operation number × 2 + (1 when the persistent-id context is not 0), in 32 bits.
    static int CurrentValue();
    // Sets the current operation number and the four counters to 1.
    static void SetCurrent(int operationNumber);
    // The current operation number and the context by value, the four counters by address.
    static void GetGlobalCounters(int* operationNumber, int* context, int** faces, int** coedges, int** vertices,
                                  int** cells);

    int Value() const { return m_value; }
    int RecordVersion() const { return m_version; }

    // Equal only when the same attribute.
    bool operator==(const aci_ModOp& other) const { return this == &other; }
    bool operator!=(const aci_ModOp& other) const { return this != &other; }

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    int m_version = 2;
    int m_value = 0;
};
ENTITY_IS_FUNCTION(aci_ModOp)
