/*
 * Builds a geometry set from picked hit records or from components and answers questions about its
 * members. Each member is kept as a descriptor in a list for its kind, beside per-kind lists of
 * exclusion flags and captured components. Hits and components both end in NoteInstance, which
 * records the parent features and instances the set depends on. Names are matched against the
 * member counts, so they are taken after the members are in. The wire and attachment queries
 * locate the members afresh from their descriptors and do not use the captured components.
 */
#include "rgn/ftr/impl/rgnF_GeomSet.h"

#include <algorithm>
#include <set>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_HitRecord.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_IgnoredEdgeDscr.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_SetMarks.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// Instance id of the part's own geometry. Other ids are treated as features that the set depends
// on.
constexpr unsigned kPart = 1000;

// Deep copies that keep the descriptor's own class (softened entities have classes of their own).
std::unique_ptr<geu_VtxDescriptor> Clone(const geu_VtxDescriptor* d) {
    if (!d) return nullptr;
    // The type test is exact, so a descriptor of any other derived class would be copied as a
    // plain geu_VtxDescriptor.
    if (d->DynTypeId() == geu_IgnoredVtxDscr::TypeId()) return std::make_unique<geu_IgnoredVtxDscr>(d);
    return std::make_unique<geu_VtxDescriptor>(d);
}
std::unique_ptr<geu_EdgeDescriptor> Clone(const geu_EdgeDescriptor* d) {
    if (!d) return nullptr;
    if (d->DynTypeId() == geu_IgnoredEdgeDscr::TypeId()) return std::make_unique<geu_IgnoredEdgeDscr>(d);
    return std::make_unique<geu_EdgeDescriptor>(d);
}
std::unique_ptr<geu_FaceDescriptor> Clone(const geu_FaceDescriptor* d) {
    return d ? std::make_unique<geu_FaceDescriptor>(d) : nullptr;
}
std::unique_ptr<geu_CellDescriptor> Clone(const geu_CellDescriptor* d) {
    return d ? std::make_unique<geu_CellDescriptor>(d) : nullptr;
}
std::unique_ptr<geu_FeatureDescriptor> Clone(const geu_FeatureDescriptor* d) {
    return d ? std::make_unique<geu_FeatureDescriptor>(*d) : nullptr;
}
// A null entry is copied as null and not dropped, which keeps positions in step with the exclusion
// flags and the name keys. The Clone overload is picked by the descriptor type.
template <class T>
std::vector<std::unique_ptr<T>> CloneAll(const std::vector<std::unique_ptr<T>>& from) {
    std::vector<std::unique_ptr<T>> out;
    out.reserve(from.size());
    for (const auto& d : from) out.push_back(Clone(d.get()));
    return out;
}

// A null array counts as empty, so a caller can pass null for the kinds it does not have.
int Length(const rgnF_HitArray* hits) { return hits ? hits->length() : 0; }

}  // namespace

// --- construction

rgnF_GeomSet::rgnF_GeomSet(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                           const rgnF_HitArray* faces, const rgnF_HitArray* cells, const rgnF_HitArray* refPoints,
                           const std::string& name, cax_MigrationType split, cax_MigrationType merge, int extraBits,
                           const rgnF_NameMap& names)
    : rgnF_Set(list, name), m_HowToSplit(split), m_HowToMerge(merge) {
    m_SetTypeBits |= rgnF_GEOMETRY | extraBits;
    const ftr_EvaluatedRep* rep = list ? &list->ConstEvaluatedRep() : nullptr;
    const bool connector = ConnectorRule();
    rgnF_UpdateSpaceForInstance(list, m_Space);
    for (int i = 0; i < Length(cells); ++i) AddHit(rep, cells->at(i), CELLS, connector, true);
    for (int i = 0; i < Length(faces); ++i) AddHit(rep, faces->at(i), FACES, connector, true);
    for (int i = 0; i < Length(edges); ++i) AddHit(rep, edges->at(i), EDGES, connector, true);
    for (int i = 0; i < Length(vertices); ++i) AddHit(rep, vertices->at(i), VERTICES, connector, true);
    for (int i = 0; i < Length(refPoints); ++i) {
        // The array holds untyped pointers, and dynamic_cast cannot start from void*, so the
        // record is first cast to the gdy_HitRecord base. Entries that are not reference point
        // records are skipped.
        const auto* hit = dynamic_cast<const brp_RefHitRecord*>(static_cast<const gdy_HitRecord*>(refPoints->at(i)));
        if (!hit) continue;
        // No component is at hand for a reference point, so only an instance other than 1000 adds
        // a parent here.
        NoteInstance(hit->InstanceId(), nullptr, false);
        m_RefPoints.push_back(std::make_unique<geu_FeatureDescriptor>(static_cast<int>(hit->FeatureId()),
                                                                      static_cast<int>(hit->InstanceId())));
    }
    // Must follow the loops above, since the map is checked against the final face and edge
    // counts.
    TakeNames(names);
}

