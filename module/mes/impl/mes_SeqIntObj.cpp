/*
 * Holds mesh entities as integer codes grouped by instance id and turns them into hit records,
 * further sequences, lookup results and script text. The mesh itself is not kept: lookups reach it
 * through the owner object and its feature list, so a missing owner or mesh shows up as a null
 * pointer. A whole-mesh sequence notes the count it was built from. Item access, slicing,
 * concatenation and index lookup first compare that count with the live mesh and, when it differs,
 * forward the call to a freshly built sequence. Slices, concatenations, label lookups and mask
 * lookups give explicit lists, which are never rebuilt.
 */
#include "mes/impl/mes_SeqIntObj.h"

#include <string>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CommandSequence.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_AssertException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/ses/sesC_JournalOptions.h"
#include "mes/impl/mes_MeshAccess.h"

namespace {

void Report(const char* text) { cmdC_WIP::Get().Error(atr_String(text), 0); }

// The unique faces or edges of the whole mesh, ascending.
cow_List<int> UniqueCodes(const bme_Mesh& mesh, bme_CType kind) {
    cow_List<int> codes;
    if (kind == bme_ELEMENT_FACE) {
        bme_FEMFaceList faces(&mesh);
        faces.SetAll();
        faces.SetUnique();
        // A negative code ends the walk, since 0 is itself a valid code (face 0 of element 0).
        for (int c = faces.First(); c >= 0; c = faces.Next(c)) codes.Append(c);
    } else {
        bme_FEMEdgeList edges(&mesh);
        edges.SetAll();
        edges.SetUnique();
        for (int c = edges.First(); c >= 0; c = edges.Next(c)) codes.Append(c);
    }
    return codes;
}

// Every code of the kind in the mesh (none without a mesh).
cow_List<int> WholeMeshCodes(const bme_Mesh* mesh, bme_CType kind) {
    if (!mesh) return cow_List<int>();
    if (kind == bme_ELEMENT_FACE || kind == bme_ELEMENT_EDGE) return UniqueCodes(*mesh, kind);
    // Node and element codes are plain positions, so a mesh of 5 nodes gives 0, 1, 2, 3, 4 without
    // any walk over the mesh.
    const int n = static_cast<int>(kind == bme_NODE ? mesh->GetNumNodes() : mesh->GetNumElems());
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = i;
    cow_List<int> codes;
    codes.SetFromArray(all.data(), n);
    return codes;
}

// The owner object both sequences lead to (null without one).
const ftr_PrimaryObject* OwnerObject(const mes_Owner& owner) { return owner.Fetch(); }

}  // namespace

// The whole-mesh flag keeps its default of false here, so the entries stay as given even when the
// mesh changes.
mes_SeqIntObj::mes_SeqIntObj(mes_Owner owner, bme_CType kind, omu_ListArrayInt entries)
    : omu_IdSeqIntObj(std::move(entries)), m_Owner(std::move(owner)), m_Kind(kind) {
    Describe();
}

// A copy takes the whole-mesh flag and built count along, so the copy of a whole-mesh sequence
// goes on following the mesh.
mes_SeqIntObj::mes_SeqIntObj(const mes_SeqIntObj& other) = default;
mes_SeqIntObj::~mes_SeqIntObj() = default;

omu_Primitive* mes_SeqIntObj::Index(int position) const {
    const std::optional<bmg_HitRecord> record = ItemRecord(position);
    return record ? mes_MakeItem(m_Owner, *record) : nullptr;
}

omu_Primitive* mes_SeqIntObj::Concat(const omu_SeqIntObj& other) const {
    // The type check must come before the static_cast below; a sequence of another type gives null
    // instead of a bad cast.
    if (!other.IsA(TypeName())) return nullptr;
    return ConcatSeq(static_cast<const mes_SeqIntObj*>(&other)).release();
}

// The count kept for change detection is the node count for nodes and the element count for the
// other three kinds, faces and edges included. Without a mesh it stays 0, and the instance's entry
// is appended with no codes.
mes_SeqIntObj::mes_SeqIntObj(omu_Shortcut own, mes_Owner owner, unsigned instanceId, bme_CType kind)
    : omu_IdSeqIntObj(omu_ListArrayInt(), std::move(own)), m_Owner(std::move(owner)), m_Kind(kind), m_WholeMesh(true) {
    const bme_Mesh* mesh = FindMesh(static_cast<int>(instanceId));
    if (mesh) m_BuiltCount = static_cast<int>(kind == bme_NODE ? mesh->GetNumNodes() : mesh->GetNumElems());
    m_Ids.Append(omu_IntAndArrayInt(static_cast<int>(instanceId), WholeMeshCodes(mesh, kind)));
    Describe();
}

