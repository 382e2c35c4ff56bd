/*
 * Shows scripts the reference points of a part or instance as a dictionary, whose items are
 * objects holding an owner and a hit record. The repository keeps no points itself: counts, keys
 * and searches look the model up again from the owner and instance id on each call. Items are new
 * objects built from an id, whether reached by key or by coordinates.
 */
#include "brp/impl/brp_RefPtIntObj.h"

#include <string>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

const omu_MethodTableEntry kNoMethods[] = {{nullptr, nullptr}};
const omu_MemberTableEntry kNoMembers[] = {{nullptr, nullptr, nullptr}};
// The downcast holds only because this table is given to brp_RefPtDictIntObj alone.
omu_Primitive* FindAt(omu_InterfaceObj& o, omu_Arguments& a) { return static_cast<brp_RefPtDictIntObj&>(o).FindAt(a); }
const omu_MethodTableEntry kRepositoryMethods[] = {{"findAt", &FindAt}, {nullptr, nullptr}};

}  // namespace

brp_RefPtIntObj::brp_RefPtIntObj(const brp_Owner& owner, const brp_RefHitRecord& hit) : m_Owner(owner), m_Hit(hit) {
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
}
brp_RefPtIntObj::~brp_RefPtIntObj() = default;

cow_String brp_RefPtIntObj::PathSuffix() const {
    std::string text("[");
    text.append(std::to_string(m_Hit.FeatureId())).push_back(']');
    return cow_String(text);
}

cow_String brp_RefPtIntObj::FullRepr() const {
    return cow_String(std::string(brp_OwnerPath(m_Owner, m_Hit.InstanceId()).CStr()) + ".referencePoints" +
                      PathSuffix().CStr());
}

brp_RefPtDictIntObj::brp_RefPtDictIntObj(const omu_Shortcut& path, const brp_Owner& owner, unsigned instanceId)
    : omu_DictIntObjABC<int>(path), m_Owner(owner), m_InstanceId(instanceId) {
    DescribeType(TypeName(), kRepositoryMethods, kNoMembers, nullptr, nullptr);
    DoNotJournal("findAt");
}
brp_RefPtDictIntObj::~brp_RefPtDictIntObj() = default;

const gml_GeometricModel* brp_RefPtDictIntObj::Model() const { return brp_ConstGetGM(brp_OwnerRep(m_Owner), m_InstanceId); }

int brp_RefPtDictIntObj::EntryCount() const {
    const gml_GeometricModel* model = Model();
    return model ? model->NmrRefPoints() : 0;
}

void brp_RefPtDictIntObj::Keys(cow_List<int>& keys) const {
    // Emptied first, so that without a model the caller gets no keys instead of its old contents.
    keys = cow_List<int>();
    if (const gml_GeometricModel* model = Model()) model->GetRefPointsIds(keys);
}

omu_Primitive* brp_RefPtDictIntObj::GetItem(const int& key) const {
    if (!HasKey(key)) return nullptr;
    // No pick lies behind this record, hence depth 0. Equality ignores depth, so it still equals a
    // picked record of the same point and instance.
    return new brp_RefPtIntObj(m_Owner, brp_RefHitRecord(key, static_cast<int>(m_InstanceId), 0.0f));
}

omu_Primitive* brp_RefPtDictIntObj::FindAt(omu_Arguments& args) const {
    args.Begin("findAt");
    const omu_PrimTuple* coordinates = nullptr;
    args.Get("coordinates", coordinates);
    args.End();
    double xyz[3];
    coordinates->Begin();
    // The numbers are read in order and End() must then confirm that none is left: (1, 2) fails at
    // the third Get, (1, 2, 3, 4) at End().
    if (!(coordinates->Get(xyz[0]) && coordinates->Get(xyz[1]) && coordinates->Get(xyz[2]) && coordinates->End()))
        throw omu_ValueErrorException(atr_String("findAt: coordinates should be a tuple of three numbers"));
    const gml_GeometricModel* model = Model();
    if (!model) return new omu_PrimNone;
    gsl_Point p(xyz[0], xyz[1], xyz[2]);
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
    // The model's points are fetched below with the identity matrix, in the part's frame, so the
    // searched point is taken there too. With an instance moved by (10, 0, 0), (11, 2, 3) becomes
    // (1, 2, 3).
    p.Transform(rep->GetTransform(m_InstanceId).InverseRigidTransform());
    cls_xo1DArrayList<gsl_Point> points;
    omu_Varray<int> ids;
    model->GetRefPoints(gsl_Matrix::Identity(), points, ids);
    // Points and ids are parallel arrays; the loop stops at the shorter, and the first match wins.
    for (std::size_t i = 0; i < points.Count() && static_cast<int>(i) < ids.length(); ++i)
        if (points.Items()[i] == p)
            return new brp_RefPtIntObj(m_Owner, brp_RefHitRecord(ids[static_cast<int>(i)], static_cast<int>(m_InstanceId), 0.0f));
    return new omu_PrimNone;
}
