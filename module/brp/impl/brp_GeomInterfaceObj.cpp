/*
 * Resolves a scripting geometry object's owner and hit record to live model data, and writes the
 * values and paths that scripts see. Queries go from the owner shortcut to its feature list, then
 * to the evaluated representation, and from there to the model or component; a missing link ends
 * in Gone, which throws. Coordinates pass through one rounding helper, so tuples and findAt paths
 * show the same digits. The free functions at the top serve the class below and are declared in
 * the header for other scripting objects.
 */
#include "brp/impl/brp_GeomInterfaceObj.h"

#include <string>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {

// The getter casts without a check, so this table may only be attached to objects derived from
// brp_GeomInterfaceObj. The row of nulls ends the table.
const omu_MemberTableEntry kGeomMembers[] = {
    {"instanceName", [](const omu_InterfaceObj& o) { return static_cast<const brp_GeomInterfaceObj&>(o).GetInstanceName(); },
     nullptr},
    {nullptr, nullptr, nullptr}};
const omu_MethodTableEntry kNoMethods[] = {{nullptr, nullptr}};

}  // namespace

std::string brp_QuotedName(const std::string& name) {
    std::string out("[");
    out.append(omu_PrimString::Quote(name));
    out.push_back(']');
    return out;
}

const ftr_FeatureList* brp_OwnerFeatureList(const brp_Owner& owner) {
    const ftr_PrimaryObject* object = owner.Fetch();
    return object ? object->ConstGetFeatureList() : nullptr;
}

const ftr_EvaluatedRep* brp_OwnerRep(const brp_Owner& owner) {
    const ftr_FeatureList* list = brp_OwnerFeatureList(owner);
    return list ? &list->ConstEvaluatedRep() : nullptr;
}

cow_String brp_OwnerPath(const brp_Owner& owner, unsigned instanceId) {
    const ftr_PrimaryObject* object = owner.Fetch();
    // An owner other than the root assembly uses its own path, whatever the instance id is.
    if (!object || object->Kind() != ftr_PrimaryObject::kRootAssemblyKind) return cow_String(owner.Path());
    std::string path = owner.ModelShortcut().Path() + ".rootAssembly";
    // Id 1000 stands for the owner itself, so its path stops at ".rootAssembly"; another id adds
    // ".instances[...]" with the quoted name.
    if (instanceId != 1000) {
        const ftr_FeatureList* list = object->ConstGetFeatureList();
        path += ".instances" + brp_QuotedName(list ? ftr_Accessor<ftr_Feature>::GetName(*list, instanceId) : "");
    }
    return cow_String(path);
}

omu_Primitive* brp_ScriptNumber(double value) {
    // Rounding goes through text and back, so the float handed to a script is the one its printed
    // digits read as.
    const std::string text = brp_FormatData::Get().FormatDigits(value);
    try {
        return new omu_PrimFloat(std::stod(text));
    } catch (const std::exception&) {
        return new omu_PrimFloat(value);  // a text stod cannot read (not finite): the value itself
    }
}

omu_PrimTuple* brp_PointTuple(const gsl_Point& p) {
    auto* t = new omu_PrimTuple(3);
    t->Set(0, brp_ScriptNumber(p.X()));
    t->Set(1, brp_ScriptNumber(p.Y()));
    t->Set(2, brp_ScriptNumber(p.Z()));
    return t;
}

// The components are rounded as they come and not normalised, so the vector has to have unit
// length already.
omu_PrimTuple* brp_UnitTuple(const gsl_Vector& v) {
    auto* t = new omu_PrimTuple(3);
    t->Set(0, brp_ScriptNumber(v.GetX()));
    t->Set(1, brp_ScriptNumber(v.GetY()));
    t->Set(2, brp_ScriptNumber(v.GetZ()));
    return t;
}

omu_PrimTuple* brp_IndexTuple(const omi_BlkBitVect& bits) {
    auto* t = new omu_PrimTuple(0);
    for (int b = bits.First(); b >= 0; b = bits.Next(b))
        if (b > 0) t->Append(new omu_PrimInt(b - 1));
    return t;
}

