/*
 * Answers the script queries on one element of an interesting point sequence. The method and
 * member tables lead to the same two functions, so both spellings give the same answer. PointOn
 * needs the current model, while GetIndex reads only the stored record and still works when the
 * point is gone.
 */
#include "ipe/impl/ipe_InterfaceObj.h"

#include "app/omu/omu_PrimNumber.h"
#include "app/omu/omu_PrimValues.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_GetIP.h"

namespace {

// The cast is unchecked and relies on these tables being given to this class alone.
const ipe_InterfaceObj& Self(const omu_InterfaceObj& o) { return static_cast<const ipe_InterfaceObj&>(o); }
omu_Primitive* PointOnMethod(omu_InterfaceObj& o, omu_Arguments&) { return Self(o).PointOn(); }
omu_Primitive* IndexMethod(omu_InterfaceObj& o, omu_Arguments&) { return Self(o).GetIndex(); }
const omu_MethodTableEntry kMethods[] = {{"pointOn", &PointOnMethod}, {"getIndex", &IndexMethod}, {nullptr, nullptr}};
const omu_MemberTableEntry kMembers[] = {
    {"pointOn", [](const omu_InterfaceObj& o) { return Self(o).PointOn(); }, nullptr},
    {"index", [](const omu_InterfaceObj& o) { return Self(o).GetIndex(); }, nullptr},
    {nullptr, nullptr, nullptr}};

}  // namespace

ipe_InterfaceObj::ipe_InterfaceObj(const omu_Shortcut& own, const brp_Owner& part, const ipe_HitRecord& hit)
    : m_Own(own), m_Part(part), m_Hit(hit) {
    DescribeType(TypeName(), kMethods, kMembers, nullptr, nullptr);
}

ipe_InterfaceObj::~ipe_InterfaceObj() = default;

omu_Primitive* ipe_InterfaceObj::PointOn() const {
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Part);
    // A part without an evaluated representation ends in the same None as a point that is no
    // longer found.
    const gml_Interesting_point* ip = rep ? ipe_GetIP(*rep, m_Hit) : nullptr;
    if (!ip) return new omu_PrimNone;
    omu_PrimTuple tuple(3);
    tuple.Set(0, new omu_PrimFloat(ip->point.X()));
    tuple.Set(1, new omu_PrimFloat(ip->point.Y()));
    tuple.Set(2, new omu_PrimFloat(ip->point.Z()));
    // The tuple only does the formatting; the script receives a string.
    return new omu_PrimString(tuple.AsString().AsStdString());
}

omu_Primitive* ipe_InterfaceObj::GetIndex() const {
    return new omu_PrimNumber(static_cast<long>(m_Hit.Number()) - 1);
}
