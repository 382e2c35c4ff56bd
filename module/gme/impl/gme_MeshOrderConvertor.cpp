/*
 * Converts whole element classes between first and second order and between regular and gasket
 * types, keeping a map from old to new node numbers. A conversion runs inside Transact, which puts
 * the mesh and the members back if anything throws. Begin checks the element rows, the class list
 * is split, and the steps change the order on regular elements only. Midpoints wait in m_Pending
 * under numbers from SharedOrNewMid; CommitNodes appends them, deletes nodes and records a step
 * map, and Finish joins the step maps into m_NodeMap.
 */
#include "gme/impl/gme_MeshOrderConvertor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/bme/bme_FEMConnect.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_LabelMap.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_MeshOrderConvertorInternal.h"
#include "gme/impl/gme_Reinforcement.h"

using namespace gme_order;

namespace {

const char* const kSource = "module/gme/impl/gme_MeshOrderConvertor";

// Both tables are indexed by Family and hold what shp_Topology::Standard takes for the first-order
// and the second-order form. Width1, Width2 and MidPos read them unchecked, so kNone must be
// turned away first.
const int kPrimitive1[6] = {1, 3, 5, 8, 10, 12};
const int kPrimitive2[6] = {2, 4, 6, 9, 11, 13};

// The mid-side node an element has between nodes a and b, -1 when it has none.
int MidNodeOf(const bme_ElementClass* cls, unsigned inClass, int a, int b) {
    // Both nodes must be corners of the element. The last test also answers -1 when the shape's
    // mid-side position lies beyond the class's row, so nothing past the row is read.
    const shp_Topology* s = cls->GetShape();
    if (!s) return -1;
    const int* row = cls->GetElemConnectivity(inClass);
    const int ca = CornerOf(*s, row, a), cb = CornerOf(*s, row, b);
    if (ca < 0 || cb < 0) return -1;
    const int p = s->MidSideNode(ca, cb);
    return p >= 0 && static_cast<unsigned>(p) < cls->NumNodesPerElem() ? row[p] : -1;
}

bool EnvIsOn(const char* name) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "ON") == 0;
}

}  // namespace

