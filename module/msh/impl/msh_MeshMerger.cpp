/*
 * Joins several meshes into one new mesh and records which result node an input node became. The
 * entry points set up the run and do the work inside RunGuarded, so a failure removes the
 * attributes hung on the geometry and frees partial results. The topology-based path settles nodes
 * first, then cells and elements, and builds the mesh last; the real-space path produces nodes and
 * elements alone. Both gather their output in members and clear each pointer as it is handed on,
 * so that the clean-up frees nothing the new mesh owns.
 */
#include "msh/impl/msh_MeshMerger.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMergerInternal.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_ThrowMes.h"

using namespace msh_merger;

namespace {

// The geometric component a discrete entity of the given array kind lies on.
const gml_GeometricComponent* VertexGC(const msh_DiscreteEntity* e) {
    return static_cast<const msh_DiscreteVertex*>(e)->GVertex();
}
const gml_GeometricComponent* CoedgeGC(const msh_DiscreteEntity* e) {
    return static_cast<const msh_DiscreteCoedge*>(e)->GCoedge();
}
const gml_GeometricComponent* FaceGC(const msh_DiscreteEntity* e) {
    return static_cast<const msh_DiscreteFace*>(e)->GFace();
}

using ArrayOf = const msh_DiscreteEntityArray* (*)(const msh_Mesh*);
using ComponentOf = const gml_GeometricComponent* (*)(const msh_DiscreteEntity*);

// Each getter must be paired with the component function of the same kind, as Vertices with
// VertexGC: those functions downcast without a check, so a mixed pair would read an entity as the
// wrong type.
const msh_DiscreteEntityArray* Vertices(const msh_Mesh* m) { return m->Dvl(); }
const msh_DiscreteEntityArray* Coedges(const msh_Mesh* m) { return m->Dcel(); }
const msh_DiscreteEntityArray* Faces(const msh_Mesh* m) { return m->Dfl(); }

// Marks each geometric component with the input index and array position of the entity lying on
// it, so that entities of different inputs on the same component can be found from the component.
// Null meshes, null entities and entities without a component are skipped.
void AttachAttribs(const msh_Mesh* const* meshes, unsigned n, ArrayOf array, ComponentOf gc) {
    for (unsigned i = 0; i < n; ++i) {
        const msh_DiscreteEntityArray* entities = meshes[i] ? array(meshes[i]) : nullptr;
        for (unsigned j = 0; j < EntityCount(entities); ++j) {
            msh_DiscreteEntity* entity = entities->DEntity(j);
            const gml_GeometricComponent* component = entity ? gc(entity) : nullptr;
            if (!component) continue;
            // The pointer is not kept here; RemoveAttribs gets at the attribute again through the
            // component.
            new msh_DiscreteEntityAttrib(const_cast<gml_GeometricComponent*>(component), entity, static_cast<int>(i),
                                         static_cast<int>(j));
        }
    }
}

// Works by component, not by entity: when two inputs have an entity on the same component, the
// removal is called for it twice, and the second call must cope with finding nothing left.
void RemoveAttribs(const msh_Mesh* const* meshes, unsigned n, ArrayOf array, ComponentOf gc) {
    for (unsigned i = 0; i < n; ++i) {
        const msh_DiscreteEntityArray* entities = meshes[i] ? array(meshes[i]) : nullptr;
        for (unsigned j = 0; j < EntityCount(entities); ++j) {
            const msh_DiscreteEntity* entity = entities->DEntity(j);
            const gml_GeometricComponent* component = entity ? gc(entity) : nullptr;
            if (component) msh_RemoveDiscreteEntityAttribs(const_cast<gml_GeometricComponent*>(component));
        }
    }
}

}  // namespace

namespace msh_merger {

unsigned EntityCount(const msh_DiscreteEntityArray* array) { return array ? array->NumDEntities() : 0; }

// A zero count gives null without allocating; otherwise `from` must hold at least `count` values.
// The copy comes from mem_Malloc, so its owner must not release it with delete[].
unsigned* CopyUnsigned(const unsigned* from, unsigned count) {
    if (!count) return nullptr;
    auto* out = static_cast<unsigned*>(mem_Malloc(count * sizeof(unsigned)));
    std::copy(from, from + count, out);
    return out;
}

signed char* CopyCodes(const signed char* from, unsigned count) {
    if (!from || !count) return nullptr;
    auto* out = static_cast<signed char*>(mem_Malloc(count));
    std::copy(from, from + count, out);
    return out;
}

}  // namespace msh_merger

