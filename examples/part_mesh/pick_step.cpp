/*
 * Drives a face pick from camera to command argument and checks that the argument names the
 * intended face. RunPickStep shows the part in a scene, takes its largest planar face, and loads
 * the part's page into the display editor. It then aims a selector at a point inside that face,
 * trying one side and, if needed, the other. The step and the display editor share one viewer,
 * through which the pick reaches the step. The step's record and its written arguments are
 * compared with the chosen face.
 */
#include "pick_step.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Camera.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/modC/modC_Step.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "gcu/impl/gcu_Scene.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "psl/impl/psl_PickStep.h"

namespace {

constexpr unsigned kPart = 1000;

class PartScene : public gcu_Scene {
public:
    explicit PartScene(const ftr_PrimaryObject* part) : gcu_Scene(1), m_Part(part) {}
    const ftr_PrimaryObject* GetPrimaryObject() const override { return m_Part; }
    omu_Shortcut GetDisplayedShortcut() const override {
        return omu_Shortcut(cow_String("mdb.models['Model-1'].parts['Part-1']"));
    }

private:
    const ftr_PrimaryObject* m_Part;
};

// Restores the journal form and the current scene when the stage ends.
struct StageScope {
    StageScope() : form(sesC_JournalOptions::GetReplayGeometry()) {}
    ~StageScope() {
        sesC_JournalOptions::SetReplayGeometry(form);
        gdy_Scene::SetCurrentScene(nullptr);
    }
    int form;
};

// Gives an empty string for a null list, a null item or an item that is not a string, so the
// caller can compare the result without further tests.
std::string Item(const omu_PrimTuple* list, std::size_t i) {
    const auto* item = list ? dynamic_cast<const omu_PrimString*>(list->Get(i)) : nullptr;
    return item ? item->Value() : std::string();
}

}  // namespace

