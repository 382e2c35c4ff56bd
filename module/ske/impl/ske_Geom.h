#pragma once
// ske_Geom: the abstract base of every geometry of the old sketch. It carries what every
// geometry has (id, colour, draw type, the two handle vertices, the tie to a background edge,
// a persistent identity) and the interface through which the sketch, its editing operations and
// its display treat all kinds alike. Geometry is plane: every point has z = 0.
//
// Colours from the draw type (UpdateColor): FOREGROUND 1, CONSTRUCTION and
// CENTERLINE_CONSTRUCTION 3, every other draw type 5.

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_AllocationOperators.h"
#include "ske/impl/ske_Enums.h"

struct cax_EDGE;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class geu_EdgeDescriptor;
class ske_Sketch;
class ske_SkVertex;

// The flavour a line was created with (values: the line creation); 0 for other geometry.
using ske_IPFlavor = int;

class ske_Geom : public mem_AllocationOperators {
public:
    // Releases a kernel edge handle that MakeEdge handed out (the edge and the handle).
    struct EdgeRelease {
        void operator()(cax_EDGE* edge) const;
    };
    using EdgeHolder = std::unique_ptr<cax_EDGE, EdgeRelease>;

    // The half-width of the square about the origin that stands for the extent of an infinite
    // line (construction lines, extended edges).
    static constexpr double kBigBox = 123456.78;

    ske_Geom() = default;
    // A fresh identity, then the assignment.
    ske_Geom(const ske_Geom& other);
    // Copies id, colour, draw type, handles and flavour, and a copy of the other's edge
    // descriptor (none when it has none); the identity stays.
    ske_Geom& operator=(const ske_Geom& other);
    // Releases the edge descriptor; the handle vertices belong to the sketch.
    virtual ~ske_Geom();
    // The base part of a stored geometry: ids, colour, draw type and descriptor; no handle
    // pointers (the sketch re-links them), flavour 0.
    explicit ske_Geom(const cls_ReadVisitor& visitor);

    // --- the operations every kind implements
    virtual bool IsDuplicateOf(const ske_Geom* other) const = 0;
    // Writes x, y, 0 per point, start to end; the number of reals written.
    virtual int GetPolyline(double* reals) const = 0;
    virtual void UpdateColor();
    virtual int NmrHandles() const = 0;
    virtual int MaxPolylinePoints() const { return 1080; }
    virtual ske_SkVertex* GetHandle(int i) const = 0;
    virtual bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const = 0;
    virtual gsl_Point PointAtParam(double t) const = 0;
    virtual bool MoveStart(const gsl_Vector& v) = 0;
    virtual bool MoveEnd(const gsl_Vector& v) = 0;
    virtual bool Translate(const gsl_Vector& v) = 0;
    // Rebuilds the derived data from the handle vertices; false when degenerate.
    virtual bool Regenerate() = 0;
    virtual const gsl_Point& Start() const = 0;
    virtual const gsl_Point& End() const = 0;
    virtual void Print(std::ostream& os) const = 0;
    // A new kernel edge of the geometry, owned by the caller (release with EdgeRelease), or
    // null. Mode 0 unchanged, 1 extended past the end, 2 before the start, 3 both.
    virtual cax_EDGE* MakeEdge(int mode) const;
    virtual bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch);
    // The foot of the perpendicular from `from`, accepted within `tolerance` of the cursor
    // point; kind 6 (a perpendicular foot).
    virtual bool ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                              int& kind) const;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 2u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    unsigned int GetID() const { return _id; }
    void SetID(unsigned int id) { _id = id; }
    DrawType GetDrawType() const { return _draw_type; }
    void SetDrawType(DrawType type) {
        _draw_type = type;
        UpdateColor();
    }
    int GetColor() const { return _color; }
    void SetColor(int color) { _color = color; }

    ske_SkVertex* GetHandle1st() const { return m_Handle1st; }
    ske_SkVertex* GetHandle2nd() const { return m_Handle2nd; }
    unsigned int GetHandle1stID() const { return _handle1stID; }
    unsigned int GetHandle2ndID() const { return _handle2ndID; }
    void SetHandle1st(ske_SkVertex* vertex);
    void SetHandle2nd(ske_SkVertex* vertex);
    // Gives the geometry a vertex of its own in place of a shared one (a new vertex at the same
    // place, made by the sketch); v itself when there is nothing to detach.
    ske_SkVertex* DetachHandle(ske_SkVertex* v, ske_Sketch* sketch);

    geu_EdgeDescriptor* EdgeDescriptor() const { return _edge_descriptor; }
    // Takes the descriptor over (the sketch's background association).
    void SetEdgeDescriptor(geu_EdgeDescriptor* descriptor) { _edge_descriptor = descriptor; }
    ske_IPFlavor GetFlavor() const { return m_Flavor; }
    void SetFlavor(ske_IPFlavor flavor) { m_Flavor = flavor; }
    const cls_Uid& BaseUid() const { return m_Uid; }

protected:
    unsigned int _id = 0;
    int _color = 0;
    DrawType _draw_type = FOREGROUND;

private:
    ske_SkVertex* m_Handle1st = nullptr;
    ske_SkVertex* m_Handle2nd = nullptr;
    geu_EdgeDescriptor* _edge_descriptor = nullptr;
    unsigned int _handle1stID = 0;
    unsigned int _handle2ndID = 0;
    ske_IPFlavor m_Flavor = 0;
    cls_Uid m_Uid;
};
