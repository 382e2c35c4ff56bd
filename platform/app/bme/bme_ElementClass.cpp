/*
 * Holds the elements of one type as fixed-length rows in a single flat array, and builds, edits,
 * divides, loads and stores them. Construction fixes the row length and looks up the shape; the
 * editing methods then keep array length, element count and labels in step, since row i is found
 * purely by multiplying i by the row length. Global indices come from outside through the
 * first-element index, so whoever changes the count here has to renumber the owner's classes
 * afterwards. Storing writes the arrays as blobs, and loading checks each blob against the size
 * expected.
 */
#include "app/bme/bme_ElementClass.h"

#include <algorithm>
#include <string>

#include "app/bme/bme_Blob.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"

namespace {
const cls_FieldHandle kTypeName(0, "typeName");
const cls_FieldHandle kNumElems(1, "numElems");
const cls_FieldHandle kNodesPerElem(2, "nodesPerElem");
const cls_FieldHandle kConnectivity(3, "connectivity");
const cls_FieldHandle kHasLabels(4, "hasLabels");
const cls_FieldHandle kLabels(5, "labels");
const cls_FieldHandle kCtrlReals(6, "ctrlReals");
const cls_FieldHandle kCtrlInts(7, "ctrlInts");
const cls_FieldHandle kStrings(8, "settings");

[[noreturn]] void Fail(const std::string& text) { NEX_THROW(nex_AssertException(atr_String("bme_ElementClass: " + text))); }

// Gives null both for an unknown name and for a known shape whose node count differs from the row
// length, so a shape returned here has exactly one node per row entry.
const shp_Topology* ShapeFor(const cow_String& name, unsigned nodesPerElem) {
    const shp_Topology* s = shp_ShapeDictionary::Instance().GetShape(name);
    return (s && static_cast<unsigned>(s->NumNodes()) == nodesPerElem) ? s : nullptr;
}
}  // namespace

bme_ElementClass::bme_ElementClass(const cow_String& typeName, unsigned nodesPerElem, std::vector<int> connectivity,
                                   std::vector<int> labels)
    : m_NodesPerElem(nodesPerElem), m_Conn(std::move(connectivity)), m_Labels(std::move(labels)), m_TypeName(typeName) {
    // Zero is refused first because the next test and the division below use it as divisor. With 4
    // nodes per element, 8 entries make 2 elements, while 9 leave a remainder of 1 and throw.
    if (nodesPerElem == 0) Fail("an element needs at least one node");
    if (m_Conn.size() % nodesPerElem != 0)
        Fail(std::to_string(m_Conn.size()) + " connectivity entries are not rows of " + std::to_string(nodesPerElem));
    m_Count = static_cast<unsigned>(m_Conn.size() / nodesPerElem);
    // An empty label vector means a class without labels, so it passes for any element count.
    if (!m_Labels.empty() && m_Labels.size() != m_Count)
        Fail(std::to_string(m_Labels.size()) + " labels for " + std::to_string(m_Count) + " elements");
    m_Shape = ShapeFor(typeName, nodesPerElem);
}

// Copies the first global index and the id too, so a clone carries the same id as its source. The
// members are listed by hand: one added to the class is left at its default in clones until it is
// listed here.
bme_ElementClass::bme_ElementClass(const bme_ElementClass& other)
    : m_First(other.m_First), m_Count(other.m_Count), m_NodesPerElem(other.m_NodesPerElem), m_Conn(other.m_Conn),
      m_Labels(other.m_Labels), m_TypeName(other.m_TypeName), m_Params(other.m_Params), m_Strings(other.m_Strings),
      m_Shape(other.m_Shape), m_Uid(other.m_Uid) {}

