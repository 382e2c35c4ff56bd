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
#include "gme/impl/gme_Reinforcement.h"

namespace {

const char* const kSource = "module/gme/impl/gme_MeshOrderConvertor";
const char* const kOrderError = "gme_MeshOrderConvError";
const char* const kGasketError = "gme_MeshOrderConvGasketError";
const char* const kGasketError2 = "gme_MeshOrderConvGasketError2";

[[noreturn]] void Fail(const char* key, int line) { nex_TextException(gme_LabelMap::LabelString(key)).Throw(kSource, line); }
#define GME_CONV_FAIL(key) Fail(key, __LINE__)

enum Family { kNone = -1, kLine = 0, kTri, kQuad, kHex, kWedge, kTet };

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

// Type names after a conversion: first order regular, first order gasket, second order regular,
// second order gasket (none for lines).
struct Names {
    const char* regular1;
    const char* gasket1;
    const char* regular2;
    const char* gasket2;
};
const Names kNames[6] = {{"B31", "GK3D2", "B32", nullptr},          {"S3", "S3", "STRI65", "STRI65"},
                         {"S4R", "GK3D4L", "S8R", "GK3D6L"},        {"C3D8R", "GK3D8", "C3D20R", "GK3D18"},
                         {"C3D6", "GK3D6", "C3D15", "GK3D12M"},     {"C3D4", "C3D4", "C3D10M", "C3D10M"}};
const int kPrimitive1[6] = {1, 3, 5, 8, 10, 12};
const int kPrimitive2[6] = {2, 4, 6, 9, 11, 13};

int Width1(Family f) { return shp_Topology::Standard(kPrimitive1[f])->NumNodes(); }
int Width2(Family f) { return shp_Topology::Standard(kPrimitive2[f])->NumNodes(); }

// Position of the mid-side node of corners ca, cb in the regular second-order layout (lines keep
// it last while converting).
int MidPos(Family f, int ca, int cb) {
    if (f == kLine) return ca != cb ? 2 : -1;
    return shp_Topology::Standard(kPrimitive2[f])->MidSideNode(ca, cb);
}

bool IsAcinName(const cow_String& name) {
    const char* n = name.c_str();
    return n && (std::strcmp(n, "ACIN2D3") == 0 || std::strcmp(n, "ACINAX3") == 0);
}

bool IsGasketClass(const bme_ElementClass* cls) { return cls && cls->IsGasket(); }

// Corner number of node v in an element row, -1 when v is not one of its corners.
int CornerOf(const shp_Topology& s, const int* row, int v) {
    for (int c = 0; c < s.GetNumCorners(); ++c)
        if (row[s.CornerNode(c)] == v) return c;
    return -1;
}

struct Around {
    unsigned element;
    unsigned cls;
    unsigned inClass;
};

// Elements other than `self` that use both nodes, in ascending order.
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

// The mid-side node an element has between nodes a and b, -1 when it has none.
int MidNodeOf(const bme_ElementClass* cls, unsigned inClass, int a, int b) {
    const shp_Topology* s = cls->GetShape();
    if (!s) return -1;
    const int* row = cls->GetElemConnectivity(inClass);
    const int ca = CornerOf(*s, row, a), cb = CornerOf(*s, row, b);
    if (ca < 0 || cb < 0) return -1;
    const int p = s->MidSideNode(ca, cb);
    return p >= 0 && static_cast<unsigned>(p) < cls->NumNodesPerElem() ? row[p] : -1;
}

// Marks the nodes that the elements of the classes outside the converted ones use.
void MarkUsedOutside(const bme_ElementData& ed, const std::vector<int>& slotOf, std::vector<char>& used) {
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        if (slotOf[c] >= 0) continue;
        const bme_ElementClass* cls = ed.GetClass(c);
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        for (std::size_t i = 0; i < n; ++i) used[static_cast<unsigned>(cls->GetConnectivityArray()[i])] = 1;
    }
}

// The mid-side node of edge (a, b): the one the last element around the edge that has one there
// gives (elements of converted classes are passed over when `skipConverted` is given), or a new
// node at the midpoint, appended to the pending nodes (numbered from base).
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

