/*
 * Links geometry to mesh through the mesh's four arrays of discrete entities (vertices, coedges,
 * faces, cells), each entity holding node and element indices. The queries look an entity up
 * directly or collect geometry indices in a bit set and test entities against it. The edits change
 * entities in place; removal empties them first and compacts the arrays afterwards. Functions that
 * start from an object and a state fetch the mesh through the feature list, change it, then stamp
 * it with a new time value and store it again. No state is kept between calls.
 */
#include "msh/impl/msh_Utils.h"

#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omi/omi_Utils.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "brp/impl/brp_Utils.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"
#include "mes/impl/mes_MeshAccess.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Reinforcement.h"

namespace {

// Walks the partner ring of a coedge (the coedge itself excluded) until it returns or ends.
template <class F>
void ForEachPartner(const gml_CoedgeGI* coedge, F&& visit) {
    constexpr int kMaxRing = 1 << 16;  // a ring that never returns is cut off
    int guard = 0;
    // An edge used by a single coedge gives no visits, whether its ring points back to itself or
    // ends in null. The visitor cannot stop the walk, so callers that search must keep their own
    // found flag.
    for (const gml_CoedgeGI* c = coedge->NextOnEdge(); c && c != coedge && guard < kMaxRing;
         c = c->NextOnEdge(), ++guard)
        visit(c);
}

// Component indices count from 1 here: zero or a negative value means no usable index and must be
// turned away before it reaches Test.
bool InSet(const omi_BlkBitVect& set, int index) { return index > 0 && set.Test(index); }

// Bits are only added, so repeated calls build the union and an element shared by several entities
// is set once.
void AddElements(const unsigned* elements, unsigned count, omi_BlkBitVect& out) {
    for (unsigned k = 0; k < count; ++k) out.Set(static_cast<int>(elements[k]));
}

// Marks the entity's nodes NOT_KNOWN (when the node data is the mesh's own kind) and empties
// its lists.
void ClearEntity(msh_Mesh& mesh, msh_DiscreteEntity& entity) {
    if (mesh.MshNodeData()) {
        auto& nodes = static_cast<msh_NodeData&>(mesh.GetNodeDataToModify());
        // Node indices beyond the stored records are passed over, so a stale list can still be
        // emptied without touching a record that does not exist.
        const unsigned records = static_cast<unsigned>(nodes.NumNodeRecords());
        for (unsigned k = 0; k < entity.NumNodes(); ++k)
            if (entity.NodesIndices()[k] < records) nodes.GetNodeToModify(entity.NodesIndices()[k]).nodeType = NOT_KNOWN;
    }
    // This has to follow the marking loop, which still reads the node list. The emptied entity
    // stays in its array until the caller runs RemoveEmptyEntities.
    entity.ClearIndices();
}

// The ascending entries of a list in a new mem_Malloc array (null for none).
unsigned* Ascending(const bme_FEMList& list, unsigned& count) {
    count = list.Count();
    if (count == 0) return nullptr;
    auto* out = static_cast<unsigned*>(mem_Malloc(sizeof(unsigned) * count));
    unsigned k = 0;
    // The bound on k protects the array should the walk yield more entries than Count announced;
    // if it yields fewer, count is lowered below to what was written.
    for (int i = list.First(); i >= 0 && k < count; i = list.Next(i)) out[k++] = static_cast<unsigned>(i);
    count = k;
    return out;
}

// The state's mesh of the object's feature list when it carries discrete entities.
msh_Mesh* StateMesh(ftr_PrimaryObject* object, unsigned state, ftr_FeatureList*& features) {
    // Set before any test, so the caller has the feature list even when null is returned for the
    // mesh. A non-null mesh implies a non-null feature list, which the callers rely on when they
    // dereference it.
    features = object ? object->GetFeatureList() : nullptr;
    if (!features) return nullptr;
    bme_Mesh* mesh = mes_GetMesh(*features, static_cast<int>(state));
    // The type check must come before the static_cast: a feature list may hold a mesh of another
    // kind, which has no discrete entities.
    if (!mesh || !nex_canDynamicCastPtr(msh_Mesh::TypeId(), mesh->DynTypeId())) return nullptr;
    return static_cast<msh_Mesh*>(mesh);
}

void StampAndStore(ftr_FeatureList& features, unsigned state, msh_Mesh* mesh) {
    mesh->SetTimeValue(static_cast<double>(omi_gettimecounter()));
    mes_SetMesh(features, static_cast<int>(state), mesh);
}

}  // namespace

