/*
 * Grows layers of shell or solid elements from a list of element faces and appends them, with
 * their nodes, to the same mesh. GenerateOffsetMesh drives the work: SetUp gathers the faces and
 * gives the surface nodes a compact local numbering, then FindFarElements looks for solids on the
 * other side of the faces. Rows are first written in local numbers and translated to mesh indices
 * once the new nodes are laid out, so the order in which coordinates are written must match the
 * row arithmetic. For solids on shared surface nodes, the far elements are finally moved onto the
 * last layer.
 */
#include "gme/impl/gme_SweepMeshOffset.h"

#include <algorithm>
#include <cmath>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Functions.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_NormalOffsetEvaluator.h"

namespace {
// A range test, so it depends on the solid kinds lying together between shp_HEX8 and shp_TET10 in
// the enumeration. A null shape is not solid.
bool IsSolidKind(const shp_Topology* s) { return s && s->Primitive() >= shp_HEX8 && s->Primitive() <= shp_TET10; }

// Kind order of the faces: four-node, three-node, eight-node, six-node.
constexpr int kFaceSizes[4] = {4, 3, 8, 6};
// Both tables run in step with kFaceSizes: at index 2 an eight-node face gives shp_QUAD8 as a
// shell and shp_HEX20 as a solid. A change of order in one table must be made in all three.
constexpr int kShellKind[4] = {shp_QUAD4, shp_TRI3, shp_QUAD8, shp_TRI6};
constexpr int kSolidKind[4] = {shp_HEX8, shp_WEDGE6, shp_HEX20, shp_WEDGE15};

// The default case stands for shp_WEDGE15, so a kind added to the tables above needs its own case
// here or it would be named C3D15.
const char* DefaultName(int kind) {
    switch (kind) {
    case shp_TRI3: return "S3";
    case shp_TRI6: return "STRI65";
    case shp_QUAD4: return "S4R";
    case shp_QUAD8: return "S8R";
    case shp_HEX8: return "C3D8R";
    case shp_HEX20: return "C3D20R";
    case shp_WEDGE6: return "C3D6";
    default: return "C3D15";
    }
}
}  // namespace

// Only stores the settings. The mesh and the face list must still exist when GenerateOffsetMesh
// runs.
gme_SweepMeshOffset::gme_SweepMeshOffset(bme_Mesh* mesh, const bme_FEMFaceList* faces, int numLayers,
                                         double thickness, double initialOffset, gme_OffsetType type,
                                         gme_OffsetOrient orient, bool shareSurfaceNodes, bool unitNormals,
                                         bool reattach)
    : m_mesh(mesh),
      m_faces(faces),
      m_numLayers(numLayers),
      m_thickness(thickness),
      m_initialOffset(initialOffset),
      m_type(type),
      m_orient(orient),
      m_shareSurfaceNodes(shareSurfaceNodes),
      m_unitNormals(unitNormals),
      m_needsReattach(reattach) {}

gme_SweepMeshOffset::~gme_SweepMeshOffset() = default;

