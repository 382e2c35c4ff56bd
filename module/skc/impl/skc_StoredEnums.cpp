/*
 * Gives the sketch's enumerations and nested values their stored form and brings them back. The
 * tables pair each stored name with its number, and WriteEnum and ReadEnum in the header go
 * through them. A Write function puts the value into a copy, wrapper or list with a new id, opens
 * a sub-visitor on the given field and writes into that; its Read partner builds the value from a
 * sub-visitor on the same field. Both halves of a pair must use the same collection number.
 */
#include "skc/impl/skc_StoredEnums.h"

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_xp1DArrayList.h"

// The names are what a saved sketch holds, so renaming an entry makes records with the old name
// fail to read. The null name ends the table; the 0 beside it cannot mark the end, since UD is 0
// too.
OMU_PRIMENUM_DEFINE_TABLE(skc_Status, 1) = {
    {"UD", 0},
    {"OD", 1},
    {"WD", 2},
    {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_DrawType, 1) = {
    {"FG", 0}, {"BG", 1}, {"CONS", 2}, {"TEMP_CONS", 3}, {"PREVIEW", 4}, {"USER_CONS", 5}, {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_RelationStatus, 1) = {
    {"VALID", 0},
    {"INVALID", 1},
    {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_ConstraintType, 1) = {
    {"COINCIDENT", 0}, {"CONCENTRIC", 1},     {"TANGENT", 2},       {"PARALLEL", 3}, {"PERPENDICULAR", 4},
    {"FIXED", 5},      {"EQUAL_DISTANCE", 6}, {"HORIZONTAL", 7},    {"VERTICAL", 8}, {"NORMAL", 9},
    {"SYMMETRY", 10},  {"MIDPOINT", 11},      {"EQUAL_RADIUS", 12}, {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_ArcType, 1) = {
    {"CENTERSTARTEND", 0},
    {"THREEPOINTSARC", 1},
    {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_DimHorShapeType, 1) = {
    {"HORABOVE", 0},
    {"HORBELOW", 1},
    {"HORBETWEEN", 2},
    {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_DimVerShapeType, 1) = {
    {"VERRIGHT", 0},
    {"VERLEFT", 1},
    {"VERBETWEEN", 2},
    {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_DimAngShapeType, 1) = {
    {"FIRSTQUAD", 0}, {"SECONDQUAD", 1}, {"THIRDQUAD", 2}, {"FOURTHQUAD", 3}, {nullptr, 0},
};
OMU_PRIMENUM_DEFINE_TABLE(skc_DimRadDimType, 1) = {
    {"RADIUS", 0}, {"DIAMETER", 1}, {"MAJOR_RADIUS", 2}, {"MINOR_RADIUS", 3}, {nullptr, 0},
};
// Numbering starts at 100 here, so a zero-initialised skc_ViewEnm is in no row and WriteEnum
// throws for it.
OMU_PRIMENUM_DEFINE_TABLE(skc_ViewEnm, 1) = {
    {"NORMALVIEW", 100},
    {"AXISYMVIEW", 101},
    {nullptr, 0},
};

// These instantiations answer the extern template declarations in the header, which keep other
// sources from instantiating the classes themselves. A new enumeration needs its table, its extern
// line and its line here.
template class omu_PrimEnum<skc_Status, 1>;
template class omu_PrimEnum<skc_DrawType, 1>;
template class omu_PrimEnum<skc_RelationStatus, 1>;
template class omu_PrimEnum<skc_ConstraintType, 1>;
template class omu_PrimEnum<skc_ArcType, 1>;
template class omu_PrimEnum<skc_DimHorShapeType, 1>;
template class omu_PrimEnum<skc_DimVerShapeType, 1>;
template class omu_PrimEnum<skc_DimAngShapeType, 1>;
template class omu_PrimEnum<skc_DimRadDimType, 1>;
template class omu_PrimEnum<skc_ViewEnm, 1>;

namespace skc_Store {

// The argument is const and keeps its own id; only the local copy gets the new one.
void WritePoint(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Point& point) {
    gsl_Point value(point);
    value.SetPersistentId(cls_Uid());
    cls_WriteVisitor sub(visitor, field);
    value.DBWrite(sub);
}

gsl_Point ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    return gsl_Point(cls_ReadVisitor(visitor, field));
}

void WriteVector(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Vector& vector) {
    const gsl_PersistentVector value(vector);  // a fresh id
    cls_WriteVisitor sub(visitor, field);
    value.DBWrite(sub);
}

// The persistent wrapper lives only for the return statement; the caller receives a plain
// gsl_Vector.
gsl_Vector ReadVector(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    return gsl_PersistentVector(cls_ReadVisitor(visitor, field));
}

void WriteMatrix(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Matrix& matrix) {
    const gsl_PersistentMatrix value(matrix);  // fresh ids
    cls_WriteVisitor sub(visitor, field);
    value.DBWrite(sub);
}

gsl_Matrix ReadMatrix(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    return gsl_PersistentMatrix(cls_ReadVisitor(visitor, field));
}

// The 54 must agree with ReadInts and with the collection declared in the schema for attributes
// such as _childIds and _ownerIds.
void WriteInts(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<int>& values) {
    const cls_xp1DArrayList<int, 54> list(values, cls_Uid());
    cls_WriteVisitor sub(visitor, field);
    list.DBWrite(sub);
}

std::vector<int> ReadInts(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    const cls_xp1DArrayList<int, 54> list{cls_ReadVisitor(visitor, field)};
    return list.Items();
}

void WriteDoubles(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<double>& values) {
    const cls_xp1DArrayList<double, 52> list(values, cls_Uid());
    cls_WriteVisitor sub(visitor, field);
    list.DBWrite(sub);
}

std::vector<double> ReadDoubles(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    const cls_xp1DArrayList<double, 52> list{cls_ReadVisitor(visitor, field)};
    return list.Items();
}

// The list class works on std::string, so the texts are converted first, in order; ReadTexts
// converts them back.
void WriteTexts(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const cow_List<cow_String>& values) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(values.Length()));
    for (int i = 0; i < values.Length(); ++i) texts.push_back(values[i].AsStdString());
    // The move hands the strings over without a second copy; texts must not be used after this
    // line.
    const cls_xp1DArrayList<std::string, 55> list(std::move(texts), cls_Uid());
    cls_WriteVisitor sub(visitor, field);
    list.DBWrite(sub);
}

cow_List<cow_String> ReadTexts(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    const cls_xp1DArrayList<std::string, 55> list{cls_ReadVisitor(visitor, field)};
    cow_List<cow_String> out;
    for (const std::string& text : list.Items()) out.Append(cow_String(text));
    return out;
}

// Points are records themselves, so the list is written by hand: one list record, then one
// sub-record per point. An empty vector still writes the list record, with no entries.
void WritePoints(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<gsl_Point>& points) {
    cls_WriteVisitor sub(visitor, field);
    if (!sub.StartWrite(cls_ListTypeId, cls_Uid())) return;
    // The same collection number as in the schema's row for _control_points.
    sub.CheckCollectionType(1);
    cls_ListWriter writer(sub);
    for (const gsl_Point& point : points) {
        gsl_Point value(point);
        // Each entry needs an id of its own: when the first and last points are copies of one
        // point, they still become two records.
        value.SetPersistentId(cls_Uid());
        cls_WriteVisitor entry = writer.WriteRequest();
        value.DBWrite(entry);
    }
}

std::vector<gsl_Point> ReadPoints(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    cls_ListReader reader{cls_ReadVisitor(visitor, field)};
    std::vector<gsl_Point> points;
    // Count only sizes the buffer; More decides when the loop ends, and the points keep their
    // stored order.
    points.reserve(reader.Count());
    while (reader.More()) points.emplace_back(reader.NextVisitor());
    return points;
}

// Bridges the copy-on-write list of a class and the vector that WriteInts takes; ToList is the way
// back. Order and duplicates are kept, and an empty list gives an empty vector.
std::vector<int> ToVector(const cow_List<int>& list) {
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(list.Length()));
    for (int i = 0; i < list.Length(); ++i) out.push_back(list[i]);
    return out;
}

cow_List<int> ToList(const std::vector<int>& values) {
    cow_List<int> out;
    for (int v : values) out.Append(v);
    return out;
}

}  // namespace skc_Store