const char* mes_SeqIntObj::ItemTypeName() const {
    switch (m_Kind) {
        case bme_NODE: return "MeshNode";
        case bme_ELEMENT_EDGE: return "MeshEdge";
        case bme_ELEMENT_FACE: return "MeshFace";
        case bme_ELEMENT: return "MeshElement";
        default: return "";
    }
}

const ftr_FeatureList* mes_SeqIntObj::OwnerFeatureList() const {
    const ftr_PrimaryObject* object = m_Owner.Fetch();
    return object ? object->ConstGetFeatureList() : nullptr;
}

const bme_Mesh* mes_SeqIntObj::FindMesh(int instanceId) const {
    const ftr_FeatureList* list = OwnerFeatureList();
    // The negative test comes first because the id is cast to unsigned, where -1 would become a
    // huge instance id.
    if (!list || instanceId < 0 || !list->MeshExists(static_cast<unsigned>(instanceId))) return nullptr;
    return mes_ConstGetMesh(*list, instanceId);
}

// For nodes and elements the codes run from 0 to count - 1, so an equal count means the stored
// list still fits. When the mesh is gone, a rebuild is due only if codes are still stored; the
// rebuilt sequence is then empty and asks for no further rebuild, which ends the forwarding.
bool mes_SeqIntObj::NeedsRebuild() const {
    if (!m_WholeMesh) return false;
    const bme_Mesh* mesh = FindMesh(GetSingleInstanceId());
    if (!mesh) return omu_IdSeqIntObj::Length() != 0;
    const unsigned count = m_Kind == bme_NODE ? mesh->GetNumNodes() : mesh->GetNumElems();
    return count != static_cast<unsigned>(m_BuiltCount);
}

std::unique_ptr<mes_SeqIntObj> mes_SeqIntObj::Rebuilt() const {
    if (!NeedsRebuild()) return nullptr;
    // The shortcut is passed on so that the replacement keeps the same script path.
    return std::make_unique<mes_SeqIntObj>(m_Shortcut, m_Owner, static_cast<unsigned>(GetSingleInstanceId()), m_Kind);
}

// Answers without building a new sequence. Node and element counts come straight from the mesh;
// faces and edges are walked again only when the element count has changed, otherwise the stored
// length serves.
int mes_SeqIntObj::Length() const {
    if (!m_WholeMesh) return omu_IdSeqIntObj::Length();
    const bme_Mesh* mesh = FindMesh(GetSingleInstanceId());
    if (!mesh) return 0;
    if (m_Kind == bme_NODE) return static_cast<int>(mesh->GetNumNodes());
    if (m_Kind == bme_ELEMENT) return static_cast<int>(mesh->GetNumElems());
    if (static_cast<int>(mesh->GetNumElems()) != m_BuiltCount) return UniqueCodes(*mesh, m_Kind).Size();
    return omu_IdSeqIntObj::Length();
}

std::optional<bmg_HitRecord> mes_SeqIntObj::ItemRecord(int position) const {
    if (m_WholeMesh) {
        // With no mesh, a whole-mesh sequence returns nullopt before the position is looked at, so
        // even an out-of-range position does not throw here.
        if (!FindMesh(GetSingleInstanceId())) return std::nullopt;
        if (auto fresh = Rebuilt()) return fresh->ItemRecord(position);
    }
    int instanceId = 0, code = 0;
    ConvertSubscrIndex(position, omu_IdSeqIntObj::Length(), instanceId, code);
    // An explicit list may span several instances, so its mesh can be checked only once the
    // position has been mapped to an instance id; a range error therefore comes before a missing
    // mesh.
    if (!m_WholeMesh && !FindMesh(instanceId)) return std::nullopt;
    // The range test relies on the four entity kinds lying between bme_NODE and bme_ELEMENT in the
    // enumeration.
    if (m_Kind < bme_NODE || m_Kind > bme_ELEMENT) throw nex_AssertException(atr_String("0"));
    return bmg_HitRecord(m_Kind, static_cast<unsigned>(instanceId), static_cast<std::uint32_t>(code), gdy_SURF_NONE);
}