// ---- construction ---------------------------------------------------------------------------

msh_MeshMerger::msh_MeshMerger(double tolerance) : _tolerance(tolerance) {}

// Takes over the tolerance alone. The result arrays and kept lists are raw pointers that the
// destructor deletes, so copying them would free them twice.
msh_MeshMerger::msh_MeshMerger(const msh_MeshMerger& other) : _tolerance(other._tolerance) {}

msh_MeshMerger& msh_MeshMerger::operator=(const msh_MeshMerger& other) {
    if (this == &other) return *this;
    // With both tables empty, NodeMap answers -1 and MergeCount 0 until another merge fills them.
    _nodeMaps.clear();
    _mergeCounts.clear();
    _numMeshes = 0;
    _lastNodeId = -1;
    _tolerance = other._tolerance;
    return *this;
}

msh_MeshMerger::~msh_MeshMerger() {
    for (msh_DiscreteEntityArray* kept : _mergedEntities) {
        if (!kept) continue;
        kept->ReleaseEntities(false);
        delete kept;
    }
    FreeResultArrays();
}

// Gives -1 for an index out of range as well as for a node that has no result node, so a caller
// cannot tell the two apart.
int msh_MeshMerger::NodeMap(unsigned input, unsigned node) const {
    if (input >= _nodeMaps.size() || node >= _nodeMaps[input].size()) return -1;
    return _nodeMaps[input][node];
}

// The count is the weight the node has in further averaging, not strictly the number of input
// nodes behind it: a pair joined by MergeNodePairs counts as 1.
unsigned msh_MeshMerger::MergeCount(unsigned resultNode) const {
    return resultNode < _mergeCounts.size() ? _mergeCounts[resultNode] : 0;
}

// Null when keeping was not asked for, since the list then has no slots. The array still belongs
// to the merger: ResetState and the destructor delete it.
const msh_DiscreteEntityArray* msh_MeshMerger::MergedEntities(unsigned input) const {
    return input < _mergedEntities.size() ? _mergedEntities[input] : nullptr;
}

// Appends to `out` and leaves what it already holds.
void msh_MeshMerger::GetDisplacedComponents(omu_BaseVarray& out) const {
    for (int i = 0; i < _displacedComponents.length(); ++i) out.append(_displacedComponents[i]);
}

// ---- entry points ---------------------------------------------------------------------------

// Runs one merge: on any failure the transient attributes of every input are removed and the
// partial result freed; running out of memory leaves as nex_OutOfMemoryException.
msh_Mesh* msh_MeshMerger::RunGuarded(const msh_Mesh* const* meshes, unsigned n,
                                     const std::function<msh_Mesh*()>& body, const char* source) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        CleanUpAfterFailure(meshes, n);
        nex_OutOfMemoryException().Throw(source, __LINE__);
    } catch (...) {
        CleanUpAfterFailure(meshes, n);
        throw;
    }
    return nullptr;
}

msh_Mesh* msh_MeshMerger::MergeMeshes(const msh_Mesh* const* meshes, unsigned n, bool groupClasses,
                                      mut_MeshMergingTechnique technique, bool keepMerged) {
    BeginMerge(n, keepMerged);
    const int kind = static_cast<int>(technique);
    // The technique is an enum cast to int, so a value outside 0 to 2 is possible; it gives null
    // before any mesh is touched.
    if (kind < 0 || kind > 2) return nullptr;
    return RunGuarded(meshes, n, [&]() -> msh_Mesh* {
        // Whatever is not real space goes through the topology-based path. Of those, only
        // mut_TOP_BASED turns on matchNodes, which is passed on to the coedge and face steps.
        if (kind == mut_REAL_SPACE) return MergeMeshesRealSpace(meshes, groupClasses);
        return MergeMeshesTopBased(meshes, groupClasses, nullptr, kind == mut_TOP_BASED, nullptr);
    }, kSource);
}

msh_Mesh* msh_MeshMerger::MergeMeshes(const msh_Mesh* const* meshes, unsigned n,
                                      const omu_ObjVarray<gml_GeometricComponent>& faces, bool keepMerged) {
    BeginMerge(n, keepMerged);
    return RunGuarded(meshes, n, [&]() -> msh_Mesh* {
        return MergeMeshesTopBased(meshes, false, &faces, true, nullptr);
    }, kSource);
}