bool EnvIsOn(const char* name) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "ON") == 0;
}

}  // namespace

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
        m_Pending.Clear();
        m_Modifier = std::make_unique<gme_MeshModifier>(m_Mesh);
        throw;
    }
}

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
        if (!m_NodeMap.empty()) GME_CONV_FAIL(kOrderError);
        if (m_NumStepMaps == 1) {
            m_NodeMap = m_StepMaps[0];
        } else {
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
    m_Modifier->DeleteNodes(m_NodeList, false);
    const int* map = m_Modifier->GetNodeMap();
    if (!map) GME_CONV_FAIL(kOrderError);
    m_StepMaps[m_NumStepMaps++].assign(map, map + before);
    m_Deleted += static_cast<int>(deleteNodes.size());
    m_Mesh->GetElementDataToModify().UpdateConnectivity(map, before);
    m_Modifier = std::make_unique<gme_MeshModifier>(m_Mesh);
}

// ---- regular first order -> regular second order ------------------------------------------

void gme_MeshOrderConvertor::RegularToSecond(const std::vector<int>& classesIn) {
    if (classesIn.empty()) return;
    std::vector<int> classes = classesIn;
    std::sort(classes.begin(), classes.end());
    const bme_ElementData& ed = m_Mesh->GetElementData();
    const unsigned numClasses = ed.GetNumClasses();
    std::vector<int> slotOf(numClasses, -1);
    std::vector<Family> family(classes.size());
    double estimate = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology* s = cls->GetShape();
        family[k] = FamilyOf(s);
        if (family[k] == kNone || s->InterpolationOrder() != 1 || s->IsGasket() ||
            cls->NumNodesPerElem() != static_cast<unsigned>(s->NumNodes()))
            GME_CONV_FAIL(kOrderError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
        static const double kPerElem[6] = {1.0, 1.7, 2.3, 4.5, 9.0, 1.8};
        estimate += kPerElem[family[k]] * cls->GetNumElems();
    }
    const bme_FEMConnect& conn = *m_Mesh->CreateInverseConnectivity();
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    const unsigned base = nodes.GetNumNodes();
    m_Pending.Clear();
    m_Pending.Reserve(static_cast<std::size_t>(estimate));

    std::vector<std::vector<int>> rows(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const unsigned w1 = cls->NumNodesPerElem(), w2 = static_cast<unsigned>(Width2(family[k]));
        rows[k].assign(static_cast<std::size_t>(cls->GetNumElems()) * w2, -1);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            std::copy_n(cls->GetElemConnectivity(i), w1, rows[k].begin() + static_cast<std::ptrdiff_t>(i) * w2);
    }

    std::vector<Around> around;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology& s = *cls->GetShape();
        const unsigned w2 = static_cast<unsigned>(Width2(family[k]));
        const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(s);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            int* out = rows[k].data() + static_cast<std::size_t>(i) * w2;
            for (int slot = 0; slot < 32; ++slot) {
                if (!(mask & (1u << slot))) continue;
                int loc[3];
                const int n = s.EdgeConnectivity(slot / 4, slot % 4, loc);
                if (n == 0) continue;
                const int pos = MidPos(family[k], loc[0], loc[n - 1]);
                if (pos < 0 || out[pos] != -1) continue;
                const int a = row[loc[0]], b = row[loc[n - 1]];
                if (a == b) {
                    out[pos] = a;
                    m_Collapsed = true;
                    m_CollapsedNodes.push_back(a);
                    continue;
                }
                ElementsAround(ed, conn, a, b, cls->GetFirstElemIndex() + i, around);
                const int mid = SharedOrNewMid(ed, nodes, base, m_Pending, a, b, around, &slotOf);
                out[pos] = mid;
                for (const Around& g : around) {
                    const int gk = slotOf[g.cls];
                    if (gk < 0) continue;
                    const bme_ElementClass* gc = ed.GetClass(g.cls);
                    const int* grow = gc->GetElemConnectivity(g.inClass);
                    const int ca = CornerOf(*gc->GetShape(), grow, a), cb = CornerOf(*gc->GetShape(), grow, b);
                    if (ca < 0 || cb < 0) continue;
                    const int gp = MidPos(family[static_cast<std::size_t>(gk)], ca, cb);
                    int* gout = rows[static_cast<std::size_t>(gk)].data() +
                                static_cast<std::size_t>(g.inClass) * static_cast<unsigned>(Width2(family[static_cast<std::size_t>(gk)]));
                    if (gp >= 0 && gout[gp] == -1) gout[gp] = mid;
                }
            }
        }
    }

    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        const unsigned w2 = static_cast<unsigned>(Width2(family[k]));
        cls->ResetConnectArraySz(w2);
        int* conn2 = cls->GetConnectivityArrayToModify();
        std::copy(rows[k].begin(), rows[k].end(), conn2);
        if (family[k] == kLine && !IsAcinName(TypeEntry(classes[k])))
            for (unsigned i = 0; i < cls->GetNumElems(); ++i) std::swap(conn2[3 * i + 1], conn2[3 * i + 2]);
        cls->SetElemType(kNames[family[k]].regular2);
    }
    CommitNodes({});
}