// Stops at the first face that does not have 3, 4, 6 or 8 nodes and returns false; the node lists
// and counters may then be partly filled, but the mesh is unchanged.
bool gme_SweepMeshOffset::SetUp(std::vector<FaceInfo>& faces) {
    const bme_ElementData& ed = m_mesh->GetElementData();
    m_surfaceNodes = std::make_unique<bme_FEMNodeList>(m_mesh);
    m_quadCornerNodes = std::make_unique<bme_FEMNodeList>(m_mesh);
    m_farElems = std::make_unique<bme_FEMElemList>(m_mesh);
    m_surfaceNodes->SetFromFaceList(*m_faces);
    m_hasSolidFaces = false;
    m_numQuad4 = m_numTri3 = m_numQuad8 = m_numTri6 = 0;
    for (int code = m_faces->First(); code >= 0; code = m_faces->Next(code)) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        FaceInfo info{f.Element(), static_cast<int>(f.Face()), 0, {}};
        const bme_ElementClass* cls = nullptr;
        int nodes[shp_Topology::kMaxNodes];
        info.numNodes = gme_GetElemFaceNodes(ed, f, nodes, &cls);
        const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
        if (info.numNodes != 3 && info.numNodes != 4 && info.numNodes != 6 && info.numNodes != 8) return false;
        std::copy(nodes, nodes + info.numNodes, info.nodes);
        if (IsSolidKind(shape)) m_hasSolidFaces = true;
        switch (info.numNodes) {
        case 4: ++m_numQuad4; break;
        case 3: ++m_numTri3; break;
        case 8: ++m_numQuad8; break;
        default: ++m_numTri6; break;
        }
        // The first half of a quadratic face's nodes are its corners: 4 of 8, or 3 of 6. Six-node
        // triangles are thus included in m_quadCornerNodes in spite of its name.
        if (info.numNodes >= 6)
            for (int k = 0; k < info.numNodes / 2; ++k) m_quadCornerNodes->Set(static_cast<std::uint32_t>(nodes[k]));
        faces.push_back(info);
    }
    // Local numbering: the corners of quadratic faces first, then the other surface nodes.
    m_localOfNode.assign(m_mesh->GetNumNodes(), -1);
    // Corners must come first because nodes at mid-height of a quadratic solid exist only above
    // corners. With the C corners numbered 0 to C - 1, GenerateOffsetMesh can address those nodes
    // as i * C + corner without another table.
    m_nodeOfLocal.clear();
    for (int n = m_quadCornerNodes->First(); n >= 0; n = m_quadCornerNodes->Next(n)) {
        m_localOfNode[static_cast<std::size_t>(n)] = static_cast<int>(m_nodeOfLocal.size());
        m_nodeOfLocal.push_back(n);
    }
    for (int n = m_surfaceNodes->First(); n >= 0; n = m_surfaceNodes->Next(n)) {
        // Already numbered as a corner; a second number would break the one-to-one match between
        // m_localOfNode and m_nodeOfLocal.
        if (m_quadCornerNodes->Test(static_cast<std::uint32_t>(n))) continue;
        m_localOfNode[static_cast<std::size_t>(n)] = static_cast<int>(m_nodeOfLocal.size());
        m_nodeOfLocal.push_back(n);
    }
    return true;
}

// Collects the solids that would overlap the new layers if they kept the surface nodes, and sets
// m_needsReattach when there are some. If the new elements do not share the surface nodes, or no
// listed face belongs to a solid, nothing has to move.
void gme_SweepMeshOffset::FindFarElements(const std::vector<FaceInfo>& faces) {
    m_needsReattach = false;
    if (!m_hasSolidFaces || !m_shareSurfaceNodes) return;
    const bme_FEMConnect* conn = m_mesh->CreateInverseConnectivity();
    const bme_ElementData& ed = m_mesh->GetElementData();
    std::vector<ElementFaceEdge> refs(2u * conn->GetCapacity() + 2u);
    std::vector<const bme_ElementClass*> classes(refs.size());
    // Finds the solid across a face from the given element; when there is none it returns false
    // and leaves `element` alone.
    auto pickSolid = [&](ElementFaceEdge face, unsigned& element) {
        unsigned count = 0, index = 0;
        conn->GetElementsViaFace(face, ed.GetElemClass(face.Element()), count, refs.data(), classes.data());
        if (!gme_PickSolidNgbr(face, count, refs.data(), classes.data(), index)) return false;
        element = refs[index].Element();
        return true;
    };
    for (const FaceInfo& f : faces) {
        unsigned other = 0;
        if (pickSolid(ElementFaceEdge(f.element, static_cast<unsigned>(f.face), 0), other)) {
            m_farElems->Set(other);
            m_needsReattach = true;
        }
    }
    // Rows are moved to the last layer only for a solid offset, so the wider search below is of no
    // use to shells.
    if (!m_needsReattach || m_type != gme_OFFSET_SOLID) return;
    // Elements one face away from the far elements, across faces that are not offset.
    bme_FEMElemList candidates(m_mesh);
    // A solid can touch the surface at just an edge or a corner and still use its nodes. If its
    // neighbour across a face moves and it does not, the mesh tears between them. The owners of
    // the listed faces are taken out because they stay on the original surface.
    candidates.SetFromNodeList(*m_surfaceNodes);
    bme_FEMElemList owners(m_mesh);
    owners.SetFromFaceList(*m_faces);
    candidates -= owners;
    candidates -= *m_farElems;
    for (int e = candidates.First(); e >= 0; e = candidates.Next(e)) {
        const shp_Topology* shape = ed.GetElemClass(static_cast<unsigned>(e))->GetShape();
        if (!shape) continue;
        for (int f = 0; f < shape->GetNumFaces(); ++f) {
            // A face code is the element index times 8 plus the face number, so face 2 of element
            // 5 is 42.
            if (m_faces->Test(static_cast<std::uint32_t>(e) * 8u + static_cast<unsigned>(f))) continue;
            unsigned other = 0;
            if (pickSolid(ElementFaceEdge(static_cast<unsigned>(e), static_cast<unsigned>(f), 0), other) &&
                m_farElems->Test(other)) {
                m_farElems->Set(static_cast<std::uint32_t>(e));
                break;
            }
        }
    }
}

