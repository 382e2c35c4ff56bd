/*
 * Holds what datum features have in common: the success flag, the page number, the parent ids
 * taken from references, and the upkeep of the evaluated datum stored under the feature's id.
 * Deleting, suppressing or failing a feature goes through RemoveEvaluatedDatum, which finds the
 * part's store by way of PartDatumStore. The accessors at the end hand out a datum feature only
 * while it is neither suppressed nor failed.
 */
#include "dtm/ftr/impl/dtmF_FeatDatum.h"

#include <climits>
#include <vector>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dep/dep_Graph.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_References.h"

namespace {
const cls_FieldHandle kOk(0, "ok");
const cls_FieldHandle kPageNum(1, "pagenum");
}  // namespace

dtmF_FeatDatum::dtmF_FeatDatum(ftr_FeatureList* list, unsigned pageNum) : ftr_Feature(list), m_PageNum(pageNum) {}

dtmF_FeatDatum::dtmF_FeatDatum(const dtmF_FeatDatum& other)
    : ftr_Feature(other), m_Ok(other.m_Ok), m_PageNum(other.m_PageNum), m_Uid(other.m_Uid) {}

dtmF_FeatDatum::dtmF_FeatDatum(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)),
      m_Ok(visitor.Read(kOk, false)),
      m_PageNum(visitor.Read(kPageNum, 0u)),
      m_Uid(visitor.GetUid()) {}

// Unlike the copy constructor, assignment leaves m_Uid alone, so the target keeps its own
// persistent id.
dtmF_FeatDatum& dtmF_FeatDatum::operator=(const dtmF_FeatDatum& other) {
    if (this == &other) return *this;
    ftr_Feature::operator=(other);
    m_PageNum = other.m_PageNum;
    m_Ok = other.m_Ok;
    return *this;
}

dtmF_FeatDatum::~dtmF_FeatDatum() = default;

bool dtmF_FeatDatum::PreDelete(bool allStates, bool keepDatum) {
    if (!keepDatum) RemoveEvaluatedDatum(allStates);
    return true;
}

// The evaluated datum is removed whether the feature is being suppressed or resumed. The edited
// mark is cleared only when the graph gives no next nodes for this feature.
void dtmF_FeatDatum::Suppress(bool suppress) {
    RemoveEvaluatedDatum(true);
    ftr_Feature::Suppress(suppress);
    ftr_FeatureList* list = GetFeatureList();
    if (!list) return;
    dep_Graph& graph = list->GetGraph();
    if (graph.GetNext(GetID()).empty()) graph.GetEditedNodes().Clear(GetID());
}

void dtmF_FeatDatum::UpdateTimeStamps() {
    UpdateTimeStamp(ftr_TS_GEOMETRY, false);
    UpdateTimeStamp(ftr_TS_ATTRIBUTES, false);
}

unsigned dtmF_FeatDatum::GetEditedInstance(bool flag) const { return flag ? static_cast<unsigned>(INT_MAX) : m_PageNum; }

void dtmF_FeatDatum::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    visitor.Write(kOk, m_Ok);
    visitor.Write(kPageNum, m_PageNum);
}

void dtmF_FeatDatum::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<dtmF_FeatDatum>("dtmF_FeatDatum", ClassVersion(), ftr_Feature::TypeId()))
        .AddAttribute(kOk, cls_AttrBool, 1, 0)
        .AddAttribute(kPageNum, cls_AttrUnsigned, 1, 0);
}

void dtmF_FeatDatum::AddDotParents(const gsl_Dot& dot) {
    for (int i = 0; i < dot.NumParentIds(); ++i) AppendParentID(dot.GetParentId(i), true);
}

void dtmF_FeatDatum::AddPlaneParents(const gsl_Plane& plane) {
    for (unsigned id : plane.ParentIds()) AppendParentID(id, true);
}

void dtmF_FeatDatum::AddLineParents(const gsl_StLine& line) {
    for (unsigned id : line.ParentIds()) AppendParentID(id, true);
}

// The feature's own list wins over the argument, which serves only a feature that has no list yet;
// with neither the result is null.
ftr_EvaluatedDatum* dtmF_FeatDatum::PartDatumStore(ftr_FeatureList* list) const {
    ftr_FeatureList* own = GetFeatureList() ? GetFeatureList() : list;
    return own ? ftr_GetEvalDatum(dtmF_kPartInstance, own->GetEvaluatedRep()) : nullptr;
}

// No fallback list is given, so a feature outside a list has nothing removed.
void dtmF_FeatDatum::RemoveEvaluatedDatum(bool allStates) {
    if (ftr_EvaluatedDatum* store = PartDatumStore(nullptr)) store->DeleteDatum(GetID(), allStates);
}

// A failed evaluation also drops the datum, so that no result of an earlier success stays behind.
// The flag is handed back so that a caller can return it directly.
bool dtmF_FeatDatum::SetOutcome(bool ok) {
    m_Ok = ok;
    if (!ok) RemoveEvaluatedDatum(false);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Active datum features

namespace {
// The cast also yields null for a feature of another kind, so callers need just one null test.
const dtmF_FeatDatum* Active(const ftr_Feature* feature) {
    if (!feature || feature->IsSuppressed() || feature->IsFailed()) return nullptr;
    return dynamic_cast<const dtmF_FeatDatum*>(feature);
}
}  // namespace

const dtmF_FeatDatum* ftr_Accessor<dtmF_FeatDatum>::ConstGetActive(const ftr_FeatureList& list, const std::string& name) {
    const unsigned id = list.FindId(name);
    // An id of 0 means that the name was not found.
    return id ? Active(list.Get(id)) : nullptr;
}

const dtmF_FeatDatum* ftr_Accessor<dtmF_FeatDatum>::ConstGetActive(const ftr_FeatureList& list, unsigned id) {
    return Active(list.Get(id));
}