namespace gme_order {

[[noreturn]] void Fail(const char* key, int line) { nex_TextException(gme_LabelMap::LabelString(key)).Throw(kSource, line); }

Family FamilyOf(const shp_Topology* s) {
    if (!s) return kNone;
    switch (s->Primitive()) {
        case shp_LINE2:
        case shp_LINE3: return kLine;
        case shp_TRI3:
        case shp_TRI6: return kTri;
        case shp_QUAD4:
        case shp_QUAD8: return kQuad;
        case shp_HEX8:
        case shp_HEX20: return kHex;
        case shp_WEDGE6:
        case shp_WEDGE15: return kWedge;
        case shp_TET4:
        case shp_TET10: return kTet;
        default: return kNone;
    }
}

// One row per family, in the order of the tables above: first-order names, then second-order
// names, with regular before gasket in each pair. A line has no second-order gasket name, so that
// entry is null.
const Names kNames[6] = {{"B31", "GK3D2", "B32", nullptr},          {"S3", "S3", "STRI65", "STRI65"},
                         {"S4R", "GK3D4L", "S8R", "GK3D6L"},        {"C3D8R", "GK3D8", "C3D20R", "GK3D18"},
                         {"C3D6", "GK3D6", "C3D15", "GK3D12M"},     {"C3D4", "C3D4", "C3D10M", "C3D10M"}};

int Width1(Family f) { return shp_Topology::Standard(kPrimitive1[f])->NumNodes(); }
int Width2(Family f) { return shp_Topology::Standard(kPrimitive2[f])->NumNodes(); }

// A line's row is end, end, mid, so two different corners give position 2. The result is a
// position in the row, not a node number.
int MidPos(Family f, int ca, int cb) {
    if (f == kLine) return ca != cb ? 2 : -1;
    return shp_Topology::Standard(kPrimitive2[f])->MidSideNode(ca, cb);
}

bool IsAcinName(const cow_String& name) {
    const char* n = name.c_str();
    return n && (std::strcmp(n, "ACIN2D3") == 0 || std::strcmp(n, "ACINAX3") == 0);
}

bool IsGasketClass(const bme_ElementClass* cls) { return cls && cls->IsGasket(); }

// Returns the corner's number, not its position in the row. When a collapsed element repeats a
// node, the lowest corner wins.
int CornerOf(const shp_Topology& s, const int* row, int v) {
    for (int c = 0; c < s.GetNumCorners(); ++c)
        if (row[s.CornerNode(c)] == v) return c;
    return -1;
}

// Collects the elements that hold both nodes, reading only the words of node a. Node b may sit
// anywhere in the row, mid-side positions included, so callers that need a shared corner edge must
// test for it.
void ElementsAround(const bme_ElementData& ed, const bme_FEMConnect& conn, int a, int b, unsigned self,
                    std::vector<Around>& out) {
    out.clear();
    unsigned count = 0;
    const std::uint32_t* words = conn.NodeElems(static_cast<unsigned>(a), count);
    std::uint32_t last = 0xFFFFFFFFu;
    for (unsigned w = 0; w < count; ++w) {
        const std::uint32_t g = bme_FEMConnect::WordElement(words[w]);
        if (g == last || g == self) continue;
        last = g;
        unsigned c = 0, i = 0;
        if (!ed.GetClassAndElemIndex(g, c, i)) continue;
        const bme_ElementClass* cls = ed.GetClass(c);
        const int* row = cls->GetElemConnectivity(i);
        if (std::find(row, row + cls->NumNodesPerElem(), b) != row + cls->NumNodesPerElem()) out.push_back({g, c, i});
    }
}

// A negative slotOf entry marks a class that takes no part in the conversion. Entries of used are
// only ever set, so the caller must size it to the node count and clear it.
void MarkUsedOutside(const bme_ElementData& ed, const std::vector<int>& slotOf, std::vector<char>& used) {
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        if (slotOf[c] >= 0) continue;
        const bme_ElementClass* cls = ed.GetClass(c);
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        for (std::size_t i = 0; i < n; ++i) used[static_cast<unsigned>(cls->GetConnectivityArray()[i])] = 1;
    }
}

// Reuses a mid-side node that a neighbour already has, so both elements share it; neighbours are
// tried from the last to the first. Otherwise the mean of the two ends is appended: with base 100
// and two points waiting, the new one is number 102. base must be the mesh's node count for
// CommitNodes to give the point that number. pending is not searched, so the caller has to
// remember an edge it has already split.
int SharedOrNewMid(const bme_ElementData& ed, const bme_NodeData& nodes, unsigned base, uti_CoordCont3D& pending, int a,
                   int b, const std::vector<Around>& around, const std::vector<int>* skipConverted) {
    for (std::size_t r = around.size(); r-- > 0;) {
        if (skipConverted && (*skipConverted)[around[r].cls] >= 0) continue;
        const int mid = MidNodeOf(ed.GetClass(around[r].cls), around[r].inClass, a, b);
        if (mid >= 0) return mid;
    }
    const float* pa = nodes.Coord(static_cast<unsigned>(a));
    const float* pb = nodes.Coord(static_cast<unsigned>(b));
    pending.Append((pa[0] + pb[0]) / 2.0f, (pa[1] + pb[1]) / 2.0f, (pa[2] + pb[2]) / 2.0f);
    return static_cast<int>(base + pending.Size() - 1);
}

}  // namespace gme_order

gme_MeshOrderConvertor::gme_MeshOrderConvertor() { InitArraysAndMaps(); }

gme_MeshOrderConvertor::gme_MeshOrderConvertor(gme_Mesh* mesh)
    : m_Mesh(mesh), m_Modifier(std::make_unique<gme_MeshModifier>(mesh)) {
    InitArraysAndMaps();
}

gme_MeshOrderConvertor::gme_MeshOrderConvertor(gme_Mesh* mesh, const cow_List<int>& classes)
    : gme_MeshOrderConvertor(mesh) {
    m_Classes = classes;
}