// ---- regular second order -> regular first order -------------------------------------------

void gme_MeshOrderConvertor::RegularToFirst(const std::vector<int>& classes) {
    if (classes.empty()) return;
    const bme_ElementData& ed = m_Mesh->GetElementData();
    std::vector<int> slotOf(ed.GetNumClasses(), -1);
    std::vector<Family> family(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology* s = cls->GetShape();
        family[k] = FamilyOf(s);
        if (family[k] == kNone || s->InterpolationOrder() != 2 || s->IsGasket() ||
            cls->NumNodesPerElem() != static_cast<unsigned>(s->NumNodes()))
            GME_CONV_FAIL(kOrderError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
    }
    std::vector<char> used(m_Mesh->GetNumNodes(), 0);
    MarkUsedOutside(ed, slotOf, used);
    std::vector<std::vector<int>> rows(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const shp_Topology& s = *cls->GetShape();
        const int w1 = Width1(family[k]);
        rows[k].resize(static_cast<std::size_t>(cls->GetNumElems()) * static_cast<unsigned>(w1));
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            for (int c = 0; c < w1; ++c) {
                const int v = row[s.CornerNode(c)];
                rows[k][static_cast<std::size_t>(i) * static_cast<unsigned>(w1) + static_cast<unsigned>(c)] = v;
                used[static_cast<unsigned>(v)] = 1;
            }
        }
    }
    std::vector<int> gone;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * cls->NumNodesPerElem();
        for (std::size_t i = 0; i < n; ++i) {
            const int v = cls->GetConnectivityArray()[i];
            if (!used[static_cast<unsigned>(v)]) {
                used[static_cast<unsigned>(v)] = 1;  // listed once
                gone.push_back(v);
            }
        }
    }
    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        cls->ResetConnectArraySz(static_cast<unsigned>(Width1(family[k])));
        std::copy(rows[k].begin(), rows[k].end(), cls->GetConnectivityArrayToModify());
        cls->SetElemType(kNames[family[k]].regular1);
    }
    CommitNodes(std::move(gone));
    Touch();
}

// ---- first-order gasket <-> regular ---------------------------------------------------------

void gme_MeshOrderConvertor::GasketToRegularFirst(const std::vector<int>& classes) { SwapFirstOrder(classes, false); }

void gme_MeshOrderConvertor::RegularToGasketFirst(const std::vector<int>& classes) { SwapFirstOrder(classes, true); }

// The first-order gasket and regular quadrilaterals differ by the order of nodes 2 and 3; the
// other first-order shapes share their layout.
void gme_MeshOrderConvertor::SwapFirstOrder(const std::vector<int>& classes, bool toGasket) {
    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (int ci : classes) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(ci));
        const Family f = FamilyOf(cls->GetShape());
        if (f == kNone || cls->GetShape()->InterpolationOrder() != 1) GME_CONV_FAIL(kOrderError);
        if (f == kQuad && cls->NumNodesPerElem() == 4)
            for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
                int* row = cls->GetElemConnectivityToModify(i);
                std::swap(row[2], row[3]);
            }
        cls->SetElemType(toGasket ? kNames[f].gasket1 : kNames[f].regular1);
    }
    Touch();
}

// ---- second-order gasket -> regular ---------------------------------------------------------

