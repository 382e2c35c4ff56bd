/*
 * Serves the datums of a part or instance to scripts. Lookup starts in the dictionary, whose
 * GetItem finds the datum's kind and creates the matching object around an owner and a pick
 * record. Each constructor describes its type with a member table, and the table's lambdas cast
 * the generic object back to its class and call the getter. The geometry getters build a temporary
 * datum from owner and record, read plain numbers from it and free it again. The origin and axes
 * of a coordinate system are further objects on a copy of the same record, so the record's datum
 * kind decides how their paths end.
 */
#include "brp/impl/brp_DatumInterfaceObj.h"

#include <memory>
#include <string>

#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_ReturnPrim.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_UtilsScript.h"
#include "omu_PrimEnum.h"

// The coordinate-system kinds as the scripting objects give them, by the names the datum
// features store (the features' own instance lives in a layer above this one).
OMU_PRIMENUM_DECLARE_TABLE(dtu_DatumCsysType, 2)
OMU_PRIMENUM_DEFINE_TABLE(dtu_DatumCsysType, 2) = {{"CSYS_CARTESIAN", dtu_CSYS_CARTESIAN},
                                                   {"CSYS_CYLINDRICAL", dtu_CSYS_CYLINDRICAL},
                                                   {"CSYS_SPHERICAL", dtu_CSYS_SPHERICAL},
                                                   {nullptr, 0}};
// Emits the members of this enumeration type here. CoordSysType creates its value with the same
// second argument, 2; another number would name a different type that this table does not serve.
template class omu_PrimEnum<dtu_DatumCsysType, 2>;

namespace {

// The cast is unchecked, so a member table may only be described on objects of the class its
// lambdas cast to. The constructors below keep to that by passing their own class's table.
const brp_DatumInterfaceObj& Self(const omu_InterfaceObj& o) { return static_cast<const brp_DatumInterfaceObj&>(o); }

// The tables are passed without a count, so the row of null pointers has to stay last in each of
// them.
const omu_MethodTableEntry kNoMethods[] = {{nullptr, nullptr}};
const omu_MemberTableEntry kNoMembers[] = {{nullptr, nullptr, nullptr}};
const omu_MemberTableEntry kDatumMembers[] = {
    {"pointOn", [](const omu_InterfaceObj& o) { return Self(o).PointOn(); }, nullptr}, {nullptr, nullptr, nullptr}};
const omu_MemberTableEntry kAxisMembers[] = {
    {"direction", [](const omu_InterfaceObj& o) { return static_cast<const brp_DatumAxisIntObj&>(o).Direction(); },
     nullptr},
    {nullptr, nullptr, nullptr}};
const omu_MemberTableEntry kPlaneMembers[] = {
    {"normal", [](const omu_InterfaceObj& o) { return static_cast<const brp_DatumPlaneIntObj&>(o).Normal(); }, nullptr},
    {nullptr, nullptr, nullptr}};
const brp_DatumCsysIntObj& Csys(const omu_InterfaceObj& o) { return static_cast<const brp_DatumCsysIntObj&>(o); }
// The three axis members share one getter and differ only in the number they pass, which ends up
// in the record of the new axis object.
const omu_MemberTableEntry kCsysMembers[] = {
    {"origin", [](const omu_InterfaceObj& o) { return Csys(o).Origin(); }, nullptr},
    {"axis1", [](const omu_InterfaceObj& o) { return Csys(o).Axis(1); }, nullptr},
    {"axis2", [](const omu_InterfaceObj& o) { return Csys(o).Axis(2); }, nullptr},
    {"axis3", [](const omu_InterfaceObj& o) { return Csys(o).Axis(3); }, nullptr},
    {"coordSysType", [](const omu_InterfaceObj& o) { return Csys(o).CoordSysType(); }, nullptr},
    {nullptr, nullptr, nullptr}};

// A record given as the viewer's base record: a datum record is copied, anything else names no
// datum (kind 0, id 0).
dtf_HitRecord AsDatumRecord(const gdy_HitRecord& record) {
    if (const auto* d = dynamic_cast<const dtf_HitRecord*>(&record)) return *d;
    return dtf_HitRecord(static_cast<dtu_DatumType>(0), 0, 0);
}

// Coordinates as given (not rounded for script text).
omu_PrimTuple* Triple(double x, double y, double z) {
    // The tuple is newly allocated and nothing here frees it, so it passes to the caller, as do
    // the results of the getters built on it.
    auto* t = new omu_PrimTuple(3);
    t->Set(0, new omu_PrimFloat(x));
    t->Set(1, new omu_PrimFloat(y));
    t->Set(2, new omu_PrimFloat(z));
    return t;
}
omu_PrimTuple* VectorTriple(const gsl_Vector& v) { return Triple(v.GetX(), v.GetY(), v.GetZ()); }

// Tries the datum classes in turn, so a coordinate system answers with its origin. A datum of none
// of the four classes gives a default-constructed point rather than an error.
gsl_Point PointOf(const dtu_Datum& d) {
    if (const auto* p = dynamic_cast<const dtu_DatumPoint*>(&d)) return p->Point();
    if (const auto* a = dynamic_cast<const dtu_DatumAxis*>(&d)) return a->Point();
    if (const auto* p = dynamic_cast<const dtu_DatumPlane*>(&d)) return p->Point();
    if (const auto* c = dynamic_cast<const dtu_DatumCsys*>(&d)) return c->Origin();
    return gsl_Point();
}

// Tests the record and not the object's class: a point object made by Origin() still carries the
// coordinate system's kind and needs a path ending, while a datum point of its own does not.
bool PartOfCsys(const dtf_HitRecord& r) { return r.GetDatumType() == dtu_DATUM_CSYS; }

// Axis 2 gives ".axis2"; a number outside 1 to 3, such as 0, gives an empty string, so callers can
// append the result without testing it.
std::string AxisSuffix(int axis) { return axis >= 1 && axis <= 3 ? ".axis" + std::to_string(axis) : std::string(); }

}  // namespace