gme_MeshOrderConvertor::gme_MeshOrderConvertor(gme_Mesh* mesh, const cow_List<int>& classes,
                                               const cow_List<cow_String>& typeNames)
    : gme_MeshOrderConvertor(mesh, classes) {
    m_TypeNames = typeNames;
}

gme_MeshOrderConvertor::~gme_MeshOrderConvertor() = default;

void gme_MeshOrderConvertor::InitArraysAndMaps() {
    m_NodeMap.clear();
    m_StepMaps[0].clear();
    m_StepMaps[1].clear();
    m_NumStepMaps = 0;
    m_Added = m_Deleted = 0;
    m_Collapsed = false;
    m_CollapsedNodes.clear();
}

bool gme_MeshOrderConvertor::ClassIsGasket(const bme_ElementClass* cls) const { return IsGasketClass(cls); }

cow_String gme_MeshOrderConvertor::TypeEntry(int classIndex) const {
    for (int k = 0; k < m_Classes.Size() && k < m_TypeNames.Size(); ++k)
        if (m_Classes[k] == classIndex) return m_TypeNames[k];
    return cow_String();
}

cow_List<int> gme_MeshOrderConvertor::GetDeletedNodeList() const {
    cow_List<int> out;
    for (std::size_t i = 0; i < m_NodeMap.size(); ++i)
        if (m_NodeMap[i] < 0) out.Append(static_cast<int>(i));
    return out;
}

// Runs step as all or nothing: any exception restores the mesh data, the change counter and the
// members, and is then passed on. m_NodeList and m_NodesBefore are not restored because Begin sets
// them anew. Without a mesh, step does not run.
template <class F>
void gme_MeshOrderConvertor::Transact(F&& step) {
    if (!m_Mesh) return;
    // The mesh keeps sharing its present data with these handles, so the first write works on a
    // copy and a failure puts the untouched data back.
    cow_IntrusiveCountedHld<bme_NodeData> nodes(const_cast<bme_NodeData*>(m_Mesh->GetNodeDataPtr()));
    cow_IntrusiveCountedHld<bme_ElementData> elements(const_cast<bme_ElementData*>(m_Mesh->GetElementDataPtr()));
    const unsigned counter = m_Mesh->GetChangeCounter();
    const cow_List<int> classes = m_Classes;
    const cow_List<cow_String> typeNames = m_TypeNames;
    const std::vector<int> nodeMap = m_NodeMap;
    const int numStepMaps = m_NumStepMaps, added = m_Added, deleted = m_Deleted;
    const bool collapsed = m_Collapsed;
    const std::vector<int> collapsedNodes = m_CollapsedNodes;
    const cow_List<gme_ElemFaceNode> faceNodes = m_FaceNodes;
    try {
        step();
    } catch (...) {
        m_Mesh->SetNodeData(nodes.Get());
        m_Mesh->SetElementData(elements.Get());
        m_Mesh->SetChangeCounter(counter);
        m_Classes = classes;
        m_TypeNames = typeNames;
        m_NodeMap = nodeMap;
        m_NumStepMaps = numStepMaps;
        for (int k = numStepMaps; k < 2; ++k) m_StepMaps[k].clear();
        m_Added = added;
        m_Deleted = deleted;
        m_Collapsed = collapsed;
        m_CollapsedNodes = collapsedNodes;
        m_FaceNodes = faceNodes;
        // Points left waiting would otherwise be appended by the next CommitNodes.
        m_Pending.Clear();
        // The old modifier may hold a node map of the abandoned numbering.
        m_Modifier = std::make_unique<gme_MeshModifier>(m_Mesh);
        throw;
    }
}

// m_NodesBefore has to be taken before any point is appended, since Finish cuts the map to it. The
// row check lets later code index nodes by row entries without testing them; a bad entry ends the
// conversion before the mesh has changed.
void gme_MeshOrderConvertor::Begin() {
    m_NodeList = cow_List<int>();
    m_Deleted = 0;
    m_NodesBefore = m_Mesh->GetNumNodes();
    // Every step relies on rows that name nodes of the mesh.
    const bme_ElementData& ed = m_Mesh->GetElementData();
    const unsigned numNodes = m_Mesh->GetNumNodes();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        for (std::size_t i = 0; i < n; ++i)
            if (cls->GetConnectivityArray()[i] < 0 || static_cast<unsigned>(cls->GetConnectivityArray()[i]) >= numNodes)
                GME_CONV_FAIL(kOrderError);
    }
}