msh_Mesh* msh_MeshMerger::MergeMeshes(const msh_Mesh* const* meshes, unsigned n,
                                      const omu_ObjVarray<gml_GeometricComponent>& faces,
                                      const omi_BlkBitVect& interfaceFaces, const omi_BlkBitVect& tolerantEdges) {
    BeginMerge(n, false);
    return RunGuarded(meshes, n, [&]() -> msh_Mesh* {
        // Copied inside the guard, so that running out of memory here is also reported as
        // nex_OutOfMemoryException.
        _interfaceFaces = interfaceFaces;
        _tolerantEdges = tolerantEdges;
        return MergeMeshesTopBased(meshes, false, &faces, true, nullptr);
    }, kSource);
}

msh_Mesh* msh_MeshMerger::MergeBottomUpMesh(const msh_Mesh* meshA, const msh_Mesh* meshB,
                                            const omu_ObjVarray<gml_GeometricComponent>& faces,
                                            const omi_BlkBitVect& interfaceFaces, const omi_BlkBitVect& tolerantEdges,
                                            const int* nodePairs) {
    const msh_Mesh* meshes[2] = {meshA, meshB};
    BeginMerge(2, false);
    return RunGuarded(meshes, 2, [&]() -> msh_Mesh* {
        // The caller's pairs name nodes of meshB: check them before anything is built.
        if (nodePairs && meshA && meshB) {
            // Entry k belongs to node k of meshA, and -1 means no partner. With 8 nodes in meshB,
            // -1 to 7 pass and 8 throws. The count is made signed because, compared with an
            // unsigned one, -1 would turn into a huge number and be refused.
            const int countB = static_cast<int>(meshB->GetNumNodes());
            for (unsigned k = 0; k < meshA->GetNumNodes(); ++k)
                if (nodePairs[k] < -1 || nodePairs[k] >= countB)
                    mut_ThrowMesException("msh_MeshMerger: node pair outside the second mesh", kSource, __LINE__);
        }
        _interfaceFaces = interfaceFaces;
        _tolerantEdges = tolerantEdges;
        _bottomUp = true;
        return MergeMeshesTopBased(meshes, false, &faces, true, nodePairs);
    }, kSource);
}

// ---- failure handling and per-merge state ---------------------------------------------------

void msh_MeshMerger::RemoveAllAttribs(const msh_Mesh* const* meshes, unsigned n) const {
    if (!meshes) return;
    RemoveAttribs(meshes, n, Vertices, VertexGC);
    RemoveAttribs(meshes, n, Coedges, CoedgeGC);
    RemoveAttribs(meshes, n, Faces, FaceGC);
}

// Takes the meshes as arguments because a failure can come before m_Inputs is set, for instance on
// a bad node pair. Attributes go first, while the inputs are at hand.
void msh_MeshMerger::CleanUpAfterFailure(const msh_Mesh* const* meshes, unsigned n) {
    RemoveAllAttribs(meshes, n);
    FreeResultArrays();
}

// Can be run at any time and repeatedly, since each pointer is null once freed or handed to a
// result mesh. The inputs and the face list are merely forgotten, as they belong to the caller.
void msh_MeshMerger::FreeResultArrays() {
    delete m_ResultNodes;
    m_ResultNodes = nullptr;
    delete m_Dvl;
    m_Dvl = nullptr;
    delete m_Dcel;
    m_Dcel = nullptr;
    delete m_Dfl;
    m_Dfl = nullptr;
    delete m_Dcl;
    m_Dcl = nullptr;
    delete m_Interfaces;
    m_Interfaces = nullptr;
    delete m_ResultElements;
    m_ResultElements = nullptr;
    m_ElemRenumber.clear();
    m_Inputs = nullptr;
    m_Faces = nullptr;
}

void msh_MeshMerger::ResetState(unsigned n) {
    FreeResultArrays();
    _nodeMaps.assign(n, {});
    _mergeCounts.clear();
    for (msh_DiscreteEntityArray* kept : _mergedEntities) {
        if (!kept) continue;
        kept->ReleaseEntities(false);
        delete kept;
    }
    // The slots start as null and are filled per input by MergeMeshesTopBased; with keeping off
    // there are none.
    _mergedEntities.assign(_keepMergedEntities ? n : 0, nullptr);
    m_ElemOffsets.assign(n, 0);
}

