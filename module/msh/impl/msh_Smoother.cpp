// The node smoother's entry points and the preparation they share: node records and roles, the
// index maps of discrete entities, write-back into the mesh, the copies that undo vertex swaps and
// the repositioning of mid-side nodes. The face records are in msh_SmootherFaceRecords.cpp.
#include "msh/impl/msh_Smoother.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_Smoother";
// The largest unsigned value cannot be the index of an array entry, so it marks an unfilled slot.
constexpr unsigned kNone = std::numeric_limits<unsigned>::max();
constexpr unsigned kMapThreshold = 64;  // discrete vertices from which the index maps are built
constexpr signed char kDim = 3;

unsigned Count(const msh_DiscreteEntityArray* array) { return array ? array->NumDEntities() : 0; }

// The array index an index map holds for a component index (kNone when it holds none).
unsigned MapSlot(const std::vector<unsigned>& map, int index) {
    // Indices of 0 or below are refused before the cast to size_t, which would turn a negative
    // index into a huge one.
    return index > 0 && static_cast<std::size_t>(index) < map.size() ? map[static_cast<std::size_t>(index)] : kNone;
}

// Dfl() is not tested for null here; callers loop up to Count(mesh->Dfl()), which is 0 for a
// missing array.
msh_DiscreteFace* FaceAt(const msh_Mesh* mesh, unsigned i) {
    return static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(i));
}

}  // namespace

msh_Smoother::msh_Smoother(unsigned maxPasses, msh_SmoothingMethod method)
    : m_MaxPasses(maxPasses), m_Method(method) {}

msh_Smoother::~msh_Smoother() { m_Connectivity.Release(); }

void msh_Smoother::SetRestrictedFaces(const gml_FaceList* allMoves, const gml_FaceList* freeOnly) {
    m_AllMovesFaces = allMoves;
    m_FreeOnlyFaces = freeOnly;
    // One list is enough to switch the restriction on, even if that list is empty; passing null
    // for both lifts it.
    m_RestrictFaces = allMoves || freeOnly;
}

void msh_Smoother::PollInterrupt() { cmdC_WIP::Get().CheckInterrupt(kSource, __LINE__); }

// ------------------------------------------------------------------------- connectivity rows

void msh_Smoother::BuildElementRows(const msh_Mesh* mesh) {
    m_Connectivity.BuildNodeElements(mesh);
    const unsigned n = m_Connectivity.NodeCount();
    const unsigned* counts = m_Connectivity.NodeElemCounts();
    // ElementRow takes its range and lengths from this copy, so clearing m_RowCounts makes it
    // answer 0 for every node until the rows are built again.
    m_RowCounts.assign(counts, counts + n);
}

unsigned msh_Smoother::ElementRow(unsigned node, const int*& row) const {
    // The row is set to null before the checks, so a caller that gets 0 never holds a pointer from
    // an earlier call.
    row = nullptr;
    if (node >= m_RowCounts.size() || !m_Connectivity.NodeElements()) return 0;
    row = m_Connectivity.NodeElements()[node];
    return m_RowCounts[node];
}

unsigned msh_Smoother::NeighbourRow(unsigned node, const int*& neighbours) const {
    neighbours = nullptr;
    if (node >= m_Connectivity.NodeCount() || !m_Connectivity.NeighbourCounts() || !m_Connectivity.Neighbours())
        return 0;
    // The neighbours of all nodes lie in one array. If node 0 has 3 neighbours and node 1 has 2,
    // the row of node 1 starts at offset 3 and covers entries 3 and 4.
    neighbours = m_Connectivity.Neighbours() + m_Connectivity.NeighbourOffsets()[node];
    return m_Connectivity.NeighbourCounts()[node];
}

// ------------------------------------------------------------------------------ preparation

