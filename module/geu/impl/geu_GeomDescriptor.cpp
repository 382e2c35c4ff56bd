/*
 * Records what identifies a component (ids, model id, a point on it, the kernel version) and finds
 * it again by that point. The recorded version drives the route: UsePoint compares it with the
 * running one, and two static switches can overrule the result. FindByPoint searches near the
 * recorded point, applies the virtual test and then records the descriptor anew, which brings its
 * version up to date. The rest carries the same fields to and from the database, including records
 * of the older 800 layout.
 */
#include "geu/impl/geu_GeomDescriptor.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "app/rfm/rfm_FieldHandle.h"
#include "cax/impl/cax_PersId.h"
#include "geu/impl/geu_DebugNotes.h"
#include "geu/impl/geu_ListIO.h"
#include "geu/impl/geu_Persistence.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// Both switches are shared by every descriptor, so one left on changes the route of all later
// lookups, not just of the descriptor at hand.
bool s_overRideIndex = false;
bool s_ignoreUsePoint = false;

// The reading constructor, DBWrite and BuildClassMetadata all use these handles, so changing a
// place or a name here changes the stored layout and calls for a new class version with its own
// conversion.
const cls_FieldHandle kPartInst(0, "_part_inst");
const cls_FieldHandle kGmPid(1, "_gm_pid");
const cls_FieldHandle kParentPers(2, "_parent_id_pers_id");
const cls_FieldHandle kParentFeature(3, "_parent_id_feature_id");
const cls_FieldHandle kEntityPers(4, "_entity_id_pers_id");
const cls_FieldHandle kEntityFeature(5, "_entity_id_feature_id");
const cls_FieldHandle kPoint(6, "_point");
const cls_FieldHandle kIsVirtual(7, "_isVirtualComp");
const cls_FieldHandle kUseLowerDim(8, "_useLowerDim");
const cls_FieldHandle kAcisVersion(9, "_acisVersion");

// Records of version 800 carried "_usePoint" in place 6 and no kernel version: they are read
// as recorded under the kernel before the running one (the point route until recorded again).
void* ConvertFrom800(const dbc_Row& /*oldRow*/, dbc_Row& newRow, int) {
    // With a running version of 30 the converted record gets 29, and 29 < 30 makes UsePoint true.
    newRow.SetInt(rfm_FieldHandle("_acisVersion", -1), gml_GeometricModel::GetCurrentAcisVersion() - 1);
    return nullptr;
}

// Describes the 800 layout with literal handles because its places differ from the constants
// above: _point sat in place 7 and is now in 6, _isVirtualComp moved from 8 to 7, and _useLowerDim
// from 9 to 8. These entries must stay as they are for old records to be readable.
class geu_GeomDescriptor_800 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& registrar) override {
        registrar
            .CreateClassMD("geu_GeomDescriptor", geu_GeomDescriptor::TypeId(), 800, nullptr, cls_NoTypeId)
            .AddAttribute(cls_FieldHandle(0, "_part_inst"), cls_AttrUnsigned, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(1, "_gm_pid"), cls_AttrUnsigned, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(2, "_parent_id_pers_id"), cls_AttrInt, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(3, "_parent_id_feature_id"), cls_AttrInt, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(4, "_entity_id_pers_id"), cls_AttrInt, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(5, "_entity_id_feature_id"), cls_AttrInt, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(6, "_usePoint"), cls_AttrBool, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(7, "_point"), cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
            .AddAttribute(cls_FieldHandle(8, "_isVirtualComp"), cls_AttrBool, 1, cls_CollNone)
            .AddAttribute(cls_FieldHandle(9, "_useLowerDim"), cls_AttrBool, 1, cls_CollNone);
    }
    // Ties the 800 layout to the current ClassVersion through ConvertFrom800, which supplies the
    // one attribute the old records lack.
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(geu_GeomDescriptor::ClassVersion)
            .Upgrade("geu_GeomDescriptor", geu_GeomDescriptor::TypeId(), 800)
            .BindConversionFunction(&ConvertFrom800);
    }
};

}  // namespace

geu_GeomDescriptor::geu_GeomDescriptor() : _acisVersion(gml_GeometricModel::GetCurrentAcisVersion()) {}

// Delegating first gives the fresh object id and the defaults, which stand unchanged when the
// other is null.
geu_GeomDescriptor::geu_GeomDescriptor(const geu_GeomDescriptor* other) : geu_GeomDescriptor() {
    if (other) CopyContent(*other);
}

