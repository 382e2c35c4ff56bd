#include "msh/impl/msh_MeshMerger2D.h"

#include <memory>
#include <new>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_SideMeshUniform.h"

msh_MeshMerger2D::~msh_MeshMerger2D() = default;

msh_Mesh2D* msh_MeshMerger2D::MergeMeshes(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses,
                                          bool sideMesh, mut_MeshMergingTechnique technique, bool keepMerged) {
    _numMeshes = n;
    _keepMergedEntities = keepMerged;
    _lastNodeId = -1;
    if (static_cast<int>(technique) < 0 || static_cast<int>(technique) > 2 || n == 0 || !meshes) return nullptr;
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    try {
        if (technique == mut_REAL_SPACE) {
            BuildRealSpaceData(inputs.data(), groupClasses);
            std::unique_ptr<msh_NodeData> nodes(m_ResultNodes);
            std::unique_ptr<bme_ElementData> elements(m_ResultElements);
            m_ResultNodes = nullptr;
            m_ResultElements = nullptr;
            auto* result = new msh_Mesh2D(inputs[0]->Tag(), nodes.get(), elements.get(), inputs[0]->Transform(), 3);
            nodes.release();
            elements.release();
            return result;
        }
        return MergeMeshesTopBased(inputs.data(), groupClasses, sideMesh, technique == mut_TOP_BASED, true);
    } catch (const nex_OutOfMemoryException&) {
        CleanUpAfterFailure(inputs.data(), n);
        throw;
    } catch (const std::bad_alloc&) {
        CleanUpAfterFailure(inputs.data(), n);
        nex_OutOfMemoryException().Throw("msh/impl/msh_MeshMerger2D", __LINE__);
    } catch (...) {
        CleanUpAfterFailure(inputs.data(), n);
        throw;
    }
    return nullptr;
}

msh_Mesh2D* msh_MeshMerger2D::MergeMeshesNoNewDF(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses) {
    _numMeshes = n;
    _keepMergedEntities = false;
    _lastNodeId = -1;
    if (n == 0 || !meshes) return nullptr;
    std::vector<const msh_Mesh*> inputs(meshes, meshes + n);
    try {
        return MergeMeshesTopBased(inputs.data(), groupClasses, false, true, false);
    } catch (...) {
        CleanUpAfterFailure(inputs.data(), n);  // the attributes go; the failure leaves as thrown
        throw;
    }
}

void msh_MeshMerger2D::MergeVertices() { MergeVerticesEach(); }

void msh_MeshMerger2D::MergeCoedges(bool matchNodes) { MergeCoedgesPartners(matchNodes, false); }

void msh_MeshMerger2D::CopyFaces2D() {
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteFaceArray* faces = m_Inputs[i]->Dfl();
        if (!faces) continue;
        for (unsigned j = 0; j < faces->NumDEntities(); ++j) {
            const auto* f = static_cast<const msh_DiscreteFace*>(faces->DEntity(j));
            if (!f) continue;
            std::vector<unsigned> nodes(f->NumNodes()), elements(f->NumElements());
            for (unsigned k = 0; k < f->NumNodes(); ++k)
                nodes[k] = static_cast<unsigned>(_nodeMaps[i][f->NodesIndices()[k]]);
            for (unsigned k = 0; k < f->NumElements(); ++k) elements[k] = f->ElementsIndices()[k] + m_ElemOffsets[i];
            auto* out = new msh_DiscreteFace(f->GFace(), f->NumNodes(), f->NumElements(), nodes.data(),
                                             elements.data());
            if (f->IsPreview()) {
                out->SetPreview(true);
                out->SetGCell(f->GCell());
                if (f->ElementCodes()) {
                    out->SetFaceCodes(0);
                    out->SetBoundary(false);
                }
            }
            out->SetElemGeomSense(f->ElemGeomSense());
            out->SetManuallyCreated(f->ManuallyCreated());
            m_Dfl->Append(out);
        }
    }
}

msh_Mesh2D* msh_MeshMerger2D::MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses, bool sideMesh,
                                                  bool matchNodes, bool withFaces) {
    ResetState(_numMeshes);
    PrepareSubclassMerge(meshes, withFaces);
    // Surface meshes hold no cells or interfaces; faces only in the general merge.
    if (m_Dcl || m_Interfaces || (m_Dfl && !withFaces)) {
        delete m_Dcl;
        delete m_Interfaces;
        delete m_Dfl;
        m_Dcl = nullptr;
        m_Interfaces = nullptr;
        m_Dfl = nullptr;
        unsigned total = 0;
        for (unsigned i = 0; i < _numMeshes; ++i) total += meshes[i]->Dfl() ? meshes[i]->Dfl()->NumDEntities() : 0u;
        if (withFaces && total) m_Dfl = new msh_DiscreteFaceArray(total);
    }
    MergeVertices();
    MergeCoedges(matchNodes);
    AddRemainingNodes();
    if (m_Dfl) CopyFaces2D();
    if (withFaces) FindDisplacedComponents();
    BuildResultElements(groupClasses);
    RenumberResultElements();
    msh_NodeData* nodes = m_ResultNodes;
    bme_ElementData* elements = m_ResultElements;
    m_ResultNodes = nullptr;
    m_ResultElements = nullptr;
    std::unique_ptr<msh_Mesh2D> result(sideMesh ? new msh_SideMeshUniform(meshes[0]->Tag(), nodes, elements,
                                                                          meshes[0]->Transform())
                                                : new msh_Mesh2D(meshes[0]->Tag(), nodes, elements,
                                                                 meshes[0]->Transform(), 3));
    HandOverArrays(result.get());
    CopyReinforcements(result.get());
    if (withFaces) CorrectMidSideNodes(result.get());
    m_Inputs = nullptr;
    return result.release();
}
