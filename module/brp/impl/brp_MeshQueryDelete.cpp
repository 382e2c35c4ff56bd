/*
 * Tells from the feature list whether instances hold a part mesh, and removes such meshes.
 * PartInstHasNativeMesh is the one test behind the deletions and the coedge queries. The one-hit
 * queries wrap their hit in an array and call the many-hit form, which is virtual, so overriding
 * that form changes their answers too.
 */
#include "brp/impl/brp_MeshQueryDelete.h"

#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_HitRecord.h"

bool brp_MeshQueryDelete::PartInstHasNativeMesh(const ftr_PrimaryObject* primary, unsigned key) const {
    // A null primary, a missing feature list and a key without a mesh all end in false.
    const ftr_FeatureList* list = primary ? primary->ConstGetFeatureList() : nullptr;
    const bme_Mesh* mesh = list ? list->ConstGetMesh(key) : nullptr;
    return mesh && mesh->GetMeshType() == bme_MESH_PART;
}

void brp_MeshQueryDelete::DeleteInstanceNativeMesh(ftr_PrimaryObject* primary, unsigned key) const {
    // The test also covers a null primary, which must not reach the dereference.
    if (PartInstHasNativeMesh(primary, key)) primary->GetFeatureList()->SetMesh(key, nullptr);
}

void brp_MeshQueryDelete::DeleteMeshesAroundEdges(ftr_PrimaryObject* primary, const cow_List<gml_InstanceGC>& comps,
                                                  bool) {
    for (int i = 0; i < comps.Length(); ++i) DeleteInstanceNativeMesh(primary, comps[i].InstanceId());
}

bool brp_MeshQueryDelete::CoedgesBoundMeshedRegions(const ftr_PrimaryObject* primary, const gdy_DisplayRep*,
                                                    const brp_HitRecord* const* hits, int count, bool) {
    for (int i = 0; hits && i < count; ++i)
        if (hits[i] && PartInstHasNativeMesh(primary, hits[i]->InstanceId())) return true;
    return false;
}

bool brp_MeshQueryDelete::CoedgesBoundMeshedRegions(const ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                                    const brp_HitRecord* hit, bool) {
    // A null hit needs no check here: the loop over the array skips null entries and the answer is
    // false.
    const brp_HitRecord* one[] = {hit};
    return CoedgesBoundMeshedRegions(primary, rep, one, 1, false);
}

bool brp_MeshQueryDelete::CoedgesArePartiallyMeshed(const ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                                    const brp_HitRecord* hit, bool& partial) {
    const brp_HitRecord* one[] = {hit};
    partial = CoedgesBoundMeshedRegions(primary, rep, one, 1, false);
    return partial;
}

bool brp_MeshQueryDelete::ProjectNodeToGeom(const ftr_PrimaryObject*, int, int, double x, double y, double z,
                                            double& outX, double& outY, double& outZ) {
    // The outputs are set although the result is false, so a caller that ignores the result still
    // has usable coordinates.
    outX = x;
    outY = y;
    outZ = z;
    return false;
}