// --- queries

bool msh_TheGCHasAMesh(const msh_Mesh* mesh, const gml_GeometricComponent* gc, bool& isPreview) {
    // Reset first, so every answer other than a found face leaves the flag false.
    isPreview = false;
    if (!mesh || !gc) return false;
    switch (gc->CompType()) {
        case COEDGE_TYPE:
            return mesh->Dcel() && mesh->Dcel()->IsEdgeInArray(static_cast<const gml_CoedgeGI*>(gc));
        case FACE_TYPE: {
            if (!mesh->Dfl()) return false;
            // Looked up without a cell, so the discrete face of either side will do, and the
            // preview flag is that of the one found.
            const msh_DiscreteFace* face = mesh->Dfl()->FindDFace(static_cast<const gml_FaceGI*>(gc));
            if (!face) return false;
            isPreview = face->IsPreview();
            return true;
        }
        case CELL_TYPE: {
            const auto* cell = static_cast<const gml_CellGI*>(gc);
            if (mesh->Dcl() && mesh->Dcl()->IsCellInArray(cell)) return true;
            return mesh->Dfl() && mesh->Dfl()->IsCellReferenced(cell);
        }
        default:
            return false;
    }
}

bool msh_TheGCHasAMesh(const ftr_PrimaryObject* object, const gml_InstanceGC& instanceGc) {
    if (!object || !object->GetFeatureList()) return false;
    // The instance id selects the mesh, in the role the state number has in the editing functions.
    const bme_Mesh* mesh = object->GetFeatureList()->ConstGetMesh(instanceGc.InstanceId());
    if (!mesh || !nex_canDynamicCastPtr(msh_Mesh::TypeId(), mesh->DynTypeId())) return false;
    bool preview = false;
    return msh_TheGCHasAMesh(static_cast<const msh_Mesh*>(mesh), instanceGc.Component(), preview);
}

bool msh_FaceListHasGaskets(const bme_FEMFaceList& faces) {
    const bme_Mesh* mesh = faces.GetMesh();
    if (faces.IsEmpty() || !mesh) return false;
    const bme_ElementData& elements = mesh->GetElementData();
    // Class by class: the first element of a class met in the list decides for that class, and
    // the walk jumps past the rest of the class.
    unsigned first = 0;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const unsigned count = cls ? cls->GetNumElems() : 0;
        const unsigned end = first + count;
        // Face entries are numbered eight to an element, so a class owns the entries from first *
        // 8 up to end * 8. With 10 elements in the first class and 5 in the second, the second
        // class looks from Next(79) and accepts an entry below 120.
        const int from = first == 0 ? faces.First() : faces.Next(static_cast<int>(first * 8) - 1);
        // An empty or null class has end equal to first, so no entry can fall in its range and cls
        // is not dereferenced.
        if (from >= 0 && static_cast<unsigned>(from) < end * 8) {
            const shp_Topology* topology = cls->GetTopology();
            if (topology && topology->IsGasket()) return true;
        }
        first = end;
    }
    return false;
}

bool msh_IsFaceFullyAssociated(const gml_FaceGI* face, const msh_Mesh* mesh) {
    if (!face || !mesh || !mesh->Dfl() || !mesh->Dcel() || !mesh->Dvl()) return false;
    if (!mesh->Dfl()->FindDFace(face)) return false;
    // The associated indices are gathered once, so each coedge of the face costs a bit test
    // instead of a scan of the whole array.
    omi_BlkBitVect coedgeIds;
    for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i)
        if (const msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(i); dc && dc->GCId() > 0)
            coedgeIds.Set(dc->GCId());
    bool ok = true;
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    for (int i = 0; i < count && ok; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        // A null entry counts as associated; the vertex loop below treats nulls the same way.
        if (!c) continue;
        bool found = InSet(coedgeIds, c->GetGCIndex());
        // The mesh may hold the edge under the coedge of a neighbouring face, so the partners are
        // tried when the face's own coedge is not listed.
        if (!found) ForEachPartner(c, [&](const gml_CoedgeGI* p) { found = found || InSet(coedgeIds, p->GetGCIndex()); });
        ok = found;
    }
    // Freed before the early return, so the failing path releases the array too.
    mem_Free(coedges);
    if (!ok) return false;
    // Vertices are matched by their own index alone; there is no partner walk for them.
    omi_BlkBitVect vertexIds;
    for (unsigned i = 0; i < mesh->Dvl()->NumDEntities(); ++i)
        if (const msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(i); dv && dv->GVertex())
            if (dv->GVertex()->GetGCIndex() > 0) vertexIds.Set(dv->GVertex()->GetGCIndex());
    count = 0;
    gml_VertexGI** vertices = face->Vertices(count);
    for (int i = 0; i < count && ok; ++i)
        if (vertices[i] && !InSet(vertexIds, vertices[i]->GetGCIndex())) ok = false;
    mem_Free(vertices);
    return ok;
}

