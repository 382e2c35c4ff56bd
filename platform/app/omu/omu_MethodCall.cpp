/*
 * Builds the script text of a call from an owned target, a method name and arguments kept in call
 * order. Names are checked when they arrive, so AsString can write them unquoted. Both Arg methods
 * return the call itself, which lets them be chained.
 */
#include "app/omu/omu_MethodCall.h"

#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ScriptName.h"

omu_MethodCall::omu_MethodCall(omu_Primitive* target, const std::string& method) : m_Target(target), m_Method(method) {
    omu_CheckIdentifier(method, "omu_MethodCall");
}

omu_MethodCall::omu_MethodCall(const omu_MethodCall& other)
    : omu_Primitive(other), m_Target(other.m_Target ? other.m_Target->Copy() : nullptr), m_Method(other.m_Method) {
    // Each call owns its argument values, so they are cloned; a null value stays null.
    for (const auto& [k, v] : other.m_Args) m_Args.emplace_back(k, v ? v->Copy() : nullptr);
}

omu_MethodCall& omu_MethodCall::Arg(omu_Primitive* value) {
    m_Args.emplace_back("", std::unique_ptr<omu_Primitive>(value));
    return *this;
}

omu_MethodCall& omu_MethodCall::Arg(const std::string& keyword, omu_Primitive* value) {
    // Owned before the check, so a keyword that raises does not leak the value.
    std::unique_ptr<omu_Primitive> held(value);
    omu_CheckIdentifier(keyword, "omu_MethodCall");
    m_Args.emplace_back(keyword, std::move(held));
    return *this;
}

cow_String omu_MethodCall::AsString() const {
    // A null target is written as None, as is a null argument value below.
    std::string s = m_Target ? std::string(m_Target->AsString().CStr()) : std::string("None");
    s += "." + m_Method + "(";
    for (std::size_t i = 0; i < m_Args.size(); ++i) {
        if (i) s += ", ";
        if (!m_Args[i].first.empty()) s += m_Args[i].first + "=";
        s += m_Args[i].second ? std::string(m_Args[i].second->AsRepr().CStr()) : "None";
    }
    return cow_String((s + ")").c_str());
}
