/*
 * Keeps a set of mesh nodes, elements, element faces and element edges as one flat int list, four
 * ints per member: kind, instance, index and side. Members are checked against the meshes of the
 * feature list; lost ones are first marked with instance -1 and then squeezed out in one pass. The
 * flag m_MembersValid links the steps: Regenerate only sets or clears it, readers test members one
 * by one while it is clear, and writing prunes first if it is clear.
 */
#include "rgn/ftr/impl/rgnF_MeshSet.h"

#include <algorithm>
#include <set>

#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/shp/shp_Topology.h"

namespace {
const cls_FieldHandle kIds(0, "_ids");
const cls_FieldHandle kDim(1, "_dim");

// Integer division cuts an incomplete last member: of 10 ints, 10 / 4 * 4 = 8 are kept.
std::vector<int> WholeMembers(const std::vector<int>& members) {
    return std::vector<int>(members.begin(),
                            members.begin() + static_cast<std::ptrdiff_t>(members.size() / 4 * 4));
}

// A hit type without a mesh kind of its own is given rgnF_MESH_KIND_ANY rather than being left
// out.
int KindOfHit(gdy_CompHitType type) {
    switch (type) {
        case gdy_COMPHIT_NODES: return bme_NODE;
        case gdy_COMPHIT_ELEMENTS: return bme_ELEMENT;
        case gdy_COMPHIT_ELEMENT_FACES: return bme_ELEMENT_FACE;
        case gdy_COMPHIT_ELEMENT_EDGES: return bme_ELEMENT_EDGE;
        default: return rgnF_MESH_KIND_ANY;
    }
}

// Flattens the hits into the member layout. Kind, instance and side belong to the whole hit and
// are repeated for each of its entries; only the index changes.
std::vector<int> MembersOfHits(const gdy_CompositeHitSet& hits) {
    std::vector<int> members;
    for (int h = 0; h < hits.NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits.GetNthHit(h);
        const int kind = KindOfHit(hit->CompHitType());
        const int instance = static_cast<int>(hit->InstanceId()), side = static_cast<int>(hit->SurfType());
        if (hit->StorageForm() == gdy_COMPOSITE_BITVEC) {
            // A bit vector's entries run in ascending order; finding entry k walks the words.
            cow_List<int> indices;
            hit->GetIndices(indices);
            for (int k = 0; k < indices.Size(); ++k) members.insert(members.end(), {kind, instance, indices[k], side});
            continue;
        }
        gsl_Point point;
        int index = 0;
        // The entries are walked until GetEntry fails; the point it also fills in is not used.
        for (int k = 0; hit->GetEntry(k, index, point); ++k) members.insert(members.end(), {kind, instance, index, side});
    }
    return members;
}

// The topology of an existing element. (Turning a labelled element's label back into an index
// always finds an element, the element itself at the latest, so that test is not repeated here:
// it would search the whole mesh for every member.)
const shp_Topology* ElementTopology(const bme_Mesh& mesh, unsigned element) {
    const bme_ElementData& elements = mesh.GetElementData();
    if (element >= elements.GetNumElems()) return nullptr;
    unsigned classIndex = 0, indexInClass = 0;
    if (!elements.GetClassAndElemIndex(element, classIndex, indexInClass)) return nullptr;
    const bme_ElementClass* cls = elements.GetClass(classIndex);
    return cls ? cls->GetShape() : nullptr;
}
}  // namespace

rgnF_MeshSet::rgnF_MeshSet(ftr_FeatureList* list, const std::string& name, const std::vector<int>& members,
                           int space, int dim)
    : rgnF_Set(list, name), m_Ids(WholeMembers(members)), m_Dim(dim) {
    m_Space = space;
    ValidateEntries();
    // A new set's kind follows from its members (validation alone sets the bits only when it
    // dropped a member, which would leave a set of valid members without a kind).
    UpdateSetTypeBits();
}

rgnF_MeshSet::rgnF_MeshSet(ftr_FeatureList* list, const std::string& name, const gdy_CompositeHitSet& hits,
                           int space, int dim)
    : rgnF_MeshSet(list, name, MembersOfHits(hits), space, dim) {}

