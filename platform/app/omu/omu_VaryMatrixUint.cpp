/*
 * Manages the storage of the table: Append grows a single row and AddRow grows the list of rows,
 * each by its own factor. Refused settings and indices outside the table go through Fail, which
 * throws before anything is changed.
 */
#include "app/omu/omu_VaryMatrixUint.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "app/atr/atr_String.h"
#include "app/nex/nex_AssertException.h"

namespace {
[[noreturn]] void Fail(const std::string& what) {
    NEX_THROW(nex_AssertException(atr_String("omu_VaryMatrixUint: " + what)));
}
}  // namespace

// A negative row count gives an empty table and a width below 1 becomes 1, whereas
// SetInitialRowWidth refuses such a width.
omu_VaryMatrixUint::omu_VaryMatrixUint(int rows, int initialRowWidth)
    : m_Rows(static_cast<std::size_t>(rows > 0 ? rows : 0)), m_Width(initialRowWidth > 0 ? initialRowWidth : 1) {}

void omu_VaryMatrixUint::FailRow(int row) const { Fail("row " + std::to_string(row) + " is outside the table"); }

void omu_VaryMatrixUint::FailEntry(int row, int i) const {
    Fail("entry " + std::to_string(i) + " is outside row " + std::to_string(row));
}

void omu_VaryMatrixUint::Append(int row, unsigned value) {
    // Called for its range check alone: it throws before the row is indexed, and its const result
    // could not be appended to.
    Row(row);
    std::vector<unsigned>& r = m_Rows[static_cast<std::size_t>(row)];
    // No storage yet means this is the first entry. A later change of the initial width therefore
    // affects only rows still without storage.
    if (r.capacity() == 0) {
        r.reserve(static_cast<std::size_t>(m_Width));
    } else if (r.size() == r.capacity()) {
        const std::size_t grown = static_cast<std::size_t>(static_cast<double>(r.capacity()) * m_RowGrowth);
        // The maximum guarantees growth when the product truncates: capacity 3 with factor 1.2
        // gives 3.6, cut to 3, so 4 is reserved.
        r.reserve(std::max(grown, r.capacity() + 1));
    }
    r.push_back(value);
}

// The list of rows keeps its capacity for a rebuild, while the storage of the rows themselves is
// released.
void omu_VaryMatrixUint::ClearAll() { m_Rows.clear(); }

void omu_VaryMatrixUint::setSize(int rows) {
    if (rows > 0 && static_cast<std::size_t>(rows) > m_Rows.capacity()) m_Rows.reserve(static_cast<std::size_t>(rows));
}

int omu_VaryMatrixUint::AddRow() {
    if (m_Rows.size() == m_Rows.capacity()) {
        const std::size_t grown = static_cast<std::size_t>(static_cast<double>(m_Rows.capacity()) * m_ListGrowth);
        // From capacity 0 the product is 0, so one slot is requested; with factor 1.5 the requests
        // can then run 2, 3, 4, 6.
        m_Rows.reserve(std::max(grown, m_Rows.capacity() + 1));
    }
    m_Rows.emplace_back();
    return NumRows() - 1;
}

void omu_VaryMatrixUint::SetRowListGrowth(double factor) {
    // Written as a negation so that NaN, which compares false, is refused too.
    if (!(factor > 1.0)) Fail("a row-list growth factor must exceed 1, not " + std::to_string(factor));
    m_ListGrowth = factor;
}

void omu_VaryMatrixUint::SetInitialRowWidth(int width) {
    if (width < 1) Fail("an initial row width must be at least 1, not " + std::to_string(width));
    m_Width = width;
}

void omu_VaryMatrixUint::SetRowGrowth(double factor) {
    if (!(factor > 1.0)) Fail("a row growth factor must exceed 1, not " + std::to_string(factor));
    m_RowGrowth = factor;
}


void omu_VaryMatrixUint::Dump(std::ostream& os) const {
    for (int row = 0; row < NumRows(); ++row) {
        os << "Row " << row << ":";
        for (unsigned v : m_Rows[static_cast<std::size_t>(row)]) os << " " << v;
        os << "\n";
    }
}
