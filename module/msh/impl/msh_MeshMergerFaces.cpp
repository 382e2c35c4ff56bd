// The face steps of the topology-based merge: the discrete faces of the inputs copied or
// appended, the pairs of faces on one geometric face matched across and their interfaces
// recorded.

#include "msh/impl/msh_MeshMerger.h"

#include <algorithm>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMergerInternal.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_ThrowMes.h"

using namespace msh_merger;

namespace {

// Brings the inputs' discrete faces into the result and joins those that lie on one geometric
// face. MergeFaces copies each face not yet processed, then follows the attributes on its
// geometric face to partners in other inputs. A partner is appended to the copied face, matched
// with it node by node, or kept apart and recorded as an interface. Matching writes the partner's
// result nodes into _nodeMaps, and the copy made afterwards reads them, which is how two faces
// come to share nodes. Some steps take the last entity of m_Dfl as their target, so the order of
// appends matters.
const bme_ElementClass* ClassOfElement(const msh_Mesh* mesh, unsigned element) {
    const bme_ElementData* data = mesh->GetElementDataPtr();
    return data ? data->GetElemClass(element) : nullptr;
}

// A face that lists solid element faces, or a preview face, is merged across; others stay apart.
bool FaceTakesPart(const msh_Mesh* mesh, const msh_DiscreteFace* face) {
    // Tested before the element count, so a preview face takes part even when it lists no
    // elements.
    if (face->IsPreview()) return true;
    if (!face->NumElements()) return false;
    const bme_ElementClass* cls = ClassOfElement(mesh, face->ElementsIndices()[0]);
    return cls && cls->GetShape() && cls->GetShape()->DimensionKind() == 3;
}

}  // namespace

// Translates nodes through _nodeMaps and elements through the input's offset, then appends the new
// face. buffer needs room for all nodes of the face and afterwards holds their result numbers in
// list order, which MergeFaces passes on to the matching.
void msh_MeshMerger::AddDiscreteFace(const msh_Mesh* mesh, unsigned input, const msh_DiscreteFace* face,
                                     const unsigned* elemOffsets, unsigned* buffer, msh_NodeData* resultNodes,
                                     msh_DiscreteFaceArray* resultFaces) {
    (void)mesh;
    (void)resultNodes;
    const unsigned count = face->NumNodes();
    const unsigned* nodes = face->NodesIndices();
    const int kind = face->IsBoundary() ? ON_FACE : INTERNAL;
    for (unsigned k = 0; k < count; ++k) {
        int r = _nodeMaps[input][nodes[k]];
        // Only a node without a result node gets a new one. Those mapped by earlier steps are
        // reused, so faces stay joined to their neighbours.
        if (r < 0) r = static_cast<int>(NewResultNode(input, nodes[k], kind, 1));
        buffer[k] = static_cast<unsigned>(r);
    }
    const unsigned ne = face->NumElements();
    std::vector<unsigned> elements(face->ElementsIndices(), face->ElementsIndices() + ne);
    // Element numbers count within the input. With an offset of 10, element 3 becomes 13.
    for (unsigned& e : elements) e += elemOffsets[input];
    msh_DiscreteFace* out;
    if (face->IsBoundary()) {
        // A boundary face without codes gets zeros, one for each element.
        std::vector<signed char> codes(ne, 0);
        if (face->ElementCodes()) std::copy(face->ElementCodes(), face->ElementCodes() + ne, codes.begin());
        out = new msh_DiscreteFace(face->GFace(), face->GCell(), count, ne, buffer, elements.data(), codes.data());
    } else {
        out = new msh_DiscreteFace(face->GFace(), count, ne, buffer, elements.data());
    }
    if (face->IsPointSet()) out->SetPoint(face->RefPoint());
    out->SetDFType(face->DFType());
    out->SetElemGeomSense(face->ElemGeomSense());
    if (face->IsPreview()) out->SetPreview(true);
    if (face->ManuallyCreated()) out->SetManuallyCreated(true);
    resultFaces->Append(out);
}

void msh_MeshMerger::CopyFace(unsigned input, const msh_DiscreteFace* b) {
    // The extra entry keeps the buffer non-empty for a face without nodes.
    std::vector<unsigned> buffer(b->NumNodes() + 1);
    AddDiscreteFace(m_Inputs[input], input, b, m_ElemOffsets.data(), buffer.data(), m_ResultNodes, m_Dfl);
}

