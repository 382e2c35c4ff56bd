#pragma once
// Type adapter of an abstract persistent class T: its class metadata, writing an object through
// T's own (virtual) DBWrite and deleting one through T's (virtual) destructor. It cannot create
// objects: records of T are read as the base part of a derived class's record.
#include "app/cls/cls_ClassMetadata.h"

template <class T>
class cls_AbsTypeAdapter : public cls_ClassMetadata {
public:
    // Class name, class version and base type id; the type id is T::TypeId().
    cls_AbsTypeAdapter(const char* className, std::uint32_t version, std::uint32_t baseTypeId)
        : cls_ClassMetadata(className, T::TypeId(), version, nullptr, baseTypeId) {}
    cls_AbsTypeAdapter(const char* className, std::uint32_t typeId, std::uint32_t version, CreateFunction create,
                       std::uint32_t baseTypeId)
        : cls_ClassMetadata(className, typeId, version, create, baseTypeId) {}
    ~cls_AbsTypeAdapter() override = default;

    void DBWrite(const void* object, const cls_WriteVisitor& visitor) const override {
        static_cast<const T*>(object)->DBWrite(visitor);
    }
    void Delete(void* object) const override {
        if (object) delete static_cast<T*>(object);
    }
};
