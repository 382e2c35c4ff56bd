#pragma once
// ske_Nurbs: the free-form curve of the old sketch, held as a kernel edge with a handle vertex
// at each end and no defining points of its own. Its record carries the edge as kernel save
// data. Moving one end vertex turns and scales the whole curve about the other end; a closed
// curve (start on end) is translated.

#include <string>

#include "ske/impl/ske_Geom.h"

class gsl_Matrix;

class ske_Nurbs : public ske_Geom {
public:
    // Takes the edge holder over (allocated with new, as MakeEdge hands them out); a null or
    // empty edge gives a curve that is not OK.
    explicit ske_Nurbs(cax_EDGE* edge);
    ske_Nurbs(const ske_Nurbs& other);
    ske_Nurbs& operator=(const ske_Nurbs& other);
    ~ske_Nurbs() override;
    // Reads a stored curve. Kernel data that cannot be read, or that holds no wire edge, gives a
    // curve that is not OK, with the reason in ReadFailure.
    explicit ske_Nurbs(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Two curves on the same points: the same way round or reversed.
    bool IsDuplicateOf(const ske_Geom* other) const override;
    // 100 points at equal steps of the curve parameter.
    int GetPolyline(double* reals) const override;
    int NmrHandles() const override { return 2; }
    ske_SkVertex* GetHandle(int i) const override;
    bool PointTangent(const gsl_Point& point, gsl_Vector& tangent) const override;
    gsl_Point PointAtParam(double t) const override;
    // Keeps the end and carries the start by v, turning and scaling the curve about the end (a
    // closed curve is translated); false, nothing changed, when the start would land on the end.
    bool MoveStart(const gsl_Vector& v) override;
    bool MoveEnd(const gsl_Vector& v) override;
    // Moves the whole curve by v, open or closed.
    bool Translate(const gsl_Vector& v) override;
    bool Regenerate() override;
    const gsl_Point& Start() const override;
    const gsl_Point& End() const override;
    void Print(std::ostream& os) const override;
    // A copy of the edge; the extension mode is not read.
    cax_EDGE* MakeEdge(int mode) const override;
    bool SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 17u; }

    bool OK() const { return _ok; }
    const std::string& ReadFailure() const { return m_ReadFailure; }
    const cls_Uid& Uid() const { return m_NurbsUid; }
    // A copy of the edge, start and end exchanged when reversed (caller owns; EdgeRelease).
    cax_EDGE* GetEdgeCopy(bool reversed) const;
    // The end copies from the edge, then the handle vertices onto them (not for DOOMED curves).
    bool SyncHandles();
    bool TransformEdge(const gsl_Matrix& m);
    const gsl_Point& StartCopy() const { return m_StartCopy; }
    const gsl_Point& EndCopy() const { return m_EndCopy; }

private:
    void UpdateEndPoints();

    bool _ok = false;
    EdgeHolder m_Edge;
    gsl_Point m_StartCopy;
    gsl_Point m_EndCopy;
    std::string m_ReadFailure;
    cls_Uid m_NurbsUid;
    cls_Uid m_BodyUid;
};
