/*
 * Holds the description of a persistent class and the default behaviour of its operations.
 * Writing, deleting and creating fail with the class name in the message unless a derived adapter
 * or a creation function supplies them. The Add methods return the object itself, so a
 * registration can be written as one chain of calls.
 */
#include "app/cls/cls_ClassMetadata.h"

#include "app/dbm/dbm_DatabaseException.h"

cls_ClassMetadata::cls_ClassMetadata(const char* className, std::uint32_t typeId, std::uint32_t version,
                                     CreateFunction create, std::uint32_t baseTypeId)
    : m_Name(className ? className : ""), m_TypeId(typeId), m_Version(version), m_Create(create),
      m_BaseTypeId(baseTypeId == 0 ? 1 : baseTypeId) {}

cls_ClassMetadata::~cls_ClassMetadata() = default;

void cls_ClassMetadata::DBWrite(const void*, const cls_WriteVisitor&) const {
    DBM_FAIL("The class \"" + m_Name + "\" has no writer.");
}

void cls_ClassMetadata::Delete(void* object) const {
    if (object) DBM_FAIL("Objects of the class \"" + m_Name + "\" cannot be deleted through its metadata.");
}

// Unlike Delete, a missing callback is no error here: the holder is then left as it was.
void cls_ClassMetadata::DeleteCow(void* holder) const {
    if (holder && m_Dtor) m_Dtor(holder);
}

void* cls_ClassMetadata::Ctor(const cls_ReadVisitor& visitor) const {
    if (!m_Create) DBM_FAIL("The class \"" + m_Name + "\" is abstract: a stored object of it cannot be created.");
    return m_Create(visitor);
}

cls_ClassMetadata& cls_ClassMetadata::AddAttribute(const cls_FieldHandle& handle, int type, unsigned typeArgument,
                                                   int collection) {
    // An attribute name occurs once: adding it again replaces the entry in place and keeps its
    // position in the list.
    for (auto& a : m_Attributes) {
        if (a.handle.Name() == handle.Name()) {
            a = cls_AttributeInfo{handle, type, typeArgument, collection};
            return *this;
        }
    }
    m_Attributes.push_back(cls_AttributeInfo{handle, type, typeArgument, collection});
    return *this;
}

cls_ClassMetadata& cls_ClassMetadata::AddDtor(DtorFunction dtor) {
    m_Dtor = dtor;
    return *this;
}

// The pointer leads into the attribute vector, so a later AddAttribute may invalidate it.
const cls_AttributeInfo* cls_ClassMetadata::FindAttribute(const std::string& name) const {
    for (const auto& a : m_Attributes)
        if (a.handle.Name() == name) return &a;
    return nullptr;
}
