#include "app/omu/omu_InterfaceObj.h"

#include <cstring>

#include "app/omu/omu_AttributeErrorException.h"

namespace {
template <class Entry>
const Entry* Find(const Entry* table, const char* name) {
    for (const Entry* e = table; e && e->name; ++e)
        if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}
}  // namespace

omu_InterfaceObj::~omu_InterfaceObj() = default;

void omu_InterfaceObj::DescribeType(const char* typeName, const omu_MethodTableEntry* methods,
                                    const omu_MemberTableEntry* members,
                                    const omu_MethodTableEntry* deprecatedMethods,
                                    const omu_MemberTableEntry* deprecatedMembers) {
    m_TypeName = typeName;
    m_Methods = methods;
    m_Members = members;
    m_DeprecatedMethods = deprecatedMethods;
    m_DeprecatedMembers = deprecatedMembers;
}

bool omu_InterfaceObj::IsA(const char* typeName) const {
    return m_TypeName && typeName && std::strcmp(m_TypeName, typeName) == 0;
}

bool omu_InterfaceObj::operator==(const omu_Primitive& other) const {
    const auto* o = dynamic_cast<const omu_InterfaceObj*>(&other);
    return o && o->TypeString() == TypeString() && o->FullRepr() == FullRepr();
}

const omu_MethodTableEntry* omu_InterfaceObj::FindMethod(const char* name) const {
    if (!name) return nullptr;
    if (const auto* e = Find(m_Methods, name)) return e;
    return Find(m_DeprecatedMethods, name);
}
const omu_MemberTableEntry* omu_InterfaceObj::FindMember(const char* name) const {
    if (!name) return nullptr;
    if (const auto* e = Find(m_Members, name)) return e;
    return Find(m_DeprecatedMembers, name);
}
bool omu_InterfaceObj::IsDeprecated(const char* name) const {
    return name && !Find(m_Methods, name) && !Find(m_Members, name) &&
           (Find(m_DeprecatedMethods, name) || Find(m_DeprecatedMembers, name));
}

void omu_InterfaceObj::NoAttribute(const char* name) const {
    omu_AttributeErrorException::NoAttribute(TypeString(), cow_String(name ? name : "")).Throw(__FILE__, __LINE__);
}

std::unique_ptr<omu_Primitive> omu_InterfaceObj::CallMethod(const char* name, omu_Arguments& args) {
    const omu_MethodTableEntry* e = FindMethod(name);
    if (!e || !e->handler) NoAttribute(name);
    return std::unique_ptr<omu_Primitive>(e->handler(*this, args));
}
std::unique_ptr<omu_Primitive> omu_InterfaceObj::GetMember(const char* name) const {
    const omu_MemberTableEntry* e = FindMember(name);
    if (!e || !e->getter) NoAttribute(name);
    return std::unique_ptr<omu_Primitive>(e->getter(*this));
}
bool omu_InterfaceObj::SetMember(const char* name, const omu_Primitive& value) {
    const omu_MemberTableEntry* e = FindMember(name);
    if (!e) NoAttribute(name);
    if (!e->setter)
        omu_AttributeErrorException(atr_String("can't set attribute")).Throw(__FILE__, __LINE__);
    return e->setter(*this, value);
}
