/*
 * Answers size queries at mesh nodes or at points in space, from one uniform value or from a
 * finite element mesh. With a mesh, SetSize gathers the smallest size asked for at each node,
 * FinalizeSizes fills unset nodes from the surrounding edge lengths, and the coordinate queries
 * build triangle or tet background meshes on demand. Sizes should be finalized before the first
 * coordinate query, because the background meshes take them over when built and unset nodes would
 * pass on -1. The const queries fill caches and change the preferred mesh, so concurrent calls on
 * one object need a lock.
 */
#include "bgm/impl/bgm_AdaptiveSize.h"

#include <cmath>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/shp/shp_Topology.h"
#include "bgm/impl/bgm_TetMesh.h"
#include "bgm/impl/bgm_TriMesh.h"

namespace {

// One level shared by all objects; a tet background mesh receives the value current when it is
// built.
int s_Debug = 0;

bool IsTriangle(int code) { return code == shp_TRI3 || code == shp_TRI6; }
bool IsQuad(int code) { return code == shp_QUAD4 || code == shp_QUAD8 || code == shp_QUAD9; }
bool IsTet(int code) { return code == shp_TET4 || code == shp_TET10; }

// Numbers the nodes that the references use, in index order: local[n] is the new number of node
// n, -1 for an unused one. Returns how many are used.
int NumberUsedNodes(unsigned numNodes, const std::vector<int>& references, std::vector<int>& local) {
    // Zero first serves as a mark for used nodes and is then replaced by the running number. With
    // 5 nodes and references 4, 1, 4, local becomes -1, 0, -1, -1, 1 and the result is 2.
    local.assign(numNodes, -1);
    for (int n : references) local[static_cast<std::size_t>(n)] = 0;
    int used = 0;
    for (int& l : local)
        if (l == 0) l = used++;
    return used;
}

}  // namespace

int bgm_AdaptiveSize::DebugFlag() { return s_Debug; }
void bgm_AdaptiveSize::SetDebug(int level) { s_Debug = level; }

bgm_AdaptiveSize::bgm_AdaptiveSize(float size) : m_Uniform(size), m_SetCount(1) {}

bgm_AdaptiveSize::bgm_AdaptiveSize(const bme_Mesh* mesh, const gsl_Matrix& transform)
    : m_Mesh(mesh), m_Inverse(transform.InverseRigidTransform()) {
    // A size of -1 marks a node as unset. A null mesh gives an object that answers with the
    // uniform size 0.
    if (mesh) m_Sizes.assign(mesh->GetNumNodes(), -1.0f);
    else m_Uniform = 0.0f;
}

bgm_AdaptiveSize::~bgm_AdaptiveSize() = default;

bool bgm_AdaptiveSize::GetSizesOnEdge(unsigned, cow_List<float>&, cow_List<float>&) { return false; }

bool bgm_AdaptiveSize::SetSize(unsigned node, float size) {
    // Once a background mesh exists it has its own sizes, so a change here would not reach it and
    // is refused.
    if (!m_Mesh || m_Tri || m_Tet || node >= m_Sizes.size()) return false;
    // Negative values mark unset nodes, so a negative request is accepted but ignored.
    if (size < 0.0f) return true;
    float& held = m_Sizes[node];
    // The smallest request wins: 2.0, then 3.0, then 1.5 leaves 1.5, and m_SetCount rises only for
    // the first.
    if (held < 0.0f) {
        held = size;
        ++m_SetCount;
    } else if (size < held) {
        held = size;
    }
    return true;
}

float bgm_AdaptiveSize::TargetSizeAtNode(unsigned node) const {
    if (!m_Mesh) return m_Uniform;
    return node < m_Sizes.size() ? m_Sizes[node] : -1.0f;
}