// The first global index is not part of the record; it stays 0 until the owner numbers its
// classes. The shape is not stored either and is looked up again from the name.
bme_ElementClass::bme_ElementClass(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    m_TypeName = visitor.Read(kTypeName, cow_String());
    m_Count = visitor.Read(kNumElems, 0u);
    m_NodesPerElem = visitor.Read(kNodesPerElem, 0u);
    if (m_NodesPerElem == 0 || m_NodesPerElem > 64)
        DBM_FAIL("mesh record: element class with " + std::to_string(m_NodesPerElem) + " nodes per element");
    // The cast comes before the multiplication, so on a 64-bit platform the product is not cut to
    // 32 bits. A stored element count that disagrees with the blob's size is refused inside
    // bme_ReadArray.
    m_Conn = bme_ReadArray<int>(visitor, kConnectivity, static_cast<std::size_t>(m_Count) * m_NodesPerElem,
                                "element connectivity");
    // DBWrite stores the labels blob only when the flag is true, so the flag decides whether to
    // ask for it.
    if (visitor.Read(kHasLabels, false)) m_Labels = bme_ReadArray<int>(visitor, kLabels, m_Count, "element labels");
    const std::vector<double> reals =
        bme_ReadArray<double>(visitor, kCtrlReals, bme_ElemCtrlParams::kNumReals, "element-control reals");
    const std::vector<int> ints = bme_ReadArray<int>(visitor, kCtrlInts, bme_ElemCtrlParams::kNumInts, "element-control integers");
    for (int i = 0; i < bme_ElemCtrlParams::kNumReals; ++i) m_Params.SetReal(i, reals[static_cast<std::size_t>(i)]);
    for (int i = 0; i < bme_ElemCtrlParams::kNumInts; ++i) m_Params.SetInt(i, ints[static_cast<std::size_t>(i)]);
    cls_ListReader strings(cls_ReadVisitor(visitor, kStrings));
    while (strings.More()) m_Strings.Append(cow_String(strings.NextString()));
    m_Shape = ShapeFor(m_TypeName, m_NodesPerElem);
}

bme_ElementClass::~bme_ElementClass() = default;

bme_ElementClass* bme_ElementClass::ConstructObject(int count, const cow_String& typeName, int** rows,
                                                    unsigned nodesPerElem) {
    // Declared ahead of the checks so that its destructor frees the rows on every way out, the
    // throwing ones included. The rows are copied into a vector, so the new class never points
    // into them.
    struct Release {  // the class takes the rows, also when it refuses them
        int** rows;
        int count;
        ~Release() {
            if (!rows) return;
            for (int i = 0; i < count; ++i) mem_Free(rows[i]);
            mem_Free(rows);
        }
    } release{rows, count};
    if (count < 0) Fail("negative element count");
    const shp_Topology* shape = shp_ShapeDictionary::Instance().GetShape(typeName);
    // A nonzero argument wins over the shape's node count, which is used only when the argument is
    // 0. If the two disagree, the constructor leaves the class without a shape.
    const unsigned n = nodesPerElem ? nodesPerElem : (shape ? static_cast<unsigned>(shape->NumNodes()) : 0u);
    if (n == 0) Fail("the node count of type \"" + std::string(typeName.c_str()) + "\" is not known");
    if (count > 0 && !rows) Fail("no connectivity rows");
    std::vector<int> conn(static_cast<std::size_t>(count) * n);
    for (int i = 0; i < count; ++i) {
        if (!rows[i]) Fail("connectivity row " + std::to_string(i) + " is missing");
        std::copy(rows[i], rows[i] + n, conn.begin() + static_cast<std::ptrdiff_t>(i) * n);
    }
    return new bme_ElementClass(typeName, n, std::move(conn));
}

bme_ElementClass* bme_ElementClass::ConstructObject(int count, const cow_String& typeName, const int* connectivity,
                                                    unsigned nodesPerElem) {
    if (count < 0) Fail("negative element count");
    const shp_Topology* shape = shp_ShapeDictionary::Instance().GetShape(typeName);
    const unsigned n = nodesPerElem ? nodesPerElem : (shape ? static_cast<unsigned>(shape->NumNodes()) : 0u);
    if (n == 0) Fail("the node count of type \"" + std::string(typeName.c_str()) + "\" is not known");
    // A null array is accepted only for zero elements, which gives an empty class. Unlike the row
    // form, this one leaves the array with the caller.
    if (count > 0 && !connectivity) Fail("no connectivity");
    return new bme_ElementClass(typeName, n,
                                std::vector<int>(connectivity, connectivity + static_cast<std::size_t>(count) * n));
}

