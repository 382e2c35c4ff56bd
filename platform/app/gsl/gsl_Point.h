#pragma once
// The application's persistent 3-D point: three doubles and a persistent id. A new point draws
// a fresh id; copying and assignment copy the id too. Stored as an object of its own (type
// 778:1): the coordinates "x", "y", "z" under the point's persistent id.

#include <cstdint>
#include <iosfwd>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Vector.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gsl_Matrix;
class gsl_Segment;

class gsl_Point {
public:
    gsl_Point() = default;
    gsl_Point(double x, double y, double z) : m_X(x), m_Y(y), m_Z(z) {}
    gsl_Point(const gsl_Point&) = default;
    // The mid-point of the two points (a fresh id).
    gsl_Point(const gsl_Point& a, const gsl_Point& b)
        : m_X(0.5 * (a.m_X + b.m_X)), m_Y(0.5 * (a.m_Y + b.m_Y)), m_Z(0.5 * (a.m_Z + b.m_Z)) {}
    gsl_Point& operator=(const gsl_Point&) = default;
    ~gsl_Point() = default;
    // Reads the stored record: its coordinates (0 where one is missing) and its id; an absent
    // record gives the origin with a fresh id.
    explicit gsl_Point(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return (778u << 16) | 1u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    // Registers the stored layout of the point class.
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    double X() const { return m_X; }
    double Y() const { return m_Y; }
    double Z() const { return m_Z; }
    double GetX() const { return m_X; }
    double GetY() const { return m_Y; }
    double GetZ() const { return m_Z; }
    void Set(double x, double y, double z) {
        m_X = x;
        m_Y = y;
        m_Z = z;
    }
    void SetX(double v) { m_X = v; }
    void SetY(double v) { m_Y = v; }
    void SetZ(double v) { m_Z = v; }
    double operator[](int i) const { return i == 0 ? m_X : i == 1 ? m_Y : m_Z; }

    const cls_Uid& PersistentId() const { return m_Id; }
    void SetPersistentId(const cls_Uid& id) { m_Id = id; }

    double GetDistance(const gsl_Point& o) const;
    double GetSquaredDistance(const gsl_Point& o) const;
    // Distance from the plane through `planePoint` with normal `normal` (positive on the side
    // the normal points to); 0 for a degenerate normal.
    double GetSignedDistance(const gsl_Point& planePoint, const gsl_Vector& normal) const;
    // True when the distance is below the tolerance (the geometric tolerance when tol < 0).
    bool IsOn(const gsl_Point& o, double tol = -1.0) const;
    // The foot point on the line through `linePoint` along `direction`.
    gsl_Point ProjectOn(const gsl_Point& linePoint, const gsl_Vector& direction) const;
    // The foot point on the plane through `planePoint` with `normal`.
    gsl_Point ProjectOnPlane(const gsl_Point& planePoint, const gsl_Vector& normal) const;
    // Distance to the segment; `foot` receives the segment's point nearest to this one.
    double GetDistance(const gsl_Segment& segment, gsl_Point& foot) const;
    // The point mapped by the matrix (in place); returns *this.
    gsl_Point& Transform(const gsl_Matrix& m);

    gsl_Point operator+(const gsl_Vector& v) const;
    gsl_Point operator-(const gsl_Vector& v) const;
    gsl_Vector operator-(const gsl_Point& o) const { return gsl_Vector(o, *this); }
    gsl_Point& operator+=(const gsl_Vector& v) { return *this = *this + v; }
    // Coordinates equal within the geometric tolerance (ids are not compared).
    bool operator==(const gsl_Point& o) const { return IsOn(o); }
    // Lexicographic order on x, then y, then z, each compared with the geometric tolerance.
    bool operator>(const gsl_Point& o) const;
    bool operator<(const gsl_Point& o) const { return o > *this; }

    void Print(std::ostream& os) const;

private:
    double m_X = 0.0, m_Y = 0.0, m_Z = 0.0;
    cls_Uid m_Id;
};

std::ostream& operator<<(std::ostream& os, const gsl_Point& p);