// Adds an input node to the result and updates the map, the merge count and the last node id
// together, so that they stay in step. Callers need not touch the map for this input node, but
// must map any other node they average into it.
unsigned msh_MeshMerger::NewResultNode(unsigned input, unsigned node, int nodeType, unsigned mergeCount) {
    const msh_Mesh* mesh = m_Inputs[input];
    const auto kind = static_cast<msh_MeshNodeType>(nodeType);
    const msh_NodeData* own = mesh->MshNodeData();
    unsigned result;
    if (own && static_cast<int>(node) < own->NumNodeRecords()) {
        result = m_ResultNodes->Append(*own, node, kind);
    } else {
        // Without a node record of its own, the node is carried over by its coordinates alone.
        float x = 0, y = 0, z = 0;
        mesh->GetNodeData().GetNodalCoord(node, x, y, z);
        result = m_ResultNodes->Append(x, y, z, kind);
    }
    _lastNodeId = static_cast<int>(result);
    // The table may be shorter than the new index, so it grows here before being written.
    if (_mergeCounts.size() <= result) _mergeCounts.resize(result + 1, 0);
    _mergeCounts[result] = mergeCount;
    _nodeMaps[input][node] = static_cast<int>(result);
    return result;
}

// Folds one more input node into a result node as a running mean, weighting the present position
// by its merge count. With count 2, a coordinate of 1 and a new value of 4, the result is (2 * 1 +
// 4) / 3 = 2 and the count becomes 3. The input node is not entered in _nodeMaps; the caller does
// that.
void msh_MeshMerger::Average(unsigned resultNode, unsigned input, unsigned node,
                             const gml_GeometricComponent* coedgeOrNull) {
    const msh_Mesh* mesh = m_Inputs[input];
    const unsigned count = _mergeCounts[resultNode];
    const msh_NodeData* own = mesh->MshNodeData();
    const auto* coedge = static_cast<const gml_CoedgeGI*>(coedgeOrNull);
    if (own) {
        if (coedge && coedge->Type() != 1)
            m_ResultNodes->AverageWithNodeOnCoedge(*coedge, resultNode, *own, node, count);
        else
            m_ResultNodes->AverageWithNode(resultNode, *own, node, count);
    } else {
        float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        m_ResultNodes->GetNodalCoord(resultNode, a);
        mesh->GetNodeData().GetNodalCoord(node, b);
        const float c = static_cast<float>(count);
        const gsl_Point average((c * a[0] + b[0]) / (c + 1), (c * a[1] + b[1]) / (c + 1), (c * a[2] + b[2]) / (c + 1));
        // Starts as the plain mean, which stands when no projection is tried, and is set back to
        // it when FootParam fails, as that call may have written to it.
        gsl_Point foot = average;
        double t = 0.0;
        // An input without node records: project onto a curved coedge all the same.
        if (coedge && coedge->Type() != 1 && !coedge->FootParam(average, gsl_Point(b[0], b[1], b[2]), foot, t, true))
            foot = average;
        m_ResultNodes->SetNodalCoord(resultNode, static_cast<float>(foot.X()), static_cast<float>(foot.Y()),
                                     static_cast<float>(foot.Z()));
    }
    _mergeCounts[resultNode] = count + 1;
}

void msh_MeshMerger::KeepMerged(unsigned input, msh_DiscreteEntity* entity) {
    if (!_keepMergedEntities || input >= _mergedEntities.size()) return;
    msh_DiscreteEntityArray* kept = _mergedEntities[input];
    if (!kept) return;
    // An entity can be reported more than once, so the list is searched first and holds it a
    // single time. The search is linear in the entities kept so far.
    for (unsigned k = 0; k < kept->NumDEntities(); ++k)
        if (kept->DEntity(k) == entity) return;
    kept->Append(entity);
}

// ---- topology-based driver ------------------------------------------------------------------

