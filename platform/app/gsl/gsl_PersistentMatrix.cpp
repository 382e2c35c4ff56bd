/*
 * Reads and writes a matrix as sixteen separate fields, with the field name and index both derived
 * from the row-by-row position.
 */
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_PersistentVector.h"

namespace {
cls_FieldHandle ValueField(int i) { return cls_FieldHandle(i, "_m" + std::to_string(i)); }
}  // namespace

gsl_PersistentMatrix::gsl_PersistentMatrix(const cls_ReadVisitor& visitor) {
    if (visitor.HasRecord()) {
        double values[16];
        // Multiples of 5 (0, 5, 10, 15) are the diagonal, so missing fields fall back to the
        // identity's entries.
        for (int i = 0; i < 16; ++i) values[i] = visitor.Read(ValueField(i), (i % 5 == 0) ? 1.0 : 0.0);
        gsl_Matrix::operator=(gsl_Matrix(values));
        m_Id = visitor.GetUid();
    }
}

void gsl_PersistentMatrix::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Id)) return;
    const double* values = AsArray();
    // Uses the same handles as the reading constructor; the two must change together.
    for (int i = 0; i < 16; ++i) visitor.Write(ValueField(i), values[i]);
}
