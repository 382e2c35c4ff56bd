#pragma once
// Description of one persistent class as the model database knows it: class name, type id,
// class version (the version written into new records), base class type id (1 for none), the
// stored attributes (the stored schema) and the operations on objects of the class. A class's
// type adapters (cls_AbsTypeAdapter, cls_TypeAdapter) derive from it.
//
// Virtual operations in slot order: deleting destructor; DBWrite (object, visitor); Delete
// (object); DeleteCow (counted holder); Ctor (read visitor).
#include <cstdint>
#include <string>
#include <vector>

#include "app/cls/cls_FieldHandle.h"

class cls_ReadVisitor;
class cls_WriteVisitor;

// Attribute type codes handed to AddAttribute (the values the classes pass; stored unchanged).
enum cls_AttributeType : int {
    cls_AttrInt = 5,
    cls_AttrUnsigned = 7,
    cls_AttrDouble = 10,
    cls_AttrString = 11,
    cls_AttrText = 12,
    cls_AttrBool = 13,
    cls_AttrEnumName = 14,
    cls_AttrObject = 15,
    cls_AttrBlob = 17,
};

// Collection kinds handed to AddAttribute.
enum cls_CollectionType : int {
    cls_CollNone = 0,
    cls_CollObjectList = 1,
    cls_CollObjectTable = 3,
    cls_CollDoubleList = 52,
    cls_CollIntList = 54,
    cls_CollStringList = 55,
    cls_CollUintList = 57,
};

struct cls_AttributeInfo {
    cls_FieldHandle handle;
    int type;
    unsigned typeArgument;
    int collection;
};

class cls_ClassMetadata {
public:
    using CreateFunction = void* (*)(const cls_ReadVisitor&);
    using DtorFunction = void (*)(void*);

    cls_ClassMetadata(const char* className, std::uint32_t typeId, std::uint32_t version, CreateFunction create,
                      std::uint32_t baseTypeId);
    virtual ~cls_ClassMetadata();
    cls_ClassMetadata(const cls_ClassMetadata&) = delete;
    cls_ClassMetadata& operator=(const cls_ClassMetadata&) = delete;

    // Writes an object of the class. The base has no writer and throws.
    virtual void DBWrite(const void* object, const cls_WriteVisitor& visitor) const;
    // Destroys an object of the class; nothing for null. The base cannot and throws.
    virtual void Delete(void* object) const;
    // Releases a counted holder of an object of the class through the destruction callback
    // (AddDtor); nothing for null or without a callback.
    virtual void DeleteCow(void* holder) const;
    // Creates an object from a record: the creation function when one was given, otherwise the
    // class is abstract and this throws.
    virtual void* Ctor(const cls_ReadVisitor& visitor) const;

    cls_ClassMetadata& AddAttribute(const cls_FieldHandle& handle, int type, unsigned typeArgument, int collection);
    cls_ClassMetadata& AddDtor(DtorFunction dtor);

    const std::string& Name() const { return m_Name; }
    std::uint32_t TypeId() const { return m_TypeId; }
    std::uint32_t Version() const { return m_Version; }
    std::uint32_t BaseTypeId() const { return m_BaseTypeId; }
    bool HasCreateFunction() const { return m_Create != nullptr; }
    DtorFunction Dtor() const { return m_Dtor; }
    const std::vector<cls_AttributeInfo>& Attributes() const { return m_Attributes; }
    const cls_AttributeInfo* FindAttribute(const std::string& name) const;

private:
    std::string m_Name;
    std::uint32_t m_TypeId;
    std::uint32_t m_Version;
    CreateFunction m_Create;
    std::uint32_t m_BaseTypeId;
    DtorFunction m_Dtor = nullptr;
    std::vector<cls_AttributeInfo> m_Attributes;
};