namespace {
// Regular position j takes gasket position kFromGasket[j]; -1 is a thickness mid-side node.
const int kQuadFromGasket[8] = {0, 2, 5, 3, 1, -1, 4, -1};
const int kHexFromGasket[20] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, -1, -1, -1, -1};
const int kWedgeFromGasket[15] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11, -1, -1, -1};
// Thickness-direction corner pairs.
const int kQuadThickness[2][2] = {{1, 2}, {3, 0}};
const int kHexThickness[4][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int kWedgeThickness[3][2] = {{0, 3}, {1, 4}, {2, 5}};

struct GasketLayout {
    Family family;
    unsigned gasketNodes;
    unsigned regularNodes;
    const int* fromGasket;
    const int (*thickness)[2];
    int numThickness;
};

bool LayoutOf(unsigned gasketNodes, GasketLayout& out) {
    switch (gasketNodes) {
        case 6: out = {kQuad, 6, 8, kQuadFromGasket, kQuadThickness, 2}; return true;
        case 18: out = {kHex, 18, 20, kHexFromGasket, kHexThickness, 4}; return true;
        case 12: out = {kWedge, 12, 15, kWedgeFromGasket, kWedgeThickness, 3}; return true;
        default: return false;
    }
}
}  // namespace

void gme_MeshOrderConvertor::GasketToRegularSecond(const std::vector<int>& classesIn) {
    if (classesIn.empty()) return;
    std::vector<int> classes = classesIn;
    std::sort(classes.begin(), classes.end());
    const bme_ElementData& ed = m_Mesh->GetElementData();
    std::vector<int> slotOf(ed.GetNumClasses(), -1);
    std::vector<GasketLayout> layout(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        if (!LayoutOf(cls->NumNodesPerElem(), layout[k]) || !cls->GetShape() || !cls->GetShape()->IsGasket())
            GME_CONV_FAIL(kGasketError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
    }
    const bme_FEMConnect& conn = *m_Mesh->CreateInverseConnectivity();
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    const unsigned base = nodes.GetNumNodes();
    m_Pending.Clear();
    std::vector<std::vector<int>> rows(classes.size());
    std::vector<int> faceNodes;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const GasketLayout& L = layout[k];
        rows[k].assign(static_cast<std::size_t>(cls->GetNumElems()) * L.regularNodes, -1);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            for (unsigned j = 0; j < L.regularNodes; ++j)
                if (L.fromGasket[j] >= 0) rows[k][static_cast<std::size_t>(i) * L.regularNodes + j] = row[L.fromGasket[j]];
            if (L.family == kHex) faceNodes.insert(faceNodes.end(), {row[16], row[17]});
        }
    }
    std::vector<Around> around;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const GasketLayout& L = layout[k];
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            int* out = rows[k].data() + static_cast<std::size_t>(i) * L.regularNodes;
            for (int t = 0; t < L.numThickness; ++t) {
                const int ca = L.thickness[t][0], cb = L.thickness[t][1];
                const int pos = MidPos(L.family, ca, cb);
                if (out[pos] != -1) continue;
                const int a = out[ca], b = out[cb];
                if (a == b) {
                    out[pos] = a;
                    m_Collapsed = true;
                    m_CollapsedNodes.push_back(a);
                    continue;
                }
                ElementsAround(ed, conn, a, b, cls->GetFirstElemIndex() + i, around);
                const int mid = SharedOrNewMid(ed, nodes, base, m_Pending, a, b, around, nullptr);
                out[pos] = mid;
                for (const Around& g : around) {
                    const int gk = slotOf[g.cls];
                    if (gk < 0) continue;
                    const bme_ElementClass* gc = ed.GetClass(g.cls);
                    const shp_Topology& gs = *gc->GetShape();
                    const int* grow = gc->GetElemConnectivity(g.inClass);
                    const int ga = CornerOf(gs, grow, a), gb = CornerOf(gs, grow, b);
                    if (ga < 0 || gb < 0 || gs.MidSideNode(ga, gb) >= 0) continue;  // in-plane there
                    const GasketLayout& GL = layout[static_cast<std::size_t>(gk)];
                    const int gp = MidPos(GL.family, ga, gb);
                    int* gout = rows[static_cast<std::size_t>(gk)].data() + static_cast<std::size_t>(g.inClass) * GL.regularNodes;
                    if (gp >= 0 && gout[gp] == -1) gout[gp] = mid;
                }
            }
        }
    }
    // Face nodes no element keeps are deleted.
    std::vector<char> used(base + m_Pending.Size(), 0);
    MarkUsedOutside(ed, slotOf, used);
    for (const auto& r : rows)
        for (int v : r) used[static_cast<unsigned>(v)] = 1;
    std::vector<int> gone;
    for (int v : faceNodes)
        if (!used[static_cast<unsigned>(v)]) gone.push_back(v);

    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        cls->ResetConnectArraySz(layout[k].regularNodes);
        std::copy(rows[k].begin(), rows[k].end(), cls->GetConnectivityArrayToModify());
        cls->SetElemType(kNames[layout[k].family].regular2);
    }
    CommitNodes(std::move(gone));
    Touch();
}