// Extends the last face of m_Dfl instead of adding one, so the face to extend must be the one
// appended last. The nodes and elements of b go behind the existing ones, which keep their places.
void msh_MeshMerger::AppendToFace(unsigned input, const msh_DiscreteFace* b) {
    auto* f = static_cast<msh_DiscreteFace*>(m_Dfl->DEntity(m_Dfl->NumDEntities() - 1));
    const int kind = f->IsBoundary() ? ON_FACE : INTERNAL;
    const unsigned ne = f->NumElements() + b->NumElements();
    std::vector<unsigned> nodes(f->NodesIndices(), f->NodesIndices() + f->NumNodes());
    for (unsigned k = 0; k < b->NumNodes(); ++k) {
        int r = _nodeMaps[input][b->NodesIndices()[k]];
        if (r < 0) r = static_cast<int>(NewResultNode(input, b->NodesIndices()[k], kind, 1));
        nodes.push_back(static_cast<unsigned>(r));
    }
    std::vector<unsigned> elements(f->ElementsIndices(), f->ElementsIndices() + f->NumElements());
    for (unsigned k = 0; k < b->NumElements(); ++k) elements.push_back(b->ElementsIndices()[k] + m_ElemOffsets[input]);
    std::vector<signed char> codes;
    if (f->ElementCodes()) {
        codes.assign(f->ElementCodes(), f->ElementCodes() + f->NumElements());
        // Codes must stay as many as the elements, so a b without codes adds zeros.
        for (unsigned k = 0; k < b->NumElements(); ++k) codes.push_back(b->ElementCodes() ? b->ElementCodes()[k] : 0);
    }
    // Counts, nodes, elements and codes were all read from f before this call, because it replaces
    // them.
    f->SetIndices(static_cast<unsigned>(nodes.size()), ne, CopyUnsigned(nodes.data(), static_cast<unsigned>(nodes.size())),
                  CopyUnsigned(elements.data(), ne));
    if (!codes.empty()) f->SetFaceCodes(CopyCodes(codes.data(), ne), ne);
}

// Decides only whether the two faces may share nodes. A geometric face in the caller's list is
// kept apart, and so is a pair in which one face has no elements.
bool msh_MeshMerger::MergeMeshesAcrossFace(const omu_ObjVarray<gml_GeometricComponent>* faces, const msh_Mesh* meshA,
                                           const msh_Mesh* meshB, const msh_DiscreteFace* a,
                                           const msh_DiscreteFace* b) const {
    if (faces) {
        for (int k = 0; k < faces->length(); ++k)
            if ((*faces)[k] == a->GFace()) return false;
    }
    if (!a->NumElements() || !b->NumElements()) return false;
    const bme_ElementClass* ca = ClassOfElement(meshA, a->ElementsIndices()[0]);
    const bme_ElementClass* cb = ClassOfElement(meshB, b->ElementsIndices()[0]);
    const int sa = gme_GetBasicShape(ca ? ca->GetShape() : nullptr);
    const int sb = gme_GetBasicShape(cb ? cb->GetShape() : nullptr);
    if (sa == sb) return true;
    // Unequal shapes may still fit: a tetrahedron's faces are triangles, and a wedge has both
    // triangles and quadrilaterals. Any other mix is refused.
    if ((sa == BASIC_SHAPE_TET && sb == BASIC_SHAPE_TRI) || (sa == BASIC_SHAPE_TRI && sb == BASIC_SHAPE_TET)) return true;
    return sa == BASIC_SHAPE_WEDGE || sb == BASIC_SHAPE_WEDGE;
}

void msh_MeshMerger::AddFaceInterface(unsigned input, const msh_DiscreteFace* b) {
    // Must be fetched before CopyFace appends, after which the last entity is the new face.
    const auto* before = static_cast<const msh_DiscreteFace*>(m_Dfl->DEntity(m_Dfl->NumDEntities() - 1));
    CopyFace(input, b);
    const auto* added = static_cast<const msh_DiscreteFace*>(m_Dfl->DEntity(m_Dfl->NumDEntities() - 1));
    if (!m_Interfaces) m_Interfaces = new msh_InterfaceList(16);
    // The face with more nodes goes first: 12 new nodes against 9 put the added face in front. On
    // a tie the earlier face leads.
    if (added->NumNodes() > before->NumNodes())
        m_Interfaces->AddInterface(added, before);
    else
        m_Interfaces->AddInterface(before, added);
}