bme_ElementClass* bme_ElementClass::Clone() const { return new bme_ElementClass(*this); }

// The pointer leads into the vector's storage, so it must not be kept across a call that appends,
// removes or resizes rows.
const int* bme_ElementClass::GetElemConnectivity(unsigned i) const {
    bme_CheckIndex("element of class", i, m_Count);
    return m_Conn.data() + static_cast<std::size_t>(i) * m_NodesPerElem;
}

int* bme_ElementClass::GetElemConnectivityToModify(unsigned i) {
    bme_CheckIndex("element of class", i, m_Count);
    return m_Conn.data() + static_cast<std::size_t>(i) * m_NodesPerElem;
}

int bme_ElementClass::GetLabel(unsigned i) const {
    bme_CheckIndex("element of class", i, m_Count);
    // Without labels, elements count from 1 across the whole mesh: with first index 10, element 2
    // of the class gets 13. Such a label shifts when an earlier class gains or loses elements and
    // the owner renumbers.
    return m_Labels.empty() ? static_cast<int>(m_First + i) + 1 : m_Labels[i];
}

void bme_ElementClass::SetLabels(const int* labels, unsigned count) {
    if (count != m_Count) Fail(std::to_string(count) + " labels for " + std::to_string(m_Count) + " elements");
    m_Labels.assign(labels, labels + count);
}

void bme_ElementClass::SetElemType(const cow_String& typeName) {
    // A known name of another node count would leave the class named for one shape and built
    // of another: refused, the class unchanged.
    const shp_Topology* known = shp_ShapeDictionary::Instance().GetShape(typeName);
    if (known && static_cast<unsigned>(known->NumNodes()) != m_NodesPerElem)
        Fail("type \"" + std::string(typeName.c_str()) + "\" has " + std::to_string(known->NumNodes()) +
             " nodes, the class's elements " + std::to_string(m_NodesPerElem));
    m_TypeName = typeName;
    if (known) m_Shape = known;
}

void bme_ElementClass::SetDegenerateElemType(const cow_String& typeName) {
    const shp_Topology* named = shp_ShapeDictionary::Instance().GetShape(typeName);
    // SetElemType would refuse a known name with fewer nodes than the rows hold. Here only the
    // name changes: 4-node quadrilaterals named as a 3-node triangle keep rows of 4 and their
    // quadrilateral shape.
    if (named && m_Shape && named->GetDimension() == m_Shape->GetDimension() &&
        static_cast<unsigned>(named->NumNodes()) < m_NodesPerElem) {
        m_TypeName = typeName;
        return;
    }
    SetElemType(typeName);
}

bool bme_ElementClass::IsGasket() const {
    const char* n = m_TypeName.c_str();
    // The tests run left to right, so for an empty name the terminator fails the first comparison
    // and n[1] is not read.
    return n && n[0] == 'G' && n[1] == 'K';
}

void bme_ElementClass::ResetConnectArraySz(unsigned nodesPerElem) {
    if (nodesPerElem == 0) Fail("an element needs at least one node");
    if (nodesPerElem == m_NodesPerElem) return;
    // The rows are rebuilt in a second array because every row start moves with the row length.
    // Going from 3 to 4 nodes turns 5, 6, 7 into 5, 6, 7, -1; going from 4 to 3 drops the last
    // entry.
    std::vector<int> conn(static_cast<std::size_t>(m_Count) * nodesPerElem, -1);
    const unsigned keep = std::min(nodesPerElem, m_NodesPerElem);
    for (unsigned e = 0; e < m_Count; ++e)
        std::copy_n(m_Conn.begin() + static_cast<std::ptrdiff_t>(e) * m_NodesPerElem, keep,
                    conn.begin() + static_cast<std::ptrdiff_t>(e) * nodesPerElem);
    m_Conn.swap(conn);
    m_NodesPerElem = nodesPerElem;
    // The type name is left alone, so after a resize the class can have a known name but no shape.
    if (m_Shape && static_cast<unsigned>(m_Shape->NumNodes()) != nodesPerElem) m_Shape = nullptr;
}