// The result is added to `elements`, which is not cleared first, so a caller can gather several
// dimensions in one set by calling once for each.
void msh_SetMeshFromGC(const omi_BlkBitVect& gcs, const gml_GeometricModel*, const msh_Mesh* mesh, int dimension,
                       omi_BlkBitVect& elements) {
    if (!mesh || gcs.IsEmpty() || dimension < 1 || dimension > 3) return;
    if (dimension == 1 && mesh->Dcel()) {
        for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i) {
            const msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(i);
            // Only the coedge's own index is tested: a set naming just a partner on the same edge
            // does not select these elements.
            if (dc && !dc->IsBoundary() && InSet(gcs, dc->GCId()))
                AddElements(dc->ElementsIndices(), dc->NumElements(), elements);
        }
    } else if (dimension == 2 && mesh->Dfl()) {
        for (unsigned i = 0; i < mesh->Dfl()->NumDEntities(); ++i) {
            const msh_DiscreteFace* df = mesh->Dfl()->GetDiscreteFace(i);
            // A preview face is let through even when it is flagged as boundary, while other
            // boundary faces are left out.
            if (df && (!df->IsBoundary() || df->IsPreview()) && InSet(gcs, df->GCId()))
                AddElements(df->ElementsIndices(), df->NumElements(), elements);
        }
    } else if (dimension == 3 && mesh->Dcl()) {
        for (unsigned i = 0; i < mesh->Dcl()->NumDEntities(); ++i) {
            const msh_DiscreteCell* dc = mesh->Dcl()->GetDiscreteCell(i);
            if (dc && InSet(gcs, dc->GCId())) AddElements(dc->ElementsIndices(), dc->NumElements(), elements);
        }
    }
    // Reached even when the mesh lacks the entity array for this dimension, so reinforcement
    // elements are still collected.
    const gme_ReinforcementData* data = mesh->Reinforcements();
    if (!data) return;
    const gml_CompType wanted = dimension == 1 ? COEDGE_TYPE : dimension == 2 ? FACE_TYPE : CELL_TYPE;
    for (unsigned i = 0; i < data->GetNumReinforcements(); ++i) {
        // The dynamic_cast gives null both for a null entry and for a reinforcement of another
        // kind, and one test below skips both.
        const auto* r = dynamic_cast<const msh_Reinforcement*>(data->GetReinforcement(i));
        if (!r || !r->Component() || r->Component()->CompType() != wanted) continue;
        if (InSet(gcs, r->Component()->GetGCIndex())) AddElements(r->GetElementIndices(), r->GetNumElements(), elements);
    }
}

msh_DiscreteFace** msh_GetDiscreteFacesOfFaces(msh_Mesh* mesh, const gml_CellGI* cell, const gml_FaceGI* const* faces,
                                               unsigned count, unsigned& found) {
    found = 0;
    if (!mesh || !mesh->Dfl() || !faces || count == 0) return nullptr;
    // Sized for the case that every face is found. Hits are packed to the front, so positions do
    // not match the input: for faces A, B, C where B has no discrete face, the array holds those
    // of A and C and found is 2. A face listed twice appears twice.
    auto* out = static_cast<msh_DiscreteFace**>(mem_Malloc(sizeof(msh_DiscreteFace*) * count));
    for (unsigned i = 0; i < count; ++i) {
        if (!faces[i]) continue;
        msh_DiscreteFace* df = mesh->Dfl()->FindDFace(faces[i], cell);
        if (!df) df = mesh->Dfl()->FindDFace(faces[i]);
        if (df) out[found++] = df;
    }
    if (found == 0) {
        mem_Free(out);
        return nullptr;
    }
    return out;
}