// A recorded field added to the class must be added here too, or copies made through the pointer
// constructor would silently keep its default.
void geu_GeomDescriptor::CopyContent(const geu_GeomDescriptor& other) {
    _part_inst = other._part_inst;
    _gm_pid = other._gm_pid;
    _parent_id = other._parent_id;
    _entity_id = other._entity_id;
    _isVirtualComp = other._isVirtualComp;
    _point = other._point;
    _useLowerDim = other._useLowerDim;
    _acisVersion = other._acisVersion;
}

geu_GeomDescriptor::geu_GeomDescriptor(const gml_GeometricComponent* component, int partInst) : geu_GeomDescriptor() {
    RecordComponent(component, partInst);
    // RecordComponent leaves this flag alone, so it is set here once and survives later
    // re-recording. A null component gives false before either type is asked for.
    _isVirtualComp = component && (component->CompType() == COEDGE_TYPE || component->CompType() == FACE_TYPE) &&
                     component->IsComposite();
}

// An absent _useLowerDim reads as false, although a newly made descriptor starts with true. The
// object id is taken from the record, so writing the descriptor again keeps its identity.
geu_GeomDescriptor::geu_GeomDescriptor(const cls_ReadVisitor& visitor)
    : _part_inst(visitor.Read(kPartInst, 0u)),
      _gm_pid(visitor.Read(kGmPid, 0u)),
      _parent_id{visitor.Read(kParentPers, 0), visitor.Read(kParentFeature, 0)},
      _entity_id{visitor.Read(kEntityPers, 0), visitor.Read(kEntityFeature, 0)},
      _isVirtualComp(visitor.Read(kIsVirtual, false)),
      _point(cls_ReadVisitor(visitor, kPoint)),
      _useLowerDim(visitor.Read(kUseLowerDim, false)),
      _acisVersion(visitor.Read(kAcisVersion, 0)),
      m_Uid(visitor.GetUid()) {}

geu_GeomDescriptor::~geu_GeomDescriptor() = default;

gml_GeometricComponent* geu_GeomDescriptor::FindEntityUnique(const gml_GeometricModel*, bool) { return nullptr; }

void geu_GeomDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kPartInst, _part_inst);
    visitor.Write(kGmPid, _gm_pid);
    visitor.Write(kParentPers, _parent_id.first);
    visitor.Write(kParentFeature, _parent_id.second);
    visitor.Write(kEntityPers, _entity_id.first);
    visitor.Write(kEntityFeature, _entity_id.second);
    geu_WritePoint(visitor, kPoint, _point);
    visitor.Write(kIsVirtual, _isVirtualComp);
    visitor.Write(kUseLowerDim, _useLowerDim);
    visitor.Write(kAcisVersion, _acisVersion);
}

// The attribute types agree with what is read and written: unsigned for the instance and model id,
// int for the id halves and the version. The point is an object of its own.
void geu_GeomDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<geu_GeomDescriptor>("geu_GeomDescriptor", ClassVersion, cls_NoTypeId))
        .AddAttribute(kPartInst, cls_AttrUnsigned, 1, cls_CollNone)
        .AddAttribute(kGmPid, cls_AttrUnsigned, 1, cls_CollNone)
        .AddAttribute(kParentPers, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kParentFeature, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kEntityPers, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kEntityFeature, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kPoint, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kIsVirtual, cls_AttrBool, 1, cls_CollNone)
        .AddAttribute(kUseLowerDim, cls_AttrBool, 1, cls_CollNone)
        .AddAttribute(kAcisVersion, cls_AttrInt, 1, cls_CollNone);
}

dbc_OldClassVersion* geu_NewGeomDescriptorReader800() { return new geu_GeomDescriptor_800(); }

// --- route choice ----------------------------------------------------------------------------------

void geu_GeomDescriptor::SetOverRideIndex(bool on) { s_overRideIndex = on; }
bool geu_GeomDescriptor::GetOverRideIndex() { return s_overRideIndex; }
void geu_GeomDescriptor::SetIgnoreUsePoint(bool on) { s_ignoreUsePoint = on; }

// The order of the tests ranks the switches: ignore-use-point wins even when override-index is on
// too. With neither on, a descriptor recorded under 29 takes the point route in kernel 30, while
// one recorded under 30 or later does not.
bool geu_GeomDescriptor::UsePoint() const {
    if (s_ignoreUsePoint) return false;
    if (s_overRideIndex) return true;
    return _acisVersion < gml_GeometricModel::GetCurrentAcisVersion();
}