void gme_MeshOrderConvertor::Touch() {
    m_Mesh->InvalidateMeshData();
    m_Mesh->IncrementChangeCounter();
}

void gme_MeshOrderConvertor::Finish(bool dropEvaluator) {
    if (m_NumStepMaps > 0) {
        // Step maps are kept after a conversion, so a later one on the same object that gets here
        // fails and is rolled back: one convertor serves one conversion that deletes nodes.
        if (!m_NodeMap.empty()) GME_CONV_FAIL(kOrderError);
        if (m_NumStepMaps == 1) {
            m_NodeMap = m_StepMaps[0];
        } else {
            // Two maps are chained as second[first[i]]. With six nodes, deleting 1 gives 0, -1, 1,
            // 2, 3, 4; deleting 2 of the remaining five gives 0, 1, -1, 2, 3; together they give
            // 0, -1, 1, -1, 2, 3. Old node 3 had become 2, so it is the second to go.
            const std::vector<int>& first = m_StepMaps[0];
            const std::vector<int>& second = m_StepMaps[1];
            m_NodeMap.assign(std::max(first.size(), second.size()), -1);
            std::copy(second.begin(), second.end(), m_NodeMap.begin());
            for (std::size_t i = 0; i < first.size(); ++i) {
                const int e = first[i];
                if (e < 0) m_NodeMap[i] = e;
                else if (static_cast<std::size_t>(e) < second.size()) m_NodeMap[i] = second[static_cast<std::size_t>(e)];
                else GME_CONV_FAIL(kOrderError);
            }
        }
        // The map speaks of the nodes the mesh had before the conversion; nodes made and deleted
        // again within it are nobody's business.
        if (m_NodeMap.size() > m_NodesBefore) m_NodeMap.resize(m_NodesBefore);
    }
    if (dropEvaluator) m_Mesh->SetQualityEvaluator(nullptr);
}

// Points are appended before nodes are deleted, because SharedOrNewMid has already given out their
// numbers and the deletion must renumber them with the rest. Nodes to delete may come in any order
// and more than once; m_Deleted counts each once.
void gme_MeshOrderConvertor::CommitNodes(std::vector<int> deleteNodes) {
    if (m_Pending.Size() > 0) {
        m_Mesh->GetNodeDataToModify().AppendNodes(m_Pending);
        m_Added += static_cast<int>(m_Pending.Size());
        m_Pending.Clear();
    }
    if (deleteNodes.empty()) return;
    if (m_NumStepMaps >= 2) GME_CONV_FAIL(kOrderError);
    std::sort(deleteNodes.begin(), deleteNodes.end());
    deleteNodes.erase(std::unique(deleteNodes.begin(), deleteNodes.end()), deleteNodes.end());
    m_NodeList.SetFromArray(deleteNodes.data(), static_cast<int>(deleteNodes.size()));
    const unsigned before = m_Mesh->GetNumNodes();
    for (int v : deleteNodes)
        if (v < 0 || static_cast<unsigned>(v) >= before) GME_CONV_FAIL(kOrderError);
    // With false the modifier does not look for rows that still use a deleted node, so callers
    // must have taken such nodes out of the rows first. The rows are renumbered below from the
    // same map.
    m_Modifier->DeleteNodes(m_NodeList, false);
    const int* map = m_Modifier->GetNodeMap();
    if (!map) GME_CONV_FAIL(kOrderError);
    // The map belongs to the modifier, so it is copied here and used before m_Modifier is
    // replaced. Its length is the node count with the appended points included.
    m_StepMaps[m_NumStepMaps++].assign(map, map + before);
    m_Deleted += static_cast<int>(deleteNodes.size());
    m_Mesh->GetElementDataToModify().UpdateConnectivity(map, before);
    m_Modifier = std::make_unique<gme_MeshModifier>(m_Mesh);
}

// ---- the conversions ------------------------------------------------------------------------

