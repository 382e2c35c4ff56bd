#pragma once
// The persistent arrays in which a datum axis stores its references (omu_xoObjVarray of planes,
// lines and points, each entry the reference's own record or a null entry).
#include <cstdint>
#include <memory>

#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_xoObjVarray.h"

class cls_ClassRegistrar;

template <>
struct omu_xoObjVarrayTraits<gsl_Plane> {
    static constexpr std::uint32_t TypeId = (778u << 16) | 20u;
    static constexpr const char* Name = "gsl_ArrayPlane";
};
template <>
struct omu_xoObjVarrayTraits<gsl_StLine> {
    static constexpr std::uint32_t TypeId = (778u << 16) | 21u;
    static constexpr const char* Name = "gsl_ArrayStLine";
};
template <>
struct omu_xoObjVarrayTraits<gsl_Dot> {
    static constexpr std::uint32_t TypeId = (778u << 16) | 22u;
    static constexpr const char* Name = "gsl_ArrayDot";
};

using dtmF_PlaneArray = omu_xoObjVarray<gsl_Plane>;
using dtmF_LineArray = omu_xoObjVarray<gsl_StLine>;
using dtmF_DotArray = omu_xoObjVarray<gsl_Dot>;

extern template class omu_xoObjVarray<gsl_Plane>;
extern template class omu_xoObjVarray<gsl_StLine>;
extern template class omu_xoObjVarray<gsl_Dot>;

// Writes n entries (null ones kept) as an array with the owner's two identities.
template <class T>
void dtmF_WriteRefArray(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::unique_ptr<T>* items,
                        int n, cls_Uid& arrayUid, cls_Uid& dataUid) {
    omu_xoObjVarray<T> array(arrayUid, dataUid);
    for (int i = 0; i < n; ++i) array.append(items[i].get());
    visitor.WriteObject(field, &array);
}

// Reads an array into n slots and takes over its identities; entries beyond n are deleted.
template <class T>
void dtmF_ReadRefArray(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, std::unique_ptr<T>* items, int n,
                       cls_Uid& arrayUid, cls_Uid& dataUid) {
    std::unique_ptr<omu_xoObjVarray<T>> array(visitor.ReadObject<omu_xoObjVarray<T>>(field));
    if (!array) return;
    arrayUid = array->Uid();
    dataUid = array->DataUid();
    for (int i = 0; i < array->length(); ++i) {
        if (i < n)
            items[i].reset(array->at(i));
        else
            delete array->at(i);
    }
}

// The stored layouts of the three arrays.
void dtmF_BuildRefArrayMetadata(cls_ClassRegistrar& registrar);
