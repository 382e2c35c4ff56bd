/*
 * Owns an ordered list of element classes and presents their elements as one sequence with global
 * indices. Init lays the classes end to end and records where each starts; lookups by global
 * element find the class from those starts and pass the local index on to it. Methods here that
 * change the list or the element counts finish with Init, and a count changed through
 * GetClassToModify needs it too, or lookups go by stale starts. The classes are raw pointers,
 * deleted when replaced or when the container goes.
 */
#include "app/bme/bme_ElementData.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/bme/bme_FEMList.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/nex/nex_AssertException.h"

namespace {
const cls_FieldHandle kClasses(0, "classes");
[[noreturn]] void Fail(const std::string& text) { NEX_THROW(nex_AssertException(atr_String("bme_ElementData: " + text))); }
}  // namespace

bme_ElementData::bme_ElementData(unsigned numClasses, bme_ElementClass** classes) {
    // These checks come before the pointers are stored, so an array refused here leaves its
    // classes with the caller. Once stored, they belong to this object.
    if (numClasses && !classes) Fail("no class array");
    for (unsigned i = 0; i < numClasses; ++i)
        if (!classes[i]) Fail("class " + std::to_string(i) + " is null");
    m_Classes.assign(classes, classes + numClasses);
    Init();
}

bme_ElementData::bme_ElementData(const bme_ElementData& other)
    : cow_IntrusiveCountedBase(), m_Uid(other.m_Uid), m_ListUid(other.m_ListUid) {
    // With the room reserved, push_back does not allocate, so a fresh clone cannot be lost between
    // Clone and its place in the list.
    m_Classes.reserve(other.m_Classes.size());
    try {
        for (const bme_ElementClass* c : other.m_Classes) m_Classes.push_back(c->Clone());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the clones made
        // so far are deleted here.
        Clear();
        throw;
    }
    Init();
}

bme_ElementData::bme_ElementData(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    try {
        cls_ListReader reader(cls_ReadVisitor(visitor, kClasses));
        // The list is a record with an id of its own, kept so that DBWrite stores it under the
        // same id again.
        m_ListUid = reader.GetUid();
        while (reader.More()) {
            auto* c = reader.NextObject<bme_ElementClass>();
            if (!c) DBM_FAIL("mesh record: null element class");
            m_Classes.push_back(c);
        }
    } catch (...) {
        Clear();
        throw;
    }
    Init();
}

bme_ElementData::~bme_ElementData() { Clear(); }

void bme_ElementData::Clear() {
    for (bme_ElementClass* c : m_Classes) delete c;
    m_Classes.clear();
}

bme_ElementData* bme_ElementData::Clone() const { return new bme_ElementData(*this); }

const bme_ElementClass* bme_ElementData::GetClass(unsigned i) const {
    bme_CheckIndex("element class", i, m_Classes.size());
    return m_Classes[i];
}

bme_ElementClass* bme_ElementData::GetClassToModify(unsigned i) {
    bme_CheckIndex("element class", i, m_Classes.size());
    return m_Classes[i];
}

// Compares addresses, so a clone with equal contents is not found and gives -1.
int bme_ElementData::GetClassIndex(const bme_ElementClass* cls) const {
    for (std::size_t i = 0; i < m_Classes.size(); ++i)
        if (m_Classes[i] == cls) return static_cast<int>(i);
    return -1;
}

// With classes of 3, 0 and 2 elements the starts are 0, 3, 3 and the closing total 5. For element
// 3 the search runs past all three starts and steps back to class 2, index 0, so the empty class 1
// is skipped.
bool bme_ElementData::GetClassAndElemIndex(unsigned element, unsigned& classIndex, unsigned& indexInClass) const {
    if (element >= m_NumElems) return false;
    // m_Firsts is ascending; the class is the last whose first index is <= element and that
    // holds elements.
    auto it = std::upper_bound(m_Firsts.begin(), m_Firsts.end() - 1, element);
    // The subtraction cannot go below 0: the first start is 0, so the search stops at position 1
    // or later.
    std::size_t k = static_cast<std::size_t>(it - m_Firsts.begin()) - 1;
    classIndex = static_cast<unsigned>(k);
    indexInClass = element - m_Firsts[k];
    return true;
}

