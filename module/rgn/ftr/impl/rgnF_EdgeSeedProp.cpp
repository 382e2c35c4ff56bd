/*
 * Attaches a seed record to edges and corrects the ratio of biased seeds on edges whose sense has
 * turned. Regenerate drops the shared set of reversed edges, RecoverGC adds to it while it finds
 * edges, and AttachAttribute reads it through IsFlipped, so an edge must be recovered before its
 * attribute is attached. The set is static and shared by all controls of this class; its keys do
 * not name the control, which is why each regeneration has to start without the old entries. The
 * remaining code stores and reads the seed field by field.
 */
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListDouble.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_PrimEnums.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ControlRecords.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {

// Reading, writing and the class metadata all go through these handles, which keeps the three in
// step; a changed name would no longer match records already stored.
const cls_FieldHandle kStatus(0, "_seed_ctrls_seedStatus");
const cls_FieldHandle kType(1, "_seed_ctrls_seedType");
const cls_FieldHandle kCreator(2, "_seed_ctrls_seedCreator");
const cls_FieldHandle kNumElems(3, "_seed_ctrls_numElems");
const cls_FieldHandle kSize(4, "_seed_ctrls_approxElemSz");
const cls_FieldHandle kRatio(5, "_seed_ctrls_lfRatio");
const cls_FieldHandle kPositions(6, "_seed_ctrls_explPosns_values");

// The edges found reversed by the current edge-seed regeneration, as {instance id, component
// index}; made on first need, dropped when the next edge-seed regeneration starts.
std::unique_ptr<std::set<std::pair<int, int>>>& FlippedEdges() {
    static std::unique_ptr<std::set<std::pair<int, int>>> flipped;
    return flipped;
}

cax_SeedControls ReadSeed(const cls_ReadVisitor& visitor, const cls_xp1DArrayListDouble& positions) {
    // The three enumerations are stored by name and looked up again here, while absent numeric
    // fields simply read as 0.
    const cax_SeedStatus status = cax_SeedStatus_Enum(visitor.Read(kStatus, cow_String("0"))).Get();
    const cax_SeedType type = cax_SeedType_Enum(visitor.Read(kType, cow_String("0"))).Get();
    const cax_SeedCreator creator = cax_SeedCreator_Enum(visitor.Read(kCreator, cow_String("0"))).Get();
    const int numElems = visitor.Read(kNumElems, 0);
    const double size = visitor.Read(kSize, 0.0);
    const double ratio = visitor.Read(kRatio, 0.0);
    return gml_makeSeedControls(status, type, creator, numElems, size, ratio, positions);
}

}  // namespace

rgnF_EdgeSeedProp::rgnF_EdgeSeedProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                     const cax_SeedControls& seed, cax_MigrationType split, cax_MigrationType merge,
                                     cax_PropertyKind kind, unsigned dominance)
    : rgnF_Property(list, components, split, merge, kind, dominance, false), m_Seed(seed) {}

rgnF_EdgeSeedProp::rgnF_EdgeSeedProp(const rgnF_EdgeSeedProp& other)
    : rgnF_Property(other), m_Seed(other.m_Seed), m_OwnUid(other.m_OwnUid) {}

rgnF_EdgeSeedProp& rgnF_EdgeSeedProp::operator=(const rgnF_EdgeSeedProp& other) {
    // Self-assignment stops here; otherwise the seed follows the base data and both uids of the
    // target are kept.
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_Seed = other.m_Seed;
    return *this;
}

rgnF_EdgeSeedProp::rgnF_EdgeSeedProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    // The list is read, if present, mainly for its uid, which goes to m_PositionsUid so that a
    // later write can use it again.
    cls_xp1DArrayListDouble positions;
    if (visitor.Has(kPositions))
        positions = cls_xp1DArrayListDouble(cls_ReadVisitor(visitor, kPositions), &m_PositionsUid);
    // Assigned, not copy-built: the assignment leaves the control without positions.
    m_Seed = ReadSeed(visitor, positions);
}

rgnF_EdgeSeedProp::~rgnF_EdgeSeedProp() = default;

