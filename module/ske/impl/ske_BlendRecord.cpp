// The stored record of a blend: the arc part as its base record, then the ids of the two
// geometries, the touching points, the blended ends, the radius and the outcome of the last build.
#include <memory>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "ske/impl/ske_RecordPoints.h"
#include "ske/impl/ske_Blend.h"

namespace {

// The reading constructor, DBWrite and BuildClassMetadata share these handles, so a new stored
// field needs an entry in each of the three.
const cls_FieldHandle kIdA(0, "_idA");
const cls_FieldHandle kNearA(1, "_near_ptA");
const cls_FieldHandle kNearAAtStart(2, "_near_ptA_at_start");
const cls_FieldHandle kIdB(3, "_idB");
const cls_FieldHandle kNearB(4, "_near_ptB");
const cls_FieldHandle kNearBAtStart(5, "_near_ptB_at_start");
const cls_FieldHandle kRadius(6, "_blend_radius");
const cls_FieldHandle kNeedsRegenerated(7, "_needs_regenerated");
const cls_FieldHandle kThisId(8, "_this_id");
const cls_FieldHandle kOk(9, "_ok");

// The point handed over by the record reader is freed here. When there is none the target keeps
// its value, which for a blend being read is the default-constructed point.
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

}  // namespace

// Scalars fall back to 0 or false. The two points are filled in the body, since ReadPoint assigns
// to members that must already exist, and the colour is set last so that it replaces whatever the
// arc part left.
ske_Blend::ske_Blend(const cls_ReadVisitor& visitor)
    : ske_Arc(cls_ReadVisitor(visitor)),
      _idA(visitor.Read(kIdA, 0u)),
      _near_ptA_at_start(visitor.Read(kNearAAtStart, false)),
      _idB(visitor.Read(kIdB, 0u)),
      _near_ptB_at_start(visitor.Read(kNearBAtStart, false)),
      _blend_radius(visitor.Read(kRadius, 0.0)),
      _needs_regenerated(visitor.Read(kNeedsRegenerated, false)),
      _this_id(visitor.Read(kThisId, 0u)),
      _ok(visitor.Read(kOk, false)),
      m_BlendUid(visitor.GetUid()) {
    ReadPoint(visitor, kNearA, _near_ptA);
    ReadPoint(visitor, kNearB, _near_ptB);
    UpdateColor();
}

// When StartWrite declines, neither the arc part nor the blend's own fields are written.
void ske_Blend::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_BlendUid)) return;
    {
        // The block ends the base visitor's life before the blend's fields go out through the
        // outer one.
        cls_WriteVisitor base(visitor, ske_Arc::TypeId());
        ske_Arc::DBWrite(base);
    }
    // The ids stand in for the geometry pointers, which are not written; neither are the replaced
    // blends.
    visitor.Write(kIdA, _idA);
    visitor.WriteObject(kNearA, &_near_ptA);
    visitor.Write(kNearAAtStart, _near_ptA_at_start);
    visitor.Write(kIdB, _idB);
    visitor.WriteObject(kNearB, &_near_ptB);
    visitor.Write(kNearBAtStart, _near_ptB_at_start);
    visitor.Write(kRadius, _blend_radius);
    visitor.Write(kNeedsRegenerated, _needs_regenerated);
    visitor.Write(kThisId, _this_id);
    visitor.Write(kOk, _ok);
}

// The declared types have to match what DBWrite writes, and the base type named here is the one
// its base visitor uses.
void ske_Blend::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    const auto point = gsl_Point::TypeId();
    registrar.AddClassMD(new cls_TypeAdapter<ske_Blend>("ske_Blend", 800, ske_Arc::TypeId()))
        .AddAttribute(kIdA, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kNearA, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kNearAAtStart, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kIdB, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kNearB, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kNearBAtStart, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kRadius, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kNeedsRegenerated, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kThisId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}