const bme_ElementClass* bme_ElementData::GetElemClass(unsigned element) const {
    unsigned c = 0, i = 0;
    if (!GetClassAndElemIndex(element, c, i)) bme_RaiseIndex("element", element, m_NumElems);
    return m_Classes[c];
}

const int* bme_ElementData::GetElemConnectivity(unsigned element) const {
    unsigned c = 0, i = 0;
    if (!GetClassAndElemIndex(element, c, i)) bme_RaiseIndex("element", element, m_NumElems);
    return m_Classes[c]->GetElemConnectivity(i);
}

int bme_ElementData::GetElemLabel(unsigned element) const {
    unsigned c = 0, i = 0;
    if (!GetClassAndElemIndex(element, c, i)) bme_RaiseIndex("element", element, m_NumElems);
    return m_Classes[c]->GetLabel(i);
}

// A linear search through GetLabel, so default labels are found too. If a label occurs twice, the
// lowest global index wins.
int bme_ElementData::GetMeshElemIndexFromLabel(int label) const {
    for (const bme_ElementClass* c : m_Classes) {
        const unsigned n = c->GetNumElems();
        for (unsigned i = 0; i < n; ++i)
            if (c->GetLabel(i) == label) return static_cast<int>(c->GetFirstElemIndex() + i);
    }
    return -1;
}

// Goes by the highest label and does not fill gaps: labels 1, 2 and 9 give 10. Without elements
// the result is 1.
int bme_ElementData::GetNextAvailableLabel() const {
    int best = 0;
    for (const bme_ElementClass* c : m_Classes) {
        const unsigned n = c->GetNumElems();
        for (unsigned i = 0; i < n; ++i) best = std::max(best, c->GetLabel(i));
    }
    return best + 1;
}

void bme_ElementData::Init() {
    m_Firsts.assign(m_Classes.size() + 1, 0);
    // The sum is kept in 64 bits so that it cannot wrap before the limit test sees it.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < m_Classes.size(); ++i) {
        m_Firsts[i] = static_cast<unsigned>(total);
        m_Classes[i]->SetFirstElemIndex(static_cast<unsigned>(total));
        total += m_Classes[i]->GetNumElems();
        if (total >= 0xFFFFFFFFull) Fail("more elements than the record can number");
    }
    m_Firsts.back() = static_cast<unsigned>(total);
    m_NumElems = static_cast<unsigned>(total);
}

// Takes ownership of the class, which goes last so that existing global indices stay as they are.
void bme_ElementData::AppendClass(bme_ElementClass* cls) {
    if (!cls) Fail("null class");
    m_Classes.push_back(cls);
    Init();
}

void bme_ElementData::AddElements(unsigned classIndex, const cow_List<int>& nodes, const cow_List<int>& labels) {
    bme_ElementClass* c = GetClassToModify(classIndex);
    const unsigned n = c->NumNodesPerElem();
    if (nodes.Size() % static_cast<int>(n) != 0)
        Fail(std::to_string(nodes.Size()) + " nodes are not rows of " + std::to_string(n));
    const unsigned count = static_cast<unsigned>(nodes.Size()) / n;
    if (!labels.IsEmpty() && static_cast<unsigned>(labels.Size()) != count)
        Fail(std::to_string(labels.Size()) + " labels for " + std::to_string(count) + " elements");
    std::vector<int> rows(nodes.begin(), nodes.end());
    std::vector<int> l(labels.begin(), labels.end());
    // An empty label list is passed as null, which AppendElements reads as no labels. Elements of
    // later classes move up by count once Init has run.
    c->AppendElements(rows.data(), count, l.empty() ? nullptr : l.data());
    Init();
}

void bme_ElementData::RemoveElements(const bme_FEMElemList& elements) {
    std::vector<char> flags(m_NumElems, 0);
    // A negative index ends the walk. Listed elements beyond the mesh are ignored rather than
    // refused.
    for (int e = elements.First(); e >= 0; e = elements.Next(e))
        if (static_cast<unsigned>(e) < m_NumElems) flags[static_cast<unsigned>(e)] = 1;
    RemoveElements(flags);
}