double bgm_AdaptiveSize::MeanEdgeLength(unsigned element) const {
    const bme_ElementData& data = m_Mesh->GetElementData();
    // Built on first use: maps each element's mesh-wide index to its class. A class of 4 elements
    // whose first index is 10 fills entries 10 to 13.
    if (m_ElementClass.empty()) {
        m_ElementClass.resize(data.GetNumElems());
        for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
            const bme_ElementClass* cls = data.GetClass(c);
            for (unsigned i = 0; i < cls->GetNumElems(); ++i) m_ElementClass[cls->GetFirstElemIndex() + i] = c;
        }
    }
    const unsigned classIndex = m_ElementClass[element];
    const bme_ElementClass* cls = data.GetClass(classIndex);
    // The edge list is kept for the last class seen, so consecutive elements of one class do not
    // derive it again.
    if (static_cast<int>(classIndex) != m_LastClass) {
        m_LastClass = static_cast<int>(classIndex);
        m_Edges.clear();
        if (const shp_Topology* shape = cls->GetShape()) {
            const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(*shape);
            for (int slot = 0; slot < 32; ++slot) {
                // Each set bit names one distinct edge, so an edge shared by two faces is not
                // counted twice. Bit 6 asks for edge connectivity (1, 2).
                if (!(mask & (1u << slot))) continue;
                int nodes[shp_Topology::kMaxNodes];
                const int count = shape->EdgeConnectivity(slot / 4, slot % 4, nodes);
                // Only the first and last nodes are kept, so an edge with nodes between them is
                // measured as a straight line.
                if (count >= 2) m_Edges.emplace_back(nodes[0], nodes[count - 1]);
            }
        }
    }
    // A negative length tells the caller to leave this element out of its average.
    if (m_Edges.empty()) return -1.0;
    const int* row = cls->GetElemConnectivity(element - cls->GetFirstElemIndex());
    const bme_NodeData& nodes = m_Mesh->GetNodeData();
    double sum = 0.0;
    for (const auto& [a, b] : m_Edges) {
        const float *pa = nodes.Coord(static_cast<unsigned>(row[a])), *pb = nodes.Coord(static_cast<unsigned>(row[b]));
        const double dx = double(pa[0]) - pb[0], dy = double(pa[1]) - pb[1], dz = double(pa[2]) - pb[2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return sum / static_cast<double>(m_Edges.size());
}

// Averages the mean edge lengths of the elements at the node, each element weighing the same:
// means of 1.0 and 3.0 give 2.0 whatever their edge counts. The result is -2 for a node outside
// the mesh or without a measurable element.
float bgm_AdaptiveSize::ActualSizeAtNode(unsigned node) const {
    if (!m_Mesh) return m_Uniform;
    if (node >= m_Mesh->GetNumNodes()) return -2.0f;
    const bme_FEMConnect* connect = m_Mesh->CreateInverseConnectivity();
    unsigned count = 0;
    const std::uint32_t* words = connect->NodeElems(node, count);
    double sum = 0.0;
    unsigned measured = 0;
    for (unsigned i = 0; i < count; ++i) {
        const double length = MeanEdgeLength(bme_FEMConnect::WordElement(words[i]));
        if (length < 0.0) continue;  // an element of a type without an edge table
        sum += length;
        ++measured;
    }
    return measured ? static_cast<float>(sum / measured) : -2.0f;
}

bool bgm_AdaptiveSize::FinalizeSizes() {
    // Nothing is left to fill when each node has had a size set, since m_SetCount counts nodes and
    // not calls.
    if (!m_Mesh || m_SetCount == static_cast<int>(m_Sizes.size())) return true;
    // A node without measurable elements gets -2 and so still reads as unset. For a node filled
    // here, a later SetSize can only lower the size.
    for (unsigned n = 0; n < m_Sizes.size(); ++n)
        if (m_Sizes[n] < 0.0f) m_Sizes[n] = ActualSizeAtNode(n);
    // The swap releases the table's memory, which clear() would not. Later calls to MeanEdgeLength
    // rebuild the table and the edge list.
    std::vector<unsigned>().swap(m_ElementClass);
    m_LastClass = -1;
    return true;
}

gsl_Point bgm_AdaptiveSize::Mapped(unsigned node) const {
    const float* p = m_Mesh->GetNodeData().Coord(node);
    return m_Inverse.Transform(gsl_Point(p[0], p[1], p[2]));
}

void bgm_AdaptiveSize::BuildTriMesh() const {
    if (m_TriBuilt) return;
    // Set before the work starts, so a build that fails or finds no triangles is not repeated at
    // each query.
    m_TriBuilt = true;
    const bme_ElementData& data = m_Mesh->GetElementData();
    std::vector<int> triangles;  // three mesh nodes each
    bool planar = true;
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = data.GetClass(c);
        const shp_Topology* shape = cls->GetShape();
        if (!shape) continue;
        const int code = shape->Primitive();
        if (!IsTriangle(code) && !IsQuad(code)) continue;
        // One contributing class that is not two-dimensional makes the whole background mesh
        // non-planar.
        if (shape->SpaceDimension() != 2) planar = false;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            if (IsTriangle(code)) {
                // Only corner nodes enter the background mesh, so sizes held at other nodes of the
                // element have no effect in it.
                for (int k = 0; k < 3; ++k) triangles.push_back(row[shape->CornerNode(k)]);
                continue;
            }
            const int c0 = row[shape->CornerNode(0)], c1 = row[shape->CornerNode(1)], c2 = row[shape->CornerNode(2)],
                      c3 = row[shape->CornerNode(3)];
            const gsl_Point p0 = Mapped(c0), p1 = Mapped(c1), p2 = Mapped(c2), p3 = Mapped(c3);
            // The quad is cut along its shorter diagonal, and both triangles keep its node order.
            // With c0-c2 of length 1.0 and c1-c3 of 1.5, the cut follows c0-c2; equal lengths cut
            // along c1-c3.
            if (p1.GetDistance(p3) > p0.GetDistance(p2))
                triangles.insert(triangles.end(), {c0, c1, c2, c3, c0, c2});
            else
                triangles.insert(triangles.end(), {c1, c2, c3, c0, c1, c3});
        }
    }
    std::vector<int> local;
    const int used = NumberUsedNodes(m_Mesh->GetNumNodes(), triangles, local);
    if (used == 0) return;
    auto* mesh = new btr_Mesh(used, static_cast<int>(triangles.size() / 3));
    // Nodes are added in ascending mesh order, the order in which local was numbered, so the
    // elements and NodeInfo below can address them through local.
    for (unsigned n = 0; n < local.size(); ++n)
        if (local[n] >= 0) mesh->AddNode(new btr_Node(Mapped(n)));
    for (std::size_t i = 0; i < triangles.size(); i += 3)
        mesh->AddElement(new btr_Element(local[static_cast<std::size_t>(triangles[i])],
                                         local[static_cast<std::size_t>(triangles[i + 1])],
                                         local[static_cast<std::size_t>(triangles[i + 2])]));
    auto tri = std::make_unique<bgm_TriMesh>(mesh, planar);
    // On failure m_Tri stays null, which lets Choose fall back to the tet mesh.
    if (!tri->Initialize()) return;
    for (unsigned n = 0; n < local.size(); ++n)
        if (local[n] >= 0) tri->NodeInfo(local[n])->SetElementSize(m_Sizes[n]);
    m_Tri = std::move(tri);
}