brp_HitRecord brp_MakeSeqHit(brp_HitRecord::brp_CType kind, int instanceId, int index, bool ignored, int side) {
    gdy_CompositeHitCTX context;
    context.hitRecKind = gdy_HITREC_GEOMETRY;
    context.compHitCode = brp_HitRecord::CodeOfType(kind);
    context.instanceId = static_cast<unsigned>(instanceId);
    context.side = side;
    context.softVirtualTopology = ignored;
    // Sequence indices are 0-based and hit records 1-based, so index 4 names entity 5;
    // brp_GeomInterfaceObj::Index takes the 1 off again. Depth and point are placeholders, as
    // nothing was picked.
    return brp_HitRecord(context, static_cast<unsigned>(index + 1), 0.0f, g3d_Point());
}

brp_GeomInterfaceObj::brp_GeomInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : m_Owner(owner), m_Hit(hit) {
    // TypeName is static, so this registers "Geom" even while a derived object is being built; a
    // derived class has to describe itself again in its own constructor.
    DescribeType(TypeName(), kNoMethods, kGeomMembers, nullptr, nullptr);
}

// Having a point is what lets DefaultSuffix choose the coordinate form.
brp_GeomInterfaceObj::brp_GeomInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point)
    : m_Owner(owner), m_Hit(hit), m_Point(point), m_HasPoint(true) {
    DescribeType(TypeName(), kNoMethods, kGeomMembers, nullptr, nullptr);
}

brp_GeomInterfaceObj::~brp_GeomInterfaceObj() = default;

bool brp_GeomInterfaceObj::operator==(const omu_Primitive& other) const {
    const auto* g = dynamic_cast<const brp_GeomInterfaceObj*>(&other);
    // Only the hit records are compared; the owner and the stored point play no part.
    return g && g->m_Hit == m_Hit;
}

omu_Primitive* brp_GeomInterfaceObj::GetInstanceName() const {
    const ftr_FeatureList* list = brp_OwnerFeatureList(m_Owner);
    // Id 1000 is tested before the lookup, so the part itself gives None without searching the
    // list.
    const ftr_Feature* feature = list && InstanceId() != 1000 ? list->Get(InstanceId()) : nullptr;
    if (!feature) return new omu_PrimNone;
    return new omu_PrimString(feature->GetName());
}

gsl_Matrix brp_GeomInterfaceObj::Placement() const {
    const ftr_EvaluatedRep* rep = Rep();
    return rep ? rep->GetTransform(InstanceId()) : gsl_Matrix::Identity();
}

void brp_GeomInterfaceObj::Gone() const {
    // Uses the record's own 1-based number, not the 0-based Index() of this class.
    throw omu_IndexErrorException(atr_String(std::to_string(m_Hit.Index()).c_str()));
}

const gml_GeometricModel& brp_GeomInterfaceObj::Model() const {
    const gml_GeometricModel* model = brp_ConstGetGM(Rep(), InstanceId());
    // Gone does not return, so the dereference below is reached only with a model.
    if (!model) Gone();
    return *model;
}

const gml_GeometricComponent& brp_GeomInterfaceObj::Component() const {
    const ftr_EvaluatedRep* rep = Rep();
    const gml_GeometricComponent* component = rep ? brp_GetGC(*rep, m_Hit) : nullptr;
    if (!component) Gone();
    return *component;
}

omu_Primitive* brp_GeomInterfaceObj::PointOn() const {
    gsl_Point p = Component().GetArbitraryPointIn();
    // The component's point is in the instance's frame; the placement moves it into the owner's.
    p.Transform(Placement());
    auto* out = new omu_PrimTuple(1);
    out->Set(0, brp_PointTuple(p));
    return out;
}

omu_Primitive* brp_GeomInterfaceObj::IndexNumber() const { return new omu_PrimInt(Index()); }

cow_String brp_GeomInterfaceObj::DefaultSuffix() const {
    // The index form is used when either condition holds: no point was given, or the journal
    // option is not 0. Index 4 then gives "[4]".
    if (!m_HasPoint || sesC_JournalOptions::GetRecoverGeometry() != 0) {
        std::string text("[");
        text.append(std::to_string(Index()));
        text.push_back(']');
        return cow_String(text);
    }
    // The point is wrapped in a one-element tuple because the tuple's text brings its own
    // parentheses, which serve as the call's brackets after ".findAt".
    omu_PrimTuple outer(1);
    outer.Set(0, brp_PointTuple(m_Point));
    return cow_String(std::string(".findAt") + outer.AsString().CStr());
}
