#pragma once
// Persistent forms of the value types: a gsl_Vector / gsl_Matrix with a persistent id of its
// own. Assigning a plain value keeps the id.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

class gsl_PersistentVector : public gsl_Vector {
public:
    gsl_PersistentVector() = default;
    gsl_PersistentVector(const gsl_Vector& v) : gsl_Vector(v) {}  // NOLINT: a fresh id
    gsl_PersistentVector(const gsl_PersistentVector&) = default;
    gsl_PersistentVector& operator=(const gsl_PersistentVector&) = default;
    gsl_PersistentVector& operator=(const gsl_Vector& v) {
        gsl_Vector::operator=(v);
        return *this;
    }
    ~gsl_PersistentVector() = default;

    // Stored record (type 778:3): the stored components "x", "y", "z" under the persistent id;
    // the length follows from them. No record reads as the zero vector with a fresh id.
    explicit gsl_PersistentVector(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return (778u << 16) | 3u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    const cls_Uid& PersistentId() const { return m_Id; }
    void SetPersistentId(const cls_Uid& id) { m_Id = id; }

private:
    cls_Uid m_Id;
};

class gsl_PersistentMatrix : public gsl_Matrix {
public:
    gsl_PersistentMatrix() = default;  // the identity with two fresh ids
    gsl_PersistentMatrix(const gsl_Matrix& m) : gsl_Matrix(m) {}  // NOLINT
    gsl_PersistentMatrix(const gsl_PersistentMatrix&) = default;
    gsl_PersistentMatrix& operator=(const gsl_PersistentMatrix&) = default;
    gsl_PersistentMatrix& operator=(const gsl_Matrix& m) {
        gsl_Matrix::operator=(m);
        return *this;
    }
    ~gsl_PersistentMatrix() = default;

    // Stored record: the sixteen values row by row ("_m0" .. "_m15") under the persistent id. A
    // record without them (or no record) reads as the identity; the id is the record's.
    // Records are read by their field names, so a matrix stored under the old type id (778:5,
    // which is the point reference's) still reads back here.
    explicit gsl_PersistentMatrix(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const;
    // Component 778, class 2: 778:5 belongs to gsl_Dot, and 1, 3, 4, 6 and 7 are taken by the
    // point, vector, plane, line and box.
    static constexpr std::uint32_t TypeId() { return (778u << 16) | 2u; }

    const cls_Uid& PersistentId() const { return m_Id; }
    const cls_Uid& ValueId() const { return m_ValueId; }
    void SetPersistentIds(const cls_Uid& id, const cls_Uid& valueId) {
        m_Id = id;
        m_ValueId = valueId;
    }

private:
    cls_Uid m_Id;
    cls_Uid m_ValueId;
};