void msh_Smoother::Prepare(const msh_Mesh* mesh) {
    m_NodeCount = mesh->GetNumNodes();
    // The trailing parentheses value-initialize the records, so nodes that neither loop below
    // reaches keep the default type and role. At least one record is allocated, even for an empty
    // mesh.
    m_Nodes.reset(new msh_SmoothNode[m_NodeCount ? m_NodeCount : 1]());
    m_MarkedFace = nullptr;  // face marks of an earlier call name faces that may be gone
    m_FaceMarks.assign(m_NodeCount, 0);
    BuildIndexMaps(mesh);
    const msh_DiscreteCoedgeArray* coedges = mesh->Dcel();
    for (unsigned i = 0; i < Count(coedges); ++i) {
        const msh_DiscreteCoedge* dc = coedges->GetDiscreteCoedge(i);
        if (!dc) continue;
        const unsigned* nodes = dc->NodesIndices();
        // The first and last entries are passed over: of a first-order chain 4, 7, 9, 5 only 7 and
        // 9 become edge nodes. The bound is written k + 1 < NumNodes() because subtracting from an
        // unsigned count of 0 would wrap round.
        for (unsigned k = 1; k + 1 < dc->NumNodes(); ++k) {
            if (nodes[k] >= m_NodeCount) continue;
            m_Nodes[nodes[k]].nodeType = ON_EDGE;
            m_Nodes[nodes[k]].role = msh_SmoothNode::kEdge;
        }
    }
    const msh_DiscreteVertexArray* vertices = mesh->Dvl();
    // Runs after the coedges so that a node lying on both an edge and a vertex ends up as a vertex
    // node.
    for (unsigned i = 0; i < Count(vertices); ++i) {
        const msh_DiscreteVertex* dv = vertices->GetDiscreteVertex(i);
        if (!dv || dv->NodeIndex() >= m_NodeCount) continue;
        m_Nodes[dv->NodeIndex()].nodeType = ON_VERTEX;
        m_Nodes[dv->NodeIndex()].role = msh_SmoothNode::kVertex;
    }
}

void msh_Smoother::FreeIndexMaps() {
    m_CoedgeIndexMap.clear();
    m_VertexIndexMap.clear();
}

void msh_Smoother::BuildIndexMaps(const msh_Mesh* mesh) {
    // Cleared before the size test, so a small mesh cannot be searched with the maps of a larger
    // one handled earlier.
    FreeIndexMaps();
    const msh_DiscreteVertexArray* vertices = mesh->Dvl();
    // The vertex count decides for both maps. Below 64 both stay empty, and the Find methods take
    // that as the sign to use the arrays' own search.
    if (Count(vertices) < kMapThreshold) return;
    // Sized by the largest component index present (a component beyond it has no entity); the
    // first entity of a component wins, as the linear search finds it.
    const msh_DiscreteCoedgeArray* coedges = mesh->Dcel();
    int maxCoedge = 0, maxVertex = 0;
    for (unsigned i = 0; i < Count(coedges); ++i)
        if (const msh_DiscreteCoedge* dc = coedges->GetDiscreteCoedge(i); dc && dc->GCoedge())
            maxCoedge = std::max(maxCoedge, dc->GCoedge()->GetGCIndex());
    for (unsigned i = 0; i < Count(vertices); ++i)
        if (const msh_DiscreteVertex* dv = vertices->GetDiscreteVertex(i); dv && dv->GVertex())
            maxVertex = std::max(maxVertex, dv->GVertex()->GetGCIndex());
    // The extra entry makes room for the largest index itself and also keeps a built map from
    // being empty: with no component at all it has one slot, holding kNone.
    m_CoedgeIndexMap.assign(static_cast<std::size_t>(maxCoedge) + 1, kNone);
    m_VertexIndexMap.assign(static_cast<std::size_t>(maxVertex) + 1, kNone);
    for (unsigned i = 0; i < Count(coedges); ++i) {
        const msh_DiscreteCoedge* dc = coedges->GetDiscreteCoedge(i);
        // Indices of 0 or below get no slot, in step with MapSlot, which answers kNone for them.
        if (!dc || !dc->GCoedge() || dc->GCoedge()->GetGCIndex() <= 0) continue;
        unsigned& slot = m_CoedgeIndexMap[static_cast<std::size_t>(dc->GCoedge()->GetGCIndex())];
        if (slot == kNone) slot = i;
    }
    for (unsigned i = 0; i < Count(vertices); ++i) {
        const msh_DiscreteVertex* dv = vertices->GetDiscreteVertex(i);
        if (!dv || !dv->GVertex() || dv->GVertex()->GetGCIndex() <= 0) continue;
        unsigned& slot = m_VertexIndexMap[static_cast<std::size_t>(dv->GVertex()->GetGCIndex())];
        if (slot == kNone) slot = i;
    }
}

