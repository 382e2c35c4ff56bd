#pragma once
// ske_Dim: the abstract base of the old sketch's dimensions (horizontal, vertical, oblique,
// angular, radial). A dimension measures the vertices or geometry it refers to (not owned) and
// shows the value as a label with a dimension line, arrows and witness lines; it never moves
// geometry. The sketch gives it its id, regenerates it after every edit and marks it DOOMED_DIM
// when what it measures goes.
//
// The label rule every kind shares (NumberText): no decimals for a value whose fraction is
// below the tolerance, otherwise the requested precision, taken as 0 below 0 and as 15 above
// 15 (what a double holds). The text is built without fixed buffers, so no precision or value
// is ever cut or overruns.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/atr/atr_String.h"
#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_AllocationOperators.h"
#include "omu_PrimEnum.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ske_Geom;
class ske_SkVertex;

enum DimDrawType : int {
    NORMAL_DIM = 0,
    DOOMED_DIM = 1,
};

// Where the dimension line of a horizontal or vertical dimension lies.
enum DimShapeType : int {
    HOR_ABOVE = 0,
    HOR_BELOW = 1,
    HOR_BETWEEN = 2,
    VER_RIGHT = 3,
    VER_LEFT = 4,
    VER_BETWEEN = 5,
};

OMU_PRIMENUM_DECLARE_TABLE(DimDrawType, 1)
OMU_PRIMENUM_DECLARE_TABLE(DimShapeType, 1)
using ske_DimDrawTypeEnum = omu_PrimEnum<DimDrawType, 1>;
using ske_DimShapeTypeEnum = omu_PrimEnum<DimShapeType, 1>;

class ske_Dim : public mem_AllocationOperators {
public:
    // The stored record ids of the four references, for the sketch to re-link after reading
    // (0: a null reference). A dimension made in memory has none.
    struct StoredRefs {
        std::uint64_t geomA = 0, geomB = 0, vertexA = 0, vertexB = 0;
    };

    // Id 0, colour 0, NORMAL_DIM, the four references, a fresh record id.
    ske_Dim(ske_Geom* geomA, ske_Geom* geomB, ske_SkVertex* vertexA, ske_SkVertex* vertexB);
    // A fresh record id, then the assignment.
    ske_Dim(const ske_Dim& other);
    // Id, colour, draw type and references; the record id stays.
    ske_Dim& operator=(const ske_Dim& other);
    bool operator==(const ske_Dim& other) const { return this == &other; }
    virtual ~ske_Dim();
    // The base record: the seven attributes; references come back null with their stored ids
    // (Refs). A draw-type name outside its table throws omu_ValueErrorException.
    explicit ske_Dim(const cls_ReadVisitor& visitor);

    // --- what every kind implements
    virtual bool OK() const = 0;
    // The translated label of the value with `precision` decimals (the label rule).
    virtual atr_String ValueText(int precision) const = 0;
    virtual gsl_Point& TextPoint() = 0;
    virtual double TextAngle() const = 0;
    virtual double Value() const = 0;
    // The arrow direction at one end of the dimension line; false, dir untouched, for the kinds
    // without one.
    virtual bool ArrowDirection(const gsl_Point& end, gsl_Vector& dir) = 0;
    virtual void GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                                  int& alignment) const = 0;
    virtual bool GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1,
                                 gsl_Point& b2) const = 0;
    virtual void Regenerate() = 0;
    // After reading: the kind's own links become the references the sketch re-linked from the
    // stored ids (SetReferences).
    virtual void FollowReferences() {}
    virtual void Print(std::ostream& os) const = 0;
    virtual std::uint32_t DynTypeId() const = 0;
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 7u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    unsigned int GetID() const { return _id; }
    void SetID(unsigned int id) { _id = id; }
    int GetColor() const { return _color; }
    void SetColor(int color) { _color = color; }
    void ResetColor() { _color = 2; }
    DimDrawType GetDrawType() const { return _draw_type; }
    // Colour 5 for DOOMED_DIM, 2 otherwise.
    void SetDrawType(DimDrawType type) {
        _draw_type = type;
        _color = type == DOOMED_DIM ? 5 : 2;
    }
    const ske_Geom* ReferenceGeomA() const { return _reference_geomA; }
    const ske_Geom* ReferenceGeomB() const { return _reference_geomB; }
    const ske_SkVertex* ReferenceVertexA() const { return _reference_vertexA; }
    const ske_SkVertex* ReferenceVertexB() const { return _reference_vertexB; }
    void SetReferences(ske_Geom* geomA, ske_Geom* geomB, ske_SkVertex* vertexA, ske_SkVertex* vertexB);
    const StoredRefs& Refs() const { return m_Refs; }
    const cls_Uid& BaseUid() const { return m_Uid; }

    // The text alignment code of a label at `text` against the kind's reference point: 1 above,
    // 5 below, 7 right, 3 left, 9 at it (within five tolerances).
    int TextAlignment(const gsl_Point& text, const gsl_Point& ref) const;

    // --- the label rule
    // The decimals a value is printed with: 0 for a whole value (fraction below the tolerance),
    // else the precision clamped to 0..15.
    static int Decimals(double value, int precision);
    // The value printed with that many decimals (clamped to 0..15), never cut.
    static std::string NumberText(double value, int decimals);
    // The translated label text (a key with one %s) with the value's number text in it.
    static atr_String Label(const char* key, double value, int precision);