// ---- second-order regular -> gasket ---------------------------------------------------------

namespace {
// Gasket position j takes regular position kToGasket[j]; -1 and -2 are the face nodes of faces
// 0 and 1.
const int kQuadToGasket[6] = {0, 4, 1, 3, 6, 2};
const int kHexToGasket[18] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, -1, -2};
const int kWedgeToGasket[12] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11};
const int kQuadThicknessPos[] = {5, 7};
const int kHexThicknessPos[] = {16, 17, 18, 19};
const int kWedgeThicknessPos[] = {12, 13, 14};
}  // namespace

void gme_MeshOrderConvertor::RegularToGasketSecond(const std::vector<int>& classesIn) {
    if (classesIn.empty()) return;
    std::vector<int> classes = classesIn;
    std::sort(classes.begin(), classes.end());
    const bme_ElementData& ed = m_Mesh->GetElementData();
    std::vector<int> slotOf(ed.GetNumClasses(), -1);
    std::vector<Family> family(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const unsigned n = cls->NumNodesPerElem();
        family[k] = n == 8 ? kQuad : n == 20 ? kHex : n == 15 ? kWedge : kNone;
        if (family[k] == kNone || FamilyOf(cls->GetShape()) != family[k] || cls->GetShape()->IsGasket())
            GME_CONV_FAIL(kGasketError);
        slotOf[static_cast<unsigned>(classes[k])] = static_cast<int>(k);
    }
    const bme_FEMConnect& conn = *m_Mesh->CreateInverseConnectivity();
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    const unsigned base = nodes.GetNumNodes();
    m_Pending.Clear();

    // Face nodes of the hexahedra: two per element, shared with the element across the face when
    // that one is converted too or is a hexahedral gasket already.
    std::vector<std::vector<int>> faceNode(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k)
        if (family[k] == kHex) faceNode[k].assign(2u * ed.GetClass(static_cast<unsigned>(classes[k]))->GetNumElems(), -1);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        if (family[k] != kHex) continue;
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const unsigned e = cls->GetFirstElemIndex() + i;
            const int* row = cls->GetElemConnectivity(i);
            for (int f = 0; f < 2; ++f) {
                if (faceNode[k][2u * i + static_cast<unsigned>(f)] >= 0) continue;
                const std::vector<ElementFaceEdge> across = conn.ElementsViaFace(ElementFaceEdge(e, static_cast<unsigned>(f)));
                int node = -1;
                for (const ElementFaceEdge& x : across) {
                    unsigned gc = 0, gi = 0;
                    ed.GetClassAndElemIndex(x.Element(), gc, gi);
                    const bme_ElementClass* g = ed.GetClass(gc);
                    if (slotOf[gc] < 0 && x.Face() < 2 && g->GetShape() && g->GetShape()->IsGasket() &&
                        g->GetShape()->Primitive() == shp_HEX20 && g->NumNodesPerElem() == 18) {
                        node = g->GetElemConnectivity(gi)[16 + x.Face()];
                        break;
                    }
                }
                if (node < 0) {
                    double p[3] = {0, 0, 0};
                    for (int j = 0; j < 4; ++j) {
                        const float* corner = nodes.Coord(static_cast<unsigned>(row[4 * f + j]));
                        const float* mid = nodes.Coord(static_cast<unsigned>(row[8 + 4 * f + j]));
                        for (int d = 0; d < 3; ++d) p[d] += 0.5 * mid[d] - 0.25 * corner[d];
                    }
                    m_Pending.Append(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
                    node = static_cast<int>(base + m_Pending.Size() - 1);
                }
                faceNode[k][2u * i + static_cast<unsigned>(f)] = node;
                m_FaceNodes.Append({node, static_cast<int>(e), f});
                for (const ElementFaceEdge& x : across) {
                    unsigned gc = 0, gi = 0;
                    ed.GetClassAndElemIndex(x.Element(), gc, gi);
                    const int gk = slotOf[gc];
                    if (gk < 0 || family[static_cast<std::size_t>(gk)] != kHex || x.Face() >= 2) continue;
                    int& slot = faceNode[static_cast<std::size_t>(gk)][2u * gi + x.Face()];
                    if (slot >= 0) continue;
                    slot = node;
                    m_FaceNodes.Append({node, static_cast<int>(x.Element()), static_cast<int>(x.Face())});
                }
            }
        }
    }

    std::vector<std::vector<int>> rows(classes.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const int* map = family[k] == kQuad ? kQuadToGasket : family[k] == kHex ? kHexToGasket : kWedgeToGasket;
        const unsigned w = family[k] == kQuad ? 6u : family[k] == kHex ? 18u : 12u;
        rows[k].resize(static_cast<std::size_t>(cls->GetNumElems()) * w);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            for (unsigned j = 0; j < w; ++j) {
                int v = map[j] >= 0 ? row[map[j]] : faceNode[k][2u * i + static_cast<unsigned>(-1 - map[j])];
                if (v < 0) GME_CONV_FAIL(kOrderError);
                rows[k][static_cast<std::size_t>(i) * w + j] = v;
            }
        }
    }
    std::vector<char> used(base + m_Pending.Size(), 0);
    MarkUsedOutside(ed, slotOf, used);
    for (const auto& r : rows)
        for (int v : r) used[static_cast<unsigned>(v)] = 1;
    std::vector<int> gone;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(classes[k]));
        const int* pos = family[k] == kQuad ? kQuadThicknessPos : family[k] == kHex ? kHexThicknessPos : kWedgeThicknessPos;
        const int npos = family[k] == kQuad ? 2 : family[k] == kHex ? 4 : 3;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            for (int j = 0; j < npos; ++j) {
                const int v = cls->GetElemConnectivity(i)[pos[j]];
                if (!used[static_cast<unsigned>(v)]) {
                    used[static_cast<unsigned>(v)] = 1;
                    gone.push_back(v);
                }
            }
    }

    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    for (std::size_t k = 0; k < classes.size(); ++k) {
        bme_ElementClass* cls = edm.GetClassToModify(static_cast<unsigned>(classes[k]));
        cls->ResetConnectArraySz(family[k] == kQuad ? 6u : family[k] == kHex ? 18u : 12u);
        std::copy(rows[k].begin(), rows[k].end(), cls->GetConnectivityArrayToModify());
        cls->SetElemType(kNames[family[k]].gasket2);
    }
    CommitNodes(std::move(gone));
    Touch();
}

