#pragma once
// Type adapter of a concrete persistent class T: adds the creation of an object from a stored
// record through T's read constructor (allocated with T's allocation operators; the memory is
// released when the constructor throws).
#include "app/cls/cls_AbsTypeAdapter.h"

template <class T>
class cls_TypeAdapter : public cls_AbsTypeAdapter<T> {
public:
    cls_TypeAdapter(const char* className, std::uint32_t version, std::uint32_t baseTypeId)
        : cls_AbsTypeAdapter<T>(className, version, baseTypeId) {}
    cls_TypeAdapter(const char* className, std::uint32_t typeId, std::uint32_t version,
                    cls_ClassMetadata::CreateFunction create, std::uint32_t baseTypeId)
        : cls_AbsTypeAdapter<T>(className, typeId, version, create, baseTypeId) {}
    ~cls_TypeAdapter() override = default;

    void* Ctor(const cls_ReadVisitor& visitor) const override { return new T(visitor); }
};