// Under a running version of 30, true stores 29 and false stores 30. The static switches still
// overrule the outcome in UsePoint.
void geu_GeomDescriptor::SetUsePoint(bool usePoint) {
    _acisVersion = gml_GeometricModel::GetCurrentAcisVersion() - (usePoint ? 1 : 0);
}

// --- recording and the point search ----------------------------------------------------------------

bool geu_GeomDescriptor::IsNullId(const cax_PersId& id) { return cax_IsEqualPersId(id, cax_PersId{0, 0}) != 0; }
bool geu_GeomDescriptor::SameId(const cax_PersId& a, const cax_PersId& b) { return cax_IsEqualPersId(a, b) != 0; }

// The component must not be null. The type id is compared exactly, so a component reporting any
// other type id, even one derived from the face class, gives its arbitrary point.
gsl_Point geu_GeomDescriptor::RecordedPointOf(const gml_GeometricComponent* component) {
    if (component->DynTypeId() == gml_FaceGI::TypeId())
        return static_cast<const gml_FaceGI*>(component)->GetInteriorPoint(true);
    return component->GetArbitraryPointIn();
}

int geu_GeomDescriptor::HintIndex(const gml_GeometricComponent* component) {
    return component ? component->GetGCIndex() : 0;
}

void geu_GeomDescriptor::RecordComponent(const gml_GeometricComponent* component, int partInst) {
    if (!component) {
        _part_inst = 0;
        _gm_pid = 0;
        _parent_id = {0, 0};
        _entity_id = {0, 0};
    } else {
        _part_inst = static_cast<unsigned>(partInst);
        // A component that belongs to no model is recorded with model id 0.
        _gm_pid = component->Model() ? static_cast<unsigned>(component->Model()->GetPID()) : 0u;
        _parent_id = component->GetParentPersId();
        _entity_id = component->GetPersId();
        _point = RecordedPointOf(component);
    }
    // The version is stamped for a null component as well. From here on UsePoint is false unless
    // override-index is on, which is how a successful point search leads back to the ids.
    _acisVersion = gml_GeometricModel::GetCurrentAcisVersion();
}

bool geu_GeomDescriptor::PassesVirtualTest(const gml_GeometricComponent* component, bool relaxed) const {
    if (!component) return false;
    // Relaxed, a false flag lets every component through, and a true flag demands a virtual one.
    if (relaxed) return component->IsVirtual() == _isVirtualComp || !_isVirtualComp;
    // Strict, a false flag refuses only a component that is both virtual and composite, and a true
    // flag refuses only one that is neither. A virtual component that is not composite therefore
    // passes with either flag.
    return component->IsVirtual() == _isVirtualComp || component->IsComposite() == _isVirtualComp;
}

gml_GeometricComponent* geu_GeomDescriptor::FindByPoint(const gml_GeometricModel* model, gml_CompType kind) {
    if (!model) return nullptr;
    const gml_GeometricModel::CompList& candidates = model->GetComps(kind);
    // The recorded entity id serves only as a hint for the search. If it no longer names a
    // component of this kind the hint is 0 and the search goes ahead all the same.
    const int hint = HintIndex(model->ComponentByPersId(_entity_id, kind, false));
    gml_GeometricComponent* found = gml_GetMatchingComponent(candidates, _point, hint);
    if (!found) {
        if (geu_DebugOn())
            geu_Note("module/geu/impl/geu_GeomDescriptor", __LINE__, "Error: Cannot find entity at point: ",
                     geu_PointText(_point));
        return nullptr;
    }
    // A refused component leaves the descriptor as it was, as when nothing lies at the point.
    if (!PassesVirtualTest(found, false)) return nullptr;
    // The instance is handed back unchanged, while the model id, both persistent ids and the point
    // are replaced by those of the component found. The next point search therefore starts from
    // the new point.
    RecordComponent(found, static_cast<int>(_part_inst));
    return found;
}

// The entity id, point, virtual flag and version are left out, so descriptors of entities {7, 1}
// and {8, 1} under the same parent, instance and model compare equal.
bool geu_GeomDescriptor::operator==(const geu_GeomDescriptor& other) const {
    return _part_inst == other._part_inst && _gm_pid == other._gm_pid && SameId(_parent_id, other._parent_id);
}