// ---- the conversions ------------------------------------------------------------------------

bool gme_MeshOrderConvertor::KeepClassesToConvert(bool secondOrderOnes) {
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
        const bme_ElementData& ed = m_Mesh->GetElementData();
        if (!KeepClassesToConvert(false)) return;
        cmdC_WIP::Get().Milestone(gme_LabelMap::LabelString("gme_MeshOrderConvProgress1"));
        std::vector<int> gasket, regular;
        for (int ci : m_Classes) {
            const bme_ElementClass* cls = ed.GetClass(static_cast<unsigned>(ci));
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
            GasketToRegularFirst(gasket);
            RegularToSecond(gasket);
            Touch();
            RegularToGasketSecond(gasket);
        } else {
            RegularToSecond(regular);
        }
        Finish(false);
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
        for (int slot = 0; slot < 32; ++slot) {
            if (!(mask & (1u << slot))) continue;
            int ends[3];
            const int n = s->EdgeConnectivity(row, slot / 4, slot % 4, ends);
            if (n == 0 || ends[0] == ends[n - 1]) continue;
            ElementsAround(ed, conn, ends[0], ends[n - 1], static_cast<unsigned>(e), around);
            for (const Around& g : around) {
                if (inSet[g.element]) continue;
                const bme_ElementClass* gc = ed.GetClass(g.cls);
                const int* grow = gc->GetElemConnectivity(g.inClass);
                if (!gc->GetShape() || CornerOf(*gc->GetShape(), grow, ends[0]) < 0 ||
                    CornerOf(*gc->GetShape(), grow, ends[n - 1]) < 0)
                    continue;
                (gme_ClassIsSecondOrder(gc) ? secondOrder : firstOrder) = true;
                if (firstOrder && secondOrder) return;
            }
        }
    }
}
