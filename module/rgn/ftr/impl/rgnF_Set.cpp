/*
 * Implements what all regions share: copying, storage, graph placement and time stamps. The
 * derived class supplies InstanceIds(), and from it come both the edited instances that AddToGraph
 * consults and the instances that StampSetInstances touches. Id 1000 stands for the part itself
 * and gets its own treatment in both paths. The reading constructor, DBWrite and
 * BuildClassMetadata use the same field handles, so a new attribute has to be added to all three.
 */
#include "rgn/ftr/impl/rgnF_Set.h"

#include <vector>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dep/dep_Graph.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/uti/uti_BitSet.h"

namespace {
const cls_FieldHandle kSetTypeBits(0, "_setTypeBits");
const cls_FieldHandle kSpace(1, "_space");
const cls_FieldHandle kInternal(2, "_internal");
const cls_FieldHandle kIsReinforcement(3, "_is_reinforcement");
const cls_FieldHandle kIsWriteable(4, "_is_writeable");
constexpr unsigned kPart = 1000;
}  // namespace

rgnF_Set::rgnF_Set(ftr_FeatureList* list, const std::string& name) : ftr_Feature(list) {
    SetFeatureType(kRegionFeatureType);
    m_Flags = 0;
    // The qualified call runs the base version of SetName, with no virtual dispatch.
    ftr_Feature::SetName(name);
}

rgnF_Set::rgnF_Set(const rgnF_Set& other)
    : ftr_Feature(other),
      m_SetTypeBits(other.m_SetTypeBits),
      m_Space(other.m_Space),
      m_Internal(other.m_Internal),
      m_IsReinforcement(other.m_IsReinforcement),
      m_IsWriteable(other.m_IsWriteable),
      m_OwnUid(other.m_OwnUid) {}

rgnF_Set& rgnF_Set::operator=(const rgnF_Set& other) {
    if (this == &other) return *this;
    ftr_Feature::operator=(other);
    m_SetTypeBits = other.m_SetTypeBits;
    m_Space = other.m_Space;
    m_Internal = other.m_Internal;
    m_IsReinforcement = other.m_IsReinforcement;
    m_IsWriteable = other.m_IsWriteable;
    return *this;
}

rgnF_Set::rgnF_Set(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)),
      m_SetTypeBits(visitor.Read(kSetTypeBits, 0)),
      m_Space(visitor.Read(kSpace, 0)),
      m_Internal(visitor.Read(kInternal, false)),
      m_IsReinforcement(visitor.Read(kIsReinforcement, false)),
      m_IsWriteable(visitor.Read(kIsWriteable, false)),
      m_OwnUid(visitor.GetUid()) {}

rgnF_Set::~rgnF_Set() = default;

void rgnF_Set::UpdateTimeStamps() {
    UpdateTimeStamp(ftr_TS_GEOMETRY, false);
    UpdateTimeStamp(ftr_TS_INSTANCES, false);
}

void rgnF_Set::AddToGraph(dep_Graph& graph) const {
    std::vector<unsigned> parents;
    // Parent numbers start at 1, not 0.
    for (int n = 1; n <= NmrParentIDs(); ++n) parents.push_back(GetNthParentID(n));
    const ftr_FeatureList* list = GetFeatureList();
    // Without a list the type is 0, so the test below still lets the part become a parent.
    const int theoryType = list ? static_cast<int>(list->GetTheory(kPart).GetType()) : 0;
    if (theoryType != bdo_TYPE_ROOT_ASSEMBLY) {
        uti_BitSet edited;
        GetEditedInstances(false, edited);
        // Example: parents 7 and 9 with instance ids {1000, 1003} give the node parents 7, 9,
        // 1000; instance 1003 is not added.
        if (edited.Test(kPart)) parents.push_back(kPart);
    }
    graph.AddNode(GetID(), parents, true);
}

void rgnF_Set::GetEditedInstances(bool flag, uti_BitSet& instances) const {
    if (flag) return;
    const cow_List<int> ids = InstanceIds();
    // Negative ids are dropped before the cast, which would otherwise turn -1 into a huge bit
    // index.
    for (int i = 0; i < ids.Size(); ++i)
        if (ids[i] >= 0) instances.Set(static_cast<unsigned>(ids[i]));
}

bool rgnF_Set::IsNonConformNodes() const {
    // Example: bits 4 or 12 qualify, while 6 does not because the region also holds elements.
    return (m_SetTypeBits & rgnF_NODES) != 0 && (m_SetTypeBits & (rgnF_GEOMETRY | rgnF_ELEMENTS)) == 0;
}

void rgnF_Set::StampSetInstances() const {
    ftr_FeatureList* list = GetFeatureList();
    if (!list) return;
    const cow_List<int> ids = InstanceIds();
    for (int i = 0; i < ids.Size(); ++i) {
        // The sign test must come first, since the lookup takes an unsigned id. The part is
        // skipped because it is not an instance.
        if (ids[i] < 0 || static_cast<unsigned>(ids[i]) == kPart) continue;
        ftr_Feature* instance = list->Get(static_cast<unsigned>(ids[i]));
        if (!instance) continue;
        instance->UpdateInstanceTimeStamp(ftr_TS_INSTANCES);
        instance->UpdateInstanceTimeStamp(ftr_TS_GEOMETRY);
    }
}

void rgnF_Set::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The block ends the base visitor's life before the region's own attributes are written.
        cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    visitor.Write(kSetTypeBits, m_SetTypeBits);
    visitor.Write(kSpace, m_Space);
    visitor.Write(kInternal, m_Internal);
    visitor.Write(kIsReinforcement, m_IsReinforcement);
    visitor.Write(kIsWriteable, m_IsWriteable);
}

void rgnF_Set::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The abstract adapter is needed because the class has pure virtual methods and cannot be
    // instantiated.
    registrar.AddClassMD(new cls_AbsTypeAdapter<rgnF_Set>("rgnF_Set", ClassVersion(), ftr_Feature::TypeId()))
        .AddAttribute(kSetTypeBits, cls_AttrInt, 1, 0)
        .AddAttribute(kSpace, cls_AttrInt, 1, 0)
        .AddAttribute(kInternal, cls_AttrBool, 1, 0)
        .AddAttribute(kIsReinforcement, cls_AttrBool, 1, 0)
        .AddAttribute(kIsWriteable, cls_AttrBool, 1, 0);
}

void rgnF_UpdateSpaceForInstance(const ftr_FeatureList* list, int& space) {
    if (!list) return;
    const struct {
        bdo_Space space;
        int bit;
    } kSpaces[] = {{bdo_SPACE_THREE_D, 1}, {bdo_SPACE_TWO_D_PLANAR, 2}, {bdo_SPACE_AXISYMMETRIC, 4}};
    for (const auto& s : kSpaces) {
        uti_BitSet instances;
        // The first match ends the search, so at most one bit is added per call. Example: a mask
        // of 4 and a list with both planar and axisymmetric spaces gives 4 | 2 = 6.
        if (list->ContainsSpace(s.space, instances)) {
            space |= s.bit;
            return;
        }
    }
}
