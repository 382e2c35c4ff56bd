#pragma once
// A table of growable rows of unsigned ints: a fixed number of rows, each starting empty with
// room for the given initial row width and growing when an entry is appended to it.
#include <iosfwd>
#include <vector>

class omu_VaryMatrixUint {
public:
    omu_VaryMatrixUint(int rows, int initialRowWidth);

    int NumRows() const { return static_cast<int>(m_Rows.size()); }
    // Appends to a row; a row outside the table throws nex_AssertException.
    void Append(int row, unsigned value);
    int RowLength(int row) const { return static_cast<int>(Row(row).size()); }
    // Entry i of a row; out-of-range indices throw nex_AssertException.
    unsigned Entry(int row, int i) const {
        const std::vector<unsigned>& r = Row(row);
        if (i < 0 || i >= static_cast<int>(r.size())) FailEntry(row, i);
        return r[static_cast<std::size_t>(i)];
    }
    // One line per row: "Row " r ":" and its entries, each after a space.
    void Dump(std::ostream& os) const;

private:
    const std::vector<unsigned>& Row(int row) const {
        if (row < 0 || row >= NumRows()) FailRow(row);
        return m_Rows[static_cast<std::size_t>(row)];
    }
    [[noreturn]] void FailRow(int row) const;
    [[noreturn]] void FailEntry(int row, int i) const;
    std::vector<std::vector<unsigned>> m_Rows;
    int m_Width;
};