msh_DiscreteCoedge* msh_Smoother::FindDCoedge(const msh_Mesh* mesh, const gml_CoedgeGI* coedge) const {
    const msh_DiscreteCoedgeArray* coedges = mesh ? mesh->Dcel() : nullptr;
    if (!coedges || !coedge) return nullptr;
    // The maps hold positions in the entity arrays of the mesh last given to Prepare, so once they
    // are built this must be called with that same mesh.
    if (m_CoedgeIndexMap.empty()) return coedges->GetDiscreteCoedge(coedge);
    const unsigned slot = MapSlot(m_CoedgeIndexMap, coedge->GetGCIndex());
    if (slot == kNone) return nullptr;
    msh_DiscreteCoedge* dc = coedges->GetDiscreteCoedge(slot);
    // The slot was found by index alone, so the component is compared as well. A different coedge
    // that happens to carry the same index yields null and not a foreign entity.
    return dc && dc->GCoedge() == coedge ? dc : nullptr;
}

msh_DiscreteVertex* msh_Smoother::FindDVertex(const msh_Mesh* mesh, const gml_VertexGI* vertex) const {
    const msh_DiscreteVertexArray* vertices = mesh ? mesh->Dvl() : nullptr;
    if (!vertices || !vertex) return nullptr;
    if (m_VertexIndexMap.empty()) return vertices->GetDiscreteVertex(vertex);
    const unsigned slot = MapSlot(m_VertexIndexMap, vertex->GetGCIndex());
    if (slot == kNone) return nullptr;
    msh_DiscreteVertex* dv = vertices->GetDiscreteVertex(slot);
    return dv && dv->GVertex() == vertex ? dv : nullptr;
}

msh_DiscreteCoedge* msh_Smoother::FindDCoedgeOnEdge(const msh_Mesh* mesh, const gml_CoedgeGI* coedge) const {
    if (!coedge) return nullptr;
    // The coedge itself is preferred; only if it has no discrete coedge are the others on its edge
    // tried, and the first with one is returned. The result may therefore belong to a different
    // coedge than the one asked for.
    if (msh_DiscreteCoedge* dc = FindDCoedge(mesh, coedge)) return dc;
    // The ring normally ends on coming back to the start or on null. The count stops a ring that
    // loops without passing through the start, after 1000 steps.
    int guard = 0;
    for (const gml_CoedgeGI* c = coedge->NextOnEdge(); c && c != coedge && guard < 1000; c = c->NextOnEdge(), ++guard)
        if (msh_DiscreteCoedge* dc = FindDCoedge(mesh, c)) return dc;
    return nullptr;
}

std::unique_ptr<msh_NodeData> msh_Smoother::WorkingCopy(const msh_Mesh* mesh) {
    // A store of the richer type is cloned whole, records included. The caller owns the result,
    // and changing it leaves the mesh's nodes alone.
    if (const msh_NodeData* own = mesh->MshNodeData())
        return std::unique_ptr<msh_NodeData>(static_cast<msh_NodeData*>(own->Clone()));
    // Plain node data is converted into a msh_NodeData, so the smoothing passes work on one type
    // whichever store the mesh has.
    auto copy = std::make_unique<msh_NodeData>(mesh->GetNumNodes(), 2.0);
    copy->AppendNodes(mesh->GetNodeData());
    return copy;
}

bme_NodeData& msh_Smoother::NodeDataToModify(const msh_Mesh* mesh) {
    // The smoother is handed a mesh to change through a pointer to const: the holder of the node
    // data gives a store of this mesh's own (copies of the mesh keep theirs).
    return const_cast<msh_Mesh*>(mesh)->GetNodeDataToModify();
}

