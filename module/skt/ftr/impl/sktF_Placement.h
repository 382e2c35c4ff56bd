#pragma once
// sktF_Placement: the placement of an old sketch (ske_Sketch) of a sketch-based feature inside its
// plane. The realignment first puts the sketch on its plane with its origin at the plane's
// centroid; the placement then looks for a reference vertex tied to the sketch's own geometry,
// by coincidence or as the reference end of a horizontal or vertical dimension, and computes the
// in-plane offset that brings that vertex onto the current position of what it stands for: a
// model vertex, the centre of a circular model edge (or of the arc an open edge spans), or a
// datum point. The realignment adds the offset to the sketch's translation.
//
// Each regeneration resets the placement, searches the ties afresh, replaces the feature's
// non-permanent parents by the references it used and keeps the last search's ties and offset in
// the stored record. A coincidence tie wins over dimension ties.
#include <cstdint>
#include <string>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "gml/impl/gml_BasePlacement.h"
#include "omu_PrimEnum.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_Feature;
class ftr_FeatureList;
class geu_EdgeDescriptor;
class geu_VtxDescriptor;
class ske_Sketch;

enum sktF_PlacementMethod : int { FROM_VERTICES = 0, FROM_EDGES = 1 };
OMU_PRIMENUM_DECLARE_TABLE(sktF_PlacementMethod, 1)
extern template class omu_PrimEnum<sktF_PlacementMethod, 1>;
using sktF_PlacementMethod_Enum = omu_PrimEnum<sktF_PlacementMethod, 1>;

class sktF_Placement : public gml_BasePlacement {
public:
    // What one tie keeps: its found flag, the reference sketch vertex and a copy of what that
    // vertex stands for (a model vertex, a model edge or a datum point).
    struct Tie {
        bool found = false;
        unsigned skvId = 0;
        geu_VtxDescriptor* vtx = nullptr;    // owned
        geu_EdgeDescriptor* edge = nullptr;  // owned
        unsigned datumPt = 0;
    };

    static constexpr std::uint32_t TypeId() { return (643u << 16) | 2u; }
    static constexpr std::uint32_t ClassVersion() { return 822u; }

    sktF_Placement();
    explicit sktF_Placement(unsigned sketchId);
    // The sketch id and deep copies of the six descriptors; everything else reset; fresh ids.
    sktF_Placement(const sktF_Placement& other);
    // As the copy, keeping this placement's ids.
    sktF_Placement& operator=(const sktF_Placement& other);
    explicit sktF_Placement(const cls_ReadVisitor& visitor);
    ~sktF_Placement() override;
    bool operator==(const sktF_Placement& other) const { return this == &other; }
    bool operator!=(const sktF_Placement& other) const { return this != &other; }

    // Searches the ties and computes the offset; false when a tie's reference is not found, and
    // false with nothing changed when the feature holds no old sketch of the placement's id. The
    // feature must be sketch-based (an asserting cast). The list is not consulted.
    bool Regenerate(ftr_Feature* feature, ftr_FeatureList* features) override;
    gsl_Vector GetOffset() const override { return m_Offset; }
    bool IsConstrained() const override { return m_Constrained; }
    gml_BasePlacement* DeepCopy() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    unsigned GetSketchId() const { return m_SketchId; }
    sktF_PlacementMethod GetMethod() const { return m_Method; }
    bool IsOk() const { return m_Ok; }
    const Tie& HorizontalTie() const { return m_Hor; }
    const Tie& VerticalTie() const { return m_Ver; }
    const Tie& CoincidenceTie() const { return m_Coinc; }
    const gsl_PersistentVector& Offset() const { return m_Offset; }
    const cls_Uid& Uid() const { return m_Uid; }

    // The feature's profile sketch, else its path sketch, else its sketch of the placement's
    // id, when that is an old sketch of that id; null otherwise.
    ske_Sketch* FindSketch(ftr_Feature* feature) const;

    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Reset();
    void CopyDescriptorsFrom(const sktF_Placement& other);
    void DeleteDescriptors();

    void FindConstraints(const ske_Sketch& sketch);
    bool FindCoincidentConstraint(const ske_Sketch& sketch);
    bool FindDimensionConstraints(const ske_Sketch& sketch);
    // sktF_PlacementEvaluate.cpp
    bool EvaluateCoincidentConstraint(ftr_Feature& feature, const ske_Sketch& sketch);
    bool EvaluateDimensionConstraints(ftr_Feature& feature, const ske_Sketch& sketch);
    void ReportConstraints(const ske_Sketch* sketch, const ftr_Feature& feature) const;
    static std::string VertexArgument(const ske_Sketch& sketch, int vertexId);

    gsl_PersistentVector m_Offset;
    sktF_PlacementMethod m_Method = FROM_VERTICES;
    unsigned m_SketchId = 0;
    Tie m_Hor;
    Tie m_Ver;
    Tie m_Coinc;
    bool m_Ok = true;
    bool m_Constrained = false;
    cls_Uid m_Uid;

};

// The reader of stored version 800, which had no base record.
#include "app/dbc/dbc_OldClassVersion.h"

class sktF_Placement_800 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& registrar) override;
    void SchemaChanges(dbc_DatabaseConverter& converter) override;
};
