// Highlighting picks, instances and points in the viewer's editors: every record goes to the
// editor of its kind (when the viewer has one); a hit-set entry goes to every editor. A refresh
// asks the scene of the viewer editor to be drawn again.
#include <memory>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/bmg/bmg_MeshEditor.h"
#include "app/dtf/dtf_DatumEditor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_Editor.h"
#include "app/gru/gru_Sphere.h"
#include "app/gsl/gsl_References.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_PDO.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "ipe/impl/ipe_IPEditor.h"
#include "psl/impl/psl_Utils.h"
#include "ref/impl/ref_RefPointEditor.h"

namespace {

// The viewer's editors of each kind; null for those it lacks.
struct Editors {
    explicit Editors(const gdy_Editor* viewer)
        : mesh(Find<bmg_MeshEditor>(viewer, "bmg_MeshEditor")),
          display(Find<brp_DisplayEditor>(viewer, "brp_DisplayEditor")),
          datum(Find<dtf_DatumEditor>(viewer, "dtf_DatumEditor")),
          ip(Find<ipe_IPEditor>(viewer, "ipe_IPEditor")),
          refPoint(Find<ref_RefPointEditor>(viewer, "ref_RefPointEditor")) {}

    template <class T>
    static T* Find(const gdy_Editor* viewer, const char* name) {
        return viewer ? dynamic_cast<T*>(viewer->GetGeomEditorByType(name)) : nullptr;
    }

    bmg_MeshEditor* mesh;
    brp_DisplayEditor* display;
    dtf_DatumEditor* datum;
    ipe_IPEditor* ip;
    ref_RefPointEditor* refPoint;
};

// The current scene when it is shown through the viewer editor; null otherwise.
gcu_Scene* SceneOf(const gdy_Editor* viewer) {
    gcu_Scene* scene = gcu_GetCurrentScene();
    return scene && scene->GetGdyEditor() == viewer ? scene : nullptr;
}

void Expose(gcu_Scene* scene) {
    if (scene) scene->Refresh();
}

}  // namespace

void psl_HighlightHits(omu_Varray<void*>& records, gdy_Editor* editor, bool on, bool refresh, int colour) {
    const Editors e(editor);
    for (int i = 0; i < records.length(); ++i) {
        const auto* record = static_cast<const gdy_HitRecord*>(records[i]);
        if (!record) continue;
        if (const auto* geom = dynamic_cast<const brp_HitRecord*>(record)) {
            if (e.display) e.display->HighlightGC(*geom, on, colour);
        } else if (const auto* datum = dynamic_cast<const dtf_HitRecord*>(record)) {
            if (e.datum) e.datum->HighlightHit(*datum, on, colour);
        } else if (const auto* refPoint = dynamic_cast<const brp_RefHitRecord*>(record)) {
            if (e.refPoint) e.refPoint->HighlightRefPoint(refPoint, on, colour);
        } else if (const auto* ip = dynamic_cast<const ipe_HitRecord*>(record)) {
            if (e.ip) e.ip->HighlightIP(ip, on, colour);
        } else if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(record)) {
            if (e.mesh) e.mesh->HighlightMC(*mesh, on, static_cast<unsigned>(colour));
        } else if (const auto* set = dynamic_cast<const psl_HitSetRecord*>(record)) {
            for (gdy_CompositeEditor* each : {static_cast<gdy_CompositeEditor*>(e.mesh),
                                              static_cast<gdy_CompositeEditor*>(e.display),
                                              static_cast<gdy_CompositeEditor*>(e.datum),
                                              static_cast<gdy_CompositeEditor*>(e.ip),
                                              static_cast<gdy_CompositeEditor*>(e.refPoint)})
                if (each) each->HighlightHits(set->Set(), on, colour);
        }
    }
    if (refresh) Expose(SceneOf(editor));
}

void psl_HighlightInstance(int instance, gdy_Editor* editor, bool on, bool refresh, int colour) {
    const Editors e(editor);
    const auto id = static_cast<unsigned>(instance);
    if (e.display)
        e.display->HighlightGC(brp_HitRecord(brp_HitRecord::BODY, id, 1, 0, gdy_HitRecord::kNoSurfType), on,
                               colour);
    if (e.mesh)
        e.mesh->HighlightMC(bmg_HitRecord(1004, id, 0, gdy_HitRecord::kNoSurfType), on, static_cast<unsigned>(colour));
    if (refresh) Expose(SceneOf(editor));
}

void psl_HighlightDot(gsl_Dot* point, bool on, int colour) {
    gcu_Scene* scene = gcu_GetCurrentScene();
    if (!point || !scene) return;
    std::unique_ptr<gdy_HitRecord> record(point->CreateHitRecord(scene->ConstGetFeatureList()));
    if (record) {
        omu_Varray<void*> one;
        one.append(record.get());
        psl_HighlightHits(one, scene->GetGdyEditor(), on, true, colour);
        return;
    }
    // A point of coordinates has no entity to light: it is marked with a sphere.
    gdy_TransientEditor& transient = scene->GetTransientEditor();
    if (on) {
        const gsl_Point& p = point->GetPoint();
        gru_Sphere sphere(g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())),
                          0.2, 6, 4);
        sphere.SetColor(scene->GetDisplayOptions().GetHighlightColor(colour));
        transient.AddSphere(sphere);
    } else {
        transient.ClearSpheres();
    }
    Expose(scene);
}

void psl_ClearHighlights(gdy_Editor* editor, int colour, bool refresh) {
    const Editors e(editor);
    // The b-rep display keeps its highlights by level, so only that level goes there; the
    // other editors keep one set of highlights and clear it whole.
    if (e.display) {
        std::vector<int> pages;
        e.display->GetPageNums(pages);
        for (int page : pages)
            if (brp_PDO* pdo = e.display->GetBrpPDO(page)) pdo->ClearHighlights(colour);
    }
    if (e.mesh) e.mesh->ClearHighlights();
    if (e.refPoint) e.refPoint->ClearHighlights();
    if (e.datum) e.datum->ClearHighlights();
    if (e.ip) e.ip->ClearHighlights();
    if (refresh) {
        gcu_Scene* scene = gcu_GetCurrentScene();
        if (scene) {
            scene->GetTransientEditor().ClearSpheres();
            Expose(scene);
        }
    }
}
