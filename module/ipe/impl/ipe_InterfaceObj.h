#pragma once
// "IP": one element of the interesting points of a part or instance ("IPArray"). It keeps the
// part's shortcut and the record naming the point, never the point itself: every query finds
// the point again in the current model. Its path is its own shortcut (the sequence's path and
// the subscript). Methods and members "pointOn" (the point's model coordinates as the text of a
// tuple) and "getIndex" / "index" (number - 1).
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_Shortcut.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "ipe/impl/ipe_HitRecord.h"

class ipe_InterfaceObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "IP"; }
    ipe_InterfaceObj(const omu_Shortcut& own, const brp_Owner& part, const ipe_HitRecord& hit);
    ipe_InterfaceObj(const ipe_InterfaceObj&) = default;
    ~ipe_InterfaceObj() override;
    omu_Primitive* Copy() const override { return new ipe_InterfaceObj(*this); }

    const ipe_HitRecord& Hit() const { return m_Hit; }
    const brp_Owner& Part() const { return m_Part; }
    cow_String FullRepr() const override { return m_Own.Path(); }

    // "pointOn": "(x, y, z)" of the point in the model; None when the point is gone.
    omu_Primitive* PointOn() const;
    // "getIndex", "index": number - 1.
    omu_Primitive* GetIndex() const;

private:
    omu_Shortcut m_Own;
    brp_Owner m_Part;
    ipe_HitRecord m_Hit;
};
