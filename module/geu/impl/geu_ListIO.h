#pragma once
// The optional lists of the face and cell descriptors: persistent-id lists (two int lists each)
// and point lists, held through pointers that are null for an absent list. An absent list is
// stored as an empty one; an empty stored list reads as absent.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "app/cls/cls_FieldHandle.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_Types.h"

class cls_ReadVisitor;
class gml_GeometricComponent;
class cls_Uid;
class cls_WriteVisitor;

using geu_IdList = cow_List<cax_PersId>;
using geu_PointList = cls_xo1DArrayList<gsl_Point>;

void geu_WriteIds(const cls_WriteVisitor& visitor, const cls_FieldHandle& persField,
                  const cls_FieldHandle& featureField, const cls_Uid& persUid, const cls_Uid& featureUid,
                  const geu_IdList* ids);
std::unique_ptr<geu_IdList> geu_ReadIds(const cls_ReadVisitor& visitor, const cls_FieldHandle& persField,
                                        const cls_FieldHandle& featureField, cls_Uid& persUid, cls_Uid& featureUid);
void geu_WritePoints(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const geu_PointList* points);
std::unique_ptr<geu_PointList> geu_ReadPoints(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);

// Copies of optional lists (null for null); a copied point list draws its own record id.
std::unique_ptr<geu_IdList> geu_CopyIds(const std::unique_ptr<geu_IdList>& ids);
std::unique_ptr<geu_PointList> geu_CopyPoints(const std::unique_ptr<geu_PointList>& points);
// The number of entries of an optional list (0 when absent).
int geu_Count(const std::unique_ptr<geu_IdList>& ids);
int geu_Count(const std::unique_ptr<geu_PointList>& points);
// Writes a point through a visitor on its field.
void geu_WritePoint(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Point& point);

// A new zeroed array (mem_Malloc, freed with mem_Free) with room for `room` pointers, at least one.
template <class T>
T** geu_NewPointerArray(int room) {
    const std::size_t n = static_cast<std::size_t>(std::max(room, 1));
    auto** array = static_cast<T**>(mem_Malloc(n * sizeof(T*)));
    std::fill(array, array + n, nullptr);
    return array;
}

// The components of a new array of n (as the model's queries hand them out) as a component list;
// the array is freed.
template <class T>
omu_ObjVarray<gml_GeometricComponent> geu_TakeComponents(const T** items, int n) {
    omu_ObjVarray<gml_GeometricComponent> list;
    for (int i = 0; i < n; ++i) list.append(const_cast<T*>(items[i]));
    mem_Free(items);
    return list;
}

// Refuses a stored descriptor whose lists disagree (a damaged or altered record).
[[noreturn]] void geu_FailLists(const char* className, const std::string& what);