void bme_ElementClass::InvertElementConnectivity(unsigned i) {
    int* row = GetElemConnectivityToModify(i);
    if (!m_Shape) {
        std::reverse(row, row + m_NodesPerElem);
        return;
    }
    // The permutation says which old entry each place takes, so it has to read from a copy;
    // writing in place would overwrite entries still to be read. A permutation 0, 2, 1 would turn
    // the row 5, 6, 7 into 5, 7, 6.
    int old[shp_Topology::kMaxNodes];
    std::copy_n(row, m_NodesPerElem, old);
    const int* perm = m_Shape->InversionPermutation();
    for (unsigned k = 0; k < m_NodesPerElem; ++k) row[k] = old[perm[k]];
}

void bme_ElementClass::InvertElementsConnectivities() {
    for (unsigned i = 0; i < m_Count; ++i) InvertElementConnectivity(i);
}

void bme_ElementClass::AppendElements(const int* rows, unsigned count, const int* labels) {
    if (!count) return;
    if (!rows) Fail("no connectivity rows");
    // Labels are all or none within a class. A class without elements has no labels yet, so its
    // first append may come with or without them and settles which it is.
    if (HasLabels() && !labels) Fail("the class has labels; the new elements need them too");
    if (!HasLabels() && labels && m_Count > 0) Fail("the class has no labels");
    // The rows must not point into this class's own array, because the insertion may move that
    // storage while reading from it.
    m_Conn.insert(m_Conn.end(), rows, rows + static_cast<std::size_t>(count) * m_NodesPerElem);
    if (labels) m_Labels.insert(m_Labels.end(), labels, labels + count);
    m_Count += count;
}

unsigned bme_ElementClass::RemoveFlagged(const std::vector<char>& flags) {
    if (flags.size() != m_Count) Fail("removal flags do not match the element count");
    unsigned out = 0;
    for (unsigned e = 0; e < m_Count; ++e) {
        if (flags[e]) continue;
        // Kept elements slide down over removed ones in the same array, which works because out
        // never passes e. With flags 0, 1, 0, element 2 moves to place 1, two elements remain and
        // the result is 1. Labels move with their rows.
        if (out != e) {
            std::copy_n(m_Conn.begin() + static_cast<std::ptrdiff_t>(e) * m_NodesPerElem, m_NodesPerElem,
                        m_Conn.begin() + static_cast<std::ptrdiff_t>(out) * m_NodesPerElem);
            if (!m_Labels.empty()) m_Labels[out] = m_Labels[e];
        }
        ++out;
    }
    const unsigned removed = m_Count - out;
    m_Count = out;
    m_Conn.resize(static_cast<std::size_t>(out) * m_NodesPerElem);
    if (!m_Labels.empty()) m_Labels.resize(out);
    return removed;
}

// The indices are used unchecked, so they must be below the element count. The new class gets a
// default-constructed id and first index 0, not those of the source.
bme_ElementClass* bme_ElementClass::Extract(const std::vector<unsigned>& which) const {
    std::vector<int> conn;
    conn.reserve(which.size() * m_NodesPerElem);
    std::vector<int> labels;
    for (unsigned e : which) {
        conn.insert(conn.end(), m_Conn.begin() + static_cast<std::ptrdiff_t>(e) * m_NodesPerElem,
                    m_Conn.begin() + static_cast<std::ptrdiff_t>(e + 1) * m_NodesPerElem);
        if (!m_Labels.empty()) labels.push_back(m_Labels[e]);
    }
    auto* c = new bme_ElementClass(m_TypeName, m_NodesPerElem, std::move(conn), std::move(labels));
    // The constructor looked the shape up by name, which gives null for a class named by
    // SetDegenerateElemType; copying the source's shape keeps it.
    c->m_Shape = m_Shape;
    c->m_Params = m_Params;
    c->m_Strings = m_Strings;
    return c;
}