rgnF_GeomSet::rgnF_GeomSet(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                           cax_MigrationType split, cax_MigrationType merge, bool lowerDim, int extraBits,
                           const rgnF_NameMap& names, bool ignored)
    : rgnF_Set(list, std::string()), m_HowToSplit(split), m_HowToMerge(merge) {
    m_SetTypeBits |= rgnF_GEOMETRY | extraBits;
    const bool connector = ConnectorRule();
    rgnF_UpdateSpaceForInstance(list, m_Space);
    for (int i = 0; i < components.Size(); ++i) AddComponent(components[i], lowerDim, ignored, connector);
    // Names are dropped for an ignored set, which holds only edges and vertices.
    if (!ignored) TakeNames(names);
}

// The copy takes over m_OwnUid. CopyContents leaves that field out, so assignment does not change
// the target's value.
rgnF_GeomSet::rgnF_GeomSet(const rgnF_GeomSet& other) : rgnF_Set(other), m_OwnUid(other.m_OwnUid) {
    CopyContents(other);
}

rgnF_GeomSet& rgnF_GeomSet::operator=(const rgnF_GeomSet& other) {
    // Without this test, self-assignment would clear the very lists that CopyContents is about to
    // read.
    if (this == &other) return *this;
    ClearContents();
    rgnF_Set::operator=(other);
    CopyContents(other);
    return *this;
}

rgnF_GeomSet::~rgnF_GeomSet() = default;

// Clones the descriptors, so the two sets share none. The copy starts with no captured components
// and with m_Regenerating false, whatever the state of the source.
void rgnF_GeomSet::CopyContents(const rgnF_GeomSet& other) {
    m_Vertices = CloneAll(other.m_Vertices);
    m_Edges = CloneAll(other.m_Edges);
    m_Faces = CloneAll(other.m_Faces);
    m_Cells = CloneAll(other.m_Cells);
    m_RefPoints = CloneAll(other.m_RefPoints);
    m_Excluded = other.m_Excluded;
    m_Names = other.m_Names;
    m_HowToSplit = other.m_HowToSplit;
    m_HowToMerge = other.m_HowToMerge;
    m_IsBodySet = other.m_IsBodySet;
    m_IsMapped = other.m_IsMapped;
    m_InstanceSet = other.m_InstanceSet;
    m_LockedRecovery = other.m_LockedRecovery;
    m_Regenerating = false;
    for (auto& captured : m_Captured) captured.clear();
}

// Empties the member lists and the names but leaves the migration types, the body and mapped flags
// and m_InstanceSet as they are; in assignment CopyContents overwrites those afterwards.
void rgnF_GeomSet::ClearContents() {
    m_Vertices.clear();
    m_Edges.clear();
    m_Faces.clear();
    m_Cells.clear();
    m_RefPoints.clear();
    for (auto& flags : m_Excluded) flags.clear();
    for (auto& captured : m_Captured) captured.clear();
    m_Names.Clear();
}

// True when the list's theory for id 1000 is a root assembly; false without a list. The callers
// work it out once and pass it along for each member.
bool rgnF_GeomSet::ConnectorRule() const {
    const ftr_FeatureList* list = GetFeatureList();
    return list && static_cast<int>(list->GetTheory(kPart).GetType()) == bdo_TYPE_ROOT_ASSEMBLY;
}

// A member on instance 1003 makes feature 1003 a parent and sets bit 1003. A member of the part's
// own geometry adds a parent only under the connector rule, namely the feature whose id GetModOpId
// returns, and sets no bit.
void rgnF_GeomSet::NoteInstance(unsigned instanceId, const gml_GeometricComponent* component, bool connectorRule) {
    if (instanceId != kPart) {
        AppendParentID(instanceId, true);
        m_InstanceSet.Set(static_cast<int>(instanceId));
    } else if (connectorRule && component) {
        AppendParentID(static_cast<unsigned>(component->GetModOpId()), true);
    }
}

