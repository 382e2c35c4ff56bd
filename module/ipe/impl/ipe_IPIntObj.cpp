/*
 * Builds the script object for one interesting point, either from a finished hit record or in two
 * steps from a command's arguments. In the second case the constructor only keeps the arguments,
 * and ConstructObject has to succeed before the record and path hold anything. Its failures leave
 * through Refuse, so the two are filled together or both empty.
 */
#include "ipe/impl/ipe_IPIntObj.h"

#include <string>

#include "app/cmdC/cmdC_WIP.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_Utils.h"
#include "ipe/impl/ipe_FindIPOnEdge.h"
#include "ipe/impl/ipe_IPRuleEnm.h"

namespace {

const omu_MethodTableEntry kNoMethods[] = {{nullptr, nullptr}};
const omu_MemberTableEntry kNoMembers[] = {{nullptr, nullptr, nullptr}};

}  // namespace

ipe_IPIntObj::ipe_IPIntObj(const omu_Shortcut& owner, const brp_Owner& part, std::unique_ptr<omu_Arguments> args)
    : m_Part(part), m_Args(std::move(args)), m_Owner(owner) {
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
}

ipe_IPIntObj::ipe_IPIntObj(const omu_Shortcut& owner, const brp_Owner& part, const ipe_HitRecord& hit)
    : m_Part(part), m_Hit(hit), m_Owner(owner) {
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
    // The record's number counts from 1 and the subscript from 0, so number 3 prints as ".ips[2]".
    m_Path = cow_String(std::string(owner.Path().CStr()) + ".ips[" +
                        std::to_string(static_cast<long>(hit.Number()) - 1) + "]");
}

ipe_IPIntObj::~ipe_IPIntObj() = default;

// The result is always false, so a caller can report, reset and leave in one statement.
bool ipe_IPIntObj::Refuse(const char* text) {
    cmdC_WIP::Get().Error(atr_String(text), 0);
    m_Hit = ipe_HitRecord();
    m_Path = cow_String();
    return false;
}

bool ipe_IPIntObj::ConstructObject() {
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Part);
    // An object made from a hit record has no arguments, so calling this on one is refused, which
    // also empties its record and path.
    if (!m_Args || !rep) return Refuse("Invalid interesting point edge");
    omu_Arguments& args = *m_Args;
    args.Begin("InterestingPoint");
    args.Optional();
    omu_InterfaceObj* object = nullptr;
    if (!args.Get("edge", brp_EdgeInterfaceObj::TypeName(), object) || !object)
        return Refuse("Invalid interesting point edge");
    const auto* edge = dynamic_cast<const brp_GeomInterfaceObj*>(object);
    ipe_IPRuleEnm rule(ipe_IP_MIDDLE);
    const bool given = args.Get("rule", rule);
    args.End("");
    cax_IPRules modelRule = cax_IP_MIDDLE;
    // The MIDDLE preset above is no default: a call without a rule is refused here.
    if (!given || !ipe_ToModelRule(rule.Get(), modelRule)) return Refuse("Invalid interesting point rule");
    const gml_CoedgeGI* coedge = edge ? brp_GetCoedgeGI(rep, edge->Hit()) : nullptr;
    if (!coedge) return Refuse("Invalid interesting point edge");
    m_Hit = ipe_FindIPOnEdge(edge->Hit().InstanceId(), *rep, *coedge, modelRule);
    // Number 0 marks the empty record, meaning the edge has no point of this rule.
    if (m_Hit.Number() == 0) return Refuse("Invalid interesting point rule");
    m_Path = cow_String(std::string(m_Owner.Path().CStr()) + ".InterestingPoint(" + edge->FullRepr().CStr() + "," +
                        rule.AsString().CStr() + ")");
    return true;
}
