#pragma once
// A table of growable rows of unsigned ints: rows start empty with room for the initial row width
// and grow when an entry is appended to them. The table itself can be emptied and rebuilt row by
// row; three growth settings govern the storage: the factor by which the list of rows grows, the
// room a row gets at its first entry, and the factor by which a full row grows (each growth adds
// at least one slot).
#include <iosfwd>
#include <vector>

class omu_VaryMatrixUint {
public:
    omu_VaryMatrixUint(int rows, int initialRowWidth);
    omu_VaryMatrixUint() : omu_VaryMatrixUint(0, 1) {}

    // Removes every row.
    void ClearAll();
    // Reserves room for `rows` rows (the row count is unchanged; a smaller value does nothing).
    void setSize(int rows);
    // Appends an empty row; returns its index.
    int AddRow();
    // Appends to a row (as Append).
    void Add(int row, unsigned value) { Append(row, value); }
    // Growth settings: a factor at or below 1 and a width below 1 are refused
    // (nex_AssertException) and leave the setting.
    void SetRowListGrowth(double factor);
    void SetInitialRowWidth(int width);
    void SetRowGrowth(double factor);
    double RowListGrowth() const { return m_ListGrowth; }
    int InitialRowWidth() const { return m_Width; }
    double RowGrowth() const { return m_RowGrowth; }
    // Room held for rows, and for the entries of one row.
    int RowListCapacity() const { return static_cast<int>(m_Rows.capacity()); }
    int RowCapacity(int row) const { return static_cast<int>(Row(row).capacity()); }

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
    double m_ListGrowth = 1.5;
    double m_RowGrowth = 2.0;
};
