#pragma once
// The application's persistent box of two points (minimum and maximum corner). A new box is
// empty (minimum above maximum); the first point added sets both corners. Copying and
// assignment copy the corners with their ids, and the box's own record id.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gsl_Matrix;

class gsl_BBox {
public:
    gsl_BBox();
    gsl_BBox(const gsl_Point& a, const gsl_Point& b);  // the box spanned by two points
    gsl_BBox(const gsl_BBox&) = default;
    gsl_BBox& operator=(const gsl_BBox&) = default;
    ~gsl_BBox() = default;

    const gsl_Point& Min() const { return m_Min; }
    const gsl_Point& Max() const { return m_Max; }
    bool IsEmpty() const;
    void Clear();

    gsl_BBox& Add(const gsl_Point& p);
    gsl_BBox& Add(const gsl_BBox& b);
    // Grows the box by d on every side (nothing for an empty box).
    gsl_BBox& Enlarge(double d);

    gsl_Point Center() const;
    // Length of the diagonal; -1 for an empty box.
    double Size() const;
    // Squared length of the diagonal; -1 for an empty box.
    double Diag() const;
    // Maximum minus minimum per axis (zero vector for an empty box).
    gsl_Vector GetExtentVector() const;
    // The bounding sphere: the centre and half the diagonal (radius -1 for an empty box).
    void GetExtent(gsl_Point& center, double& radius) const;
    // True when the boxes overlap (touching within tol counts); empty boxes meet nothing.
    bool Intersect(const gsl_BBox& o, double tol = 0.0) const;
    bool Contains(const gsl_Point& p, double tol = 0.0) const;
    // The distance from p to the box (0 inside it); infinite for an empty box, which bounds
    // nothing.
    double Distance(const gsl_Point& p) const;
    // The box of the eight transformed corners.
    gsl_BBox Transform(const gsl_Matrix& m) const;

    // Stored record (778:7, version 800): the corners "_min" and "_max" as point records under
    // the box's id (gsl_BBoxRecord.cpp). No record reads as an empty box with a fresh id.
    explicit gsl_BBox(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return (778u << 16) | 7u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    const cls_Uid& PersistentId() const { return m_Id; }

private:
    gsl_Point m_Min, m_Max;
    cls_Uid m_Id;
};
