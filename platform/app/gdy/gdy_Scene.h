#pragma once
// The viewer's scenes. A scene shows a display representation through the viewer editor; the
// host makes one scene current (SetCurrentScene) and the picking code finds it through
// GetCurrentScene (none until the host sets one, and none again once it clears it or the scene
// goes away). The scene manager (smg_SceneManagerRole) files scenes by viewport.
#include <memory>
#include <string>
#include <vector>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_GeomEditor.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "app/smg/smg_Scene.h"
#include "app/smg/smg_SceneManagerRole.h"

class gdy_DisplayRep;
class gdy_Editor;

class gdy_BaseScene : public smg_Scene {
public:
    gdy_BaseScene() = default;

    // The scene's display representation and viewer editor (not owned; null when not set).
    gdy_DisplayRep* GetDisplayRepresentation() const { return m_Rep; }
    void SetDisplayRepresentation(gdy_DisplayRep* rep) { m_Rep = rep; }
    gdy_Editor* GetGdyEditor() const { return m_Editor; }
    void SetGdyEditor(gdy_Editor* editor) { m_Editor = editor; }
    // Sets the viewer editor up for the scene: the editor is kept (not owned) and the scene
    // creates its geometry editors in it (InitEditors).
    void SetUpEditor(gdy_Editor* editor) {
        m_Editor = editor;
        if (editor) InitEditors();
    }

    // The display options a new representation of the scene is drawn with.
    const sesC_DisplayOptions& GetDisplayOptions() const { return m_Options; }
    void SetDisplayOptions(const sesC_DisplayOptions& options) { m_Options = options; }
    // Whether the scene is drawn shaded (painted) rather than in wire form.
    bool IsPainting() const { return m_Painting; }
    void SetPainting(bool on) { m_Painting = on; }
    // The page the scene shows (the viewer keeps it as a real).
    double GetCurrentPage() const { return m_Page; }
    void SetCurrentPage(double page) { m_Page = page; }
    // Whether the viewer offers centring the view on the selection.
    bool GetCenterFlag() const { return m_Center; }
    void SetCenterFlag(bool on) { m_Center = on; }
    // The editor of transient objects (previews, marked points), the scene's own.
    gdy_TransientEditor& GetTransientEditor() { return m_Transient; }
    // Has the viewport that shows the scene drawn again.
    void Refresh() { smg_SceneManagerRole::TheSceneManagerRole().ExposeVP(GetViewport()); }

protected:
    // Creates the scene's geometry editors in its viewer editor; none in the base.
    virtual void InitEditors() {}

private:
    gdy_DisplayRep* m_Rep = nullptr;
    gdy_Editor* m_Editor = nullptr;
    sesC_DisplayOptions m_Options;
    bool m_Painting = false;
    double m_Page = 1.0;
    bool m_Center = false;
    gdy_TransientEditor m_Transient{"gdy_TransientEditor"};
};

class gdy_Scene : public gdy_BaseScene {
public:
    gdy_Scene() = default;
    ~gdy_Scene() override;

    static gdy_Scene* GetCurrentScene();
    // Set by the host; null clears it.
    static void SetCurrentScene(gdy_Scene* scene);
};

// A copy of a hit in bit-vector form (the caller owns it): the same context, indices and depth.
gdy_CompositeHit* gdy_ToBitVectorHit(const gdy_CompositeHit& hit);

// The base of a scene's selection control: the current and the default pick context, the hits
// the viewer selected (the current hit set, owned), the type names of the editors the control
// picks through, and the reply to the last context-menu request.
class gdy_SelectionControl : public smg_SelectionControl {
public:
    explicit gdy_SelectionControl(gdy_Scene* scene = nullptr) : m_Scene(scene) {}
    gdy_Scene* GetScene() const { return m_Scene; }

    // The current context becomes the default one.
    virtual void Initialize() { m_Current = m_Default; }
    // Takes the entity kinds of the given context (null: nothing) into the current one: what may
    // be picked, single pick, maximum-dimension entities and surfaces; feature picking and the
    // viewer's settings (tolerance, masks, pick-through) stay.
    virtual void MergePickContext(const sesC_PickGC* context);
    // Hands the current context to every listed editor the scene's viewer editor holds.
    virtual void ApplyPickContext();
    // The context menu of the current selection; the base offers none (false).
    virtual bool CollectContextMenuInfo(const mdmC_MouseInfo&) { return false; }
    // The viewer's hits for a context, in a new set the caller owns: copies of the current hits
    // of the kinds the context picks (cells, faces, edges and vertices by their switches; every
    // other kind as it is). With `bitVector` the copies are in bit-vector form.
    virtual gdy_CompositeHitSet* GetCompositeHits(const sesC_PickGC& context, bool bitVector) const;

    sesC_PickGC& GetCurrentPickGC() { return m_Current; }
    const sesC_PickGC& GetCurrentPickGC() const { return m_Current; }
    sesC_PickGC& GetDefaultPickGC() { return m_Default; }
    gdy_CompositeHitSet& GetCurrentHitSet() { return m_Hits; }
    const gdy_CompositeHitSet& GetCurrentHitSet() const { return m_Hits; }
    void ClearSelections() { m_Hits.Clear(); }
    // Where the editors' picks report (the current hit set).
    void* GetSelectionData() { return &m_Hits; }

    void SetEditors(std::vector<std::string> typeNames) { m_Editors = std::move(typeNames); }
    const std::vector<std::string>& GetEditors() const { return m_Editors; }

    // The reply to the last context-menu request (null before the first).
    const omu_PrimTuple* GetReplyTuple() const { return m_Reply.get(); }
    void SetReplyTuple(omu_PrimTuple* reply) { m_Reply.reset(reply); }

private:
    gdy_Scene* m_Scene;
    sesC_PickGC m_Current;
    sesC_PickGC m_Default;
    gdy_CompositeHitSet m_Hits;
    std::vector<std::string> m_Editors;
    std::unique_ptr<omu_PrimTuple> m_Reply;
};