PickStepFacts RunPickStep(const std::string& database) {
    PickStepFacts facts;
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    auto* model = mdb->LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");

    ftr_FeatureList list;
    list.AddFeature(list.NewFeatureId())->SetName("Part geometry");
    list.AddInstance(kPart, bdo_Theory());
    list.GetEvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
    ftr_PrimaryObject part(&list);
    gdy_Editor viewer;
    PartScene scene(&part);
    scene.SetUpEditor(&viewer);
    std::unique_ptr<gdy_DisplayRep> rep(scene.ConstructDisplayRep());
    scene.SetDisplayRepresentation(rep.get());
    // Declared after the scene and so destroyed before it, which clears the current scene while
    // that object still exists. This also covers the early returns.
    StageScope scope;
    gdy_Scene::SetCurrentScene(&scene);
    sesC_JournalOptions::SetReplayGeometry(sesC_GEOMETRY_INDEX);

    double area = 0.0;
    for (int f = 1; f <= model->NumberOfFaces(); ++f)
        if (model->GetFace(f)->Type() == 1)
            if (const double a = model->GetFace(f)->GetArea(1e-6); a > area) {
                area = a;
                facts.face = f;
            }
    if (facts.face == 0) {
        facts.difference = "the part has no planar face";
        return facts;
    }
    const gml_FaceGI& face = *model->GetFace(facts.face);
    // This one point serves three times: the normal is evaluated there, the camera is placed
    // relative to it, and the cursor is put on its projection.
    const gsl_Point inside = face.GetArbitraryPointIn();
    gsl_Vector normal;
    face.EvaluateNormal(normal, inside);
    const gsl_BBox box = model->GetBBox();
    // An empty box has no diagonal to use, so 1.0 keeps the camera distance and the pixel size
    // above zero.
    const double size = box.IsEmpty() ? 1.0 : box.Min().GetDistance(box.Max());

    auto* display = dynamic_cast<brp_DisplayEditor*>(viewer.GetGeomEditorByType("brp_DisplayEditor"));
    if (!display) {
        facts.difference = "the scene has no display editor";
        return facts;
    }
    g3d_Sphere extent;
    // Loaded once, under the same key that PickPage uses for both sides.
    display->LoadPage(static_cast<int>(kPart), *rep, extent);

    // The face seen from outside the part: the camera on the side its normal points to, else
    // (a face whose normal points inwards) on the other.
    modC_MethodFactory factory;
    std::unique_ptr<psl_PickStep> step;
    for (double side : {1.0, -1.0}) {
        // A new step for each side keeps a wrong pick from the first side out of the second side's
        // count and record.
        step = std::make_unique<psl_PickStep>(&viewer, 1);
        step->SetPickGeomPoints(psl_VERTICES_IPS, false);
        step->SetPickEdges(psl_ALL_EDGES, false);
        step->SetPickFaces(psl_ALL_FACES, true);
        step->Execute(&factory, nullptr);
        const double toward[3] = {normal.GetX() * side, normal.GetY() * side, normal.GetZ() * side};
        // Up must not run along the view direction. A normal of (0, 0, 1) gives 1.0, not below
        // 0.9, so Y is up; a normal of (1, 0, 0) gives 0 and keeps Z.
        const g3d_Vector up = std::fabs(toward[2]) < 0.9 ? g3d_Vector(0, 0, 1) : g3d_Vector(0, 1, 0);
        gdr_Camera camera;
        camera.SetView(g3d_Point(float(inside.X() + toward[0] * size), float(inside.Y() + toward[1] * size),
                                 float(inside.Z() + toward[2] * size)),
                       g3d_Vector(float(toward[0]), float(toward[1]), float(toward[2])), up);
        // A diagonal of 100 gives a pixel size of 0.125, so the whole part spans at most about 800
        // pixels.
        camera.SetPixelSize(size / 800.0);
        gdr_ASelector selector;
        selector.SetCamera(camera);
        // The projection depends on the camera, so SetCamera has to come first.
        selector.SetCursor(selector.ProjectToWindow(g3d_Point(float(inside.X()), float(inside.Y()), float(inside.Z()))));
        selector.SetAperture(2, 2);
        display->PickPage(static_cast<int>(kPart), selector);
        std::unique_ptr<brp_HitRecord> hit(step->GetBrpHit());
        // Leaving here keeps the successful step for the code below. If neither side hits the
        // face, the second side's step remains and its result is reported.
        if (hit && hit->Type() == brp_HitRecord::FACE && static_cast<int>(hit->Index()) == facts.face) break;
    }
    facts.picks = step->NumPicked();
    std::unique_ptr<brp_HitRecord> hit(step->GetBrpHit());
    // Faces count from 1, so 0 can't match the chosen face and stands for no face picked.
    facts.picked = hit && hit->Type() == brp_HitRecord::FACE ? static_cast<int>(hit->Index()) : 0;
    omu_PrimTuple value;
    if (!step->WritePicks(value)) {
        facts.difference = "the step wrote no command arguments";
        return facts;
    }
    const auto* temporaries = dynamic_cast<const omu_PrimTuple*>(value.Get(0));
    const auto* picks = dynamic_cast<const omu_PrimTuple*>(value.Get(1));
    facts.temporaries = Item(temporaries, temporaries ? temporaries->Size() - 1 : 0);
    facts.argument = Item(picks, 0);
    // The step works on the viewer, so it is released before the scene lets go of its
    // representation.
    step.reset();
    scene.SetDisplayRepresentation(nullptr);

    // The first word of the temporaries line is the variable name. With the line "f = p.faces" and
    // face 7, the argument must be f[6], as script indices start at 0.
    const std::string faces = facts.temporaries.substr(0, facts.temporaries.find(' '));
    if (facts.picked != facts.face)
        facts.difference = "the pick gave face " + std::to_string(facts.picked);
    else if (facts.argument != faces + "[" + std::to_string(facts.face - 1) + "]")
        facts.difference = "the argument does not name the face";
    return facts;
}