bool gme_MeshOrderConvertor::KeepClassesToConvert(bool secondOrderOnes) {
    // Drops the classes already in the target order together with their names, so the lists stay
    // paired: classes 0, 2, 3 with names P, Q, R become 0, 3 with P, R when class 2 is dropped.
    // False means nothing is left to convert.
    const bme_ElementData& ed = m_Mesh->GetElementData();
    cow_List<int> keep;
    cow_List<cow_String> keepNames;
    for (int k = 0; k < m_Classes.Size(); ++k) {
        const int ci = m_Classes[k];
        if (ci < 0 || static_cast<unsigned>(ci) >= ed.GetNumClasses()) GME_CONV_FAIL(kOrderError);
        if (gme_ClassIsSecondOrder(ed.GetClass(static_cast<unsigned>(ci))) != secondOrderOnes) continue;
        keep.Append(ci);
        if (k < m_TypeNames.Size()) keepNames.Append(m_TypeNames[k]);
    }
    m_Classes = keep;
    if (m_TypeNames.Size() > 0) m_TypeNames = keepNames;
    return !m_Classes.IsEmpty();
}

void gme_MeshOrderConvertor::ConvertToSecondOrder() {
    if (EnvIsOn("ZELVAR_OUTOFMEMORY_TESTING")) nex_OutOfMemoryException().Throw(kSource, __LINE__);
    if (EnvIsOn("ZELVAR_BADALLOC_TESTING")) throw std::bad_alloc();
    if (!m_Mesh) return;
    Transact([this] {
        Begin();
        // The first write gives the mesh a copy, so ed goes on showing the classes as they were at
        // the start; the handle in Transact keeps that data alive.
        const bme_ElementData& ed = m_Mesh->GetElementData();
        if (!KeepClassesToConvert(false)) return;
        cmdC_WIP::Get().Milestone(gme_LabelMap::LabelString("gme_MeshOrderConvProgress1"));
        std::vector<int> gasket, regular;
        for (int ci : m_Classes) {
            const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(ci));
            // Line gaskets have no second-order gasket form, so they are grouped with the regular
            // classes and renamed to B31 below.
            const bool lineGasket = IsGasketClass(cls) && cls->GetShape() && cls->GetShape()->Primitive() == shp_LINE2;
            (IsGasketClass(cls) && !lineGasket ? gasket : regular).push_back(ci);
        }
        if (!gasket.empty() && !regular.empty()) GME_CONV_FAIL(kOrderError);
        for (int ci : regular)
            if (IsGasketClass(ed.GetClass(static_cast<unsigned>(ci))))
                m_Mesh->GetElementDataToModify().GetClassToModify(static_cast<unsigned>(ci))->SetElemType("B31");
        if (!gasket.empty()) {
            for (int ci : gasket)
                if (FamilyOf(ed.GetClass(static_cast<unsigned>(ci))->GetShape()) == kTri ||
                    FamilyOf(ed.GetClass(static_cast<unsigned>(ci))->GetShape()) == kTet ||
                    FamilyOf(ed.GetClass(static_cast<unsigned>(ci))->GetShape()) == kNone)
                    GME_CONV_FAIL(kOrderError);
            // Gaskets are made regular, raised to second order and made gaskets again; the order
            // of these calls cannot be changed.
            GasketToRegularFirst(gasket);
            RegularToSecond(gasket);
            Touch();
            RegularToGasketSecond(gasket);
        } else {
            RegularToSecond(regular);
        }
        Finish(false);
        // Written last, so that no conversion step can overwrite these names.
        for (int k = 0; k < m_Classes.Size() && k < m_TypeNames.Size(); ++k)
            if (IsAcinName(m_TypeNames[k]))
                m_Mesh->GetElementDataToModify().GetClassToModify(static_cast<unsigned>(m_Classes[k]))->SetElemType(m_TypeNames[k]);
        m_Mesh->SetQualityEvaluator(nullptr);
    });
}