void bgm_AdaptiveSize::BuildTetMesh() const {
    if (m_TetBuilt) return;
    m_TetBuilt = true;
    const bme_ElementData& data = m_Mesh->GetElementData();
    std::vector<int> tets;
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = data.GetClass(c);
        if (!cls->GetShape() || !IsTet(cls->GetShape()->Primitive())) continue;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            // The first four entries of the row are taken as the corners; the remaining nodes of a
            // ten-node tet are left out.
            tets.insert(tets.end(), row, row + 4);
        }
    }
    std::vector<int> local;
    const int used = NumberUsedNodes(m_Mesh->GetNumNodes(), tets, local);
    if (used == 0) return;
    auto tet = std::make_unique<bgm_TetMesh>(used, static_cast<int>(tets.size() / 4), s_Debug);
    // The order must match the numbering in local, as AddTet refers to nodes by those numbers.
    for (unsigned n = 0; n < local.size(); ++n) {
        if (local[n] < 0) continue;
        const gsl_Point p = Mapped(n);
        tet->AddNode(&p, m_Sizes[n]);
    }
    for (std::size_t i = 0; i < tets.size(); i += 4)
        tet->AddTet(local[static_cast<std::size_t>(tets[i])], local[static_cast<std::size_t>(tets[i + 1])],
                    local[static_cast<std::size_t>(tets[i + 2])], local[static_cast<std::size_t>(tets[i + 3])]);
    if (!tet->Finalize()) {
        if (s_Debug) pnt_debugPrint << "Failed to finalize tet background mesh\n";
        return;
    }
    m_Tet = std::move(tet);
}

// With preferred true, returns the preferred mesh, or the other kind if that one cannot be built,
// and remembers the choice. With preferred false, returns the other kind, possibly null. For a
// mesh of triangles only and m_PreferTet true, the tet build yields null, the triangle mesh is
// returned and m_PreferTet turns false, so the next call goes straight to it.
bgm_BackgroundMesh* bgm_AdaptiveSize::Choose(bool preferred) const {
    if (!m_Mesh) return nullptr;
    auto build = [&](bool tet) -> bgm_BackgroundMesh* {
        if (tet) {
            BuildTetMesh();
            return m_Tet.get();
        }
        BuildTriMesh();
        return m_Tri.get();
    };
    bgm_BackgroundMesh* result = build(m_PreferTet);
    if (!result || !preferred) result = build(!m_PreferTet);
    if (preferred && result) m_PreferTet = result == m_Tet.get();
    return result;
}

// Runs a query on the preferred background mesh and, if that fails, on the other one. Without a
// mesh the uniform size is the answer for any point.
template <class Query>
bool bgm_AdaptiveSize::Ask(const gsl_Point& p, float& size, Query query) const {
    if (!m_Mesh) {
        size = m_Uniform;
        return true;
    }
    const bgm_BackgroundMesh* first = Choose(true);
    if (!first) return false;
    if (query(*first, size)) return true;
    const bgm_BackgroundMesh* other = Choose(false);
    // The second try writes to its own variable, so a failure there cannot disturb size, whose
    // sign decides the final result.
    float second = 0.0f;
    if (other && other != first && query(*other, second)) {
        size = second;
        // The mesh that answered is asked first next time, which saves a failed search when
        // successive points lie close together.
        m_PreferTet = other == m_Tet.get();
        return true;
    }
    return size > 0.0f;
}

// The point is passed on as given, so it must already be in the coordinates that Mapped produces,
// not in those of the mesh nodes.
bool bgm_AdaptiveSize::TargetSizeAtCoord(const gsl_Point& p, float& size) const {
    return Ask(p, size, [&](const bgm_BackgroundMesh& m, float& s) { return m.TargetSizeAtCoord(p, s); });
}

bool bgm_AdaptiveSize::ActualSizeAtCoord(const gsl_Point& p, float& size) const {
    return Ask(p, size, [&](const bgm_BackgroundMesh& m, float& s) { return m.ActualSizeAtCoord(p, s); });
}