msh_Mesh* msh_MeshMerger::MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses,
                                              const omu_ObjVarray<gml_GeometricComponent>* faces, bool matchNodes,
                                              const int* nodePairs) {
    // The count comes from _numMeshes rather than a parameter, so it must be set before this call
    // and match the length of `meshes`.
    const unsigned n = _numMeshes;
    ResetState(n);
    // Must follow ResetState, which clears both pointers through FreeResultArrays.
    m_Inputs = meshes;
    m_Faces = faces;

    // 1. Node maps, element offsets and kept lists.
    unsigned totalNodes = 0, totalVertices = 0, totalCoedges = 0, totalFaces = 0, totalCells = 0;
    unsigned elementOffset = 0;
    for (unsigned i = 0; i < n; ++i) {
        const msh_Mesh* mesh = meshes[i];
        const unsigned nodes = mesh->GetNumNodes();
        totalNodes += nodes;
        totalVertices += EntityCount(mesh->Dvl());
        totalCoedges += EntityCount(mesh->Dcel());
        totalFaces += EntityCount(mesh->Dfl());
        totalCells += EntityCount(mesh->Dcl());
        // The offset is the number of elements in the inputs before this one. Inputs with 10, no
        // and 5 elements get offsets 0, 10 and 10.
        m_ElemOffsets[i] = elementOffset;
        elementOffset += mesh->GetElementDataPtr() ? mesh->GetElementData().GetNumElems() : 0;
        _nodeMaps[i].assign(nodes, -1);
        if (_keepMergedEntities)
            _mergedEntities[i] = new msh_DiscreteEntityArray(EntityCount(mesh->Dcel()) + EntityCount(mesh->Dfl()));
    }

    // 2.-4. Result node data, discrete arrays and merge counts.
    m_ResultNodes = new msh_NodeData(totalNodes, 2.0);
    if (totalVertices) m_Dvl = new msh_DiscreteVertexArray(totalVertices);
    if (totalCoedges) m_Dcel = new msh_DiscreteCoedgeArray(totalCoedges);
    // Cells are carried only along with faces: with cells but no faces, m_Dcl stays null and the
    // cell step below is skipped. An interface list is made only when both exist.
    if (totalFaces && totalCells) {
        const unsigned listed = faces ? static_cast<unsigned>(faces->length()) : 0;
        m_Dcl = new msh_DiscreteCellArray(totalCells);
        // Allows for more faces than the inputs have: 100 input faces and 5 listed ones give room
        // for 1.4 * 100 + 2 * 5 = 150.
        m_Dfl = new msh_DiscreteFaceArray(static_cast<unsigned>(1.4 * totalFaces + 2.0 * listed));
        m_Interfaces = new msh_InterfaceList(16);
    } else if (totalFaces) {
        m_Dfl = new msh_DiscreteFaceArray(totalFaces);
    }
    _mergeCounts.assign(totalNodes, 0);

    // 5.-9. Nodes.
    if (_bottomUp && nodePairs) MergeNodePairs(nodePairs);
    // These steps share _nodeMaps, so their order decides who places a node. The caller's pairs go
    // before all of them, and the leftovers come last, because a node given its own result node
    // too early could no longer be shared.
    MergeVertices();
    MergeCoedges(matchNodes);
    if (totalFaces) MergeFaces(matchNodes);
    AddRemainingNodes();

    // 10.-14. Cells and elements.
    if (m_Dcl) {
        if (_bottomUp)
            MergeBottomUpCells();
        else
            CopyCells();
    }
    FindDisplacedComponents();
    RemovePreviewDuplicates();
    BuildResultElements(groupClasses);
    RenumberResultElements();

    // 15.-17. The result mesh.
    const msh_Mesh* first = meshes[0];
    msh_NodeData* nodes = m_ResultNodes;
    bme_ElementData* elements = m_ResultElements;
    // The members let go before the mesh takes over, so that clean-up after a later exception
    // cannot delete nodes or elements the mesh already owns. The same holds for each discrete
    // array below.
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
    auto* result = new msh_Mesh(first->Tag(), nodes, elements, first->Transform());
    result->SetDvl(m_Dvl);
    m_Dvl = nullptr;
    result->SetDcel(m_Dcel);
    m_Dcel = nullptr;
    result->SetDfl(m_Dfl);
    m_Dfl = nullptr;
    result->SetDcl(m_Dcl);
    m_Dcl = nullptr;
    {
        std::unique_ptr<msh_Mesh> owned(result);  // freed when a last step throws
        // The node and element members are null by now, so these steps have to work on the nodes
        // and elements through `result`. The inputs and the interface list are still available as
        // members.
        CopyReinforcements(result);
        CopyInterfaces(result);
        CorrectMidSideNodes(result);
        owned.release();
    }
    // Stays a member until the last steps are done, so that clean-up frees it if one of them
    // throws. An empty list is deleted rather than attached.
    msh_InterfaceList* interfaces = m_Interfaces;
    m_Interfaces = nullptr;
    if (interfaces && interfaces->NumInterfaces() > 0)
        result->SetIncompatibleFaces(interfaces);
    else
        delete interfaces;
    // The input array may be a local of the entry point, as in MergeBottomUpMesh, and would dangle
    // once the call returns.
    m_Inputs = nullptr;
    m_Faces = nullptr;
    return result;
}

