/*
 * Merges line meshes in real space or over shared geometric vertices and returns a new mesh that
 * the caller owns. The vertex-based path numbers the nodes first, then copies the coedges through
 * the node maps, then builds the elements and renumbers them if they moved. This order matters
 * because later steps read what earlier ones left in _nodeMaps, m_ElemOffsets and m_ElemRenumber.
 * The base class works through its m_ members, while local unique_ptrs hold the arrays until the
 * result mesh takes them.
 */
#include "msh/impl/msh_MeshMerger1D.h"

#include <memory>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/mem/mem_Alloc.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh1D.h"
#include "msh/impl/msh_NodeData.h"

msh_MeshMerger1D::~msh_MeshMerger1D() = default;

msh_Mesh1D* msh_MeshMerger1D::MergeMeshes(const msh_Mesh1D* const* meshes, int n, bool groupClasses,
                                          mut_MeshMergingTechnique technique) {
    // A negative count becomes 0, since a plain cast to unsigned would turn -1 into 4294967295.
    _numMeshes = n > 0 ? static_cast<unsigned>(n) : 0u;
    _lastNodeId = -1;
    if (static_cast<int>(technique) < 0 || static_cast<int>(technique) > 2 || !meshes || n <= 0) return nullptr;
    // An array of msh_Mesh1D pointers does not convert to an array of base pointers, so the
    // pointers are copied.
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    if (technique == mut_REAL_SPACE) return MergeMeshesRealSpace1D(inputs.data(), groupClasses);
    return MergeMeshesTopBased(inputs.data(), groupClasses);
}

msh_Mesh1D* msh_MeshMerger1D::MergeMeshesRealSpace1D(const msh_Mesh* const* meshes, bool groupClasses) {
    BuildRealSpaceData(meshes, groupClasses);
    std::unique_ptr<msh_NodeData> nodes(m_ResultNodes);
    std::unique_ptr<bme_ElementData> elements(m_ResultElements);
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
    auto* result = new msh_Mesh1D(meshes[0]->Tag(), nodes.get(), elements.get(), meshes[0]->Transform(), 3);
    nodes.release();
    elements.release();
    return result;
}

msh_Mesh1D* msh_MeshMerger1D::MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses) {
    _keepMergedEntities = false;
    ResetState(_numMeshes);
    PrepareSubclassMerge(meshes, false);
    std::unique_ptr<msh_NodeData> nodes(m_ResultNodes);
    std::unique_ptr<msh_DiscreteVertexArray> vertices(m_Dvl);
    std::unique_ptr<msh_DiscreteCoedgeArray> coedges(m_Dcel);
    // A one-dimensional input holds no faces, cells or interfaces; drop what was made for them.
    delete m_Dfl;
    delete m_Dcl;
    delete m_Interfaces;
    m_Dfl = nullptr;
    m_Dcl = nullptr;
    m_Interfaces = nullptr;

    // Vertices: the first input on a vertex gives its node; later inputs' first discrete
    // vertex on the same geometric vertex takes that number.
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteVertexArray* own = meshes[i]->Dvl();
        if (!own) continue;
        for (unsigned j = 0; j < own->NumDEntities(); ++j) {
            auto* v = static_cast<msh_DiscreteVertex*>(own->DEntity(j));
            // A node that already has a number, such as one taken over from an earlier input,
            // makes neither a second result node nor a second discrete vertex.
            if (!v || v->NodeIndex() >= _nodeMaps[i].size() || _nodeMaps[i][v->NodeIndex()] >= 0) continue;
            const unsigned r = NewResultNode(i, v->NodeIndex(), ON_VERTEX, 0);
            _nodeMaps[i][v->NodeIndex()] = static_cast<int>(r);
            vertices->Append(new msh_DiscreteVertex(r, v->GVertex()));
            // If input 0 gives its node on a vertex the number 0 and input 2 has that vertex at
            // node 9, _nodeMaps[2][9] becomes 0. The vertices are compared by pointer.
            for (unsigned k = i + 1; k < _numMeshes; ++k) {
                const msh_DiscreteVertexArray* other = meshes[k]->Dvl();
                if (!other) continue;
                for (unsigned l = 0; l < other->NumDEntities(); ++l) {
                    auto* w = static_cast<msh_DiscreteVertex*>(other->DEntity(l));
                    if (!w || w->GVertex() != v->GVertex()) continue;
                    if (w->NodeIndex() < _nodeMaps[k].size()) _nodeMaps[k][w->NodeIndex()] = static_cast<int>(r);
                    break;
                }
            }
        }
    }
    // This has to stand between the two loops. Earlier, shared nodes would get separate numbers;
    // later, the coedge loop would cast a -1 to a huge unsigned index.
    AddRemainingNodes();

    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteCoedgeArray* own = meshes[i]->Dcel();
        if (!own) continue;
        for (unsigned j = 0; j < own->NumDEntities(); ++j) {
            auto* c = static_cast<msh_DiscreteCoedge*>(own->DEntity(j));
            if (!c) continue;
            std::vector<unsigned> mappedNodes(c->NumNodes()), elements(c->NumElements());
            for (unsigned k = 0; k < c->NumNodes(); ++k)
                mappedNodes[k] = static_cast<unsigned>(_nodeMaps[i][c->NodesIndices()[k]]);
            // Element numbers shift by the input's offset: with an offset of 10, element 3 becomes
            // 13.
            for (unsigned k = 0; k < c->NumElements(); ++k) elements[k] = c->ElementsIndices()[k] + m_ElemOffsets[i];
            auto* out = new msh_DiscreteCoedge(c->GCoedge(), c->NumNodes(), c->NumElements(), mappedNodes.data(),
                                               elements.data(), true);
            out->SetBoundary(c->IsBoundary());
            out->SetElemGeomSense(false);
            coedges->Append(out);
        }
    }

    m_RemovedElements.clear();
    m_ElemRenumber.clear();
    BuildResultElements(groupClasses);
    std::unique_ptr<bme_ElementData> elements(m_ResultElements);
    m_ResultElements = nullptr;
    // The map was emptied before the build, so entries in it now mean that elements moved.
    // RenumberResultElements takes no arguments and can reach the new coedges just through m_Dcel.
    if (!m_ElemRenumber.empty()) {
        m_Dcel = coedges.get();
        RenumberResultElements();
        m_Dcel = nullptr;
    }
    m_Dvl = nullptr;
    m_Dcel = nullptr;
    m_ResultNodes = nullptr;
    // The unique_ptrs let go once the constructor has returned, and from then on the result mesh
    // owns both arrays.
    auto result = std::make_unique<msh_Mesh1D>(meshes[0]->Tag(), nodes.get(), elements.get(), meshes[0]->Transform(), 3);
    nodes.release();
    elements.release();
    if (vertices) result->SetDvl(vertices.release());
    if (coedges) result->SetDcel(coedges.release());
    return result.release();
}