// The copy is validated at once, so it can end up with fewer members than the source.
rgnF_MeshSet::rgnF_MeshSet(const rgnF_MeshSet& other)
    : rgnF_Set(other), m_Ids(other.m_Ids), m_Dim(other.m_Dim), m_OwnUid(other.m_OwnUid) {
    ValidateEntries();
}

rgnF_MeshSet& rgnF_MeshSet::operator=(const rgnF_MeshSet& other) {
    if (this == &other) return *this;
    rgnF_Set::operator=(other);
    m_Ids = other.m_Ids;
    return *this;
}

rgnF_MeshSet::rgnF_MeshSet(const cls_ReadVisitor& visitor)
    : rgnF_Set(cls_ReadVisitor(visitor)), m_Dim(visitor.Read(kDim, 0)), m_OwnUid(visitor.GetUid()) {
    const cls_xp1DArrayListUint ids(cls_ReadVisitor(visitor, kIds), &m_ListUid);
    // Every walk over the members reads four ints at a time: a damaged list would read past it.
    if (ids.Items().size() % kIntsPerMember != 0)
        throw dbm_DatabaseException("rgnF_MeshSet: the stored list \"_ids\" has " +
                                    std::to_string(ids.Items().size()) + " values, not four per member");
    m_Ids.reserve(ids.Items().size());
    for (unsigned v : ids.Items()) m_Ids.push_back(static_cast<int>(v));
}

// Stamping happens here while m_Ids still exists; in a base destructor the members would already
// be gone.
rgnF_MeshSet::~rgnF_MeshSet() { StampSetInstances(); }

// A negative instance, such as the -1 of a marked member, has no mesh and must not be turned into
// a huge unsigned id.
const bme_Mesh* rgnF_MeshSet::MeshOf(int instance) const {
    const ftr_FeatureList* list = GetFeatureList();
    if (!list || instance < 0) return nullptr;
    return list->ConstGetMesh(static_cast<unsigned>(instance));
}

// While m_MembersValid is set, the answer is true without a look at the mesh, so code that changes
// members or meshes has to keep the flag in mind.
bool rgnF_MeshSet::IsValidEntry(int i) const { return m_MembersValid || EntryExists(i); }

bool rgnF_MeshSet::EntryExists(int i) const {
    const bme_Mesh* mesh = MeshOf(Instance(i));
    return mesh && EntryExistsIn(*mesh, i);
}

// A negative index becomes a very large unsigned value and so fails the range tests for nodes and
// elements.
bool rgnF_MeshSet::EntryExistsIn(const bme_Mesh& mesh, int i) const {
    const unsigned index = static_cast<unsigned>(Index(i));
    switch (Kind(i)) {
        case bme_NODE: return index < mesh.GetNodeData().GetNumNodes();
        case bme_ELEMENT: return index < mesh.GetElementData().GetNumElems();
        // A face index is element * 8 + face: 43 is face 3 of element 43 / 8 = 5. On a shape with
        // four faces 43 exists, but 44 (face 4) does not.
        case bme_ELEMENT_FACE: {
            const shp_Topology* shape = ElementTopology(mesh, index / 8);
            return shape && static_cast<int>(index % 8) < shape->GetNumFaces();
        }
        case bme_ELEMENT_EDGE: {
            const bme_EncodedEdge edge(index);
            const shp_Topology* shape = ElementTopology(mesh, edge.ElementIndex());
            const int face = static_cast<int>(edge.FaceIndex());
            // The face is tested first, so NumFaceEdges is asked only about a face the shape has.
            return shape && face < shape->GetNumFaces() && static_cast<int>(edge.EdgeIndex()) < shape->NumFaceEdges(face);
        }
        // Other kinds cannot be checked and count as existing, so validation does not drop them.
        default: return true;
    }
}