// --- base

brp_DatumInterfaceObj::brp_DatumInterfaceObj(const brp_Owner& owner, const gdy_HitRecord& record)
    : m_Record(AsDatumRecord(record)), m_Owner(owner) {
    // TypeName is static and hidden by each derived class, so this call passes "Datum" even while
    // a derived object is being built. Each derived constructor therefore makes its own call with
    // its own name and table.
    DescribeType(TypeName(), kNoMethods, kDatumMembers, nullptr, nullptr);
}
brp_DatumInterfaceObj::~brp_DatumInterfaceObj() = default;

cow_String brp_DatumInterfaceObj::DatumsSuffix() const {
    return cow_String(".datums[" + std::to_string(m_Record.GetDatumId()) + "]");
}

cow_String brp_DatumInterfaceObj::PathSuffix() const {
    // The origin flag is tested first and wins over an axis number. For datum 5 the result is
    // ".datums[5].origin" with the flag, ".datums[5].axis3" with axis 3, and ".datums[5]" with
    // neither.
    std::string text = DatumsSuffix().AsStdString();
    if (m_Record.IsOrigin()) text += ".origin";
    else text += AxisSuffix(static_cast<int>(m_Record.GetCsysAxis()));
    return cow_String(text);
}

cow_String brp_DatumInterfaceObj::FullRepr() const {
    // PathSuffix is virtual, so the derived point and axis classes change the end of the path
    // without overriding this method.
    return cow_String(brp_OwnerPath(m_Owner, m_Record.GetInstanceId()).AsStdString() + PathSuffix().AsStdString());
}

dtu_Datum* brp_DatumInterfaceObj::MakeRecord() const {
    // An owner without a feature list and a datum that cannot be built end in the same exception.
    // The result is therefore never null, and callers dereference it without a test.
    const ftr_FeatureList* list = brp_OwnerFeatureList(m_Owner);
    dtu_Datum* record = list ? brp_MakeDatum(*list, m_Record) : nullptr;
    if (!record) throw omu_IndexErrorException(atr_String(std::to_string(m_Record.GetDatumId()).c_str()));
    return record;
}

omu_Primitive* brp_DatumInterfaceObj::PointOn() const {
    // MakeRecord hands over a raw pointer, so it goes straight into a unique_ptr. The point is
    // copied out by value before the datum is freed at the end of the method.
    std::unique_ptr<dtu_Datum> record(MakeRecord());
    const gsl_Point p = PointOf(*record);
    return Triple(p.X(), p.Y(), p.Z());
}

// --- kinds

brp_DatumPointIntObj::brp_DatumPointIntObj(const brp_Owner& owner, const gdy_HitRecord& record)
    : brp_DatumInterfaceObj(owner, record) {
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
}
cow_String brp_DatumPointIntObj::PathSuffix() const {
    return cow_String(DatumsSuffix().AsStdString() + (PartOfCsys(Record()) ? ".origin" : ""));
}

