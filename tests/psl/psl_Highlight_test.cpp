// Highlighting through the viewer's editors of a box part shown in the current scene: records go
// to the editor of their kind, whole instances to the b-rep display and the mesh editor, points
// of coordinates become spheres, a level is cleared, and refreshes expose the scene's viewport.
#include <gtest/gtest.h>

#include <memory>

#include "app/bmg/bmg_HitRecord.h"
#include "app/bmg/bmg_MeshEditor.h"
#include "app/dtf/dtf_DatumEditor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/gdy/gdy_Scene.h"
#include "app/gsl/gsl_References.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_PDO.h"
#include "gml/impl/gml_GeometricModel.h"
#include "psl/impl/psl_Utils.h"
#include "fixtures/part_scene.h"

namespace CAE_TEST_FILE {

namespace {

// Stands a box part, instance 1000, up in a scene of its own for one test and keeps the three
// editors the highlights go to. An editor of another type, or none, leaves its pointer null, so
// the tests assert the pointers before using them.
struct Shown {
    Shown() : display(dynamic_cast<brp_DisplayEditor*>(part.viewer.GetGeomEditorByType("brp_DisplayEditor"))),
              mesh(dynamic_cast<bmg_MeshEditor*>(part.viewer.GetGeomEditorByType("bmg_MeshEditor"))),
              datum(dynamic_cast<dtf_DatumEditor*>(part.viewer.GetGeomEditorByType("dtf_DatumEditor"))) {
        // The highlight calls in these tests are given a viewer or nothing, not a scene, so the
        // scene has to be made current before the first of them.
        gdy_Scene::SetCurrentScene(&part.scene);
        g3d_Sphere extent;
        if (display) display->LoadPage(1000, *part.rep, extent);
    }
    // The body of a destructor runs before the members go, so the current scene is unset while
    // part.scene still exists and no pointer to a dead scene stays behind.
    ~Shown() { gdy_Scene::SetCurrentScene(nullptr); }
    // The counter belongs to a manager shared by the whole process, so a test notes its value
    // first and checks the difference, not the number itself.
    int Exposures() const { return smg_SceneManagerRole::TheSceneManagerRole().NumExposures(1); }
    // The faces lit at the level on the part's page.
    int LitFaces(int level) const {
        // Gives -1 when there is no page or no record for the level, which keeps that case apart
        // from a record with no face lit, 0.
        const brp_PDO* pdo = display ? display->GetBrpPDO(1000) : nullptr;
        const brp_PDO::HighlightRecord* lit = pdo ? pdo->GetHighlightRecord(level) : nullptr;
        return lit ? lit->faces.Count() : -1;
    }