void bme_ElementData::RemoveElements(const std::vector<char>& flags) {
    if (flags.size() != m_NumElems) Fail("removal flags do not match the element count");
    for (std::size_t k = 0; k < m_Classes.size(); ++k) {
        // The starts must still be the old ones for every class, since the flags use the numbering
        // from before the removal. That is why Init waits until the loop is done.
        const unsigned first = m_Firsts[k], n = m_Classes[k]->GetNumElems();
        std::vector<char> local(flags.begin() + first, flags.begin() + first + n);
        m_Classes[k]->RemoveFlagged(local);
    }
    Init();
}

void bme_ElementData::UpdateConnectivity(const int* oldToNew, unsigned numNodes) {
    // Every entry is checked in a first pass before any is changed, so a node the map drops leaves
    // the whole connectivity as it was.
    for (const bme_ElementClass* c : m_Classes) {
        const std::size_t n = static_cast<std::size_t>(c->GetNumElems()) * c->NumNodesPerElem();
        const int* conn = c->GetConnectivityArray();
        for (std::size_t i = 0; i < n; ++i) {
            const int v = conn[i];
            if (v < 0 || static_cast<unsigned>(v) >= numNodes || oldToNew[v] < 0)
                Fail("an element uses node " + std::to_string(v) + ", which the node map does not keep");
        }
    }
    for (bme_ElementClass* c : m_Classes) {
        const std::size_t n = static_cast<std::size_t>(c->GetNumElems()) * c->NumNodesPerElem();
        int* conn = c->GetConnectivityArrayToModify();
        for (std::size_t i = 0; i < n; ++i) conn[i] = oldToNew[conn[i]];
    }
}

void bme_ElementData::ReplaceElemClasses(const bme_ClassReplacementMap& map) {
    // The whole map is checked before any class is deleted, so a bad entry changes nothing.
    for (const auto& [index, classes] : map) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_Classes.size())
            Fail("no class " + std::to_string(index) + " to replace");
        for (const bme_ElementClass* c : classes)
            if (!c) Fail("null replacement class");
    }
    std::vector<bme_ElementClass*> out;
    for (std::size_t i = 0; i < m_Classes.size(); ++i) {
        auto it = map.find(static_cast<int>(i));
        if (it == map.end()) {
            out.push_back(m_Classes[i]);
            continue;
        }
        // Replacements take the old class's place in order: A, B, C with 1 mapped to X, Y becomes
        // A, X, Y, C. An empty list removes the class. A class listed among its own replacements
        // is kept, not deleted.
        out.insert(out.end(), it->second.begin(), it->second.end());
        if (std::find(it->second.begin(), it->second.end(), m_Classes[i]) == it->second.end()) delete m_Classes[i];
    }
    m_Classes.swap(out);
    Init();
}

void bme_ElementData::InvertElementsConnectivities() {
    for (bme_ElementClass* c : m_Classes) c->InvertElementsConnectivities();
}

// One more than the highest node index used: 8 if the highest is 7, and 0 without elements.
// Entries of -1 do not raise it.
unsigned bme_ElementData::NodeBound() const {
    int best = -1;
    for (const bme_ElementClass* c : m_Classes) {
        const std::size_t n = static_cast<std::size_t>(c->GetNumElems()) * c->NumNodesPerElem();
        const int* conn = c->GetConnectivityArray();
        for (std::size_t i = 0; i < n; ++i) best = std::max(best, conn[i]);
    }
    return static_cast<unsigned>(best + 1);
}

std::size_t bme_ElementData::MemoryBytes() const {
    std::size_t b = sizeof(*this) + m_Classes.capacity() * sizeof(void*) + m_Firsts.capacity() * sizeof(unsigned);
    for (const bme_ElementClass* c : m_Classes) b += c->MemoryBytes();
    return b;
}

void bme_ElementData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    cls_WriteVisitor list(visitor, kClasses);
    if (!list.StartWrite(cls_ListTypeId, m_ListUid)) return;
    // The 1 is the collection type that BuildClassMetadata registers for this list.
    list.CheckCollectionType(1);
    cls_ListWriter writer(list);
    for (const bme_ElementClass* c : m_Classes) writer.WriteObject(c);
}

void bme_ElementData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<bme_ElementData>("bme_ElementData", TypeId(), ClassVersion(), nullptr, 1u))
        .AddAttribute(kClasses, 15, cls_ListTypeId, 1);
}
