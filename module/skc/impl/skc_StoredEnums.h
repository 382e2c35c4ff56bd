#pragma once
// The sketch's enumerations as they are stored: by name, through the application's enumeration
// tables, so that a name outside a table stops reading with the enumeration's own error. Also
// the nested values of the sketch's records (points, vectors, matrices, plain lists): each is
// written under a fresh persistent id, since copies of entities and sketches share the ids of
// their values, and one save must not take one value's record for another's.
#include <cstdint>
#include <vector>

#include "app/cls/cls_FieldHandle.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_Point.h"
#include "omu_PrimEnum.h"
#include "skc/impl/skc_Enums.h"

OMU_PRIMENUM_DECLARE_TABLE(skc_Status, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_DrawType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_RelationStatus, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_ConstraintType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_ArcType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_DimHorShapeType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_DimVerShapeType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_DimAngShapeType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_DimRadDimType, 1)
OMU_PRIMENUM_DECLARE_TABLE(skc_ViewEnm, 1)

extern template class omu_PrimEnum<skc_Status, 1>;
extern template class omu_PrimEnum<skc_DrawType, 1>;
extern template class omu_PrimEnum<skc_RelationStatus, 1>;
extern template class omu_PrimEnum<skc_ConstraintType, 1>;
extern template class omu_PrimEnum<skc_ArcType, 1>;
extern template class omu_PrimEnum<skc_DimHorShapeType, 1>;
extern template class omu_PrimEnum<skc_DimVerShapeType, 1>;
extern template class omu_PrimEnum<skc_DimAngShapeType, 1>;
extern template class omu_PrimEnum<skc_DimRadDimType, 1>;
extern template class omu_PrimEnum<skc_ViewEnm, 1>;

namespace skc_Store {

// Writes the value's name; a value outside its table throws the enumeration's error.
template <class E>
void WriteEnum(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, E value) {
    visitor.Write(field, omu_PrimEnum<E, 1>(value).GetString());
}

// The value of the stored name; a missing or unknown name throws omu_ValueErrorException.
template <class E>
E ReadEnum(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    return omu_PrimEnum<E, 1>(visitor.Read(field, cow_String())).Get();
}

void WritePoint(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Point& point);
gsl_Point ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);
void WriteVector(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Vector& vector);
gsl_Vector ReadVector(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);
void WriteMatrix(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Matrix& matrix);
gsl_Matrix ReadMatrix(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);

// Lists of integers (collection 54), doubles (52) and texts (55).
void WriteInts(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<int>& values);
std::vector<int> ReadInts(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);
void WriteDoubles(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<double>& values);
std::vector<double> ReadDoubles(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);
void WriteTexts(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const cow_List<cow_String>& values);
cow_List<cow_String> ReadTexts(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);
// A list of point records (collection 1).
void WritePoints(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<gsl_Point>& points);
std::vector<gsl_Point> ReadPoints(const cls_ReadVisitor& visitor, const cls_FieldHandle& field);

std::vector<int> ToVector(const cow_List<int>& list);
cow_List<int> ToList(const std::vector<int>& values);

}  // namespace skc_Store
