#pragma once
// Parts displayed through the b-rep display editor for the display-object suites: a part's model
// as the evaluated geometry of instance 1000, its display geometry in a display representation
// and the editor's page of that instance loaded. Models: the unit box [0, 10]^3, the L-block (the
// box less the corner [5, 10] x [5, 10] in z, whose edge and coedge numbers differ) and a sheet
// of n x m unit squares in z = 0, each with its display meshes.
#include <functional>
#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "cax/impl/cax_Handles.h"
#include "brp/impl/brp_DisplayEditor.h"

class brp_PDO;
class gdr_Renderer;
class gml_GeometricComponent;
class gml_GeometricModel;

namespace brp_display {

std::unique_ptr<gml_GeometricModel> Box();
std::unique_ptr<gml_GeometricModel> LBlock();
std::unique_ptr<gml_GeometricModel> Sheet(int nx, int ny);
// A turned part on a plate: the cylinder of radius 4 over z in [0, 5] under a frustum narrowing
// to radius 2 at z = 8, standing on the plate [-5, 5]^2 x [-1, 0]. Seven planar faces (the
// plate's six and the top at z = 8), a cylinder and a cone; the plate's twelve edges straight,
// three circles.
std::unique_ptr<gml_GeometricModel> Turned();
// Puts the component into the reinforcement set of the id (the list's reinforcements name it).
void MarkReinforcement(const gml_GeometricComponent* component, int setId);

// The kernel edge as an entity handle (for marking it).
cax_ENTITY EdgeEntity(cax_EDGE edge);

struct DisplayedPart {
    // Null model: the page has no display geometry.
    explicit DisplayedPart(std::unique_ptr<gml_GeometricModel> model, unsigned page = 1000);
    // The same, the list prepared (reinforcements set, say) before the display data is made.
    DisplayedPart(std::unique_ptr<gml_GeometricModel> model, const std::function<void(ftr_FeatureList&)>& prepare,
                  unsigned page = 1000);
    brp_PDO* Pdo() const;

    ftr_FeatureList list;
    gdy_DisplayRep rep;
    gml_GeometricModel* model = nullptr;
    unsigned page;
    brp_DisplayEditor editor;
};

// A camera looking down -z (from +z) at the point, `pixel` model lengths per pixel.
void LookDown(gdr_Renderer& r, double x, double y, double z, double pixel);
// A camera looking along (1, 1, 1) toward the point from its +x +y +z side.
void LookIso(gdr_Renderer& r, double x, double y, double z, double pixel);

}  // namespace brp_display