// Looks up the component for a hit, stores a descriptor and notes the instance. A record that is
// not a brp_HitRecord is skipped before anything is stored, so the lists stay in step.
void rgnF_GeomSet::AddHit(const ftr_EvaluatedRep* rep, const void* record, Kind kind, bool connectorRule,
                          bool capture) {
    const auto* hit = dynamic_cast<const brp_HitRecord*>(static_cast<const gdy_HitRecord*>(record));
    if (!hit) return;
    const unsigned instance = hit->InstanceId();
    const gml_GeometricComponent* component = nullptr;
    switch (kind) {
        case CELLS: {
            const gml_CellGI* cell = brp_GetCellGI(rep, *hit);
            component = cell;
            m_Cells.push_back(std::make_unique<geu_CellDescriptor>(gml_BaseIGC<gml_CellGI>(instance, cell), false));
            break;
        }
        case FACES: {
            const gml_FaceGI* face = brp_GetFaceGI(rep, *hit);
            component = face;
            m_Faces.push_back(std::make_unique<geu_FaceDescriptor>(gml_BaseIGC<gml_FaceGI>(instance, face), false));
            break;
        }
        case EDGES: {
            const gml_CoedgeGI* coedge = brp_GetCoedgeGI(rep, *hit);
            component = coedge;
            m_Edges.push_back(
                std::make_unique<geu_EdgeDescriptor>(gml_BaseIGC<gml_CoedgeGI>(instance, coedge), false));
            break;
        }
        case VERTICES: {
            const gml_VertexGI* vertex = brp_GetVertexGI(rep, *hit);
            component = vertex;
            m_Vertices.push_back(std::make_unique<geu_VtxDescriptor>(gml_BaseIGC<gml_VertexGI>(instance, vertex)));
            break;
        }
    }
    NoteInstance(instance, component, connectorRule);
    // One entry is added per descriptor even when the lookup gave null, so captured positions
    // match those of the descriptors.
    if (capture) m_Captured[kind].push_back(component);
    // One flag per vertex, edge or face, 0 included, keeps the flag at its member's index. Cells
    // get no flag.
    if (kind != CELLS) m_Excluded[kind].push_back(hit->ExcludedLowerDimEntity() ? 1 : 0);
}

// Works from a component that is already known, so no lookup is needed. It adds no exclusion flag,
// which leaves the flag lists shorter than the descriptor lists; ExclusionFlag reads the gap as 0
// and AppendRecords pads it.
void rgnF_GeomSet::AddComponent(const gml_InstanceGC& gc, bool lowerDim, bool ignored, bool connectorRule) {
    const gml_GeometricComponent* component = gc.Component();
    if (!component) return;
    const unsigned instance = gc.InstanceId();
    const gml_CompType type = component->CompType();
    // An ignored set takes only edges and vertices. Leaving here also keeps the skipped
    // component's instance from becoming a parent.
    if (ignored && type != COEDGE_TYPE && type != VERTEX_TYPE) return;
    switch (type) {
        case CELL_TYPE:
            m_Cells.push_back(std::make_unique<geu_CellDescriptor>(static_cast<const gml_CellGI*>(component), instance, false));
            m_Captured[CELLS].push_back(component);
            break;
        case FACE_TYPE:
            m_Faces.push_back(std::make_unique<geu_FaceDescriptor>(static_cast<const gml_FaceGI*>(component), instance, false));
            m_Captured[FACES].push_back(component);
            break;
        // The lowerDim argument matters only for edges that are not ignored; the other kinds do
        // not use it.
        case COEDGE_TYPE: {
            const auto* coedge = static_cast<const gml_CoedgeGI*>(component);
            if (ignored)
                m_Edges.push_back(std::make_unique<geu_IgnoredEdgeDscr>(coedge, instance, true));
            else
                m_Edges.push_back(std::make_unique<geu_EdgeDescriptor>(coedge, instance, lowerDim));
            m_Captured[EDGES].push_back(component);
            break;
        }
        case VERTEX_TYPE: {
            const auto* vertex = static_cast<const gml_VertexGI*>(component);
            if (ignored)
                m_Vertices.push_back(std::make_unique<geu_IgnoredVtxDscr>(vertex, instance));
            else
                m_Vertices.push_back(std::make_unique<geu_VtxDescriptor>(vertex, instance));
            m_Captured[VERTICES].push_back(component);
            break;
        }
        // Returns instead of breaking, so an unsupported type adds no parent or instance.
        default: return;
    }
    NoteInstance(instance, component, connectorRule);
}

