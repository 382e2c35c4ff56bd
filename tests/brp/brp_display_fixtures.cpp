/*
 * Turns kernel bodies into geometric models and displays them the way the suites need. A
 * DisplayedPart hands its model to the feature list's evaluated representation, fills the display
 * representation from there and then loads the editor's page, after which Pdo can be asked for the
 * page's object. The page number ties these steps together. The camera helpers set up a renderer's
 * view separately from any part.
 */
#include "brp_display_fixtures.h"

#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_Renderer.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_PDO.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"

namespace brp_display {

// Defined beside the kernel headers and declared here by hand, so a changed signature has to be
// changed in both places.
cax_BODY LBlockBody();
cax_BODY SheetBody(int nx, int ny);
cax_BODY TurnedBody();

std::unique_ptr<gml_GeometricModel> Box() {
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true);
}

std::unique_ptr<gml_GeometricModel> LBlock() {
    // The body functions call the kernel without starting it, so Start has to run before them.
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(LBlockBody(), true);
}

std::unique_ptr<gml_GeometricModel> Sheet(int nx, int ny) {
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(SheetBody(nx, ny), true);
}

std::unique_ptr<gml_GeometricModel> Turned() {
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(TurnedBody(), true);
}

void MarkReinforcement(const gml_GeometricComponent* component, int setId) {
    omu_ObjVarray<gml_GeometricComponent> components;
    // The array holds non-const pointers, hence the cast.
    components.append(const_cast<gml_GeometricComponent*>(component));
    omu_Varray<int> values;
    values.append(0);
    gml_InstallSidedSet(components, setId, values, SPLIT_VOLATILE, MERGE_VOLATILE, gml_ReinfNames());
}

DisplayedPart::DisplayedPart(std::unique_ptr<gml_GeometricModel> m, unsigned pageNumber)
    : DisplayedPart(std::move(m), [](ftr_FeatureList&) {}, pageNumber) {}

DisplayedPart::DisplayedPart(std::unique_ptr<gml_GeometricModel> m, const std::function<void(ftr_FeatureList&)>& prepare,
                             unsigned pageNumber)
    : page(pageNumber) {
    // Taken before release() empties m. It does not own the model, and it stays null when no model
    // was given.
    model = m.get();
    prepare(list);
    if (m) {
        list.GetEvaluatedRep().SetGeom(page, new brp_EvaluatedGeom(static_cast<int>(page), m.release()));
        gsl_BBox box;
        brp_EvaluatedGeom::Cast(list.GetEvaluatedRep().GetGeom(page))->AppendDisplayData(rep, list, page, box, gsl_Matrix::Identity());
    }
    // The page is loaded for a null model too, from a display representation to which nothing was
    // added.
    g3d_Sphere extent;
    editor.LoadPage(static_cast<int>(page), rep, extent);
}

brp_PDO* DisplayedPart::Pdo() const { return editor.GetBrpPDO(static_cast<int>(page)); }

void LookDown(gdr_Renderer& r, double x, double y, double z, double pixel) {
    gdr_Camera camera;
    // The second argument points from the target toward the eye, so +z here gives a view down -z.
    // The up vector is y, because z would be parallel to the line of sight.
    camera.SetView(g3d_Point(float(x), float(y), float(z)), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    camera.SetPixelSize(pixel);
    r.SetCamera(camera);
}

void LookIso(gdr_Renderer& r, double x, double y, double z, double pixel) {
    gdr_Camera camera;
    camera.SetView(g3d_Point(float(x), float(y), float(z)), g3d_Vector(1, 1, 1), g3d_Vector(0, 0, 1));
    camera.SetPixelSize(pixel);
    r.SetCamera(camera);
}

}  // namespace brp_display
