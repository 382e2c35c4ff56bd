#pragma once
// skc_NewPlacement: the placement of one constraint sketch of a sketch-based feature. It names
// its sketch by id among the feature's sketches (it holds no pointer to it) and carries an offset
// vector that this module only stores and hands out. Regenerating it brings the sketch's
// reference vertices and curves up to date with the model, solves the sketch and answers whether
// it is still solvable and not over-defined.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "gml/impl/gml_BasePlacement.h"

class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_Feature;
class ftr_FeatureList;
class skc_Sketch;

class skc_NewPlacement : public gml_BasePlacement {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520014u; }

    skc_NewPlacement() = default;
    explicit skc_NewPlacement(unsigned sketchId) : m_SketchId(sketchId) {}
    // The sketch id and the offset with its id; a fresh id of its own.
    skc_NewPlacement(const skc_NewPlacement& other);
    skc_NewPlacement& operator=(const skc_NewPlacement&) = delete;
    explicit skc_NewPlacement(const cls_ReadVisitor& visitor);
    ~skc_NewPlacement() override;

    // False, with nothing changed, when the feature holds no constraint sketch of this id.
    bool Regenerate(ftr_Feature* feature, ftr_FeatureList* features) override;
    gsl_Vector GetOffset() const override { return m_Offset; }
    bool IsConstrained() const override { return true; }
    gml_BasePlacement* DeepCopy() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    unsigned GetSketchId() const { return m_SketchId; }
    const gsl_PersistentVector& Offset() const { return m_Offset; }
    const cls_Uid& Uid() const { return m_Uid; }

    // The feature's profile sketch, else its path sketch, else its sketch of this id, when that
    // one has the placement's id and is a constraint sketch; null otherwise. The feature must be
    // sketch-based (an asserting cast).
    skc_Sketch* GetSketch(ftr_Feature* feature) const;
    // Lines with a reference vertex at either end take their direction again.
    static void UpdateReferenceLines(skc_Sketch& sketch);
    // The help parameters of the constraints that have them, taken again from where their
    // entities meet now.
    static void UpdateSplineHelpParameters(skc_Sketch& sketch);

    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    gsl_PersistentVector m_Offset;
    unsigned m_SketchId = 0;
    cls_Uid m_Uid;
};