// Drops the members proven to be lost. A member whose instance has no mesh cannot be checked and
// is not marked, in contrast to EntryExists and Regenerate, which count it as missing.
void rgnF_MeshSet::ValidateEntries() {
    m_MembersValid = false;
    int marked = 0;
    // Members of one instance mostly follow each other: its mesh is looked up once per run.
    int instance = -1;
    const bme_Mesh* mesh = nullptr;
    for (int i = 0; i < GetNumEntities(); ++i) {
        // The test for i == 0 forces a lookup for the first member whatever its instance. The
        // local instance keeps its value when a member is marked below, so the rest of the run
        // still uses the same mesh.
        if (i == 0 || Instance(i) != instance) mesh = MeshOf(instance = Instance(i));
        if (!mesh || EntryExistsIn(*mesh, i)) continue;
        Instance(i) = -1;
        ++marked;
    }
    RemoveMarkedEntries(marked);
    if (marked) UpdateSetTypeBits();
    // From here on IsValidEntry answers true for all members that were left, those without a mesh
    // included.
    m_MembersValid = true;
}

// The count only decides whether to run; the pass removes every member with instance -1. With the
// second of three marked, the third is copied from offset 8 to 4 and the list is cut to 8 ints.
// The target lies at least four ints before the source, so the copies do not overlap.
void rgnF_MeshSet::RemoveMarkedEntries(int n) {
    if (n <= 0) return;
    std::size_t to = 0;
    for (std::size_t from = 0; from + 4 <= m_Ids.size(); from += 4) {
        if (m_Ids[from + 1] == -1) continue;
        if (to != from) std::copy_n(m_Ids.begin() + static_cast<std::ptrdiff_t>(from), 4,
                                    m_Ids.begin() + static_cast<std::ptrdiff_t>(to));
        to += 4;
    }
    m_Ids.resize(to);
}

void rgnF_MeshSet::UpdateSetTypeBits() {
    // Only the element and node bits are worked out afresh; other bits of the set type are kept.
    int bits = m_SetTypeBits & ~(rgnF_ELEMENTS | rgnF_NODES);
    int found = 0;
    for (int i = 0; i < GetNumEntities(); ++i) {
        const int kind = Kind(i);
        if (kind == bme_NODE) found |= rgnF_NODES;
        else if (kind == bme_ELEMENT || kind == bme_ELEMENT_FACE || kind == bme_ELEMENT_EDGE) found |= rgnF_ELEMENTS;
    }
    bits |= found;
    // A result of 0 is not stored, so a set that lost its last member keeps the kind it had.
    if (bits != 0) m_SetTypeBits = bits;
}

// Removes nothing: a set with a lost member stays whole, but the cleared flag makes GetSetData
// skip that member and DBWrite prune. The walk stops at the first lost member, since one is enough
// to clear the flag. The result is true in either case.
bool rgnF_MeshSet::Regenerate(ftr_FeatureList*, bool) {
    bool all = true;
    int instance = -1;
    const bme_Mesh* mesh = nullptr;
    for (int i = 0; i < GetNumEntities() && all; ++i) {
        if (i == 0 || Instance(i) != instance) mesh = MeshOf(instance = Instance(i));
        all = mesh && EntryExistsIn(*mesh, i);
    }
    m_MembersValid = all;
    UpdateSetTypeBits();
    return true;
}

// The std::set gives each instance once, in ascending order, whatever the order of the members.
cow_List<int> rgnF_MeshSet::InstanceIds() const {
    std::set<int> ids;
    for (int i = 0; i < GetNumEntities(); ++i) ids.insert(Instance(i));
    cow_List<int> out;
    for (int id : ids) out.Append(id);
    return out;
}

bool rgnF_MeshSet::ContainsNativeMesh() const {
    const cow_List<int> ids = InstanceIds();
    for (int k = 0; k < ids.Size(); ++k) {
        const bme_Mesh* mesh = MeshOf(ids[k]);
        if (mesh && mesh->GetMeshType() == bme_MESH_PART) return true;
    }
    return false;
}

// Appends to out without clearing it, four ints per member that passes IsValidEntry.
void rgnF_MeshSet::GetSetData(std::vector<int>& out) const {
    for (int i = 0; i < GetNumEntities(); ++i)
        if (IsValidEntry(i)) out.insert(out.end(), m_Ids.begin() + i * 4, m_Ids.begin() + i * 4 + 4);
}