const gml_FaceGI** msh_GetPickedFaces(const ftr_PrimaryObject* object, const gdy_CompositeHitSet* hits, int& count) {
    count = 0;
    if (!object || !object->GetFeatureList()) return nullptr;
    cow_List<gml_InstanceGC> picked;
    brp_ConvertCompHitSetToGml(hits, object->GetFeatureList()->ConstEvaluatedRep(), picked);
    // At least one slot is requested, because an allocation of zero bytes may yield null, and null
    // is reserved for a missing object or feature list.
    const std::size_t room = picked.Size() > 0 ? static_cast<std::size_t>(picked.Size()) : 1u;
    auto* out = static_cast<const gml_FaceGI**>(mem_Malloc(sizeof(const gml_FaceGI*) * room));
    // The kind is checked before the cast. The same face picked twice is written twice, which the
    // room covers since each pick fills at most one slot.
    for (const gml_InstanceGC& igc : picked)
        if (igc.Component() && igc.Component()->CompType() == FACE_TYPE)
            out[count++] = static_cast<const gml_FaceGI*>(igc.Component());
    return out;
}

// --- edits

void msh_EditDiscreteEntity(const gml_CoedgeGI* coedge, msh_Mesh* mesh, const bme_FEMEdgeList& edges) {
    if (!coedge || !mesh || !mesh->Dcel()) return;
    bme_FEMNodeList nodeList(mesh);
    nodeList.SetFromEdgeList(edges);
    bme_FEMElemList elemList(mesh);
    elemList.SetFromEdgeList(edges);
    unsigned numNodes = 0, numElements = 0;
    unsigned* nodes = Ascending(nodeList, numNodes);
    unsigned* elements = Ascending(elemList, numElements);
    msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(coedge);
    // The branches handle the two arrays differently: they are freed here after the constructor,
    // but not after SetDataMembers. Keep that difference when changing either branch.
    if (dc) {
        dc->SetDataMembers(numNodes, numElements, nodes, elements);
    } else {
        dc = new msh_DiscreteCoedge(coedge, numNodes, numElements, nodes, elements, true);
        mem_Free(nodes);
        mem_Free(elements);
        mesh->Dcel()->Append(dc);
    }
    dc->SetManuallyCreated(true);
}

void msh_EditDiscreteEntity(const gml_VertexGI* vertex, msh_Mesh* mesh, unsigned node) {
    if (!vertex || !mesh || !mesh->Dvl()) return;
    msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(vertex);
    // The node is kept in two places, the node index and entry 0 of the node list, and both have
    // to change together.
    if (dv) {
        dv->SetNodeIndex(node);
        // The node list holds the vertex's node too: it must not keep the old one.
        if (dv->NumNodes() > 0)
            dv->SetNode(0, node);
        else
            dv->AppendNode(node);
    } else {
        dv = new msh_DiscreteVertex(node, vertex);
        mesh->Dvl()->Append(dv);
    }
    dv->SetManuallyCreated(true);
    // The vertex edit stands even without a coedge array; only the reordering is skipped.
    if (!mesh->Dcel()) return;
    omi_BlkBitVect around;
    int count = 0;
    const gml_CoedgeGI** coedges = vertex->Coedges(count);
    for (int i = 0; i < count; ++i) {
        if (!coedges[i]) continue;
        if (coedges[i]->GetGCIndex() > 0) around.Set(coedges[i]->GetGCIndex());
        // Discrete coedges may be registered under a partner coedge, so the partners' indices are
        // gathered along with those touching the vertex.
        ForEachPartner(coedges[i], [&](const gml_CoedgeGI* p) {
            if (p->GetGCIndex() > 0) around.Set(p->GetGCIndex());
        });
    }
    mem_Free(const_cast<gml_CoedgeGI**>(coedges));
    for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(i);
        if (!dc || !dc->ManuallyCreated() || !InSet(around, dc->GCId())) continue;
        // The order is reset before IsOrdered is called, since it was established with the
        // vertex's former node. The call's result is not used here.
        dc->InitIsOrdered();
        dc->IsOrdered(mesh);
    }
}

