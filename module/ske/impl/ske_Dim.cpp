/*
 * Implements the part that the sketch's dimension kinds share: the base record with its
 * references, and the rule that turns a measured value into label text. Writing stores the
 * references as objects, while reading keeps only their record ids in m_Refs; the pointers stay
 * null until SetReferences receives the re-linked entities. A kind writes its own record and calls
 * WriteBase for this part. For a label, Decimals settles the number of places, NumberText prints
 * the value and Label puts the result into the translated text.
 */
#include "ske/impl/ske_Dim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"

// DBWrite stores these names and the read constructor looks them up, so renaming one breaks
// records already stored. The null entry ends the table.
OMU_PRIMENUM_DEFINE_TABLE(DimDrawType, 1) = {{"NORMAL_DIM", 0}, {"DOOMED_DIM", 1}, {nullptr, 0}};
OMU_PRIMENUM_DEFINE_TABLE(DimShapeType, 1) = {{"HOR_ABOVE", 0}, {"HOR_BELOW", 1},  {"HOR_BETWEEN", 2},
                                              {"VER_RIGHT", 3}, {"VER_LEFT", 4},   {"VER_BETWEEN", 5},
                                              {nullptr, 0}};

namespace {

// The same handles serve reading, writing and the class metadata, so an index or name changed here
// changes the stored layout.
const cls_FieldHandle kId(0, "_id");
const cls_FieldHandle kColor(1, "_color");
const cls_FieldHandle kDrawType(2, "_draw_type");
const cls_FieldHandle kGeomA(3, "_reference_geomA");
const cls_FieldHandle kGeomB(4, "_reference_geomB");
const cls_FieldHandle kVertexA(5, "_reference_vertexA");
const cls_FieldHandle kVertexB(6, "_reference_vertexB");

// The largest number of decimals worth printing: a double holds about 15 significant digits.
constexpr int kMaxDecimals = 15;

}  // namespace

void ske_dim::Unit(double x, double y, double& ux, double& uy) {
    const double len = std::sqrt(x * x + y * y);
    // Guards the division: a zero length, or one that is infinite or NaN (also when the squares
    // overflow), gives (0, 0). Otherwise (3, 4) has length 5 and gives (0.6, 0.8).
    if (len == 0.0 || !std::isfinite(len)) {
        ux = uy = 0.0;
        return;
    }
    ux = x / len;
    uy = y / len;
}

ske_Dim::ske_Dim(ske_Geom* geomA, ske_Geom* geomB, ske_SkVertex* vertexA, ske_SkVertex* vertexB)
    : _reference_geomA(geomA), _reference_geomB(geomB), _reference_vertexA(vertexA), _reference_vertexB(vertexB) {}

ske_Dim::ske_Dim(const ske_Dim& other) : mem_AllocationOperators(other) { *this = other; }

ske_Dim& ske_Dim::operator=(const ske_Dim& other) {
    if (this == &other) return *this;
    _id = other._id;
    _color = other._color;
    _draw_type = other._draw_type;
    // The pointers are shared, not cloned: both dimensions then measure the same entities, which
    // neither owns.
    _reference_geomA = other._reference_geomA;
    _reference_geomB = other._reference_geomB;
    _reference_vertexA = other._reference_vertexA;
    _reference_vertexB = other._reference_vertexB;
    m_Refs = other.m_Refs;
    return *this;  // the record id stays
}

ske_Dim::~ske_Dim() = default;

ske_Dim::ske_Dim(const cls_ReadVisitor& visitor)
    : _id(visitor.Read(kId, 0u)),
      _color(visitor.Read(kColor, 0)),
      _draw_type(ske_DimDrawTypeEnum(visitor.Read(kDrawType, cow_String("NORMAL_DIM"))).Get()),
      m_Uid(visitor.GetUid()) {
    // The referenced records are the sketch's entities: it re-links them by these ids.
    m_Refs.geomA = visitor.RefOf(kGeomA).oid;
    m_Refs.geomB = visitor.RefOf(kGeomB).oid;
    m_Refs.vertexA = visitor.RefOf(kVertexA).oid;
    m_Refs.vertexB = visitor.RefOf(kVertexB).oid;
}