// ---- attributes -----------------------------------------------------------------------------

void msh_MeshMerger::AttachVertexAttribs() const { AttachAttribs(m_Inputs, _numMeshes, Vertices, VertexGC); }
// These short forms rely on m_Inputs and so work only while a merge is running.
void msh_MeshMerger::RemoveVertexAttribs() const { RemoveAttribs(m_Inputs, _numMeshes, Vertices, VertexGC); }
void msh_MeshMerger::AttachCoedgeAttribs() const { AttachAttribs(m_Inputs, _numMeshes, Coedges, CoedgeGC); }
void msh_MeshMerger::RemoveCoedgeAttribs() const { RemoveAttribs(m_Inputs, _numMeshes, Coedges, CoedgeGC); }
void msh_MeshMerger::AttachFaceAttribs() const { AttachAttribs(m_Inputs, _numMeshes, Faces, FaceGC); }
void msh_MeshMerger::RemoveFaceAttribs() const { RemoveAttribs(m_Inputs, _numMeshes, Faces, FaceGC); }

// ---- node pairs of a bottom-up merge ----------------------------------------------------------

void msh_MeshMerger::MergeNodePairs(const int* nodePairs) {
    // Pairs join the first two inputs, so with fewer there is nothing to pair.
    if (_numMeshes < 2) return;
    for (unsigned i = 0; i < _nodeMaps[0].size(); ++i) {
        const int j = nodePairs[i];
        if (j < 0) continue;
        const unsigned r = NewResultNode(0, i, INTERNAL, 1);
        // With count 1 the mean is (1 * a + b) / 2, so 2 and 4 give 3.
        Average(r, 1, static_cast<unsigned>(j), nullptr);  // the midpoint of the two
        // Average has raised the count to 2; setting it back makes the pair weigh as one node
        // later. A third node at 5 then moves the midpoint 3 to (3 + 5) / 2 = 4, not to (2 * 3 +
        // 5) / 3, about 3.67.
        _mergeCounts[r] = 1;
        // Average leaves the map alone, so the second mesh's node is entered here; without it the
        // node would still count as unmerged.
        _nodeMaps[1][static_cast<unsigned>(j)] = static_cast<int>(r);
    }
}

// ---- real-space merge -----------------------------------------------------------------------

msh_Mesh* msh_MeshMerger::MergeRealSpaceInto(const msh_Mesh* const* meshes, bool groupClasses,
                                             const std::function<msh_Mesh*(msh_NodeData*, bme_ElementData*)>& make) {
    // Leaves its nodes and elements in the members, from where they move into local owners. `make`
    // decides what kind of mesh is built from them.
    BuildRealSpaceData(meshes, groupClasses);
    std::unique_ptr<msh_NodeData> nodes(m_ResultNodes);
    std::unique_ptr<bme_ElementData> elements(m_ResultElements);
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
    // `make` must take ownership of both when it returns and of neither when it throws: the local
    // owners free them on an exception and let go only after success.
    msh_Mesh* result = make(nodes.get(), elements.get());
    nodes.release();
    elements.release();
    return result;
}

msh_Mesh* msh_MeshMerger::MergeMeshesRealSpace(const msh_Mesh* const* meshes, bool groupClasses) {
    return MergeRealSpaceInto(meshes, groupClasses, [&](msh_NodeData* nodes, bme_ElementData* elements) {
        // Tag and transform come from the first input, so at least one mesh is required.
        return new msh_Mesh(meshes[0]->Tag(), nodes, elements, meshes[0]->Transform());
    });
}
