#pragma once
// gml_BasePlacement: the abstract placement of a sketch on the part (the plane and direction a
// sketch is drawn on), regenerated with its feature. The base part holds only its record id; its
// stored record (type id and record id) carries no attribute.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Vector.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_Feature;
class ftr_FeatureList;

class gml_BasePlacement {
public:
    static constexpr std::uint32_t TypeId() { return 0x032E0012u; }  // component 814, class 18

    // A fresh record id.
    gml_BasePlacement();
    // The record id of the stored record.
    explicit gml_BasePlacement(const cls_ReadVisitor& visitor);
    // Placements are deleted through this base.
    virtual ~gml_BasePlacement();

    // Places the sketch again for the feature in its list; false when it cannot.
    virtual bool Regenerate(ftr_Feature* feature, ftr_FeatureList* features) = 0;
    virtual gsl_Vector GetOffset() const = 0;
    virtual bool IsConstrained() const = 0;
    // A new, independent copy; the caller owns it.
    virtual gml_BasePlacement* DeepCopy() const = 0;
    virtual std::uint32_t DynTypeId() const;
    // Starts the base part's record (type id and record id) and writes no attribute.
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    const cls_Uid& BaseUid() const { return m_Uid; }

protected:
    // The record id of the source (a copy is the same stored object until written apart).
    gml_BasePlacement(const gml_BasePlacement&) = default;
    gml_BasePlacement& operator=(const gml_BasePlacement&) = default;

private:
    cls_Uid m_Uid;
};

// The stored schema of the base part (abstract: read only as a concrete placement's base level).
void gml_BasePlacement_BuildMetadata(cls_ClassRegistrar& registrar);
