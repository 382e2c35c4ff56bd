#pragma once
// skc_Dim: the base of sketch dimensions, a relation that fixes a measured quantity between
// sketch entities. This level holds what the sketch and the solver binding ask of every kind:
// the value, the reference flag and the label offset, the kind and value the solver reads, and
// the hooks through which the sketch copies, resolves, adds and updates a dimension. The
// concrete kinds (horizontal, vertical, oblique, distance, angular, radial) derive from it.
#include <cstdint>

#include "skc/impl/skc_Relation.h"

class skc_Dim : public skc_Relation {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520006u; }

    skc_Dim() = default;
    skc_Dim(const skc_Dim& other) = default;
    ~skc_Dim() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    virtual skc_Dim* Clone() const = 0;
    virtual void RecoverPointersFromIds(skc_Sketch& sketch) = 0;
    // Hands the dimension to the sketch's dimension system; false without one or when refused.
    virtual bool AddToDcm(skc_Sketch& sketch) = 0;
    // One of its entities (or their vertices) was moved by the last solve.
    virtual bool NeedsUpdate() const = 0;
    // Re-measures a reference dimension and refreshes the label geometry.
    virtual void Update() = 0;
    // The solver's kind of the dimension (callback slot 13) and its value (slot 14).
    virtual int SolverKind() const { return 0; }
    virtual double SolverValue() const { return m_Value; }
    // A fixed direction of the measured distance (slot 19): false and nothing written by default.
    virtual bool FixedDirection(double out[2]) const;

    double GetValue() const { return m_Value; }
    void SetValue(double value) { m_Value = value; }
    bool IsReference() const { return m_IsReference; }
    void SetReference(bool reference) { m_IsReference = reference; }
    double GetTextOffset() const { return m_TextOffset; }
    void SetTextOffset(double offset) { m_TextOffset = offset; }

private:
    bool m_IsReference = false;
    double m_TextOffset = 0.0;
    double m_Value = 0.0;
    cls_Uid m_DimUid;
};