// Each pass only empties entities, so array positions hold still while the search goes on; the
// arrays shrink at the very end.
void msh_DeleteDiscreteEntities(msh_Mesh* mesh, const omu_ObjVarray<gml_GeometricComponent>& gcs, bool& changed) {
    changed = false;
    if (!mesh) return;
    bool vertices = false, coedges = false, faces = false, cells = false;
    const int n = gcs.length();
    if (mesh->Dvl()) {
        for (int i = 0; i < n; ++i) {
            const gml_GeometricComponent* gc = gcs.at(i);
            if (!gc || gc->CompType() != VERTEX_TYPE) continue;
            if (msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(static_cast<const gml_VertexGI*>(gc))) {
                ClearEntity(*mesh, *dv);
                vertices = true;
            }
        }
    }
    if (mesh->Dcel()) {
        for (int i = 0; i < n; ++i) {
            const gml_GeometricComponent* gc = gcs.at(i);
            if (!gc || gc->CompType() != COEDGE_TYPE) continue;
            const auto* coedge = static_cast<const gml_CoedgeGI*>(gc);
            unsigned index = 0;
            // One coedge can match several discrete coedges, so the search resumes just past each
            // hit: with matches at positions 2 and 5 it starts from 0, then 3, then 6. This
            // depends on emptied entities keeping their places.
            for (unsigned from = 0; msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(coedge, from, index);
                 from = index + 1) {
                ClearEntity(*mesh, *dc);
                coedges = true;
            }
        }
    }
    if (mesh->Dfl()) {
        for (int i = 0; i < n; ++i) {
            const gml_GeometricComponent* gc = gcs.at(i);
            if (!gc || gc->CompType() != FACE_TYPE) continue;
            const auto* face = static_cast<const gml_FaceGI*>(gc);
            std::vector<msh_DiscreteFace*> found;
            // A shell face is looked up once without a cell. Any other face may carry a discrete
            // face towards each of its cells, so both sides are looked up, and a side with no cell
            // is left out.
            if (face->IsShell()) {
                found.push_back(mesh->Dfl()->FindDFace(face));
            } else {
                if (const gml_CellGI* front = face->PtrFrontCell()) found.push_back(mesh->Dfl()->FindDFace(face, front));
                if (const gml_CellGI* back = face->PtrBackCell()) found.push_back(mesh->Dfl()->FindDFace(face, back));
            }
            for (msh_DiscreteFace* df : found) {
                // The lookups above are stored unchecked, so a side without a discrete face
                // arrives here as null.
                if (!df) continue;
                ClearEntity(*mesh, *df);
                faces = true;
            }
        }
    }
    if (mesh->Dcl()) {
        for (int i = 0; i < n; ++i) {
            const gml_GeometricComponent* gc = gcs.at(i);
            if (!gc || gc->CompType() != CELL_TYPE) continue;
            if (msh_DiscreteCell* dc = mesh->Dcl()->FindDCell(static_cast<const gml_CellGI*>(gc))) {
                ClearEntity(*mesh, *dc);
                cells = true;
            }
        }
    }
    // One sweep per array after all clearing, and only where something was cleared. Pointers to
    // the emptied entities must not be used after this.
    if (vertices) mesh->Dvl()->RemoveEmptyEntities();
    if (coedges) mesh->Dcel()->RemoveEmptyEntities();
    if (faces) mesh->Dfl()->RemoveEmptyEntities();
    if (cells) mesh->Dcl()->RemoveEmptyEntities();
    // True when an entity was found, even if its lists were already empty.
    changed = vertices || coedges || faces || cells;
}

void msh_DeleteDiscreteEntities(msh_Mesh* mesh, const omu_ObjVarray<gml_GeometricComponent>& gcs,
                                ftr_PrimaryObject* object, unsigned state) {
    bool changed = false;
    msh_DeleteDiscreteEntities(mesh, gcs, changed);
    // An unchanged mesh keeps its time value and is not stored again.
    if (!changed) return;
    // With no feature list there is nowhere to store the mesh, but it still gets a new time value
    // to show that it changed.
    ftr_FeatureList* features = object ? object->GetFeatureList() : nullptr;
    if (features)
        StampAndStore(*features, state, mesh);
    else
        mesh->SetTimeValue(static_cast<double>(omi_gettimecounter()));
}

// --- regeneration

void msh_RewireMesh(ftr_PrimaryObject* object, unsigned state) {
    ftr_FeatureList* features = nullptr;
    msh_Mesh* mesh = StateMesh(object, state, features);
    if (!mesh) return;
    // Rewire works on the stored mesh itself, so after a failure the mesh is deleted instead of
    // being left partly associated. The mesh pointer must not be used after that.
    if (mesh->Rewire(features, state))
        StampAndStore(*features, state, mesh);
    else
        mes_DeleteMesh(*features, static_cast<int>(state));
}

void msh_UpdateBackPointers(ftr_PrimaryObject* object, unsigned state) {
    ftr_FeatureList* features = nullptr;
    msh_Mesh* mesh = StateMesh(object, state, features);
    if (!mesh) return;
    mesh->UpdateBackPointers();
    StampAndStore(*features, state, mesh);
}