// A names map is kept only when it names every face (or, without faces, every edge).
void rgnF_GeomSet::TakeNames(const rgnF_NameMap& names) {
    // Either count may match: a set with 2 faces and 5 edges takes a map of 2 or of 5 entries,
    // while one of 3 is dropped and m_Names stays as it was.
    const int n = names.Size();
    if (n > 0 && ((NumFaces() > 0 && n == NumFaces()) || (NumEdges() > 0 && n == NumEdges()))) m_Names = names;
}

// Adds members to an existing set. Unlike the members given to the constructors, these are not
// captured.
void rgnF_GeomSet::AppendRecords(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                                 const rgnF_HitArray* faces, const rgnF_HitArray* cells, const rgnF_NameMap& names) {
    const ftr_EvaluatedRep* rep = list ? &list->ConstEvaluatedRep() : nullptr;
    const bool connector = ConnectorRule();
    // Flag lists shorter than their descriptors are padded first, so new flags land at their
    // members' positions.
    m_Excluded[VERTICES].resize(m_Vertices.size(), 0);
    m_Excluded[EDGES].resize(m_Edges.size(), 0);
    m_Excluded[FACES].resize(m_Faces.size(), 0);
    for (int i = 0; i < Length(vertices); ++i) AddHit(rep, vertices->at(i), VERTICES, connector, false);
    for (int i = 0; i < Length(edges); ++i) AddHit(rep, edges->at(i), EDGES, connector, false);
    for (int i = 0; i < Length(faces); ++i) AddHit(rep, faces->at(i), FACES, connector, false);
    for (int i = 0; i < Length(cells); ++i) AddHit(rep, cells->at(i), CELLS, connector, false);
    // The face and edge counts already include the new members, so old and new names together must
    // cover them all. With 2 names held and 3 named faces added, 3 + 2 must equal 5 faces, and the
    // new names get keys 2, 3 and 4. If the sum does not match, the new names are dropped and the
    // old ones stay.
    const int n = names.Size(), m = m_Names.Size();
    if (n > 0 && ((NumFaces() > 0 && n + m == NumFaces()) || (NumEdges() > 0 && n + m == NumEdges()))) {
        int key = m;
        for (const auto& [oldKey, list2] : names) m_Names.Insert(key++, list2);
    }
}

// --- queries

int rgnF_GeomSet::ExclusionFlag(Kind kind, int i) const {
    // An index that is negative or past the end of the list gives 0, meaning not excluded. Members
    // added through AddComponent depend on this.
    const std::vector<int>& flags = m_Excluded[kind];
    return i >= 0 && static_cast<std::size_t>(i) < flags.size() ? flags[static_cast<std::size_t>(i)] : 0;
}

// Gathers the ids from the descriptors, not from m_InstanceSet. The std::set removes duplicates
// and puts the ids in ascending order.
cow_List<int> rgnF_GeomSet::InstanceIds() const {
    std::set<int> ids;
    auto add = [&](const auto& array) {
        for (const auto& d : array)
            if (d) ids.insert(static_cast<int>(d->PartInst()));
    };
    add(m_Vertices);
    add(m_Edges);
    add(m_Faces);
    add(m_Cells);
    for (const auto& r : m_RefPoints)
        if (r) ids.insert(static_cast<int>(r->InstanceId()));
    cow_List<int> out;
    for (int id : ids) out.Append(id);
    return out;
}

// A bit mask, not a single dimension: a set of edges and cells gives 4 + 1 = 5, and an empty set
// 0. Reference points share bit 8 with vertices.
int rgnF_GeomSet::Dim() const {
    int dim = 0;
    if (!m_Vertices.empty() || !m_RefPoints.empty()) dim |= 8;
    if (!m_Edges.empty()) dim |= 4;
    if (!m_Faces.empty()) dim |= 2;
    if (!m_Cells.empty()) dim |= 1;
    return dim;
}

bool rgnF_GeomSet::IsPointSet() const {
    return m_Edges.empty() && m_Faces.empty() && m_Cells.empty() && (!m_Vertices.empty() || !m_RefPoints.empty());
}

// A mask of exactly 8 leaves only vertices and reference points, so with no vertices there must be
// at least one reference point.
bool rgnF_GeomSet::IsRefPointSet() const { return Dim() == 8 && m_Vertices.empty(); }

// A reinforcement counts as a body set whatever m_IsBodySet says; otherwise the flag counts only
// for a geometry region.
bool rgnF_GeomSet::IsBodySet() const { return m_IsReinforcement || (IsGeomRegion() && m_IsBodySet); }

