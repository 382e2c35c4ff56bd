#pragma once
// ske_Blend: a fillet of the old sketch, an arc of a given radius touching two geometries (two
// lines, a line and a circle, or two circles) tangentially. Lines are trimmed back to the
// touching points and re-aimed so that they stay tangent to the blend's circle (FitLine); a
// line with a blend on each end becomes a common tangent of the two circles. The blend
// remembers both geometries, where it touches each, which end of a line it sits on and its
// radius, so that it can be rebuilt whenever the geometry moves.
#include <cstdint>

#include "ske/impl/ske_Arc.h"

class gsl_Matrix;
class ske_Circle;
class ske_Line;

class ske_Blend : public ske_Arc {
public:
    // The arc part on the two points; both at-start flags found from the near points.
    ske_Blend(gsl_Point* start, gsl_Point* end, ske_Geom* a, ske_Geom* b, const gsl_Point& nearA,
              const gsl_Point& nearB, double radius, unsigned int id);
    ske_Blend(gsl_Point* start, gsl_Point* end, ske_Geom* a, ske_Geom* b, bool aAtStart, bool bAtStart,
              const gsl_Point& nearA, const gsl_Point& nearB, double radius, unsigned int thisId);
    ske_Blend(const ske_Blend& other);
    ske_Blend& operator=(const ske_Blend& other);
    ~ske_Blend() override;
    // Reads a stored blend: the arc part, then the blend's own values. The geometry pointers and
    // replaced blends are none: the sketch points the blend at the geometries with its ids.
    explicit ske_Blend(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    static constexpr std::uint32_t TypeId() { return (779u << 16) | 5u; }
    std::uint32_t DynTypeId() const override { return TypeId(); }

    bool IsDuplicateOf(const ske_Geom* other) const override;
    void UpdateColor() override { _color = 4; }
    bool Regenerate() override;
    void Print(std::ostream&) const override {}

    bool Build(ske_Geom* a, ske_Geom* b, const gsl_Point& nearA, const gsl_Point& nearB, double radius,
               unsigned int thisId, bool aAtStart, bool bAtStart);
    bool RegenerateBlend();
    bool ChangeRadius(double radius);

    // Fitting a line that carries this blend to the blend's circle (and to the other blend's).
    bool FitLine(ske_Line* line);
    bool FitLineSingle(ske_Line* line);
    bool FitLineDouble(ske_Line* line, ske_Blend* other);
    double ScoreLine(const ske_Line* line, const ske_Line& reference, const ske_Line& candidate) const;

    // Group transforms: kinds 0 move, 1 rotate, 2 mirror, 3 scale.
    void DetachForTransform(int kind);
    bool TranslateBlend(const gsl_Vector& v);
    bool Rebuild(const gsl_Matrix* m, int kind);

    ske_Geom* TrimmedGeomA() const { return _geomA; }
    ske_Geom* TrimmedGeomB() const { return _geomB; }
    void GetReplacedBlends(ske_Geom*& a, ske_Geom*& b) const {
        a = _replaced_blendA;
        b = _replaced_blendB;
    }
    void SetReplacedBlends(ske_Geom* a, ske_Geom* b) {
        _replaced_blendA = a;
        _replaced_blendB = b;
    }
    unsigned int IdA() const { return _idA; }
    unsigned int IdB() const { return _idB; }
    const gsl_Point& NearPtA() const { return _near_ptA; }
    const gsl_Point& NearPtB() const { return _near_ptB; }
    bool NearPtAAtStart() const { return _near_ptA_at_start; }
    bool NearPtBAtStart() const { return _near_ptB_at_start; }
    double BlendRadius() const { return _blend_radius; }
    unsigned int ThisId() const { return _this_id; }
    bool BlendOK() const { return _ok; }

protected:
    friend class ske_Sketch;
    void SetTrimmedGeomA(ske_Geom* g);
    void SetTrimmedGeomB(ske_Geom* g);

private:
    void FindNearEnds();
    void DeriveArc(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction);
    bool BuildLines(ske_Line* a, ske_Line* b);
    bool BuildLineCircle(ske_Line* line, gsl_Point& nearLine, bool atLine, ske_Circle* circle, gsl_Point& nearCircle,
                         ske_Geom*& replaced);
    bool BuildCircles(ske_Circle* a, ske_Circle* b);
    bool RefitLines();
    bool RegenerateLineCircle();
    bool RegenerateCircles();
    // Takes over a temporary blend's arc and blend values (this blend's identity and handles stay).
    void TakeOver(ske_Blend& temp);

    ske_Geom* _geomA = nullptr;
    unsigned int _idA = 0;
    gsl_Point _near_ptA;
    bool _near_ptA_at_start = false;
    ske_Geom* _geomB = nullptr;
    unsigned int _idB = 0;
    gsl_Point _near_ptB;
    bool _near_ptB_at_start = false;
    double _blend_radius = 0.0;
    bool _needs_regenerated = false;
    ske_Geom* _replaced_blendA = nullptr;
    ske_Geom* _replaced_blendB = nullptr;
    unsigned int _this_id = 0;
    bool _ok = false;
    cls_Uid m_BlendUid;
};
