/*
 * Builds the scenes the psl suites pick in. The constructor starts the modules, gives each
 * instance its geometry, placement, mesh and datum point in the feature list, and only then builds
 * the display representation. ChangeMesh and DeleteInstance change the list afterwards and do not
 * rebuild that representation themselves.
 */
#include "psl_fixtures.h"

#include "app/bme/bme_Mesh.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mes/impl/mes_EvaluatedMesh.h"

namespace psl_test {

// Only the modules the scenes need (the psl module starts in its own suite).
void StartModules() {
    static int counter = 0;
    // A nonzero counter skips the initializers, so the value they leave in it decides whether a
    // later scene runs them again.
    if (counter != 0) return;
    gme_initialize(counter);
    mes_initialize(counter);
    gml_initialize(counter);
    brp_initialize(counter);
    dtmF_initialize(counter);
}

ScenePart::ScenePart(std::vector<unsigned> instances, std::vector<cax_BODY> bodies) {
    StartModules();
    vtp_fixtures::Start();
    ftr_EvaluatedRep& evaluated = list.GetEvaluatedRep();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const unsigned id = instances[i];
        if (id != 1000) list.AddFeature(id)->SetName("Box-" + std::to_string(id));
        list.AddInstance(id, bdo_Theory());
        std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(i < bodies.size() ? bodies[i] : vtp_fixtures::BlockBody(), true);
        // models keeps plain pointers, noted before release() empties the unique_ptr.
        models.push_back(model.get());
        evaluated.SetGeom(id, new brp_EvaluatedGeom(id, model.release()));
        evaluated.SetTransform(id, gsl_Matrix::Translation(gsl_Vector(id == 4 ? 20.0 : 0.0, 0, 0)));
        auto* mesh = new mes_EvaluatedMesh(static_cast<int>(id));
        evaluated.SetData(id, mesh);
        mesh->SetNativeMesh(new bme_Mesh(bme_MESH_PART), &list);
        brp_EvaluatedDatum* datums = brp_InstallEvaluatedDatum(evaluated, id);
        // Adding the instance id keeps the datum ids apart: 3 gives 53, 4 gives 54.
        datums->CreateDatumPoint(dtu_DatumPoint(50 + id, id, gsl_Point(1, 2, 3)));
    }
    if (instances.size() == 1 && instances.front() == 1000) list.AddFeature(2)->SetName("Solid extrude-1");
    scene.SetUpEditor(&viewer);
    rep.reset(scene.ConstructDisplayRep());
    scene.SetDisplayRepresentation(rep.get());
}

// rep is declared after scene and so destroyed before it; without this call the scene would still
// hold a pointer to the deleted representation.
ScenePart::~ScenePart() { scene.SetDisplayRepresentation(nullptr); }

void ScenePart::ChangeMesh(unsigned instance) {
    auto* mesh = static_cast<mes_EvaluatedMesh*>(list.GetEvaluatedRep().GetDataByType(instance, ftr_FeatureList::MeshDataAtom()));
    mesh->SetNativeMesh(new bme_Mesh(bme_MESH_PART), &list);
    list.UpdateTimeStamp(4);
    list.UpdateInstanceTimeStamp(instance, 4);
}

void ScenePart::DeleteInstance(unsigned instance) {
    list.GetEvaluatedRep().RemoveId(instance);
    list.Delete(instance);
}

}  // namespace psl_test