void bme_ElementClass::Split(const cow_List<int>& indices, bme_ElementClass*& selected, bme_ElementClass*& unselected,
                             cow_List<bme_ElementClass*>& all) {
    // Marking elements first lets a bad index throw before anything changes, and makes repeated
    // indices harmless. For 4 elements and the list 2, 0, 2, selected gets elements 0 and 2,
    // unselected gets 1 and 3.
    std::vector<char> chosen(m_Count, 0);
    for (int k = 0; k < indices.Size(); ++k) {
        const int i = indices[k];
        if (i < 0 || static_cast<unsigned>(i) >= m_Count) Fail("split index " + std::to_string(i) + " out of range");
        chosen[static_cast<unsigned>(i)] = 1;
    }
    std::vector<unsigned> in, out;
    for (unsigned e = 0; e < m_Count; ++e) (chosen[e] ? in : out).push_back(e);
    selected = in.empty() ? nullptr : Extract(in);
    unselected = out.empty() ? nullptr : Extract(out);
    if (selected) all.Append(selected);
    if (unselected) all.Append(unselected);
    // Both parts hold copies by now, so the source can be emptied. Its name, shape and settings
    // stay.
    m_Conn.clear();
    m_Labels.clear();
    m_Count = 0;
}

std::size_t bme_ElementClass::MemoryBytes() const {
    // Counts reserved capacity rather than used length. Heap storage behind the type name and the
    // string settings is left out.
    return sizeof(*this) + m_Conn.capacity() * sizeof(int) + m_Labels.capacity() * sizeof(int);
}

void bme_ElementClass::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kTypeName, m_TypeName);
    visitor.Write(kNumElems, m_Count);
    visitor.Write(kNodesPerElem, m_NodesPerElem);
    bme_WriteArray(visitor, kConnectivity, m_Conn.data(), m_Conn.size());
    visitor.Write(kHasLabels, HasLabels());
    if (HasLabels()) bme_WriteArray(visitor, kLabels, m_Labels.data(), m_Labels.size());
    double reals[bme_ElemCtrlParams::kNumReals];
    int ints[bme_ElemCtrlParams::kNumInts];
    // Each parameter's position in the array is its index, and the reading constructor puts it
    // back by that same index.
    for (int i = 0; i < bme_ElemCtrlParams::kNumReals; ++i) reals[i] = m_Params.Real(i);
    for (int i = 0; i < bme_ElemCtrlParams::kNumInts; ++i) ints[i] = m_Params.Int(i);
    bme_WriteArray(visitor, kCtrlReals, reals, bme_ElemCtrlParams::kNumReals);
    bme_WriteArray(visitor, kCtrlInts, ints, bme_ElemCtrlParams::kNumInts);
    cls_WriteVisitor list(visitor, kStrings);
    if (list.StartWrite(cls_ListTypeId, cls_Uid())) {
        // The element type given here is the same 55 that BuildClassMetadata registers for this
        // field; the two must agree.
        list.CheckCollectionType(55);
        cls_ListWriter writer(list);
        for (int i = 0; i < m_Strings.Size(); ++i) writer.Add(std::string(m_Strings[i].c_str()));
    }
}

// The labels field is registered for every class, although DBWrite fills it only when labels are
// present.
void bme_ElementClass::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<bme_ElementClass>("bme_ElementClass", TypeId(), ClassVersion(), nullptr, 1u))
        .AddAttribute(kTypeName, 12, 1, 0)
        .AddAttribute(kNumElems, 7, 1, 0)
        .AddAttribute(kNodesPerElem, 7, 1, 0)
        .AddAttribute(kConnectivity, 17, 1, 0)
        .AddAttribute(kHasLabels, 13, 1, 0)
        .AddAttribute(kLabels, 17, 1, 0)
        .AddAttribute(kCtrlReals, 17, 1, 0)
        .AddAttribute(kCtrlInts, 17, 1, 0)
        .AddAttribute(kStrings, 15, cls_ListTypeId, 55);
}
