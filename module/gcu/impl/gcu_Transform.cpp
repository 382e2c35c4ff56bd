/*
 * Holds a sketch's plane, up line and orientation together, turns them into a matrix, stores them,
 * and places a sketch again once its references have been re-evaluated. Plane and line sit in
 * copy-on-write holders: reading goes through ConstGetPlane and ConstGetUpDirn, while Regenerate
 * asks the holders for a writable object. What DBWrite puts under the three field handles the
 * reading constructor takes back, and the array writes its elements through that same DBWrite. The
 * scripting object wraps one transform and a text by value.
 */
#include "gcu/impl/gcu_Transform.h"

#include "aci/impl/aci_InterfaceState.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/omu/omu_xoObjVarrayMetadata.h"
#include "gml/impl/gml_BaseSketch.h"
#include "skt/ftr/impl/sktF_Placement.h"
#include "skt/ftr/impl/sktF_Utils.h"

namespace {

// The reading constructor, DBWrite and the class metadata share these handles, so a changed name
// alters all three together and no longer matches records stored under the old one.
const cls_FieldHandle kPlane("sketch_plane");
const cls_FieldHandle kUpDirn("up_dirn");
const cls_FieldHandle kOrientation("orientation");

template <class T>
T* Own(const T* p) {
    return p ? p->Copy() : nullptr;
}

}  // namespace

gcu_Transform::gcu_Transform() = default;

gcu_Transform::gcu_Transform(const gsl_Plane& plane, const gsl_StLine& upDirn, const gml_SketchOrientation& orientation)
    : m_Plane(plane.Copy()), m_UpDirn(upDirn.Copy()), m_Orientation(orientation) {}

// m_Uid is absent from the list and so default-constructed; adding it would make the copy carry
// the original's id.
gcu_Transform::gcu_Transform(const gcu_Transform& other)
    : m_Plane(other.m_Plane), m_UpDirn(other.m_UpDirn), m_Orientation(other.m_Orientation) {}

gcu_Transform& gcu_Transform::operator=(const gcu_Transform& other) {
    m_Plane = other.m_Plane;
    m_UpDirn = other.m_UpDirn;
    m_Orientation = other.m_Orientation;
    m_Uid = other.m_Uid;
    return *this;
}

// The orientation is stored by name and turned back into its enum value; ON_RIGHT is the fallback
// passed for a record without the field. Taking the visitor's id lets a later DBWrite store the
// transform under the same id.
gcu_Transform::gcu_Transform(const cls_ReadVisitor& visitor)
    : m_Plane(visitor.ReadObject<gsl_Plane>(kPlane)),
      m_UpDirn(visitor.ReadObject<gsl_StLine>(kUpDirn)),
      m_Orientation(gml_SketchOrientation_Enum(visitor.Read(kOrientation, cow_String("ON_RIGHT"))).Get()),
      m_Uid(visitor.GetUid()) {}

gcu_Transform::~gcu_Transform() = default;

// The static default outlives every caller. A reference to the held plane should not be kept
// across Regenerate or an assignment, after which this transform may hold another object.
const gsl_Plane& gcu_Transform::ConstGetPlane() const {
    static const gsl_Plane kNone;
    return m_Plane ? *m_Plane.Get() : kNone;
}
const gsl_StLine& gcu_Transform::ConstGetUpDirn() const {
    static const gsl_StLine kNone;
    return m_UpDirn ? *m_UpDirn.Get() : kNone;
}

gsl_Matrix gcu_Transform::GetTransformMatrix() const {
    gsl_Matrix result = gsl_Matrix::Identity();
    sktF_MakeTransform(ConstGetPlane(), ConstGetUpDirn(), m_Orientation, result);
    return result;
}

bool gcu_Transform::Regenerate(const ftr_FeatureList& list, gml_BaseSketch& sketch, ftr_Feature& feature) {
    // A null from the empty holder and a failed regeneration end alike, with the error text and
    // false.
    gsl_Plane* plane = m_Plane.Write();
    if (!plane || !plane->Regenerate(&list)) {
        cax_SetError("Can't regenerate sketch plane");
        return false;
    }
    gsl_StLine* up = m_UpDirn.Write();
    if (!up || !up->Regenerate(&list)) {
        cax_SetError("Can't regenerate up direction");
        return false;
    }
    sktF_Placement placement(sketch.GetID());
    // Both references must be regenerated by now, since the realignment works from their new
    // geometry. m_Orientation is passed as the member itself, so a flip made there stays.
    if (!sktF_RealignSketch(&feature, list, sketch, placement, *plane, *up, m_Orientation, false)) {
        cax_SetError("Can't realign the sketch");
        return false;
    }
    return true;
}

void gcu_Transform::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.WriteObject(kPlane, m_Plane.Get());
    visitor.WriteObject(kUpDirn, m_UpDirn.Get());
    visitor.Write(kOrientation, gml_SketchOrientation_Enum(m_Orientation).GetString());
}

void gcu_Transform::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<gcu_Transform>("gcu_Transform", TypeId(), ClassVersion(), nullptr, cls_NoTypeId))
        .AddAttribute(kPlane, cls_AttrObject, gsl_Plane::TypeId(), 0)
        .AddAttribute(kUpDirn, cls_AttrObject, gsl_StLine::TypeId(), 0)
        .AddAttribute(kOrientation, cls_AttrEnumName, 1, 0);
}

// --- array

void gcu_TransformArray::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), Uid())) return;
    visitor.Write(GrowthField(), GrowthRatio());
    cls_WriteVisitor data(visitor, DataField());
    // The elements form a nested list with its own id; if that list is not started, the growth
    // factor is already written and the elements are skipped.
    if (!data.StartWrite(cls_ListTypeId, DataUid())) return;
    data.CheckCollectionType(1);
    cls_ListWriter writer(data);
    // Indices are not stored: from [A, null, B] the list receives A and B, and B comes back at
    // index 1 instead of 2.
    for (int i = 0; i < length(); ++i)
        if (const gcu_Transform* element = at(i)) {
            cls_WriteVisitor v = writer.WriteRequest();
            element->DBWrite(v);
        }
}

void gcu_TransformArray::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    omu_BuildObjVarrayMetadata<gcu_TransformArray>(registrar);
}

// --- scripting object

namespace {
const omu_MethodTableEntry kNoMethods[] = {{nullptr, nullptr}};
const omu_MemberTableEntry kNoMembers[] = {{nullptr, nullptr, nullptr}};
}  // namespace

gcu_TransformIntObj::gcu_TransformIntObj(const gcu_Transform& placement, const cow_String& text)
    : m_Placement(placement), m_Text(text) {
    // The copy constructor does not repeat this call; it relies on copying the base.
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
}
gcu_TransformIntObj::gcu_TransformIntObj(const gcu_TransformIntObj& other)
    : omu_InterfaceObj(other), m_Placement(other.m_Placement), m_Text(other.m_Text) {}
gcu_TransformIntObj& gcu_TransformIntObj::operator=(const gcu_TransformIntObj& other) {
    omu_InterfaceObj::operator=(other);
    // Unlike the copy made in the constructors, this assignment also takes over the other
    // transform's id.
    m_Placement = other.m_Placement;
    m_Text = other.m_Text;
    return *this;
}
gcu_TransformIntObj::~gcu_TransformIntObj() = default;