void ske_Dim::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kId, _id);
    visitor.Write(kColor, _color);
    visitor.Write(kDrawType, ske_DimDrawTypeEnum(_draw_type).AsString());
    visitor.WriteObject(kGeomA, _reference_geomA, ske_Geom::TypeId());
    visitor.WriteObject(kGeomB, _reference_geomB, ske_Geom::TypeId());
    visitor.WriteObject(kVertexA, _reference_vertexA, ske_SkVertex::TypeId());
    visitor.WriteObject(kVertexB, _reference_vertexB, ske_SkVertex::TypeId());
}

void ske_Dim::WriteBase(const cls_WriteVisitor& visitor) const {
    cls_WriteVisitor base(visitor, TypeId());
    // The qualified name switches off virtual dispatch. A plain DBWrite(base) would enter the
    // derived kind's override again, which calls WriteBase, without end.
    ske_Dim::DBWrite(base);
}

void ske_Dim::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The abstract adapter is used because ske_Dim has pure virtual methods and cannot be
    // instantiated. The attributes must match the handles and value types used by DBWrite.
    registrar.AddClassMD(new cls_AbsTypeAdapter<ske_Dim>("ske_Dim", 800, 1u))
        .AddAttribute(kId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kColor, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kDrawType, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kGeomA, cls_AttrObject, ske_Geom::TypeId(), cls_CollNone)
        .AddAttribute(kGeomB, cls_AttrObject, ske_Geom::TypeId(), cls_CollNone)
        .AddAttribute(kVertexA, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone)
        .AddAttribute(kVertexB, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone);
}

void ske_Dim::SetReferences(ske_Geom* geomA, ske_Geom* geomB, ske_SkVertex* vertexA, ske_SkVertex* vertexB) {
    _reference_geomA = geomA;
    _reference_geomB = geomB;
    _reference_vertexA = vertexA;
    _reference_vertexB = vertexB;
}

int ske_Dim::TextAlignment(const gsl_Point& text, const gsl_Point& ref) const {
    // Shifts up to five tolerances count as none. After the two diagonal cases x is tested before
    // y, so text at (10, 0) against (0, 0) gives 7, and text at (0, 10) reaches the y tests and
    // gives 1.
    const double limit = 5.0 * ske_Util::Tol();
    const double dx = std::fabs(text.X() - ref.X());
    const double dy = std::fabs(text.Y() - ref.Y());
    if (text > ref && dx > limit && dy > limit) return 1;
    if (ref > text && dx > limit && dy > limit) return 5;
    if (ref.X() < text.X() && dx > limit) return 7;
    if (ref.X() > text.X() && dx > limit) return 3;
    if (ref.Y() < text.Y() && dy > limit) return 1;
    if (ref.Y() > text.Y() && dy > limit) return 5;
    return 9;
}

int ske_Dim::Decimals(double value, int precision) {
    // 12.0 has no fraction and prints as "12" whatever the precision; 12.5 with precision 2 keeps
    // two places and prints as "12.50".
    if (value - std::trunc(value) < ske_Util::Tol()) return 0;
    return std::clamp(precision, 0, kMaxDecimals);
}

std::string ske_Dim::NumberText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // Sized by a first pass: 1e300 prints 301 digits before the point, and nothing is cut.
    const int n = std::snprintf(nullptr, 0, "%1.*f", decimals, value);
    // The count leaves out the terminating null, hence the extra byte for the second pass and the
    // resize that drops it again. A failed format gives an empty string.
    if (n <= 0) return std::string();
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%1.*f", decimals, value);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

atr_String ske_Dim::Label(const char* key, double value, int precision) {
    return atr_TranslateFormat1(key, atr_String(NumberText(value, Decimals(value, precision))));
}
