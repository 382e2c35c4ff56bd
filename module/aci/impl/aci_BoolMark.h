#pragma once
// aci_BoolMark: a small general-purpose mark with three int values and an optional position.
// The kernel layer's operations tag the entities they make or must treat specially with it; the
// flat interface uses value 0 for four fixed tags of edges and faces (non-meshable 13,
// attachment point 14, attachment line 15, attachment 16; values 1 and 2 are then -1).
//
// A split gives the new piece a mark with the same values (no position, not original); a merge
// keeps one mark of each value triple; a copy of the owner gets a copy; a transform of the owner
// leaves the position as it is.

#include "aci/impl/aci_AttribWPJ.h"
#include "kernel/geom/spa_values.h"

class aci_BoolMark : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_BoolMark, AttribWPJ, 3, "aci_BoolMark")
public:
    enum Tag { kNonMeshable = 13, kAttachmentPt = 14, kAttachmentLine = 15, kAttachment = 16 };

    aci_BoolMark();
    aci_BoolMark(ENTITY* owner, int value0, int value1, int value2);
    // The generated copy constructor copies every field (the roll-back copy relies on it).

    // Value 0, 1 or 2; -1 for any other index.
    int GetValue(int index) const;
    // Backup, then the value at index 0, 1 or 2; another index changes nothing.
    void SetValue(int value, int index);
    // Backup, position set, position flag true.
    void SetPosition(const SPAposition& position);
    const SPAposition& Position() const { return m_position; }
    bool HasPosition() const { return m_hasPosition; }
    bool IsOriginal() const { return m_original; }

    // Same mark, or equal values and equal position flags (the position is not compared).
    bool operator==(const aci_BoolMark& other) const;
    bool operator!=(const aci_BoolMark& other) const { return !(*this == other); }
    bool SameValues(const aci_BoolMark& other) const;

    // The marks of an entity, in chain order.
    static aci_BoolMark* First(const ENTITY* entity);
    static aci_BoolMark* Next(const aci_BoolMark* mark);
    // Whether one mark of the entity has the value 0 given.
    static bool HasValue0(const ENTITY* entity, int value0);

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void trans_owner(const SPAtransf& t) override {}
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }

private:
    bool m_original = true;
    int m_values[3] = {-1, -1, -1};
    bool m_hasPosition = false;
    SPAposition m_position{0.0, 0.0, 0.0};
};
ENTITY_IS_FUNCTION(aci_BoolMark)