brp_DatumAxisIntObj::brp_DatumAxisIntObj(const brp_Owner& owner, const gdy_HitRecord& record)
    : brp_DatumInterfaceObj(owner, record) {
    DescribeType(TypeName(), kNoMethods, kAxisMembers, nullptr, nullptr);
}
brp_DatumAxisIntObj::brp_DatumAxisIntObj(const brp_Owner& owner, const gdy_HitRecord& record, int axis)
    : brp_DatumAxisIntObj(owner, record) {
    // The delegated constructor has already copied the record, so the axis number goes into this
    // object's copy only and the coordinate system it came from keeps its own. Axis(2) on datum 5
    // thus yields an object whose path ends in ".datums[5].axis2".
    MutableRecord().SetCsysAxis(static_cast<gdy_CsysAxisType>(axis));
}
cow_String brp_DatumAxisIntObj::PathSuffix() const {
    std::string text = DatumsSuffix().AsStdString();
    // The axis number counts only on a coordinate system's record. A datum axis of its own keeps
    // the plain ".datums[id]", whatever number its record holds.
    if (PartOfCsys(Record())) text += AxisSuffix(static_cast<int>(Record().GetCsysAxis()));
    return cow_String(text);
}
omu_Primitive* brp_DatumAxisIntObj::Direction() const {
    // The datum made from the record may be a single axis or a whole coordinate system, and both
    // are handled. For the whole system the record's axis number selects the direction.
    std::unique_ptr<dtu_Datum> record(MakeRecord());
    if (const auto* axis = dynamic_cast<const dtu_DatumAxis*>(record.get())) return VectorTriple(axis->Direction());
    if (const auto* csys = dynamic_cast<const dtu_DatumCsys*>(record.get()))
        return VectorTriple(dtf_GetCsysAxis(*csys, Record().GetCsysAxis()));
    return Triple(0.0, 0.0, 0.0);
}

brp_DatumPlaneIntObj::brp_DatumPlaneIntObj(const brp_Owner& owner, const gdy_HitRecord& record)
    : brp_DatumInterfaceObj(owner, record) {
    DescribeType(TypeName(), kNoMethods, kPlaneMembers, nullptr, nullptr);
}
omu_Primitive* brp_DatumPlaneIntObj::Normal() const {
    std::unique_ptr<dtu_Datum> record(MakeRecord());
    if (const auto* plane = dynamic_cast<const dtu_DatumPlane*>(record.get())) return VectorTriple(plane->Normal());
    return Triple(0.0, 0.0, 0.0);
}

// Takes the datum record type itself, unlike the other kinds, so the conversion in the base
// constructor always finds a datum record to copy.
brp_DatumCsysIntObj::brp_DatumCsysIntObj(const brp_Owner& owner, const dtf_HitRecord& record)
    : brp_DatumInterfaceObj(owner, record) {
    DescribeType(TypeName(), kNoMethods, kCsysMembers, nullptr, nullptr);
}
// The point gets this object's record unchanged. Its datum kind stays that of the coordinate
// system, which is what makes the point's path end in ".origin".
omu_Primitive* brp_DatumCsysIntObj::Origin() const { return new brp_DatumPointIntObj(Owner(), Record()); }
omu_Primitive* brp_DatumCsysIntObj::Axis(int axis) const { return new brp_DatumAxisIntObj(Owner(), Record(), axis); }
omu_Primitive* brp_DatumCsysIntObj::CoordSysType() const {
    // The whole system's record, whatever axis the pick named.
    dtf_HitRecord whole = Record();
    // Changes a local copy, so the object's own record and path keep their axis. MakeRecord cannot
    // be used here because it works from the stored record.
    whole.SetCsysAxis(gdy_CSYS_NO_AXIS);
    const ftr_FeatureList* list = brp_OwnerFeatureList(Owner());
    std::unique_ptr<dtu_Datum> record(list ? brp_MakeDatum(*list, whole) : nullptr);
    if (!record) throw omu_IndexErrorException(atr_String(std::to_string(Record().GetDatumId()).c_str()));
    // The datum found under this id may be of another kind, so the cast is tested. The unique_ptr
    // frees the datum when either exception leaves the method.
    const auto* csys = dynamic_cast<const dtu_DatumCsys*>(record.get());
    if (!csys)
        throw nex_TextException(atr_String(("Datum " + std::to_string(Record().GetDatumId()) +
                                            " is not a coordinate system").c_str()));
    return new omu_PrimEnum<dtu_DatumCsysType, 2>(csys->CsysType());
}

