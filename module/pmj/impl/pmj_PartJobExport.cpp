// The part job's final mesh handed to the mesh writers.
#include <memory>

#include "msh/impl/msh_Mesh3D.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_Export.h"
#include "mwr/impl/mwr_Regions.h"
#include "mwr/impl/mwr_SecondOrder.h"
#include "pmj/impl/pmj_AssociatedMesh.h"
#include "pmj/impl/pmj_PartJobImpl.h"

ExportFacts PartJob::Export(const SurfaceMesh& surface, const VolumeMesh& volume, const std::vector<std::string>& paths,
                            int order, const ftr_FeatureList* regions) {
    ExportFacts facts;
    const gml_GeometricModel& model = *m->model;
    std::unique_ptr<msh_Mesh3D> mesh = BuildAssociatedMesh(model, surface, volume);
    try {
        if (order == 2) {
            const mwr_SecondOrderFacts second = mwr_ToSecondOrder(*mesh, model);
            facts.midNodes = second.midNodes;
            facts.projected = second.projected;
            facts.keptStraight = second.keptStraight;
        }
        mwr_ExportMesh exported = mwr_ExportMesh::FromAssociated(*mesh);
        mwr_AddPartRegions(exported);
        // The regions' members are the surface record's and the model's: surface node and
        // element i are node and element i of the associated mesh.
        if (regions) mwr_AddRegions(exported, *regions, 1000, facts.notes);
        // The job's own mesh regions, made on the surface record when the mesh was stored.
        if (m->meshRegions) mwr_AddRegions(exported, m->meshRegions->List(), 1000, facts.notes);
        facts.nodes = static_cast<int>(exported.NumNodes());
        facts.elements = static_cast<int>(exported.NumElements());
        for (const std::string& path : paths) {
            mwr_WriteMesh(exported, path, facts.notes);
            facts.files.push_back(path);
        }
    } catch (const mwr_Error& e) {
        throw JobError(e.what());
    }
    return facts;
}