void msh_Smoother::WriteMeshNode(bme_NodeData& target, unsigned node, double x, double y, double z,
                                 const float* params) {
    target.SetNodalCoord(node, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    // Null params means that only the position changes. Parameters are also dropped when the
    // target is not a msh_NodeData, since the cast below would then be invalid.
    if (!params || !nex_canDynamicCastPtr(msh_NodeData::TypeId(), target.DynTypeId())) return;
    auto& records = static_cast<msh_NodeData&>(target);
    // The store may hold fewer records than there are nodes; a node beyond them gets its
    // coordinates only.
    if (static_cast<int>(node) < records.NumNodeRecords()) records.GetNodeToModify(node).SetData(params[0], params[1]);
}

bool msh_Smoother::IsFaceSkipped(const msh_DiscreteFace* face) {
    // The order of the tests matters, as each guards the call after it. Callers also use this as
    // their null check for a face that was not found.
    return !face || !face->GFace() || face->GFace()->Type() == 6;
}

// -------------------------------------------------------------------------------- write-back

void msh_Smoother::WriteBackFace(const msh_Mesh* mesh, const msh_NodeData& work, const msh_DiscreteFace* face) {
    if (!mesh || !face) return;
    const unsigned* nodes = face->NodesIndices();
    bool any = false;
    // Looks for a moved node first, because asking for modifiable node data can give the mesh a
    // separate store, which is pointless when nothing has moved.
    for (unsigned i = 0; i < face->NumNodes() && !any; ++i) any = nodes[i] < m_NodeCount && m_Nodes[nodes[i]].moved;
    if (!any) return;
    bme_NodeData& target = NodeDataToModify(mesh);
    for (unsigned i = 0; i < face->NumNodes(); ++i) {
        const unsigned n = nodes[i];
        if (n >= m_NodeCount || !m_Nodes[n].moved) continue;
        const float* c = work.Coord(n);
        // Nodes on an edge or vertex can be shared with other faces, so one face's parameters are
        // not written for them; whatever the store holds stays.
        const bool onBoundary = m_Nodes[n].nodeType == ON_EDGE || m_Nodes[n].nodeType == ON_VERTEX;
        WriteMeshNode(target, n, c[0], c[1], c[2], onBoundary ? nullptr : m_Nodes[n].param);
    }
}

// ----------------------------------------------------------------------------- mid-side nodes

namespace {

// All three are positions within an element's connectivity row, not node indices of the mesh.
struct MidSide {
    int a, b, mid;
};

// Corner pairs and mid-side node of each second-order shape (by its primitive code).
const std::vector<MidSide>& MidSides(int code) {
    // The tables are static, so the references returned stay valid after the call. The empty one
    // stands for every shape without mid-side nodes, which callers detect with empty().
    static const std::vector<MidSide> none;
    // The middle node of the three-node line comes second in the row, unlike the other shapes,
    // which list all corners first.
    static const std::vector<MidSide> line3 = {{0, 2, 1}};
    static const std::vector<MidSide> tri6 = {{0, 1, 3}, {1, 2, 4}, {0, 2, 5}};
    static const std::vector<MidSide> quad8 = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {0, 3, 7}};
    // Sides of the ring 0 to 3 have mid-side nodes 8 to 11, those of the ring 4 to 7 have 12 to
    // 15, and the four sides joining the rings have 16 to 19.
    static const std::vector<MidSide> hex20 = {{0, 1, 8},  {1, 2, 9},  {2, 3, 10}, {0, 3, 11},
                                               {4, 5, 12}, {5, 6, 13}, {6, 7, 14}, {4, 7, 15},
                                               {0, 4, 16}, {1, 5, 17}, {2, 6, 18}, {3, 7, 19}};
    static const std::vector<MidSide> wedge15 = {{0, 1, 6},  {1, 2, 7},  {0, 2, 8},  {3, 4, 9}, {4, 5, 10},
                                                 {3, 5, 11}, {0, 3, 12}, {1, 4, 13}, {2, 5, 14}};
    static const std::vector<MidSide> tet10 = {{0, 1, 4}, {1, 2, 5}, {0, 2, 6}, {0, 3, 7}, {1, 3, 8}, {2, 3, 9}};
    switch (code) {
        case shp_LINE3: return line3;
        case shp_TRI6: return tri6;
        case shp_QUAD8: return quad8;
        case shp_HEX20: return hex20;
        case shp_WEDGE15: return wedge15;
        case shp_TET10: return tet10;
        default: return none;
    }
}

}  // namespace

