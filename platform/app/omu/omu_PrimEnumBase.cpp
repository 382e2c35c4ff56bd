/*
 * Stores and restores an enumeration value by its name, compares by that name and lists the names
 * in its table. The row's integer is not written to the record.
 */
#include "app/omu/omu_PrimEnumBase.h"

#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"

namespace {
const cls_FieldHandle kNameField(0, "_name");
}  // namespace

// The destructor declared in omu_Primitive.h is defined here, and every derived value needs it at
// link time.
omu_Primitive::~omu_Primitive() = default;

omu_PrimEnumBase::omu_PrimEnumBase(const cls_ReadVisitor& visitor)
    : m_Name(visitor.Read(kNameField, cow_String())), m_Uid(visitor.GetUid()) {}

omu_PrimEnumBase::~omu_PrimEnumBase() = default;

void omu_PrimEnumBase::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite answers false, no field is written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kNameField, m_Name);
}

bool omu_PrimEnumBase::operator==(const omu_Primitive& other) const {
    const auto* e = dynamic_cast<const omu_PrimEnumBase*>(&other);
    return e && e->m_Name == m_Name;
}

cow_String omu_PrimEnumBase::PermissibleValuesAsString() const {
    std::string out;
    for (const PrimEnumTableEl* row = Table(); row && row->name; ++row) {
        if (!out.empty()) out += ", ";
        out += row->name;
    }
    return cow_String(out);
}