// Ends in a plain copy that shares the matched nodes, in a copy with an interface, or in an
// exception. A mismatch is accepted only on geometric faces marked in _interfaceFaces; shapes that
// may not merge lead to an interface without that mark.
void msh_MeshMerger::MergeFacePair(unsigned inputA, const msh_DiscreteFace* a, const unsigned* buffer,
                                   unsigned inputB, const msh_DiscreteFace* b, bool matchNodes) {
    const bool tolerated = _interfaceFaces.Test(a->GFace()->GetGCIndex());
    if (!matchNodes) {
        // Without node matching, the equal number of elements is the only check made.
        if (a->NumElements() != b->NumElements())
            mut_ThrowMesException("msh_MeshMerger: incompatiblity along face detected", kSource, __LINE__);
        CopyFace(inputB, b);
        return;
    }
    if (!MergeMeshesAcrossFace(m_Faces, m_Inputs[inputA], m_Inputs[inputB], a, b)) {
        AddFaceInterface(inputB, b);
        return;
    }
    // Counts are compared first because the topological match only verifies that every element of
    // a found a partner; surplus elements of b would go unnoticed.
    if (a->NumElements() != b->NumElements() || !MergeFaceNodes(inputA, a, inputB, b, buffer)) {
        if (!tolerated) mut_ThrowMesException("msh_MeshMerger: incompatiblity along face detected", kSource, __LINE__);
        AddFaceInterface(inputB, b);
        return;
    }
    CopyFace(inputB, b);
}

// Needs the node maps of the earlier merge steps. The attributes are attached for the length of
// the walk and removed at the end, since they hang on the geometry and not on the meshes.
void msh_MeshMerger::MergeFaces(bool matchNodes) {
    AttachFaceAttribs();
    std::vector<std::vector<char>> processed(_numMeshes);
    for (unsigned i = 0; i < _numMeshes; ++i) processed[i].assign(EntityCount(m_Inputs[i]->Dfl()), 0);
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteFaceArray* faces = m_Inputs[i]->Dfl();
        for (unsigned j = 0; j < EntityCount(faces); ++j) {
            // This face was already joined as the partner of an earlier one.
            if (processed[i][j]) continue;
            processed[i][j] = 1;
            auto* a = static_cast<msh_DiscreteFace*>(faces->DEntity(j));
            if (!a) continue;
            std::vector<unsigned> buffer(a->NumElements() + 2 * a->NumNodes() + 1, 0);
            AddDiscreteFace(m_Inputs[i], i, a, m_ElemOffsets.data(), buffer.data(), m_ResultNodes, m_Dfl);
            if (!a->GFace()) continue;
            for (msh_DiscreteEntityAttrib* at = msh_FindDiscreteEntityAttrib(a->GFace()); at;
                 at = msh_NextDiscreteEntityAttrib(at)) {
                const unsigned e = static_cast<unsigned>(at->MeshIndex());
                const unsigned jb = static_cast<unsigned>(at->EntityIndex());
                // The chain also holds a itself and may hold faces of the same input; neither is a
                // partner.
                if (at->Entity() == a || e == i || processed[e][jb]) continue;
                auto* b = static_cast<msh_DiscreteFace*>(at->Entity());
                // The partner stays unmarked here, so it is copied as a face of its own when its
                // turn comes.
                if (!FaceTakesPart(m_Inputs[i], a) || !FaceTakesPart(m_Inputs[e], b)) continue;
                processed[e][jb] = 1;
                // Pieces of one face on the same cell become a single result face, with no
                // matching across.
                if (_bottomUp && a->GCell() && a->GCell() == b->GCell()) {
                    AppendToFace(e, b);
                } else {
                    MergeFacePair(i, a, buffer.data(), e, b, matchNodes);
                }
                if (_keepMergedEntities) {
                    KeepMerged(i, a);
                    KeepMerged(e, b);
                }
            }
        }
    }
    RemoveFaceAttribs();
}