// --- repository

brp_DatumDictIntObj::brp_DatumDictIntObj(const omu_Shortcut& path, const brp_Owner& owner, unsigned instanceId)
    : omu_DictIntObjABC<int>(path), m_Owner(owner), m_InstanceId(instanceId) {
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
}
brp_DatumDictIntObj::~brp_DatumDictIntObj() = default;

// Count and keys are both read from the owner's current evaluated representation with the same
// instance id; nothing is cached between calls.
int brp_DatumDictIntObj::EntryCount() const { return brp_NumDatums(brp_OwnerRep(m_Owner), m_InstanceId); }

void brp_DatumDictIntObj::Keys(cow_List<int>& keys) const { brp_GetDatumIds(brp_OwnerRep(m_Owner), m_InstanceId, keys); }

omu_Primitive* brp_DatumDictIntObj::GetItem(const int& key) const {
    if (!HasKey(key)) return nullptr;
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
    const ftr_EvaluatedDatum* store = rep ? ftr_GetEvalDatum(m_InstanceId, *rep) : nullptr;
    if (!store) return nullptr;
    // This datum is made only to learn its kind, so the identity matrix is enough for its
    // placement. It is freed on return, and the new object keeps just the kind, id and instance id
    // in its hit record.
    std::unique_ptr<dtu_Datum> record(
        brp_MakeDatumRecord(*store, static_cast<unsigned>(key), m_InstanceId, gsl_Matrix::Identity(), 0));
    if (!record) return nullptr;
    const dtf_HitRecord hit(record->Type(), static_cast<unsigned>(key), m_InstanceId);
    switch (record->Type()) {
        case dtu_DATUM_POINT: return new brp_DatumPointIntObj(m_Owner, hit);
        case dtu_DATUM_AXIS: return new brp_DatumAxisIntObj(m_Owner, hit);
        case dtu_DATUM_PLANE: return new brp_DatumPlaneIntObj(m_Owner, hit);
        case dtu_DATUM_CSYS: return new brp_DatumCsysIntObj(m_Owner, hit);
        default: return nullptr;
    }
}

std::vector<std::vector<std::string>> brp_DatumDictIntObj::SummaryRows() const {
    std::vector<std::vector<std::string>> rows;
    // Covers every instance in the owner's representation, not only m_InstanceId. An owner that
    // cannot be fetched, or has no feature list or representation, gives an empty table.
    const ftr_PrimaryObject* object = m_Owner.Fetch();
    const ftr_FeatureList* list = object ? object->ConstGetFeatureList() : nullptr;
    if (!list || !brp_OwnerRep(m_Owner)) return rows;
    const ftr_EvaluatedRep& rep = list->ConstEvaluatedRep();
    const std::string model = m_Owner.ModelShortcut().Path();
    for (unsigned t : rep.GetIds()) {
        std::string instance;
        // Id 1000 skips the feature lookup and leaves the instance name empty, so its datums are
        // listed without a prefix. Any other id needs a feature in the list, or the instance is
        // left out.
        if (t != 1000) {
            const ftr_Feature* feature = list->Get(t);
            if (!feature) continue;
            instance = feature->GetName();
        }
        // Datum ids are looked up in the feature list of the instance's part, not in the owner's
        // list, which served for the instance name.
        const ftr_FeatureList* part = object->InstancePartList(t, model);
        if (!part) continue;
        cow_List<int> ids;
        brp_GetDatumIds(&rep, t, ids);
        for (int i = 0; i < ids.Size(); ++i) {
            const ftr_Feature* datum = part->Get(static_cast<unsigned>(ids[i]));
            if (!datum) continue;
            // A feature type other than 29, 31 or 32 keeps the label "Axis".
            const char* kind = "Axis";
            switch (datum->GetFeatureType()) {
                case 29: kind = "Point"; break;
                case 31: kind = "Plane"; break;
                case 32: kind = "Csys"; break;
                default: break;
            }
            // A plane with id 4 named "Base" in instance "Arm" gives the row "4", "Arm.Base",
            // "Plane"; with an empty instance name the second column is just "Base".
            rows.push_back({std::to_string(datum->GetID()),
                            instance.empty() ? datum->GetName() : instance + "." + datum->GetName(), kind});
        }
    }
    return rows;
}

omu_Primitive* brp_DatumDictIntObj::Summary() const { return omu_ReturnPrim(SummaryRows()); }
