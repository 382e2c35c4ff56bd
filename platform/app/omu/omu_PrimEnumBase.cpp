#include "app/omu/omu_PrimEnumBase.h"

omu_Primitive::~omu_Primitive() = default;

omu_PrimEnumBase::~omu_PrimEnumBase() = default;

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
