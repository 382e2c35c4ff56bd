/*
 * Stores and restores the fields that the datum kinds share, and registers the datum classes.
 * WriteBase and the reading constructor use the same field handles as the class metadata, so the
 * three must change together. WriteTriple and ReadTriple do the same for three coordinates under
 * names built from a stem. RegisterClasses enters the type table and then hands over the metadata
 * builders, the base class first.
 */
#include "app/dtu/dtu_Datum.h"

#include <string>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"

namespace {
const cls_FieldHandle kType(0, "_type");
const cls_FieldHandle kDatumId(1, "_datumId");
const cls_FieldHandle kInstanceId(2, "_instanceId");

// Puts 790, the number the table is inserted under, in the upper 16 bits and 1, the position of
// dtu_Datum in the table, in the lower: 51773441.
constexpr std::uint32_t kBase = 790u * 65536u + 1u;
const typ_Entry kTypeTable[6] = {
    {0, 0u, nullptr},           {7, 1u, "dtu_Datum"},     {7, kBase, "dtu_DatumPoint"},
    {7, kBase, "dtu_DatumAxis"}, {7, kBase, "dtu_DatumPlane"}, {7, kBase, "dtu_DatumCsys"},
};

dtu_DatumType ReadType(const cls_ReadVisitor& v) {
    const int t = v.Read(kType, 0);
    // The range is checked before the cast, so a stored number outside the enumeration's kinds
    // never becomes a dtu_DatumType. The throw comes from the constructor's initializer list, so
    // no datum object results.
    if (t < dtu_DATUM_POINT || t > dtu_DATUM_CSYS)
        NEX_THROW(nex_TextException(atr_String("The stored datum record has no valid kind (" + std::to_string(t) + ").")));
    return static_cast<dtu_DatumType>(t);
}
}  // namespace

dtu_Datum::~dtu_Datum() = default;

dtu_Datum::dtu_Datum(const cls_ReadVisitor& visitor)
    : m_Type(ReadType(visitor)),
      m_DatumId(visitor.Read(kDatumId, 0u)),
      m_InstanceId(visitor.Read(kInstanceId, 0u)),
      m_Uid(visitor.GetUid()) {}

void dtu_Datum::WriteBase(const cls_WriteVisitor& derived) const {
    cls_WriteVisitor v(derived, TypeId());
    // When StartWrite returns false, none of the base fields are written.
    if (!v.StartWrite(TypeId(), m_Uid)) return;
    v.Write(kType, static_cast<int>(m_Type));
    v.Write(kDatumId, m_DatumId);
    v.Write(kInstanceId, m_InstanceId);
}

// Takes three consecutive indices: index 3 with stem "_p" writes "_pX" at 3, "_pY" at 4 and "_pZ"
// at 5, so the caller's next free index is 6.
void dtu_Datum::WriteTriple(const cls_WriteVisitor& v, int index, const char* stem, double x, double y, double z) {
    const std::string s(stem);
    v.Write(cls_FieldHandle(index, s + "X"), x);
    v.Write(cls_FieldHandle(index + 1, s + "Y"), y);
    v.Write(cls_FieldHandle(index + 2, s + "Z"), z);
}

// Index and stem must equal those given to WriteTriple, since the handles are rebuilt from them.
void dtu_Datum::ReadTriple(const cls_ReadVisitor& v, int index, const char* stem, double& x, double& y, double& z) {
    const std::string s(stem);
    x = v.Read(cls_FieldHandle(index, s + "X"), 0.0);
    y = v.Read(cls_FieldHandle(index + 1, s + "Y"), 0.0);
    z = v.Read(cls_FieldHandle(index + 2, s + "Z"), 0.0);
}

void dtu_Datum::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<dtu_Datum>("dtu_Datum", 800u, 1u))
        .AddAttribute(kType, cls_AttrInt, 1, 0)
        .AddAttribute(kDatumId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kInstanceId, cls_AttrUnsigned, 1, 0);
}

void dtu_Datum::RegisterClasses() {
    // The 6 is the length of kTypeTable and must follow it when an entry is added.
    typ_ArchCompTable::InsertEntry(790, typ_ArchCompEntry(kTypeTable, 6));
    cls_MetadataRegistrar& r = omi_Singleton<cls_MetadataRegistrar>::Instance();
    r.initClassMetadata(&dtu_Datum::BuildClassMetadata, 2);
    r.initClassMetadata(&dtu_DatumPoint::BuildClassMetadata, 3);
    r.initClassMetadata(&dtu_DatumAxis::BuildClassMetadata, 3);
    r.initClassMetadata(&dtu_DatumPlane::BuildClassMetadata, 3);
    r.initClassMetadata(&dtu_DatumCsys::BuildClassMetadata, 3);
}

// Normalizes a copy, so a failure returns the argument unchanged; callers cannot count on unit
// length.
gsl_Vector dtu_Datum::UnitOrAsGiven(const gsl_Vector& v) {
    gsl_Vector u = v;
    return u.Normalize() ? u : v;
}