protected:
    // The base part of a kind's record, written through a nested visitor.
    void WriteBase(const cls_WriteVisitor& visitor) const;

    ske_Geom* _reference_geomA = nullptr;
    ske_Geom* _reference_geomB = nullptr;
    ske_SkVertex* _reference_vertexA = nullptr;
    ske_SkVertex* _reference_vertexB = nullptr;

private:
    unsigned int _id = 0;
    int _color = 0;
    DimDrawType _draw_type = NORMAL_DIM;
    StoredRefs m_Refs;
    cls_Uid m_Uid;
};

// The planar helpers the kinds share (x and y only; z of results 0).
namespace ske_dim {
inline gsl_Point Plane(const gsl_Point& p) { return gsl_Point(p.X(), p.Y(), 0.0); }
inline gsl_Point Plane(double x, double y) { return gsl_Point(x, y, 0.0); }
// Writes p's x and y (z 0) into `to`, keeping to's persistent id: the points of a dimension
// are stored records of their own and must not share ids.
inline void SetXY(gsl_Point& to, const gsl_Point& p) { to.Set(p.X(), p.Y(), 0.0); }
// The unit vector of (x, y); the zero vector for a zero one.
void Unit(double x, double y, double& ux, double& uy);

// A distance measured along one axis of the sketch, the geometry the horizontal (along x, its
// dimension line at the text's y) and the vertical kind (along y, its line at the text's x)
// share: A is the coordinate measured, C the one across.
struct AxisDim {
    int along;  // 0: x, 1: y

    double A(const gsl_Point& p) const { return along == 0 ? p.X() : p.Y(); }
    double C(const gsl_Point& p) const { return along == 0 ? p.Y() : p.X(); }
    gsl_Point At(double a, double c) const { return along == 0 ? Plane(a, c) : Plane(c, a); }
    void SetA(gsl_Point& p, double a) const { along == 0 ? p.SetX(a) : p.SetY(a); }
    void SetC(gsl_Point& p, double c) const { along == 0 ? p.SetY(c) : p.SetX(c); }

    // +1 where the text lies beyond both vertices across the line (above, right), -1 before both
    // (below, left), 0 between them.
    int TextSide(const gsl_Point& s, const gsl_Point& e, const gsl_Point& t) const;
    // The text's distance across from the nearer vertex on its side; 0 between them.
    double SideOffset(int side, const gsl_Point& s, const gsl_Point& e, const gsl_Point& t) const;
    // Puts the text back after the vertices moved (the middle along; on a side, its offset
    // across from the nearer vertex) and answers the measured length.
    double Place(int side, double offset, const gsl_Point& s, const gsl_Point& e, gsl_Point& t) const;
    // The dimension line at the text, the text's anchor a third of `size` off it, and the point
    // across from the text at the start vertex that its alignment is taken against.
    void DimensionLine(double size, const gsl_Point& s, const gsl_Point& e, const gsl_Point& t, gsl_Point& lineStart,
                       gsl_Point& lineEnd, gsl_Point& textAnchor, gsl_Point& alignmentRef) const;
    // From each vertex to a third of `size` beyond the dimension line.
    void WitnessLines(double size, const gsl_Point& s, const gsl_Point& e, const gsl_Point& t, gsl_Point& a1,
                      gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const;
};

// The arrow at `end`: against `direction` at the end nearer the start vertex, along it otherwise.
gsl_Vector ArrowAlong(const gsl_Point& s, const gsl_Point& e, const gsl_Point& end, const gsl_Vector& direction);
}  // namespace ske_dim