bool rgnF_EdgeSeedProp::Regenerate(ftr_FeatureList* list, bool force) {
    // This must come before the base regeneration: an entry left from an earlier run would invert
    // the ratio of an edge that is no longer reversed.
    FlippedEdges().reset();
    return rgnF_Property::Regenerate(list, force);
}

bool rgnF_EdgeSeedProp::IsFlipped(int instanceId, int componentIndex) {
    const auto& flipped = FlippedEdges();
    // Before any reversed edge is noted there is no set at all, which counts as not flipped.
    return flipped && flipped->count({instanceId, componentIndex}) != 0;
}

gml_GeometricComponent* rgnF_EdgeSeedProp::RecoverGC(geu_GeomDescriptor* descriptor,
                                                     const gml_GeometricModel* model) const {
    if (!descriptor || !model) return nullptr;
    // Only a biased seed depends on the edge's direction, so other seeds use the base recovery.
    // The exact type check also makes the cast to geu_EdgeDescriptor below valid.
    if (m_Seed.GetSeedType() != SEED_BIASED || descriptor->DynTypeId() != geu_EdgeDescriptor::TypeId())
        return rgnF_Property::RecoverGC(descriptor, model);
    bool flipped = false;
    gml_CoedgeGI* edge =
        static_cast<geu_EdgeDescriptor*>(descriptor)->FindEdgeUnique(model, flipped, true, IsLockedRecovery());
    // The edge can be null, and its index is needed for the key. The set ignores duplicates, so an
    // edge recovered twice is still inverted just once.
    if (flipped && edge) {
        auto& set = FlippedEdges();
        if (!set) set = std::make_unique<std::set<std::pair<int, int>>>();
        // The key must match what AttachAttribute asks for: the part instance and the component
        // index, in that order.
        set->emplace(static_cast<int>(descriptor->PartInst()), edge->GetGCIndex());
    }
    return edge;
}

bool rgnF_EdgeSeedProp::AttachAttribute(gml_GeometricComponent* component, int instanceId) {
    if (!component) return false;
    // The attribute carries this control's feature id in a one-element array, which has to be
    // cleared after the kernel call.
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    // The inversion works on a local copy, so m_Seed keeps its ratio and repeated regenerations do
    // not flip it back and forth.
    cax_SeedControls seed(m_Seed);
    // A ratio of 4 becomes 0.25 on a reversed edge; a ratio of 0 is passed on unchanged, since it
    // has no inverse.
    if (seed.GetSeedType() == SEED_BIASED && IsFlipped(instanceId, component->GetGCIndex()) && seed.m_lfRatio != 0.0)
        seed.m_lfRatio = 1.0 / seed.m_lfRatio;
    const int status = cax_EdgeSeedPropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                                     static_cast<int>(DominanceLevel()), &seed);
    cax_ClearIntArray(&ids);
    return cax_ConvertStatus(status);
}

void rgnF_EdgeSeedProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The inner scope ends the base visitor's life before this class's own fields are written.
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    visitor.Write(kStatus, cax_SeedStatus_Enum(m_Seed.GetSeedStatus()).AsString());
    visitor.Write(kType, cax_SeedType_Enum(m_Seed.GetSeedType()).AsString());
    visitor.Write(kCreator, cax_SeedCreator_Enum(m_Seed.GetSeedCreator()).AsString());
    visitor.Write(kNumElems, m_Seed.GetNumElems());
    visitor.Write(kSize, m_Seed.GetApproxElemSz());
    visitor.Write(kRatio, m_Seed.GetLFRatio());
    // The control holds no positions: the list is always written empty.
    cls_WriteVisitor list(visitor, kPositions);
    // The uid read with the record goes out again, so the empty list keeps its identity.
    cls_xp1DArrayListDouble(std::vector<double>(), m_PositionsUid).DBWrite(list);
}

void rgnF_EdgeSeedProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(
            new cls_TypeAdapter<rgnF_EdgeSeedProp>("rgnF_EdgeSeedProp", ClassVersion(), rgnF_Property::TypeId()))
        .AddAttribute(kStatus, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kType, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kCreator, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kNumElems, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kSize, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kRatio, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kPositions, cls_AttrObject, cls_ListTypeId, cls_CollDoubleList);
}