void gme_MeshOrderConvertor::ConvertToFirstOrder() {
    if (!m_Mesh) return;
    Transact([this] {
        Begin();
        const bme_ElementData& ed = m_Mesh->GetElementData();
        if (!KeepClassesToConvert(true)) return;
        cmdC_WIP::Get().Milestone(gme_LabelMap::LabelString("gme_MeshOrderConvProgress2"));
        std::vector<int> gasket, regular;
        for (int ci : m_Classes) (IsGasketClass(ed.GetClass(static_cast<unsigned>(ci))) ? gasket : regular).push_back(ci);
        if (!gasket.empty() && !regular.empty()) GME_CONV_FAIL(kOrderError);
        if (!gasket.empty()) {
            GasketToRegularSecond(gasket);
            RegularToFirst(gasket);
            RegularToGasketFirst(gasket);
        } else {
            RegularToFirst(regular);
        }
        Finish();
    });
}

// Classes not yet of the target order are converted first, and then the whole list becomes gasket:
// with class 0 first order, class 1 second order and secondOrder true, RegularToSecond gets class
// 0 and RegularToGasketSecond gets both.
void gme_MeshOrderConvertor::ConvertRegularToGasket(bool secondOrder) {
    if (!m_Mesh) return;
    Transact([this, secondOrder] {
        Begin();
        const bme_ElementData& ed = m_Mesh->GetElementData();
        std::vector<int> first, second, all;
        for (int ci : m_Classes) {
            if (ci < 0 || static_cast<unsigned>(ci) >= ed.GetNumClasses()) GME_CONV_FAIL(kOrderError);
            const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(ci));
            if (IsGasketClass(cls)) GME_CONV_FAIL(kGasketError2);
            const Family f = FamilyOf(cls->GetShape());
            if (f == kNone) GME_CONV_FAIL(kOrderError);
            // Only quadrilaterals, hexahedra and wedges have second-order gasket forms.
            if (secondOrder && f != kQuad && f != kHex && f != kWedge) GME_CONV_FAIL(kGasketError);
            (gme_ClassIsSecondOrder(cls) ? second : first).push_back(ci);
            all.push_back(ci);
        }
        if (all.empty()) return;
        if (secondOrder) {
            RegularToSecond(first);
            Touch();
            RegularToGasketSecond(all);
        } else {
            RegularToFirst(second);
            RegularToGasketFirst(all);
        }
        Finish();
    });
}

// Each group loses its gasket type at its own order, and only then is one group converted to the
// other order. With secondOrder true the first-order classes are raised; otherwise the
// second-order ones are lowered.
void gme_MeshOrderConvertor::ConvertGasketToRegular(bool secondOrder) {
    if (!m_Mesh) return;
    Transact([this, secondOrder] {
        Begin();
        const bme_ElementData& ed = m_Mesh->GetElementData();
        std::vector<int> first, second;
        for (int ci : m_Classes) {
            if (ci < 0 || static_cast<unsigned>(ci) >= ed.GetNumClasses()) GME_CONV_FAIL(kOrderError);
            const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(ci));
            if (!IsGasketClass(cls)) {
                if (FamilyOf(cls->GetShape()) == kLine) continue;  // regular lines are passed over
                GME_CONV_FAIL(kGasketError);
            }
            (gme_ClassIsSecondOrder(cls) ? second : first).push_back(ci);
        }
        if (first.empty() && second.empty()) return;
        GasketToRegularFirst(first);
        GasketToRegularSecond(second);
        if (secondOrder) RegularToSecond(first);
        else RegularToFirst(second);
        Finish();
    });
}

// ---- the smaller services -------------------------------------------------------------------

void gme_MeshOrderConvertor::FlipSO_LineConnect(const cow_List<int>& classes) const {
    // Swaps the second and third node, so a row 7, 9, 12 becomes 7, 12, 9; a second call undoes
    // the first. Type names are matched by position in the classes argument, not through
    // m_Classes.
    if (!m_Mesh) return;
    for (int k = 0; k < classes.Size(); ++k) {
        const cow_String entry = k < m_TypeNames.Size() ? m_TypeNames[k] : cow_String();
        if (IsAcinName(entry)) continue;
        const int ci = classes[k];
        if (ci < 0 || static_cast<unsigned>(ci) >= m_Mesh->GetElementData().GetNumClasses()) continue;
        const bme_ElementClass* cls = m_Mesh->GetElementData().GetClass(static_cast<unsigned>(ci));
        if (FamilyOf(cls->GetShape()) != kLine || cls->NumNodesPerElem() < 3) continue;
        bme_ElementClass* w = m_Mesh->GetElementDataToModify().GetClassToModify(static_cast<unsigned>(ci));
        for (unsigned i = 0; i < w->GetNumElems(); ++i) {
            int* row = w->GetElemConnectivityToModify(i);
            std::swap(row[1], row[2]);
        }
    }
}

