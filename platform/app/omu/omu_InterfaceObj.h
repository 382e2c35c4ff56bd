#pragma once
// Base of the objects a script reaches (parts, meshes, their nodes...). Each object describes
// its script surface once, in its constructor, with DescribeType: its type name and static
// tables of methods (a handler taking the call's arguments) and members (a getter and an
// optional setter), each table ended by an entry without a name. A derived class describes itself
// after its base: its registration adds to the base's, so the object answers the methods and
// members of both (the derived one's first where a name is in both) and IsA of every name
// registered; the type name is the last one registered. Members without a setter (every member
// the geometry objects register) are read-only. A handler returns a new value
// (the caller owns it) or null when it has nothing to give. Deprecated entries still answer.
#include <memory>
#include <string>
#include <vector>

#include "app/omu/omu_Primitive.h"

class omu_Arguments;
class omu_InterfaceObj;

using omu_MethodHandler = omu_Primitive* (*)(omu_InterfaceObj& self, omu_Arguments& args);
using omu_MemberGetter = omu_Primitive* (*)(const omu_InterfaceObj& self);
using omu_MemberSetter = bool (*)(omu_InterfaceObj& self, const omu_Primitive& value);

struct omu_MethodTableEntry {
    const char* name;
    omu_MethodHandler handler;
};
struct omu_MemberTableEntry {
    const char* name;
    omu_MemberGetter getter;
    omu_MemberSetter setter;
};

class omu_InterfaceObj : public omu_Primitive {
public:
    omu_InterfaceObj() = default;
    omu_InterfaceObj(const omu_InterfaceObj&) = default;
    omu_InterfaceObj& operator=(const omu_InterfaceObj&) = default;
    ~omu_InterfaceObj() override;

    void DescribeType(const char* typeName, const omu_MethodTableEntry* methods, const omu_MemberTableEntry* members,
                      const omu_MethodTableEntry* deprecatedMethods, const omu_MemberTableEntry* deprecatedMembers);

    // The described type name ("" before DescribeType).
    cow_String TypeString() const override {
        return cow_String(m_Types.empty() || !m_Types.back().typeName ? "" : m_Types.back().typeName);
    }
    bool IsA(const char* typeName) const;
    // The text of an object that has no script path: "<type> object".
    cow_String DefaultRepr() const;
    // Marks a method as one whose calls are not written to the journal (queries); IsJournaled
    // answers false for it.
    void DoNotJournal(const char* methodName);
    bool IsJournaled(const char* methodName) const;
    // The script path of the object; the object writes itself by it.
    virtual cow_String FullRepr() const { return TypeString(); }
    cow_String AsString() const override { return FullRepr(); }
    cow_String AsRepr() const override { return FullRepr(); }
    // Same type and same script path.
    bool operator==(const omu_Primitive& other) const override;

    // The script names of the object's methods and members (deprecated ones left out), each
    // once, in registration order, the base's first.
    std::vector<std::string> Names() const;
    bool HasMethod(const char* name) const { return FindMethod(name) != nullptr; }
    bool HasMember(const char* name) const { return FindMember(name) != nullptr; }
    bool IsDeprecated(const char* name) const;
    // Calls a method or reads a member by its script name; an unknown name raises
    // omu_AttributeErrorException ("'<type>' object has no attribute '<name>'"). Null: the
    // handler gave no object.
    std::unique_ptr<omu_Primitive> CallMethod(const char* name, omu_Arguments& args);
    std::unique_ptr<omu_Primitive> GetMember(const char* name) const;
    // Sets a member; a member without a setter raises omu_AttributeErrorException. False: the
    // setter refused the value.
    bool SetMember(const char* name, const omu_Primitive& value);

private:
    const omu_MethodTableEntry* FindMethod(const char* name) const;
    const omu_MemberTableEntry* FindMember(const char* name) const;
    [[noreturn]] void NoAttribute(const char* name) const;

    struct Registration {
        const char* typeName;
        const omu_MethodTableEntry* methods;
        const omu_MemberTableEntry* members;
        const omu_MethodTableEntry* deprecatedMethods;
        const omu_MemberTableEntry* deprecatedMembers;
    };
    // Base first, most derived last.
    std::vector<Registration> m_Types;
    std::vector<std::string> m_NotJournaled;
};