void rgnF_MeshSet::ReplaceSetData(const std::vector<int>& members) {
    m_Ids = WholeMembers(members);
    UpdateTimeStamps();
}

// Uses the same mark-and-squeeze as validation; true means that at least one member was removed.
bool rgnF_MeshSet::RemoveMeshEntities(unsigned instance) {
    int marked = 0;
    for (int i = 0; i < GetNumEntities(); ++i)
        if (Instance(i) == static_cast<int>(instance)) {
            Instance(i) = -1;
            ++marked;
        }
    RemoveMarkedEntries(marked);
    return marked > 0;
}

// Faces and edges are decoded to the element that owns them: face index 43 gives element 5. For
// the other kinds the index comes back unchanged, so for a node it is a node index.
int rgnF_MeshSet::EntryElementIndex(int i) const {
    switch (Kind(i)) {
        case bme_ELEMENT_EDGE: return static_cast<int>(bme_EncodedEdge(static_cast<unsigned>(Index(i))).ElementIndex());
        case bme_ELEMENT_FACE: return static_cast<int>(static_cast<unsigned>(Index(i)) / 8u);
        default: return Index(i);
    }
}

// Whole elements only: element faces and edges are not counted here, although they set
// rgnF_ELEMENTS.
int rgnF_MeshSet::NumElementEntries() const {
    int n = 0;
    for (int i = 0; i < GetNumEntities(); ++i) n += Kind(i) == bme_ELEMENT;
    return n;
}

int rgnF_MeshSet::NumNodeEntries() const {
    int n = 0;
    for (int i = 0; i < GetNumEntities(); ++i) n += Kind(i) == bme_NODE;
    return n;
}

// Brings the side codes back in line with the local face or edge number held in the low part of
// the index. Only the code ranges tested here are rewritten; any other side is left as it is.
void rgnF_MeshSet::UpdateSurfTypeFromIdx() {
    for (int i = 0; i < GetNumEntities(); ++i) {
        const unsigned index = static_cast<unsigned>(Index(i));
        const int side = Side(i);
        // Face index 43 has 43 % 8 = 3, so a side between 100 and 105 becomes 103.
        if (Kind(i) == bme_ELEMENT_FACE && side >= 100 && side <= 105)
            Side(i) = 100 + static_cast<int>(index % 8);
        else if (Kind(i) == bme_ELEMENT_EDGE && side >= 112 && side <= 115)
            Side(i) = 112 + static_cast<int>(index % 4);
        else if (Kind(i) == bme_ELEMENT_EDGE && side >= 100 && side <= 103)
            Side(i) = 100 + static_cast<int>(index % 4);
    }
}

void rgnF_MeshSet::PrintCounts(std::ostream& out) const {
    if (m_SetTypeBits & rgnF_ELEMENTS) out << "Set contains " << NumElementEntries() << " elements \n" << std::flush;
    if (m_SetTypeBits & rgnF_NODES) out << "Set contains " << NumNodeEntries() << " nodes \n" << std::flush;
}

void rgnF_MeshSet::DBWrite(const cls_WriteVisitor& visitor) const {
    // Writing prunes the members that no longer exist: the stored set never names a lost entity.
    // Sets are built non-const; the pruning is the set's own state, not a caller's.
    if (!m_MembersValid) const_cast<rgnF_MeshSet*>(this)->ValidateEntries();
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        cls_WriteVisitor base(visitor, rgnF_Set::TypeId());
        rgnF_Set::DBWrite(base);
    }
    visitor.Write(kDim, m_Dim);
    cls_WriteVisitor list(visitor, kIds);
    // Negative values survive the unsigned list: the reading constructor casts each one back to
    // int.
    cls_xp1DArrayListUint(std::vector<unsigned>(m_Ids.begin(), m_Ids.end()), m_ListUid).DBWrite(list);
}

void rgnF_MeshSet::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<rgnF_MeshSet>("rgnF_MeshSet", ClassVersion(), rgnF_Set::TypeId()))
        .AddAttribute(kIds, cls_AttrObject, cls_ListTypeId, cls_CollUintList)
        .AddAttribute(kDim, cls_AttrInt, 1, cls_CollNone);
}