std::unique_ptr<mes_SeqIntObj> mes_SeqIntObj::SliceSeq(int i, int j) const {
    if (auto fresh = Rebuilt()) return fresh->SliceSeq(i, j);
    // The result is an explicit list even when the slice covers the whole mesh, so it no longer
    // follows remeshing.
    return std::make_unique<mes_SeqIntObj>(m_Owner, m_Kind, Subscripts(i, j));
}

std::unique_ptr<mes_SeqIntObj> mes_SeqIntObj::ConcatSeq(const mes_SeqIntObj* other) const {
    if (auto fresh = Rebuilt()) return fresh->ConcatSeq(other);
    // Owners are compared by the object they lead to, so two separate handles on one object match.
    if (!other || OwnerObject(m_Owner) != OwnerObject(other->m_Owner) || other->m_Kind != m_Kind) return nullptr;
    omu_ListArrayInt entries = m_Ids;
    entries.AppendOrMerge(other->m_Ids);
    return std::make_unique<mes_SeqIntObj>(m_Owner, m_Kind, std::move(entries));
}

int mes_SeqIntObj::Remove(int) {
    RemoveDuplicates();
    return 0;
}

bool mes_SeqIntObj::IndexSupported() const {
    if (m_Kind == bme_NODE || m_Kind == bme_ELEMENT) return true;
    Report("Not yet available for this sequence type");
    return false;
}

// Walks the items in order and stops at the first match, so a duplicated entity gives its lowest
// position.
std::optional<int> mes_SeqIntObj::GetIndex(const bmg_HitRecord& item) const {
    if (auto fresh = Rebuilt()) return fresh->GetIndex(item);
    if (!IndexSupported()) return std::nullopt;
    const bme_Mesh* mesh = nullptr;
    int previous = -1;
    std::optional<int> found;
    ForEachItem([&](int i, int instanceId, int code) {
        // The mesh is fetched again only when the instance id changes, not for each item. The test
        // on position 0 forces the first fetch whatever the first id is.
        if (i == 0 || instanceId != previous) mesh = FindMesh(instanceId);
        previous = instanceId;
        if (!mesh || code < 0) return true;
        const unsigned count = m_Kind == bme_NODE ? mesh->GetNumNodes() : mesh->GetNumElems();
        // The bound must be checked before the hit record is built from the mesh. With 100 nodes,
        // code 100 is skipped, yet it still counts as a position for the items after it.
        if (static_cast<unsigned>(code) >= count) return true;  // a code from a mask outside the mesh
        if (bmg_GetMeshHitRecord(m_Kind, static_cast<std::uint32_t>(code), mesh, static_cast<unsigned>(instanceId)) == item)
            found = i;
        return !found;
    });
    if (found) return found;
    Report("Index does not exist");
    return std::nullopt;
}

// A failed label lookup throws; it is turned into a warning and -1, so one bad label does not
// abort a whole list. Callers must test for -1 before using the code.
int mes_SeqIntObj::GetIndexFromLabel(int label, const bme_Mesh& mesh) const {
    if (m_Kind != bme_NODE && m_Kind != bme_ELEMENT) {
        Report("Valid only for nodes and element sequences");
        return -1;
    }
    try {
        return m_Kind == bme_NODE ? mesh.GetNodeData().NodeIndexFromLabel(label) : mesh.GetMeshElemIndexFromLabel(label);
    } catch (...) {
        cmdC_WIP::Get().Warning(atr_String(("Invalid label " + std::to_string(label) + " ignored").c_str()));
        return -1;
    }
}

// Only the first entry's instance is used, so labels are resolved in one mesh even when the
// sequence spans several. An owner without a feature list gives null with no report, unlike the
// other failures.
const bme_Mesh* mes_SeqIntObj::LabelMesh() const {
    if (m_Kind != bme_NODE && m_Kind != bme_ELEMENT) {
        Report("Valid only for nodes and element sequences");
        return nullptr;
    }
    const ftr_FeatureList* list = OwnerFeatureList();
    if (!list) return nullptr;
    if (m_Ids.NumEntries() == 0) {
        Report("Empty sequence");
        return nullptr;
    }
    const bme_Mesh* mesh = mes_ConstGetMesh(*list, m_Ids.Entry(0).Key());
    if (!mesh) Report("Mesh does not exist");
    return mesh;
}