// The checks that can return false come before the first change to the mesh's nodes or elements,
// so a refused call adds nothing.
bool gme_SweepMeshOffset::GenerateOffsetMesh() {
    if (!m_mesh || !m_faces || !m_faces->BelongsTo(m_mesh) || m_numLayers < 1) return false;
    std::vector<FaceInfo> faces;
    if (!SetUp(faces) || faces.empty()) return false;
    FindFarElements(faces);

    const bool solid = m_type == gme_OFFSET_SOLID;
    const int L = m_numLayers;
    const int M = static_cast<int>(m_nodeOfLocal.size());
    const int C = static_cast<int>(m_quadCornerNodes->Count());
    const int F = static_cast<int>(faces.size());
    const int N = static_cast<int>(m_mesh->GetNumNodes());
    const bool zeroThickness = gsl_RealEqual(m_thickness, 0.0, 1e-8);
    const bool zeroOffset = gsl_RealEqual(m_initialOffset, 0.0, 1e-8);

    // Normals: the offset between two successive layers.
    double step = 1.0;
    // A solid offset has as many gaps as layers, a shell offset one fewer: thickness 3 in 3 layers
    // gives a step of 1 for solids and 1.5 for shells. A single layer takes the whole thickness,
    // which also avoids a division by zero for one shell. With zero thickness the step is 1, so
    // the normals can still carry the initial offset and be divided by it later.
    if (!(zeroThickness && zeroOffset)) {
        if (zeroThickness) step = 1.0;
        else if (L < 2) step = m_thickness;
        else step = static_cast<float>(m_thickness) / static_cast<float>(solid ? L : L - 1);
        m_normals = std::make_unique<gme_NormalOffsetEvaluator>(m_faces, m_unitNormals);
        m_normals->InitializeOffsetNormals();
        m_normals->ScaleOffsetNormals(static_cast<float>(m_orient == gme_OFFSET_AGAINST ? -step : step));
    }

    // Rows, faces kind by kind, in local numbering.
    const bool noNewNodes = m_shareSurfaceNodes && zeroThickness && !solid;
    // The row of the a-th face in kind order, in layer i, is at a + i * F: with 5 faces, face 1 of
    // layer 2 is row 11. Kind order keeps the rows of one future class next to each other.
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(F) * L);
    std::vector<int> order;  // faces in kind order
    int kindCount[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < F; ++a)
            if (faces[a].numNodes == kFaceSizes[k]) {
                order.push_back(a);
                ++kindCount[k];
            }
    for (int a = 0; a < F; ++a) {
        const FaceInfo& f = faces[static_cast<std::size_t>(order[a])];
        const bool quadratic = f.numNodes >= 6;
        const int d = quadratic ? f.numNodes / 2 : f.numNodes;
        int loc[8];
        for (int k = 0; k < f.numNodes; ++k) loc[k] = m_localOfNode[static_cast<std::size_t>(f.nodes[k])];
        for (int i = 0; i < L; ++i) {
            std::vector<int>& row = rows[static_cast<std::size_t>(a + i * F)];
            auto at = [&](int v, int layer) { return noNewNodes ? m_nodeOfLocal[v] : v + layer * M; };
            if (!solid) {
                for (int k = 0; k < f.numNodes; ++k) row.push_back(at(loc[k], i));
                continue;
            }
            // Solid rows list the lower corners, the upper corners, the lower mid-edge nodes, the
            // upper mid-edge nodes and last the mid-height nodes. An eight-node face gives 5 * 4 =
            // 20 entries, a six-node face 5 * 3 = 15.
            for (int k = 0; k < d; ++k) row.push_back(at(loc[k], i));
            for (int k = 0; k < d; ++k) row.push_back(at(loc[k], i + 1));
            if (quadratic) {
                for (int k = 0; k < d; ++k) row.push_back(at(loc[d + k], i));
                for (int k = 0; k < d; ++k) row.push_back(at(loc[d + k], i + 1));
                // Mid-height nodes are numbered after the L + 1 full layers. One eight-node face
                // in 2 layers has M = 8 and C = 4, so the layers take 0 to 23 and the mid-height
                // nodes 24 to 27 and 28 to 31.
                for (int k = 0; k < d; ++k) row.push_back((L + 1) * M + i * C + loc[k]);
            }
        }
    }

    // Nodes and renumbering.
    uti_CoordCont3D coords;
    if (!noNewNodes) {
        const bme_NodeData& nd = m_mesh->GetNodeData();
        // Shared surface nodes serve as layer 0, so no coordinates are made for it. Solids need a
        // closing layer L, while shells end at L - 1.
        const int firstLayer = m_shareSurfaceNodes ? 1 : 0;
        const int lastLayer = solid ? L : L - 1;
        std::vector<double> base(3u * M), g(3u * M, 0.0);
        for (int v = 0; v < M; ++v) {
            const float* p = nd.Coord(static_cast<unsigned>(m_nodeOfLocal[v]));
            double P[3] = {p[0], p[1], p[2]};
            if (m_normals) {
                const gsl_Vector* gv = m_normals->GetNodeOffsetNormal(static_cast<unsigned>(m_nodeOfLocal[v]));
                const double gg[3] = {gv ? gv->StoredX() : 0.0, gv ? gv->StoredY() : 0.0, gv ? gv->StoredZ() : 0.0};
                for (int c = 0; c < 3; ++c) {
                    g[3 * v + c] = gg[c];
                    // Dividing by the step gives the offset per unit of thickness; the sign for
                    // gme_OFFSET_AGAINST is still in it, as only the normals were negated. A
                    // centred offset starts half the thickness back: thickness 2 starts at -1 and
                    // the last solid layer ends at +1.
                    const double u = gg[c] / step;
                    if (m_orient == gme_OFFSET_CENTRED && m_thickness > 0.0) P[c] -= u * m_thickness / 2.0;
                    if (!m_shareSurfaceNodes && !zeroOffset) P[c] += u * m_initialOffset;
                }
            }
            for (int c = 0; c < 3; ++c) base[3 * v + c] = P[c];
        }
        std::vector<float> xyz;
        xyz.reserve(3u * static_cast<std::size_t>(M) * (L + 1) + 3u * static_cast<std::size_t>(C) * L);
        // With zero thickness g still holds the normal used for the initial offset, so it must be
        // left out here or the layers would spread apart.
        for (int k = firstLayer; k <= lastLayer; ++k)
            for (int v = 0; v < M; ++v)
                for (int c = 0; c < 3; ++c)
                    xyz.push_back(static_cast<float>(base[3 * v + c] + (zeroThickness ? 0.0 : k * g[3 * v + c])));
        // These must follow the full layers to match the row numbers. Local nodes below C are the
        // corners, and the factor i + 0.5 puts each node midway between layers i and i + 1.
        if (solid)
            for (int i = 0; i < L; ++i)
                for (int v = 0; v < C; ++v)
                    for (int c = 0; c < 3; ++c)
                        xyz.push_back(
                            static_cast<float>(base[3 * v + c] + (zeroThickness ? 0.0 : (i + 0.5) * g[3 * v + c])));
        coords.Adopt(std::move(xyz));
        // Local numbers become mesh indices. With N = 100, M = 8 and shared nodes, 3 becomes the
        // surface node m_nodeOfLocal[3] and 11 becomes 103, as layer 0 was not created; without
        // sharing, 11 becomes 111.
        for (auto& row : rows)
            for (int& d : row) d = m_shareSurfaceNodes ? (d < M ? m_nodeOfLocal[d] : N + d - M) : N + d;
    }
    // The last layer's copy of every surface node, for the far elements.
    m_lastLayerNode.assign(m_mesh->GetNumNodes(), -1);
    if (m_needsReattach && solid && !noNewNodes)
        for (int v = 0; v < M; ++v) {
            const int d = v + L * M;
            m_lastLayerNode[static_cast<std::size_t>(m_nodeOfLocal[v])] = m_shareSurfaceNodes ? N + d - M : N + d;
        }

    // Classes: per layer, per face kind.
    const bme_ElementData& ed = m_mesh->GetElementData();
    // New elements get explicit labels only when the nodes have user labels. The counter runs on
    // across the classes, so no label is given twice among the new elements.
    const bool labelled = m_mesh->GetNodeData().HasUserNodeLabels();
    int nextLabel = ed.GetNextAvailableLabel();
    std::vector<bme_ElementClass*> made;
    for (int i = 0; i < L; ++i) {
        int a = 0;
        for (int k = 0; k < 4; ++k) {
            const int count = kindCount[k];
            if (!count) continue;
            const int kind = solid ? kSolidKind[k] : kShellKind[k];
            // Name and parameters of the listed faces' classes of this kind, when they agree.
            const bme_ElementClass* like = nullptr;
            bool agree = true;
            // Only classes of the kind being made can lend their name and parameters. Solids grown
            // from four-node shells find none, because shp_QUAD4 is not shp_HEX8, and get the
            // default C3D8R. One differing class among the candidates also leads to the default.
            for (const FaceInfo& f : faces) {
                const bme_ElementClass* cls = ed.GetElemClass(f.element);
                if (!cls->GetShape() || cls->GetShape()->Primitive() != kind) continue;
                if (!like) like = cls;
                else if (!(cls->GetElemType() == like->GetElemType()) ||
                         cls->GetElemControlParams() != like->GetElemControlParams())
                    agree = false;
            }
            const int width = static_cast<int>(rows[static_cast<std::size_t>(a + i * F)].size());
            std::vector<int> conn;
            conn.reserve(static_cast<std::size_t>(count) * width);
            for (int r = 0; r < count; ++r) {
                const std::vector<int>& row = rows[static_cast<std::size_t>(a + r + i * F)];
                conn.insert(conn.end(), row.begin(), row.end());
            }
            a += count;
            const bool useLike = like && agree;
            bme_ElementClass* cls = bme_ElementClass::ConstructObject(
                count, useLike ? like->GetElemType() : cow_String(DefaultName(kind)), conn.data(),
                static_cast<unsigned>(width));
            cls->SetElemControlParams(useLike ? like->GetElemControlParams() : bme_ElemCtrlParams());
            if (labelled) {
                std::vector<int> labels(static_cast<std::size_t>(count));
                for (int& l : labels) l = nextLabel++;
                cls->SetLabels(labels.data(), static_cast<unsigned>(count));
            }
            // Stacking the layers the opposite way mirrors the handedness of the rows, so the node
            // order of the solids is inverted to match.
            if (m_orient == gme_OFFSET_AGAINST && solid) cls->InvertElementsConnectivities();
            made.push_back(cls);
        }
    }
    // Appended only after the loop, so the classes above were built from the element data as it
    // was. The indices in m_farElems rely on the earlier elements keeping their places.
    bme_ElementData& edw = m_mesh->GetElementDataToModify();
    for (bme_ElementClass* cls : made) edw.AppendClass(cls);
    // The rows expect the first new node at index N, so the nodes have to go directly behind the
    // existing ones in the order they were written. Nothing is appended when the rows use surface
    // nodes alone.
    if (coords.Size()) {
        bme_NodeData& nd = m_mesh->GetNodeDataToModify();
        if (nd.HasUserNodeLabels()) {
            // Keep the user labels: the new nodes continue after the largest one.
            int top = 0;
            // With labels 10, 25 and 7 the new nodes start at 26.
            for (unsigned i = 0; i < nd.GetUserNodeLabelCount(); ++i) top = std::max(top, nd.GetUserNodeLabels()[i]);
            std::vector<int> labels(coords.Size());
            for (int& l : labels) l = ++top;
            std::vector<float> xyz(coords.Data(), coords.Data() + 3 * coords.Size());
            nd.AppendNodes(bme_NodeData(std::move(xyz), std::move(labels)));
        } else {
            nd.AppendNodes(coords);
        }
    }

    // Far elements move onto the last layer.
    if (m_needsReattach && m_hasSolidFaces && m_shareSurfaceNodes && solid) {
        for (int e = m_farElems->First(); e >= 0; e = m_farElems->Next(e)) {
            unsigned c = 0, i = 0;
            if (!edw.GetClassAndElemIndex(static_cast<unsigned>(e), c, i)) continue;
            bme_ElementClass* cls = edw.GetClassToModify(c);
            int* row = cls->GetElemConnectivityToModify(i);
            for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
                if (row[k] >= 0 && static_cast<std::size_t>(row[k]) < m_lastLayerNode.size() &&
                    m_lastLayerNode[static_cast<std::size_t>(row[k])] >= 0)
                    row[k] = m_lastLayerNode[static_cast<std::size_t>(row[k])];
        }
    }
    // Comes after the last change to nodes, classes and rows: connectivity derived earlier, such
    // as that used by FindFarElements, describes the mesh before the offset.
    m_mesh->InvalidateMeshData();
    m_mesh->IncrementChangeCounter();
    return true;
}
