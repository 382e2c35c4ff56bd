/*
 * Finds the element faces, or their nodes, that an instance's mesh ties to one geometric face. The
 * owner leads to the feature list, which gives both the mesh and the model; the model's face then
 * selects the element faces, and the nodes are derived from those.
 */
#include "msh/impl/msh_FaceMeshQuery.h"

#include "app/bme/bme_FEMList.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_DynamicCast.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mes/impl/mes_SeqIntObj.h"
#include "msh/impl/msh_Mesh.h"

omu_Primitive* msh_FaceMeshEntities(const brp_Owner& owner, unsigned instanceId, int gdyFaceId, int side, bool nodes) {
    const ftr_FeatureList* list = brp_OwnerFeatureList(owner);
    if (!list) return nullptr;
    // Only a mesh built on the geometry knows which of its element faces lie on a face; an
    // orphan mesh of the instance has no answer.
    const bme_Mesh* stored = list->ConstGetMesh(instanceId);
    if (!stored || !nex_canDynamicCastPtr(msh_Mesh::TypeId(), stored->DynTypeId())) return nullptr;
    const auto* mesh = static_cast<const msh_Mesh*>(stored);
    const gml_GeometricModel* model = brp_ConstGetGM(&list->ConstEvaluatedRep(), instanceId);
    // Ids of 0 and below count as no face without asking the model.
    const gml_FaceGI* face = model && gdyFaceId > 0 ? model->GetFace(gdyFaceId) : nullptr;
    if (!face) return nullptr;

    const bme_FEMFaceList faces = mesh->GetGCElemFaces(face, side);
    cow_List<int> codes;
    if (nodes) {
        bme_FEMNodeList onFaces(mesh);
        onFaces.SetFromFaceList(faces);
        // A negative value ends the walk, so index 0 is still a valid node.
        for (int n = onFaces.First(); n >= 0; n = onFaces.Next(n)) codes.Append(n);
    } else {
        for (int f = faces.First(); f >= 0; f = faces.Next(f)) codes.Append(f);
    }
    omu_ListArrayInt entries;
    // One entry pairs the instance id with all codes, and it is appended even when there are none.
    entries.Append(omu_IntAndArrayInt(static_cast<int>(instanceId), codes));
    return new mes_SeqIntObj(owner, nodes ? bme_NODE : bme_ELEMENT_FACE, entries);
}