// If no label matches, the result is a sequence without codes rather than null; null means that
// there was no mesh to search.
std::unique_ptr<mes_SeqIntObj> mes_SeqIntObj::SequenceFromLabels(const std::vector<int>& labels) const {
    const bme_Mesh* mesh = LabelMesh();
    if (!mesh) return nullptr;
    cow_List<int> codes;
    for (int label : labels) {
        const int code = GetIndexFromLabel(label, *mesh);
        if (code != -1) codes.Append(code);
    }
    omu_ListArrayInt entries;
    entries.Append(omu_IntAndArrayInt(m_Ids.Entry(0).Key(), codes));
    return std::make_unique<mes_SeqIntObj>(m_Owner, m_Kind, std::move(entries));
}

std::optional<bmg_HitRecord> mes_SeqIntObj::GetFromLabel(int label) const {
    const bme_Mesh* mesh = LabelMesh();
    if (!mesh) return std::nullopt;
    const int code = GetIndexFromLabel(label, *mesh);
    if (code == -1) return std::nullopt;
    return bmg_HitRecord(m_Kind, static_cast<unsigned>(m_Ids.Entry(0).Key()), static_cast<std::uint32_t>(code));
}

// The bits are not compared with the mesh size, so the result can hold codes beyond the last
// entity. Bits 5, 0 and 2 give the codes 0, 2, 5, whatever order the mask named them in.
std::unique_ptr<mes_SeqIntObj> mes_SeqIntObj::GetSequenceFromMask(const cow_List<cow_String>& mask) const {
    const int instanceId = m_Ids.Entry(0).Key();  // the list's range error for an empty sequence
    omi_BlkBitVect bits;
    try {
        gdy_GetMaskFromString(mask, bits);
    } catch (const omu_ValueErrorException& e) {
        Report(e.Message().CStr());
        return nullptr;
    }
    cow_List<int> codes;
    for (int b = bits.First(); b >= 0; b = bits.Next(b)) codes.Append(b);
    omu_ListArrayInt entries;
    entries.Append(omu_IntAndArrayInt(instanceId, codes));
    return std::make_unique<mes_SeqIntObj>(m_Owner, m_Kind, std::move(entries));
}

cow_String mes_SeqIntObj::CollectionPath(int instanceId) const {
    // Any kind other than the three tested falls through to the edge collection.
    const char* tail = m_Kind == bme_NODE           ? ".nodes"
                       : m_Kind == bme_ELEMENT      ? ".elements"
                       : m_Kind == bme_ELEMENT_FACE ? ".elementFaces"
                                                    : ".elementEdges";
    return mes_OwnerPath(m_Owner, static_cast<unsigned>(instanceId)) + tail;
}

cow_String mes_SeqIntObj::FullRepr() const { return m_Shortcut.HasValue() ? m_Shortcut.Path() : MyRepr(); }

// Nodes and elements are written in index form unless the journal option is 2; faces and edges
// always go through a mask. The mask form loses order and repeats: codes 4, 2, 2 are written as a
// mask of 2 and 4.
cow_String mes_SeqIntObj::MyRepr() const {
    std::string out;
    const bool indexForm = sesC_JournalOptions::GetRecoverGeometry() != 2 && (m_Kind == bme_NODE || m_Kind == bme_ELEMENT);
    for (int e = 0; e < m_Ids.NumEntries(); ++e) {
        const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        if (indexForm) {
            out += gdy_createCommandSequence(CollectionPath(entry.Key()), entry.Ids()).View();
            // Index form adds the plus sign after each entry, mask form before each entry but the
            // first; the loop at the end strips what index form leaves over.
            out += '+';
            continue;
        }
        if (e) out += '+';
        omi_BlkBitVect bits;
        for (int k = 0; k < entry.Size(); ++k)
            if (entry.Ids()[k] >= 0) bits.Set(entry.Ids()[k]);
        out += CollectionPath(entry.Key()).View();
        if (bits.IsEmpty()) {
            // An entry without usable codes is written as an empty slice, so the text still names
            // the collection.
            out += "[0:0]";
        } else {
            out += ".getSequenceFromMask(mask=";
            out += gdy_createCommandSequenceInMask("", bits, 0).View();
            out += ")";
        }
    }
    while (!out.empty() && out.back() == '+') out.pop_back();
    return cow_String(out);
}

// Adds to the caller's bits without clearing them, so several entries of one instance, or several
// calls, accumulate. Negative codes are left out because they have no bit position.
void mes_SeqIntObj::GetMeshIds(int instanceId, omi_BlkBitVect& bits) const {
    for (int e = 0; e < m_Ids.NumEntries(); ++e) {
        const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        if (entry.Key() != instanceId) continue;
        for (int k = 0; k < entry.Size(); ++k)
            if (entry.Ids()[k] >= 0) bits.Set(entry.Ids()[k]);
    }
}