    // Must stay the first member: members are initialised in the order of declaration, and the
    // three pointers below are looked up in part.viewer.
    part_scene::ScenePart part{{1000}};
    brp_DisplayEditor* display;
    bmg_MeshEditor* mesh;
    dtf_DatumEditor* datum;
};

}  // namespace

TEST(PslHighlight, RecordsGoToTheEditorOfTheirKindAndALevelIsCleared) {
    Shown s;
    ASSERT_NE(s.display, nullptr);
    ASSERT_NE(s.mesh, nullptr);
    ASSERT_NE(s.datum, nullptr);
    brp_HitRecord face(brp_HitRecord::FACE, 1000, 1, 2, 116);
    bmg_HitRecord element(1002, 1000, 3, 116);
    dtf_HitRecord datum(dtu_DATUM_POINT, 1050, 1000);
    omu_Varray<void*> records;
    // The array holds plain pointers to records on the stack. The test keeps them, and the same
    // array serves all the calls below.
    records.append(&face);
    // An empty entry in the middle must be passed over without ending the loop: the element and
    // the datum after it are still lit.
    records.append(nullptr);
    records.append(&element);
    records.append(&datum);
    const int before = s.Exposures();
    // The flags are on and refresh: without a refresh the records light up but the exposure count
    // stays as it was.
    psl_HighlightHits(records, &s.part.viewer, true, false, 2);
    EXPECT_EQ(s.Exposures(), before);
    EXPECT_EQ(s.LitFaces(2), 1);
    EXPECT_EQ(s.LitFaces(3), 0);
    // The mesh editor answers 2 for a record lit at level 2, 1 for one lit at level 1 (next test)
    // and 0 for a dark one.
    EXPECT_EQ(s.mesh->RecordHighlight(element), 2u);
    EXPECT_EQ(s.datum->HitHighlight(1050, 1000), 2);

    // Off with a refresh: the records go dark and the viewport is drawn again.
    psl_HighlightHits(records, &s.part.viewer, false, true, 2);
    EXPECT_EQ(s.LitFaces(2), 0);
    EXPECT_EQ(s.mesh->RecordHighlight(element), 0u);
    EXPECT_EQ(s.datum->HitHighlight(1050, 1000), 0);
    EXPECT_EQ(s.Exposures(), before + 1);

    // Clearing one level leaves the other.
    psl_HighlightHits(records, &s.part.viewer, true, false, 2);
    omu_Varray<void*> faceOnly;
    faceOnly.append(&face);
    // The face is now lit at levels 2 and 3 together, so clearing level 2 has something to leave
    // alone.
    psl_HighlightHits(faceOnly, &s.part.viewer, true, false, 3);
    psl_ClearHighlights(&s.part.viewer, 2, true);
    EXPECT_EQ(s.LitFaces(2), 0);
    EXPECT_EQ(s.LitFaces(3), 1);
    EXPECT_EQ(s.mesh->RecordHighlight(element), 0u);
    EXPECT_EQ(s.datum->HitHighlight(1050, 1000), 0);
    // Two exposures so far: the switching off and the clearing asked for a refresh, the two
    // highlights between them did not.
    EXPECT_EQ(s.Exposures(), before + 2);
    // No viewer editor: nothing happens.
    psl_HighlightHits(records, nullptr, true, true, 2);
    EXPECT_EQ(s.LitFaces(2), 0);
    EXPECT_EQ(s.Exposures(), before + 2);
}

TEST(PslHighlight, AWholeInstanceAndAPointOfCoordinates) {
    Shown s;
    ASSERT_NE(s.display, nullptr);
    // Fetched once and read after each call, so the highlights have to change this page's object
    // in place.
    const brp_PDO* pdo = s.display->GetBrpPDO(1000);
    ASSERT_NE(pdo, nullptr);
    const int before = s.Exposures();
    psl_HighlightInstance(1000, &s.part.viewer, true, true, 1);
    EXPECT_EQ(pdo->LevelFlag(1), 1);
    EXPECT_EQ(pdo->LevelFlag(2), 0);
    // This record was not highlighted itself; it answers 1 because its whole instance is lit in
    // the mesh editor.
    EXPECT_EQ(s.mesh->RecordHighlight(bmg_HitRecord(1004, 1000, 0, 116)), 1u);
    EXPECT_EQ(s.Exposures(), before + 1);
    psl_HighlightInstance(1000, &s.part.viewer, false, false, 1);
    EXPECT_EQ(pdo->LevelFlag(1), 0);
    EXPECT_EQ(s.mesh->RecordHighlight(bmg_HitRecord(1004, 1000, 0, 116)), 0u);
    EXPECT_EQ(s.Exposures(), before + 1);

    gdy_TransientEditor& transient = s.part.scene.GetTransientEditor();
    gsl_Dot coordinates;
    coordinates.SetPoint(gsl_Point(1, 2, 3));
    psl_HighlightDot(&coordinates, true, 2);
    // The same point lit twice gives two spheres, as nothing looks for an equal one. A single call
    // to switch the level off takes both away.
    psl_HighlightDot(&coordinates, true, 2);
    EXPECT_EQ(transient.NumSpheres(), 2);
    // There is no refresh flag here: each call exposes the viewport, so 1 from the instance and 2
    // from the points make 3.
    EXPECT_EQ(s.Exposures(), before + 3);
    psl_HighlightDot(&coordinates, false, 2);
    EXPECT_EQ(transient.NumSpheres(), 0);
    EXPECT_EQ(s.Exposures(), before + 4);

    // A vertex reference lights its vertex instead, no sphere.
    s.part.models[0]->AddAndSynchPersIds(nullptr);
    const brp_HitRecord corner(brp_HitRecord::VERTEX, 1000, 1, 3, 116);
    // The reference is made for the caller, who owns it. It finds its vertex through the
    // persistent ids set just before.
    std::unique_ptr<gsl_Dot> vertex(psl_CreateGslDot(&s.part.list, s.part.rep.get(), &corner));
    ASSERT_NE(vertex, nullptr);
    psl_HighlightDot(vertex.get(), true, 2);
    EXPECT_EQ(pdo->GetHighlightRecord(2)->vertices.Count(), 1);
    EXPECT_EQ(transient.NumSpheres(), 0);
    EXPECT_EQ(s.Exposures(), before + 5);
}

}  // namespace CAE_TEST_FILE
