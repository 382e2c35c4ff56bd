#pragma once
// skc_Dim: the base of sketch dimensions, a relation that fixes a measured quantity between
// sketch entities. This level holds what the sketch and the solver binding ask of every kind:
// the value, the reference flag and the label offset, the kind and value the solver reads, the
// label text, and the hooks through which the sketch copies, resolves, adds, updates and
// transforms a dimension. The concrete kinds (horizontal, vertical, oblique, distance, angular,
// radial) derive from it.
#include <cstdint>

#include "app/atr/atr_String.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_IntTable.h"
#include "skc/impl/skc_Relation.h"

class gsl_Matrix;
class skc_Geom;

class skc_Dim : public skc_Relation {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520006u; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_Dim(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    skc_Dim() = default;
    // Every field; the relation part starts without a node (skc_Relation).
    skc_Dim(const skc_Dim& other) = default;
    ~skc_Dim() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    virtual skc_Dim* Clone() const = 0;
    virtual void RecoverPointersFromIds(skc_Sketch& sketch) = 0;
    // Ids with an entry in their map are replaced; the others stay.
    virtual void RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) = 0;
    // Hands the dimension to the sketch's dimension system; false without one or when refused.
    // A reference dimension without a bound parameter stays out of the solver (true, no node).
    virtual bool AddToDcm(skc_Sketch& sketch) = 0;
    // The dimension line's ends, the label anchor and its placement code (GetPositionCode), for
    // an annotation whose length unit is `size`.
    virtual void GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor,
                                 int& code) const = 0;
    // The two extension lines (p1 to p2, p3 to p4); false for a kind that has none.
    virtual bool GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const = 0;
    // One of its entities (or their vertices) was moved by the last solve.
    virtual bool NeedsUpdate() const = 0;
    // Re-measures a reference dimension and refreshes the label geometry.
    virtual void Update() = 0;
    virtual void Scale(double factor) { m_Value *= factor; }
    virtual void Mirror() {}
    virtual void Transform(const gsl_Matrix&) {}
    // Places the label near the point (each kind keeps it where its geometry allows).
    virtual void SetTextPosition(const gsl_Point& point) = 0;
    // The kind's label with the number text in place of "%s" (the reference form in parentheses).
    virtual atr_String FormatLabel(const cow_String& number) const = 0;
    // The solver's kind of the dimension (callback slot 13) and its value (slot 14).
    virtual int SolverKind() const { return 0; }
    virtual double SolverValue() const { return m_Value; }
    // A fixed direction of the measured distance (slot 19): false and nothing written by default.
    virtual bool FixedDirection(double out[2]) const;

    double GetValue() const { return m_Value; }
    // Only stores the value: the geometry follows at the next evaluation of the sketch.
    void SetValue(double value) { m_Value = value; }
    bool IsReference() const { return m_IsReference; }
    void SetReference(bool reference) { m_IsReference = reference; }
    double GetTextOffset() const { return m_TextOffset; }
    void SetTextOffset(double offset) { m_TextOffset = offset; }

    // Brings the solver in line with the reference flag: a reference dimension leaves it (and
    // becomes VALID), a driving one without a node is added.
    void UpdateIfRefChanged(skc_Sketch& sketch);
    // The name of the bound parameter when names are shown, else the value formatted with
    // `precision` decimals and passed to FormatLabel.
    atr_String GetLabelText(const skc_Sketch& sketch, int precision, bool showParameterNames) const;
    // 9 when the anchor and the reference point coincide within five tolerances; else 1 above,
    // 5 below (both when off in x and y too), 7 right of, 3 left of the reference point.
    static int GetPositionCode(const gsl_Point& anchor, const gsl_Point& reference);

protected:
    // The rule every kind adds by: a reference dimension without a bound parameter is left out
    // (true, no node); otherwise DCM_add_d over the two nodes, or DCM_add_r over the first when
    // `second` is null and `radial` is set.
    bool AddRelation(skc_Sketch& sketch, DCM_node first, DCM_node second, bool radial = false);
    // The driving or the reference form with the number text filled in and translated.
    atr_String FillLabel(const char* driving, const char* reference, const cow_String& number) const;

private:
    bool m_IsReference = false;
    double m_TextOffset = 0.0;
    double m_Value = 0.0;
    cls_Uid m_DimUid;
};

// Shared geometry of the dimension kinds.
namespace skc_DimGeom {
// The unit vector of v in the sketch plane; the zero vector for a degenerate one.
gsl_Vector Unit(const gsl_Vector& v);
// Where an extension line starts on a straight curve for the foot point `foot`: the foot on a
// construction line or when it lies within the segment, else the nearer end vertex (the first
// on a tie). A foot counts as outside when its distance from either end exceeds the length.
gsl_Point ExtensionStart(const skc_Geom* curve, const gsl_Point& foot);
}  // namespace skc_DimGeom
