/*
 * Checks that a scene refresh after a mesh change touches only the mesh display data.
 * ShowPartInScene loads a model and a mesh, ties a feature list, a primary object, a viewer and a
 * PartScene together, and builds a display representation. It then fills in the mesh and runs the
 * scene's mark and update steps on that same representation. Missing data throws, while a failed
 * check only fills the difference text.
 */
#include "part_scene.h"

#include <memory>
#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_Query.h"
#include "gcu/impl/gcu_Scene.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mes/impl/mes_EvaluatedMesh.h"

namespace {

constexpr unsigned kPart = 1000;
constexpr int kMeshStamp = 4;

// The application's side of a part scene: the part it shows.
class PartScene : public gcu_Scene {
public:
    // Keeps a bare pointer, so the part must outlive the scene; ShowPartInScene declares the part
    // first, which destroys it later.
    explicit PartScene(const ftr_PrimaryObject* part) : gcu_Scene(1), m_Part(part) {}
    const ftr_PrimaryObject* GetPrimaryObject() const override { return m_Part; }
    omu_Shortcut GetDisplayedShortcut() const override { return omu_Shortcut(cow_String("mdb.models['Model-1'].parts['Part-1']")); }

private:
    const ftr_PrimaryObject* m_Part;
};

}  // namespace

PartSceneFacts ShowPartInScene(const std::string& database) {
    PartSceneFacts facts;
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    auto* model = mdb->LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    // The surface mesh is loaded only when no volume mesh is stored. The unique_ptr owns the mesh
    // until release() passes it to the evaluated mesh, so an exception in between still frees it.
    std::unique_ptr<gme_Mesh> mesh(mdb->LoadRoot<gme_Mesh>("volume mesh"));
    if (!mesh) mesh.reset(mdb->LoadRoot<gme_Mesh>("surface mesh"));
    if (!mesh) throw std::runtime_error("the database holds no mesh of the part");

    ftr_FeatureList list;
    list.AddFeature(list.NewFeatureId())->SetName("Part geometry");
    list.AddInstance(kPart, bdo_Theory());
    ftr_EvaluatedRep& evaluated = list.GetEvaluatedRep();
    evaluated.SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
    // Attached while still empty, so the first build has no mesh to show; the raw pointer is kept
    // to fill it later.
    auto* meshData = new mes_EvaluatedMesh(static_cast<int>(kPart));
    evaluated.SetData(kPart, meshData);

    ftr_PrimaryObject part(&list);
    gdy_Editor viewer;
    PartScene scene(&part);
    scene.SetUpEditor(&viewer);
    std::unique_ptr<gdy_DisplayRep> rep(scene.ConstructDisplayRep());
    scene.SetDisplayRepresentation(rep.get());
    const auto* geometry = dynamic_cast<const brp_DisplayGeom*>(rep->GetGeom(kPart));
    facts.geometryShown = geometry && !rep->GetMesh(kPart);
    // Read before the refresh, because data rebuilt in place would keep its address and differ
    // only in its stamp.
    const double geometryStamp = geometry ? geometry->TimeStamp() : -1.0;

    // Meshing the part is a mesh change of its instance.
    meshData->SetNativeMesh(mesh.release(), &list);
    list.UpdateTimeStamp(kMeshStamp);
    list.UpdateInstanceTimeStamp(kPart, kMeshStamp);
    omi_BlkBitVect geometryMarks, datumMarks, meshMarks;
    scene.ComputeChangedTS(geometryMarks, datumMarks, meshMarks);
    facts.markedGeometry = geometryMarks.Count();
    facts.markedDatums = datumMarks.Count();
    facts.markedMeshes = meshMarks.Count();
    scene.UpdateDisplayRep(*rep, geometryMarks, datumMarks, meshMarks);
    facts.meshShown = rep->GetMesh(kPart) != nullptr;
    const auto* after = dynamic_cast<const brp_DisplayGeom*>(rep->GetGeom(kPart));
    // The pointer comparison comes first, so after is known to be non-null before its stamp is
    // read.
    facts.geometryKept = geometry && after == geometry && after->TimeStamp() == geometryStamp;

    const int key = static_cast<int>(kPart);
    facts.cells = brp_Query::GetNumCells(list, key);
    facts.faces = brp_Query::GetNumFaces(list, key);
    facts.edges = brp_Query::GetNumEdges(list, key);
    facts.vertices = brp_Query::GetNumVertices(list, key);
    facts.ips = brp_Query::GetNumIPs(list, key);
    facts.modelIPs = model->GetNumIPs();
    // The representation is declared after the scene and so destroyed before it; detaching it here
    // keeps the scene from holding a dead pointer.
    scene.SetDisplayRepresentation(nullptr);

    if (!facts.geometryShown)
        facts.difference = "the built representation does not show the geometry alone";
    else if (facts.markedGeometry != 0 || facts.markedDatums != 0 || facts.markedMeshes != 1)
        facts.difference = "the mesh change marked other data than the part's mesh";
    else if (!facts.meshShown)
        facts.difference = "the refreshed representation does not show the mesh";
    else if (!facts.geometryKept)
        facts.difference = "the geometry's display data was rebuilt";
    return facts;
}