int rgnF_GeomSet::NumberOfEntities() const {
    return NumVertices() + NumEdges() + NumFaces() + NumCells() + NumRefPoints();
}

bool rgnF_GeomSet::HasLowerDimensionExclusionData() const {
    for (Kind k : {VERTICES, EDGES, FACES})
        if (std::any_of(m_Excluded[k].begin(), m_Excluded[k].end(), [](int f) { return f != 0; })) return true;
    return false;
}

bool rgnF_GeomSet::HasCapturedComponents() const {
    return std::any_of(m_Captured.begin(), m_Captured.end(), [](const auto& c) { return !c.empty(); });
}

// Asks by this feature's id, so neither the descriptors nor the captured components are consulted.
bool rgnF_GeomSet::ContainsComponent(const gml_GeometricComponent* component, bool flag) const {
    return gml_ComponentInSets(component, cow_List<int>{static_cast<int>(GetID())}, flag);
}

// Each record is newly allocated and no pointer to it is kept here, so freeing it falls to the
// caller. It is stored as a gdy_HitRecord pointer, the type the constructor casts back to.
void rgnF_GeomSet::GetRefPoints(omu_Varray<void*>& records) const {
    for (const auto& r : m_RefPoints)
        if (r)
            records.append(static_cast<gdy_HitRecord*>(new brp_RefHitRecord(
                static_cast<int>(r->FeatureId()), static_cast<int>(r->InstanceId()), 0.0f)));
}

// Members that can no longer be located are left out, so the tests below judge only those found.
// Faces, cells and reference points are not looked at.
std::vector<const gml_GeometricComponent*> rgnF_GeomSet::FoundMembers(bool withVertices) const {
    std::vector<const gml_GeometricComponent*> found;
    for (const auto& d : m_Edges)
        if (const gml_GeometricComponent* gc = d ? LocateEntity(d.get()) : nullptr) found.push_back(gc);
    if (withVertices)
        for (const auto& d : m_Vertices)
            if (const gml_GeometricComponent* gc = d ? LocateEntity(d.get()) : nullptr) found.push_back(gc);
    return found;
}

namespace {

// std::all_of is true for an empty range, so the first test keeps a set with nothing located from
// passing.
template <class Test>
bool EveryFound(const std::vector<const gml_GeometricComponent*>& found, Test test) {
    return !found.empty() && std::all_of(found.begin(), found.end(), test);
}

}  // namespace

// Cells, faces or vertices rule the set out at once, but reference points do not affect the
// answer.
bool rgnF_GeomSet::IsNonMeshableWires() const {
    if (!m_Cells.empty() || !m_Faces.empty() || !m_Vertices.empty()) return false;
    return EveryFound(FoundMembers(false), [](const gml_GeometricComponent* gc) { return gml_HasNonMeshableBoolMark(gc); });
}

// Each located edge may meet either condition, so a mix of the two passes.
bool rgnF_GeomSet::IsNonMeshableWiresOrAttachmentLines() const {
    if (!m_Cells.empty() || !m_Faces.empty() || !m_Vertices.empty()) return false;
    return EveryFound(FoundMembers(false), [](const gml_GeometricComponent* gc) {
        return gml_HasNonMeshableBoolMark(gc) || gml_IsAttachmentLine(gc);
    });
}

// Unlike the edge tests, this one allows vertices; edges are checked too, and one located edge
// that is not an attachment point makes it false.
bool rgnF_GeomSet::IsAttachmentPoints() const {
    if (!m_Cells.empty() || !m_Faces.empty()) return false;
    return EveryFound(FoundMembers(true), [](const gml_GeometricComponent* gc) { return gml_IsAttachmentPt(gc); });
}

bool rgnF_GeomSet::IsAttachmentLines() const {
    if (!m_Cells.empty() || !m_Faces.empty() || !m_Vertices.empty()) return false;
    return EveryFound(FoundMembers(false), [](const gml_GeometricComponent* gc) { return gml_IsAttachmentLine(gc); });
}

// Vertices rule the set out, so both conditions are tried on edges only, and different edges may
// meet different ones.
bool rgnF_GeomSet::IsAttachments() const {
    if (!m_Cells.empty() || !m_Faces.empty() || !m_Vertices.empty()) return false;
    return EveryFound(FoundMembers(false), [](const gml_GeometricComponent* gc) {
        return gml_IsAttachmentPt(gc) || gml_IsAttachmentLine(gc);
    });
}
