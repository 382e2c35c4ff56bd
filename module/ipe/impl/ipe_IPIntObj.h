#pragma once
// "InterestingPoint": an interesting point named by the edge it lies on and its rule, made by
// the command owner.InterestingPoint(edge=..., rule=MIDDLE|CENTER), or one the user picked.
//
// Made by a command, the object is constructed with the call's arguments and then asked to
// construct itself (ConstructObject): the edge and the rule must name a point of the edge's
// model, else the work-in-progress service shows "Invalid interesting point edge" or
// "Invalid interesting point rule" and the object keeps an empty record and an empty path. Its
// path is then the owner path + ".InterestingPoint(" + the edge's path + "," + the rule + ")",
// so replaying the path makes the same point again. A picked point prints as the owner path +
// ".ips[" + its 0-based index + "]". Either way the parts of the path that come from names
// (instance names in the owner and edge paths) are quoted script literals.
#include <memory>

#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_Shortcut.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "ipe/impl/ipe_HitRecord.h"

class ipe_IPIntObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "InterestingPoint"; }
    // The object of a creating command (the arguments are taken over).
    ipe_IPIntObj(const omu_Shortcut& owner, const brp_Owner& part, std::unique_ptr<omu_Arguments> args);
    // A picked point.
    ipe_IPIntObj(const omu_Shortcut& owner, const brp_Owner& part, const ipe_HitRecord& hit);
    ipe_IPIntObj(const ipe_IPIntObj&) = default;
    ~ipe_IPIntObj() override;
    omu_Primitive* Copy() const override { return new ipe_IPIntObj(*this); }

    const ipe_HitRecord& Hit() const { return m_Hit; }
    // The part (or root assembly) the point belongs to.
    const brp_Owner& Part() const { return m_Part; }
    cow_String FullRepr() const override { return m_Path; }
    // Finds the point the creation arguments name; false (reported) when there is none.
    bool ConstructObject();

private:
    bool Refuse(const char* text);

    brp_Owner m_Part;
    ipe_HitRecord m_Hit;
    // Shared by copies: the arguments of one command are read once.
    std::shared_ptr<omu_Arguments> m_Args;
    cow_String m_Path;
    omu_Shortcut m_Owner;
};
