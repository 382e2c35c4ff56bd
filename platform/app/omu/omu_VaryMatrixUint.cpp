#include "app/omu/omu_VaryMatrixUint.h"

#include <ostream>
#include <string>

#include "app/atr/atr_String.h"
#include "app/nex/nex_AssertException.h"

namespace {
[[noreturn]] void Fail(const std::string& what) {
    NEX_THROW(nex_AssertException(atr_String("omu_VaryMatrixUint: " + what)));
}
}  // namespace

omu_VaryMatrixUint::omu_VaryMatrixUint(int rows, int initialRowWidth)
    : m_Rows(static_cast<std::size_t>(rows > 0 ? rows : 0)), m_Width(initialRowWidth > 0 ? initialRowWidth : 1) {}

void omu_VaryMatrixUint::FailRow(int row) const { Fail("row " + std::to_string(row) + " is outside the table"); }

void omu_VaryMatrixUint::FailEntry(int row, int i) const {
    Fail("entry " + std::to_string(i) + " is outside row " + std::to_string(row));
}

void omu_VaryMatrixUint::Append(int row, unsigned value) {
    Row(row);
    std::vector<unsigned>& r = m_Rows[static_cast<std::size_t>(row)];
    if (r.capacity() == 0) r.reserve(static_cast<std::size_t>(m_Width));
    r.push_back(value);
}


void omu_VaryMatrixUint::Dump(std::ostream& os) const {
    for (int row = 0; row < NumRows(); ++row) {
        os << "Row " << row << ":";
        for (unsigned v : m_Rows[static_cast<std::size_t>(row)]) os << " " << v;
        os << "\n";
    }
}