// classes runs parallel to the reinforcement's element indices and needs an entry for each; a null
// entry is skipped. The first element whose row holds both nodes, at any position, is returned,
// and 0 when none does.
int gme_MeshOrderConvertor::GetElementId(int a, int b, const gme_Reinforcement* reinforcement,
                                         const bme_ElementClass* const* classes) const {
    if (!reinforcement || !classes) return 0;
    const unsigned* elements = reinforcement->GetElementIndices();
    for (unsigned k = 0; k < reinforcement->GetNumElements(); ++k) {
        const bme_ElementClass* cls = classes[k];
        if (!cls || elements[k] < cls->GetFirstElemIndex() ||
            elements[k] - cls->GetFirstElemIndex() >= cls->GetNumElems())
            continue;
        const int* row = cls->GetElemConnectivity(elements[k] - cls->GetFirstElemIndex());
        const int* end = row + cls->NumNodesPerElem();
        if (std::find(row, end, a) != end && std::find(row, end, b) != end) return static_cast<int>(elements[k]);
    }
    return 0;
}

// The flags are only ever raised, so the caller must clear them first. A neighbour is an element
// outside the list that has both ends of a listed element's edge as corners.
void gme_MeshOrderConvertor::NgbrOrders(const gme_Mesh* mesh, const cow_List<int>& elements, bool& firstOrder,
                                        bool& secondOrder) {
    if (!mesh || elements.IsEmpty()) return;
    const bme_ElementData& ed = mesh->GetElementData();
    std::vector<char> inSet(ed.GetNumElems(), 0);
    for (int e : elements)
        if (e >= 0 && static_cast<unsigned>(e) < ed.GetNumElems()) inSet[static_cast<unsigned>(e)] = 1;
    const bme_FEMConnect& conn = *mesh->CreateInverseConnectivity();
    std::vector<Around> around;
    for (int e : elements) {
        unsigned c = 0, i = 0;
        if (e < 0 || !ed.GetClassAndElemIndex(static_cast<unsigned>(e), c, i)) continue;
        const bme_ElementClass* cls = ed.GetClass(c);
        const shp_Topology* s = cls->GetShape();
        if (!s) continue;
        const int* row = cls->GetElemConnectivity(i);
        const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(*s);
        // Each bit of the mask stands for a pair of indices: slot 13 gives 13 / 4 = 3 and 13 % 4 =
        // 1.
        for (int slot = 0; slot < 32; ++slot) {
            if (!(mask & (1u << slot))) continue;
            int ends[3];
            const int n = s->EdgeConnectivity(row, slot / 4, slot % 4, ends);
            // A collapsed edge has the same node at both ends and would match everything around
            // that node.
            if (n == 0 || ends[0] == ends[n - 1]) continue;
            ElementsAround(ed, conn, ends[0], ends[n - 1], static_cast<unsigned>(e), around);
            for (const Around& g : around) {
                if (inSet[g.element]) continue;
                const bme_ElementClass* gc = ed.GetClass(g.cls);
                const int* grow = gc->GetElemConnectivity(g.inClass);
                // ElementsAround also finds elements that hold an end as a mid-side node; these do
                // not share the edge from corner to corner.
                if (!gc->GetShape() || CornerOf(*gc->GetShape(), grow, ends[0]) < 0 ||
                    CornerOf(*gc->GetShape(), grow, ends[n - 1]) < 0)
                    continue;
                (gme_ClassIsSecondOrder(gc) ? secondOrder : firstOrder) = true;
                if (firstOrder && secondOrder) return;
            }
        }
    }
}
