/*
 * Answers script calls by name from the tables an object registered. Registrations are stored base
 * first and searched from the last back, so a derived entry hides a base entry of the same name.
 * CallMethod, GetMember and SetMember look the name up, raise an attribute error when nothing
 * usable is found, and otherwise run the function in the entry.
 */
#include "app/omu/omu_InterfaceObj.h"

#include <algorithm>
#include <cstring>

#include "app/omu/omu_AttributeErrorException.h"

namespace {
// A null table counts as empty; a table that is not null must end with an entry whose name is
// null, or the scan runs past it.
template <class Entry>
const Entry* Find(const Entry* table, const char* name) {
    for (const Entry* e = table; e && e->name; ++e)
        if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}
}  // namespace

omu_InterfaceObj::~omu_InterfaceObj() = default;

// Only the pointers are stored, so the names and tables must outlive the object and its copies.
void omu_InterfaceObj::DescribeType(const char* typeName, const omu_MethodTableEntry* methods,
                                    const omu_MemberTableEntry* members,
                                    const omu_MethodTableEntry* deprecatedMethods,
                                    const omu_MemberTableEntry* deprecatedMembers) {
    const Registration r{typeName, methods, members, deprecatedMethods, deprecatedMembers};
    // Describing a type again (a copy re-registering) replaces its entry rather than stacking it.
    for (Registration& e : m_Types)
        if (e.typeName && typeName && std::strcmp(e.typeName, typeName) == 0) {
            // Replacing in place keeps the lookup order, and TypeString still reports the last
            // type registered.
            e = r;
            return;
        }
    m_Types.push_back(r);
}

bool omu_InterfaceObj::IsA(const char* typeName) const {
    if (!typeName) return false;
    for (const Registration& e : m_Types)
        if (e.typeName && std::strcmp(e.typeName, typeName) == 0) return true;
    return false;
}

cow_String omu_InterfaceObj::DefaultRepr() const {
    return cow_String((std::string(TypeString().CStr()) + " object").c_str());
}

void omu_InterfaceObj::DoNotJournal(const char* methodName) {
    // IsJournaled is already false for a marked name, so no name is stored twice.
    if (methodName && IsJournaled(methodName)) m_NotJournaled.emplace_back(methodName);
}

bool omu_InterfaceObj::IsJournaled(const char* methodName) const {
    for (const std::string& n : m_NotJournaled)
        if (methodName && n == methodName) return false;
    return true;
}

// FullRepr falls back to the type name, so two objects of one type that do not override it compare
// equal.
bool omu_InterfaceObj::operator==(const omu_Primitive& other) const {
    const auto* o = dynamic_cast<const omu_InterfaceObj*>(&other);
    return o && o->TypeString() == TypeString() && o->FullRepr() == FullRepr();
}

// Deprecated tables are searched only after the current tables of all registrations, so a base's
// current method wins over a derived class's deprecated one.
const omu_MethodTableEntry* omu_InterfaceObj::FindMethod(const char* name) const {
    if (!name) return nullptr;
    for (auto r = m_Types.rbegin(); r != m_Types.rend(); ++r)
        if (const auto* e = Find(r->methods, name)) return e;
    for (auto r = m_Types.rbegin(); r != m_Types.rend(); ++r)
        if (const auto* e = Find(r->deprecatedMethods, name)) return e;
    return nullptr;
}
const omu_MemberTableEntry* omu_InterfaceObj::FindMember(const char* name) const {
    if (!name) return nullptr;
    for (auto r = m_Types.rbegin(); r != m_Types.rend(); ++r)
        if (const auto* e = Find(r->members, name)) return e;
    for (auto r = m_Types.rbegin(); r != m_Types.rend(); ++r)
        if (const auto* e = Find(r->deprecatedMembers, name)) return e;
    return nullptr;
}
std::vector<std::string> omu_InterfaceObj::Names() const {
    std::vector<std::string> names;
    const auto add = [&names](const char* name) {
        // The linear search drops a name that a derived class registers again, leaving it at its
        // base position.
        if (name && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    };
    for (const Registration& r : m_Types) {
        for (const omu_MethodTableEntry* e = r.methods; e && e->name; ++e) add(e->name);
        for (const omu_MemberTableEntry* e = r.members; e && e->name; ++e) add(e->name);
    }
    return names;
}
bool omu_InterfaceObj::IsDeprecated(const char* name) const {
    if (!name) return false;
    bool deprecated = false;
    for (const Registration& r : m_Types) {
        // A current entry in any registration settles the answer, even if another one lists the
        // name as deprecated.
        if (Find(r.methods, name) || Find(r.members, name)) return false;
        deprecated = deprecated || Find(r.deprecatedMethods, name) || Find(r.deprecatedMembers, name);
    }
    return deprecated;
}

void omu_InterfaceObj::NoAttribute(const char* name) const {
    omu_AttributeErrorException::NoAttribute(TypeString(), cow_String(name ? name : "")).Throw(__FILE__, __LINE__);
}

std::unique_ptr<omu_Primitive> omu_InterfaceObj::CallMethod(const char* name, omu_Arguments& args) {
    const omu_MethodTableEntry* e = FindMethod(name);
    // An entry without a handler raises the same error as an unknown name, although HasMethod
    // answers true for it.
    if (!e || !e->handler) NoAttribute(name);
    // The handler returns a new object, owned by the unique_ptr from here on.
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
    // The member exists but is read-only, so the message differs from the one for an unknown name.
    if (!e->setter)
        omu_AttributeErrorException(atr_String("can't set attribute")).Throw(__FILE__, __LINE__);
    return e->setter(*this, value);
}
