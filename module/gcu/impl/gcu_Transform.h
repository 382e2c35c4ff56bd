#pragma once
// Where a sketch lies: a sketch plane, an up direction on it (a line whose direction is the
// sketch's up) and the orientation naming the side the up direction lies on. A feature that
// carries a sketch keeps one to place the sketch again when the part changes: Regenerate
// re-evaluates the plane and the line against the feature list and realigns the sketch through
// the sketch placement, which may flip the orientation (right and left, top and bottom) so that
// the sketch of an existing feature does not come out upside down; the transform keeps the
// orientation it leaves.
//
// Copies share the plane and the line; regenerating one copy first gives it its own, so it never
// changes another. A copy draws a fresh id; assignment takes the id too. A default transform
// has no plane or line and the orientation ON_RIGHT.
//
// Stored as "gcu_Transform" (836:1, version 800): "sketch_plane" (null without a plane),
// "up_dirn" (null without a line), "orientation" (its name). The persistent array of transforms
// is "gcu_TransformArray" (836:2): its growth factor and its non-null transforms.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_COW.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_xoObjVarray.h"
#include "gml/impl/gml_SketchOrientation.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_Feature;
class ftr_FeatureList;
class gml_BaseSketch;

class gcu_Transform : public mem_AllocationOperators {
public:
    gcu_Transform();
    gcu_Transform(const gsl_Plane& plane, const gsl_StLine& upDirn, const gml_SketchOrientation& orientation);
    gcu_Transform(const gcu_Transform& other);
    gcu_Transform& operator=(const gcu_Transform& other);
    explicit gcu_Transform(const cls_ReadVisitor& visitor);
    ~gcu_Transform();

    // The held plane and line; an empty holder answers a default reference.
    const gsl_Plane& ConstGetPlane() const;
    const gsl_StLine& ConstGetUpDirn() const;
    bool HasPlane() const { return !m_Plane.IsEmpty(); }
    bool HasUpDirn() const { return !m_UpDirn.IsEmpty(); }
    gml_SketchOrientation Orientation() const { return m_Orientation; }
    const cls_Uid& Uid() const { return m_Uid; }
    // Whether this transform and the other hold the very same plane object (copies do until one
    // is regenerated).
    bool SharesPlaneWith(const gcu_Transform& other) const { return m_Plane.Get() == other.m_Plane.Get(); }

    // The sketch transformation of the plane, up line and orientation (the identity's
    // translation is set even when the up line is parallel to the normal).
    gsl_Matrix GetTransformMatrix() const;
    // Regenerates the plane and the up line against the list and realigns the sketch of the
    // feature. False with the flat interface's error text "Can't regenerate sketch plane",
    // "Can't regenerate up direction" or "Can't realign the sketch"; the plane and line stay
    // regenerated as far as that got, and the sketch is not touched before the realignment.
    bool Regenerate(const ftr_FeatureList& list, gml_BaseSketch& sketch, ftr_Feature& feature);

    std::uint32_t DynTypeId() const { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return (836u << 16) | 1u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cow_COW<gsl_Plane> m_Plane;
    cow_COW<gsl_StLine> m_UpDirn;
    gml_SketchOrientation m_Orientation = ON_RIGHT;
    cls_Uid m_Uid;
};

template <>
struct omu_xoObjVarrayTraits<gcu_Transform> {
    static constexpr std::uint32_t TypeId = (836u << 16) | 2u;
    static constexpr const char* Name = "gcu_TransformArray";
};

// The stored array of transforms. A null element is left out of the record (a reader appends
// every transform it reads, so a null entry would come back as a hole).
class gcu_TransformArray : public omu_xoObjVarray<gcu_Transform> {
public:
    using omu_xoObjVarray<gcu_Transform>::omu_xoObjVarray;
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
};

// The scripting face of a transform ("SketchTransform"): no methods or members of its own.
class gcu_TransformIntObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "SketchTransform"; }
    gcu_TransformIntObj(const gcu_Transform& placement, const cow_String& text);
    gcu_TransformIntObj(const gcu_TransformIntObj& other);
    gcu_TransformIntObj& operator=(const gcu_TransformIntObj& other);
    ~gcu_TransformIntObj() override;
    omu_Primitive* Copy() const override { return new gcu_TransformIntObj(*this); }

    const gcu_Transform& GetConstPlacement() const { return m_Placement; }
    // A copy of the held transform (with a fresh id).
    gcu_Transform GetPlacement() const { return gcu_Transform(m_Placement); }
    cow_String GetText() const { return m_Text; }

private:
    gcu_Transform m_Placement;
    cow_String m_Text;
};
