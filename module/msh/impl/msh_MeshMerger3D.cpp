/*
 * Joins solid meshes by fixing node numbers from the lowest dimension upwards: vertices, coedges,
 * faces, then all nodes still without a number. The steps share the node maps and result arrays
 * kept in the base class, so a later step reuses the numbers an earlier one gave. Elements are
 * built once those maps are complete, and the new mesh then takes over the collected data before
 * reinforcements, interfaces and mid-side nodes are dealt with on it.
 */
#include "msh/impl/msh_MeshMerger3D.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"

msh_MeshMerger3D::~msh_MeshMerger3D() = default;

msh_Mesh3D* msh_MeshMerger3D::MergeMeshes(const msh_Mesh3D* const* meshes, const gml_CellGI* const* /*cells*/,
                                          unsigned n, bool copyCells, bool groupClasses,
                                          mut_MeshMergingTechnique technique, bool keepMerged) {
    BeginMerge(n, keepMerged);
    // Null stands for unusable arguments; a failure during the merge leaves as an exception
    // instead. The test on n also protects the reads of inputs[0] below.
    if (static_cast<int>(technique) < 0 || static_cast<int>(technique) > 2 || n == 0 || !meshes) return nullptr;
    // An array of msh_Mesh3D pointers does not convert to an array of base pointers, so the
    // pointers are converted one by one.
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    msh_Mesh* result = RunGuarded(inputs.data(), n, [&]() -> msh_Mesh* {
        if (technique == mut_REAL_SPACE)
            return MergeRealSpaceInto(inputs.data(), groupClasses, [&](msh_NodeData* nodes, bme_ElementData* elements) {
                return new msh_Mesh3D(inputs[0]->Tag(), nodes, elements, inputs[0]->Transform());
            });
        return MergeMeshesTopBased(inputs.data(), copyCells, groupClasses, technique == mut_TOP_BASED);
    }, "msh/impl/msh_MeshMerger3D");
    return static_cast<msh_Mesh3D*>(result);
}

void msh_MeshMerger3D::MergeVertices() { MergeVerticesEach(); }

void msh_MeshMerger3D::MergeCoedges(bool matchNodes) { MergeCoedgesPartners(matchNodes, true); }

msh_Mesh3D* msh_MeshMerger3D::MergeMeshesTopBased(const msh_Mesh* const* meshes, bool copyCells, bool groupClasses,
                                                  bool matchNodes) {
    ResetState(_numMeshes);
    PrepareSubclassMerge(meshes, true);
    MergeVertices();
    MergeCoedges(matchNodes);
    if (m_Dfl) MergeFaces3D(matchNodes);
    // Has to precede CopyCells, which drops nodes that have no result number.
    AddRemainingNodes();
    if (copyCells && m_Dcl) CopyCells();
    // Compares input positions with m_ResultNodes, so it must run before that pointer is handed to
    // the mesh and cleared.
    FindDisplacedComponents();
    m_RemovedElements.clear();
    m_ElemRenumber.clear();
    BuildResultElements(groupClasses);
    RenumberResultElements();
    auto* result = new msh_Mesh3D(meshes[0]->Tag(), m_ResultNodes, m_ResultElements, meshes[0]->Transform());
    // The mesh holds the node and element data now; clearing the members keeps the merger from
    // releasing them as well.
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
    std::unique_ptr<msh_Mesh3D> owned(result);
    HandOverArrays(result);
    CopyReinforcements(result);
    CopyInterfaces(result);
    CorrectMidSideNodes(result);
    // Tested after CopyInterfaces, which may add to the list. An empty or null list is not
    // attached to the mesh.
    if (m_Interfaces && m_Interfaces->NumInterfaces() > 0)
        result->SetIncompatibleFaces(m_Interfaces);
    else
        delete m_Interfaces;
    m_Interfaces = nullptr;
    return owned.release();
}

void msh_MeshMerger3D::MergeFaces3D(bool matchNodes) {
    AttachFaceAttribs();
    std::vector<std::vector<char>> processed(_numMeshes);
    for (unsigned i = 0; i < _numMeshes; ++i)
        if (const msh_DiscreteFaceArray* faces = m_Inputs[i]->Dfl()) processed[i].assign(faces->NumDEntities(), 0);
    std::vector<unsigned> buffer;
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteFaceArray* faces = m_Inputs[i]->Dfl();
        if (!faces) continue;
        for (unsigned j = 0; j < faces->NumDEntities(); ++j) {
            auto* a = static_cast<msh_DiscreteFace*>(faces->DEntity(j));
            if (!a || processed[i][j]) continue;
            processed[i][j] = 1;
            // One slot per element and two per node, zeroed for each face: 10 elements and 8 nodes
            // give 26 slots.
            buffer.assign(a->NumElements() + 2u * a->NumNodes(), 0u);
            AddDiscreteFace(m_Inputs[i], i, a, m_ElemOffsets.data(), buffer.data(), m_ResultNodes, m_Dfl);
            msh_DiscreteEntityAttrib* at = a->GFace() ? msh_FindDiscreteEntityAttrib(a->GFace()) : nullptr;
            while (at && at->Entity() == a) at = msh_NextDiscreteEntityAttrib(at);
            if (!at) continue;
            const auto e = static_cast<unsigned>(at->MeshIndex());
            const auto index = static_cast<unsigned>(at->EntityIndex());
            // Without a usable partner the face stays as just added. Marking the partner below
            // keeps it from being added a second time when its own input is reached.
            if (e == i || e >= _numMeshes || index >= processed[e].size() || processed[e][index]) continue;
            processed[e][index] = 1;
            auto* b = static_cast<msh_DiscreteFace*>(at->Entity());
            MergeFacePair(i, a, buffer.data(), e, b, matchNodes);
            if (_keepMergedEntities) {
                KeepMerged(i, a);
                KeepMerged(e, b);
            }
        }
    }
    RemoveFaceAttribs();
}