void msh_Smoother::RepositionMidNodes(const msh_Mesh* mesh) {
    const bme_ElementData& elements = mesh->GetElementData();
    // A first-order mesh is recognised before NodeDataToModify is called, so it returns with its
    // node store untouched.
    bool secondOrder = false;
    for (unsigned k = 0; k < elements.GetNumClasses() && !secondOrder; ++k) {
        const bme_ElementClass* cls = elements.GetClass(k);
        secondOrder = cls && cls->GetShape() && !MidSides(cls->GetShape()->Primitive()).empty();
    }
    if (!secondOrder) return;
    const unsigned nodeCount = mesh->GetNumNodes();
    // Serves two ends: a mid-side node shared by several elements is computed once, and the
    // projections below touch only nodes that were placed here, never corners.
    std::vector<char> placed(nodeCount, 0);
    bme_NodeData& target = NodeDataToModify(mesh);
    for (unsigned k = 0; k < elements.GetNumClasses(); ++k) {
        const bme_ElementClass* cls = elements.GetClass(k);
        if (!cls || !cls->GetShape()) continue;
        const std::vector<MidSide>& sides = MidSides(cls->GetShape()->Primitive());
        if (sides.empty()) continue;
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* row = cls->GetElemConnectivity(e);
            for (const MidSide& s : sides) {
                const int mid = row[s.mid];
                // The sign is tested before the cast, so a negative entry is skipped and does not
                // turn into a large index.
                if (mid < 0 || static_cast<unsigned>(mid) >= nodeCount || placed[mid]) continue;
                const float* a = target.Coord(static_cast<unsigned>(row[s.a]));
                const float* b = target.Coord(static_cast<unsigned>(row[s.b]));
                // The straight midpoint of the two corners: (0, 0, 0) and (2, 4, 0) give (1, 2,
                // 0). On curved geometry this is only the starting point for the projections that
                // follow.
                target.SetNodalCoord(static_cast<unsigned>(mid), (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
                placed[mid] = 1;
            }
        }
    }
    // Projection is offered by msh_NodeData alone; with any other store the mid-side nodes stay at
    // the straight midpoints.
    if (!nex_canDynamicCastPtr(msh_NodeData::TypeId(), target.DynTypeId())) return;
    auto& nodes = static_cast<msh_NodeData&>(target);
    // Curves are handled before surfaces and mark their nodes here, so the surface pass cannot
    // pull a node off the edge it was just put on.
    std::vector<char> projected(nodeCount, 0);
    const msh_DiscreteCoedgeArray* coedges = mesh->Dcel();
    for (unsigned i = 0; i < Count(coedges); ++i) {
        const msh_DiscreteCoedge* dc = coedges->GetDiscreteCoedge(i);
        if (!dc || !dc->GCoedge()) continue;
        const unsigned e = dc->NumElements();
        // A second-order chain lists its e + 1 corner nodes first and then e mid-side nodes. For e
        // = 2 that is 5 entries, with corners at 0 to 2 and mid-side nodes at 3 and 4.
        if (dc->NumNodes() < 2 * e + 1) continue;  // a first-order chain
        const unsigned* list = dc->NodesIndices();
        for (unsigned k = 0; k < e; ++k) {
            const unsigned mid = list[e + 1 + k];
            if (mid >= nodeCount || !placed[mid] || projected[mid]) continue;
            // The last argument is the corner that ends element k of the chain: for k = 0 it is
            // list[1], while the mid-side node is list[e + 1].
            nodes.ProjectNodeOntoCurve(*dc->GCoedge(), mid, list[k + 1]);
            projected[mid] = 1;
        }
    }
    const msh_DiscreteFaceArray* faces = mesh->Dfl();
    for (unsigned i = 0; i < Count(faces); ++i) {
        const msh_DiscreteFace* df = FaceAt(mesh, i);
        if (!df || !df->GFace()) continue;
        for (unsigned k = 0; k < df->NumNodes(); ++k) {
            const unsigned n = df->NodesIndices()[k];
            // A mid-side node that was not projected onto a curve goes to the first face listing
            // it; later faces leave it alone.
            if (n >= nodeCount || !placed[n] || projected[n]) continue;
            nodes.ProjectNodesOntoSurface(*df->GFace(), n, true);
            projected[n] = 1;
        }
    }
}

// ------------------------------------------------------------------------------ entry points

void msh_Smoother::Smooth(const msh_Mesh2D* mesh) {
    if (!mesh || mesh->GetNumNodes() < 5) return;
    // Tables from an earlier call describe another mesh or an older state of this one, so both the
    // connectivity and the row counts are dropped before anything is rebuilt.
    m_Connectivity.Release();
    m_RowCounts.clear();
    m_Connectivity.BuildNeighbours(mesh);
    Prepare(mesh);
    // Any method other than BASIC_SMOOTHING takes the controlled path.
    if (m_Method == BASIC_SMOOTHING)
        SmoothMesh2DBasic(mesh);
    else
        SmoothMesh2DControlled(mesh);
}

void msh_Smoother::SmoothMesh2DBasic(const msh_Mesh* mesh) {
    BuildElementRows(mesh);
    std::unique_ptr<msh_NodeData> work = WorkingCopy(mesh);
    gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
    // Both metrics are measured on the working copy before the first face is smoothed, giving the
    // evaluator values for the starting positions.
    evaluator.UpdateQualityMetrics(*work, MQM_ASPECT_RATIO, kDim);
    evaluator.UpdateQualityMetrics(*work, MQM_ANGULAR_DEVIATION, kDim);
    for (unsigned i = 0; i < Count(mesh->Dfl()); ++i) {
        msh_DiscreteFace* face = FaceAt(mesh, i);
        if (!IsFaceSkipped(face)) BasicSmoothing(mesh, *work, face, evaluator);
    }
}

void msh_Smoother::SmoothMesh2DControlled(const msh_Mesh* mesh) {
    BuildElementRows(mesh);
    // Read after BuildElementRows, which builds the node-to-element table it depends on. The
    // minimum of 1 keeps the buffers from being empty.
    const std::size_t width = std::max(1u, m_Connectivity.MaxElementsPerNode());
    // Scratch space allocated once and lent to the smoothing pass for all faces. With at most 6
    // elements at a node it comes to 12 aspect and 60 deviation values.
    std::vector<float> aspects(2 * width), deviations(10 * width);
    std::unique_ptr<msh_NodeData> work = WorkingCopy(mesh);
    gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
    evaluator.UpdateQualityMetrics(*work, MQM_ASPECT_RATIO, kDim);
    evaluator.UpdateAngDevAtNodes(*work);
    SetElementBounds(evaluator, mesh->GetNumElems());
    std::vector<msh_FaceData> records;
    for (unsigned i = 0; i < Count(mesh->Dfl()); ++i) {
        msh_DiscreteFace* face = FaceAt(mesh, i);
        if (IsFaceSkipped(face)) continue;
        // A record is added only after the skip test, so the array has no unfilled entries; the
        // builder then fills it in place.
        records.emplace_back();
        BuildFaceRecord(mesh, face, records.back());
    }
    // The address of the records is taken only now, because the vector may move its contents while
    // it grows.
    ControlledSmoothing(mesh, *work, records.data(), static_cast<unsigned>(records.size()), evaluator, aspects.data(),
                        deviations.data());
}

void msh_Smoother::Smooth(const msh_Mesh3D* mesh) {
    if (!mesh || mesh->GetNumNodes() < 5) return;
    m_Connectivity.Release();
    m_RowCounts.clear();
    // Unlike the surface version, this one builds no neighbour table before Prepare; the
    // controlled path builds its element rows later.
    Prepare(mesh);
    if (m_Method == BASIC_SMOOTHING)
        SmoothMesh3DBasic(mesh);
    else
        SmoothMesh3DControlled(mesh);
}

void msh_Smoother::SmoothMesh3DBasic(const msh_Mesh3D* mesh) {
    std::unique_ptr<msh_NodeData> work = WorkingCopy(mesh);
    // The boundary faces come before the internal nodes, and both passes are given the same
    // working copy.
    BasicSmoothingOnFaces(mesh, *work);
    BasicSmoothingInternalNodes(mesh, *work);
}

void msh_Smoother::SmoothMesh3DControlled(const msh_Mesh3D* mesh) {
    gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
    std::unique_ptr<msh_NodeData> work = WorkingCopy(mesh);
    evaluator.UpdateQualityMetrics(*work, MQM_ASPECT_RATIO, kDim);
    evaluator.UpdateQualityMetrics(*work, MQM_ANGULAR_DEVIATION, kDim);
    SetElementBounds(evaluator, mesh->GetNumElems());
    // Has to come before MaxElementsPerNode is read and before the passes that look up element
    // rows.
    BuildElementRows(mesh);
    // Two aspect slots per element at a node: the vertex swap test of the face pass fills the
    // vertex node's elements and then its neighbour's.
    const std::size_t width = std::max(1u, m_Connectivity.MaxElementsPerNode());
    std::vector<float> aspects(2 * width), deviations(10 * width);
    ControlledSmoothingOnFaces(mesh, *work, mesh->GetElementData(), evaluator, aspects.data(), deviations.data());
    ControlledSmoothingInternalNodes(mesh, *work, mesh->GetElementData(), evaluator, aspects.data(),
                                     deviations.data());
}

void msh_Smoother::Smooth(const msh_Mesh* mesh, const omu_ObjVarray<gml_GeometricComponent>& components) {
    // This form works on chosen faces and cells only. It takes no account of m_Method, listed
    // faces getting the controlled smoothing and listed cells the basic one, and it has no minimum
    // node count.
    if (!mesh) return;
    // Counted in advance so that a list without faces is spared the evaluator and its metrics.
    unsigned faceCount = 0;
    for (int i = 0; i < components.length(); ++i)
        if (components[i] && components[i]->CompType() == FACE_TYPE) ++faceCount;
    m_Connectivity.Release();
    m_RowCounts.clear();
    m_Connectivity.BuildNeighbours(mesh);
    // Rows and neighbours are both built here, once, and serve the face pass and the cell pass
    // alike.
    BuildElementRows(mesh);
    Prepare(mesh);
    std::unique_ptr<msh_NodeData> work = WorkingCopy(mesh);
    if (faceCount > 0) SmoothListedFaces(mesh, *work, components);
    // Cleared between the two passes: the faces run with the value set earlier, the cells with
    // false.
    m_MoveVertices = false;
    SmoothListedCells(mesh, *work, components);
    // Comes last because mid-side nodes are derived from corner positions. It reads the corners
    // from the mesh and not from the working copy, so it depends on moved corners having been
    // written back.
    RepositionMidNodes(mesh);
}

void msh_Smoother::SmoothListedFaces(const msh_Mesh* mesh, msh_NodeData& work,
                                     const omu_ObjVarray<gml_GeometricComponent>& components) {
    const std::size_t width = std::max(1u, m_Connectivity.MaxElementsPerNode());
    std::vector<float> aspects(2 * width), deviations(10 * width);
    gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
    std::vector<msh_FaceData> records;
    for (int i = 0; i < components.length(); ++i) {
        const gml_GeometricComponent* c = components[i];
        // The component type is checked before the cast to gml_FaceGI, which is unchecked. Cells
        // and other components in the list are passed over here.
        if (!c || c->CompType() != FACE_TYPE || !mesh->Dfl()) continue;
        msh_DiscreteFace* face = mesh->Dfl()->FindDFace(static_cast<const gml_FaceGI*>(c));
        // Also covers a listed face that has no discrete face in this mesh, for which the lookup
        // gives null.
        if (IsFaceSkipped(face)) continue;
        // A face listed twice is smoothed once.
        if (std::any_of(records.begin(), records.end(), [&](const msh_FaceData& r) { return r.face == face; }))
            continue;
        records.emplace_back();
        BuildFaceRecord(mesh, face, records.back());
    }
    // Measured on the working copy before any listed face is smoothed, and before
    // SetElementBounds, which is handed the same evaluator.
    evaluator.UpdateQualityMetrics(work, MQM_ASPECT_RATIO, kDim);
    evaluator.UpdateAngDevAtNodes(work);
    SetElementBounds(evaluator, mesh->GetNumElems());
    ControlledSmoothing(mesh, work, records.data(), static_cast<unsigned>(records.size()), evaluator, aspects.data(),
                        deviations.data());
}

void msh_Smoother::SmoothListedCells(const msh_Mesh* mesh, msh_NodeData& work,
                                     const omu_ObjVarray<gml_GeometricComponent>& components) {
    std::vector<const gml_CellGI*> cells;
    for (int i = 0; i < components.length(); ++i) {
        const gml_GeometricComponent* c = components[i];
        if (!c || c->CompType() != CELL_TYPE || !mesh->Dcl()) continue;
        const auto* cell = static_cast<const gml_CellGI*>(c);
        // Cells that this mesh does not contain are left out, so a list may name components of a
        // larger model.
        if (mesh->Dcl()->FindDCell(cell)) cells.push_back(cell);
    }
    // All cells go to the smoother in one call; with none left it is not called at all.
    if (!cells.empty()) BasicSmoothing(mesh, work, cells.data(), static_cast<unsigned>(cells.size()));
}
