/*
 * Shows a part in the viewer by handing its evaluated data to a display representation and its
 * drawing to a set of geometry editors. InitEditors creates those editors once and ties the
 * feature adapters to them. ConstructDisplayRep fills a new representation; later,
 * ComputeChangedTS compares time stamps and marks instances in three bit vectors, which
 * UpdateDisplayRep takes to replace only the marked data. Both fill routines add geometry and
 * meshes first, since datums are sized by the box of all instances. BuildDLAndRender then draws
 * through the viewer editor.
 */
#include "gcu/impl/gcu_Scene.h"

#include <algorithm>

#include "app/bmg/bmg_MeshEditor.h"
#include "app/dtf/dtf_DatumEditor.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureEditor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omi/omi_Utils.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FeatureAdapter.h"
#include "dtm/ftr/impl/dtmF_FeatureAdapter.h"
#include "gcu/impl/gcu_ColorEditor.h"
#include "ipe/impl/ipe_FeatureAdapter.h"
#include "ipe/impl/ipe_IPEditor.h"
#include "mes/impl/mes_FeatureAdapter.h"

namespace {

// The part itself: an instance without a name of its own.
constexpr unsigned kPartInstance = 1000;

// Time-stamp kinds of an instance: geometry (1 and 5), datums (2), meshes (4).
constexpr int kGeomKindA = 1;
constexpr int kGeomKindB = 5;
constexpr int kDatumKind = 2;
constexpr int kMeshKind = 4;

// The atom is created on the first call and kept, so later lookups by type do not create it again.
omu_Atom GeomAtom() {
    static const omu_Atom atom = omu_Atom::CreateAtom("brp_EvaluatedGeom");
    return atom;
}

// The instance's evaluated geometry: filed as the instance's geometry or by its type.
ftr_EvaluatedData* Geometry(ftr_EvaluatedRep& rep, unsigned id) {
    // The instance's own geometry slot wins; the lookup by type is only the fallback, and it may
    // give null, which the callers test for.
    if (ftr_EvaluatedData* geom = rep.GetGeom(id)) return geom;
    return rep.GetDataByType(id, GeomAtom());
}

// One feature that is neither suppressed nor refuses display is enough. Ids without a feature are
// passed over, and an empty list gives false, which makes the callers leave or clear the
// representation empty.
bool HasDisplayableFeatures(const ftr_FeatureList& list) {
    for (unsigned id : list.GetIds())
        if (const ftr_Feature* f = list.Get(id); f && !f->IsSuppressed() && f->IsDisplayable()) return true;
    return false;
}

// Both the evaluated ids and the ids of the representation are kept in ascending order.
bool IsEvaluated(const std::vector<unsigned>& ids, unsigned id) { return std::binary_search(ids.begin(), ids.end(), id); }

// The representation is filled from the list's evaluated data, which append themselves through
// the non-const list they belong to; the scene changes nothing else of the list.
ftr_FeatureList& Mutable(const ftr_FeatureList& list) { return const_cast<ftr_FeatureList&>(list); }

}  // namespace

gcu_Scene::gcu_Scene(int viewport) { SetViewport(viewport); }

// Only the display options are taken over from the other scene. Editors and adapters are not
// shared: this scene has none until its own InitEditors runs, and its options time stamp starts at
// 0.
gcu_Scene::gcu_Scene(int viewport, const cow_String& name, const gcu_Scene& other) : m_Name(name) {
    SetViewport(viewport);
    SetDisplayOptions(other.GetDisplayOptions());
}

gcu_Scene::~gcu_Scene() {
    // The viewer editor was given plain pointers in InitEditors, so they are withdrawn here before
    // the owning list deletes the editors.
    if (gdy_Editor* editor = GetGdyEditor())
        for (const auto& e : m_Editors) editor->RemoveGeomEditor(e.get());
    // The adapters were built on pointers to the editors, so they go first, while those editors
    // still exist.
    m_Adapters.clear();
}

const ftr_FeatureList* gcu_Scene::ConstGetFeatureList() const {
    const ftr_PrimaryObject* primary = GetPrimaryObject();
    return primary ? primary->ConstGetFeatureList() : nullptr;
}

cow_String gcu_Scene::InstanceName(int instanceId) const {
    const ftr_FeatureList* list = ConstGetFeatureList();
    // A negative id has to be refused before the cast below: as a 32-bit unsigned value, -1 would
    // become 4294967295 and be looked up as a real id.
    if (!list || instanceId < 0) return cow_String();
    return cow_String(ftr_Accessor<ftr_Feature>::GetName(*list, static_cast<unsigned>(instanceId)).c_str());
}

void gcu_Scene::SetOptionsTimeStamp() { m_OptionsTimeStamp = static_cast<double>(omi_gettimecounter()); }

gdy_GeomEditor* gcu_Scene::GetEditor(const char* typeName) const {
    for (const auto& e : m_Editors)
        if (e->TypeName() == typeName) return e.get();
    return nullptr;
}

ftr_FeatureAdapter* gcu_Scene::GetFeatureAdapter(int i) const {
    // The index follows the order of creation in InitEditors: 0 datum, 1 b-rep, 2 mesh, 3
    // interesting point. Any other index gives null, as does every index before InitEditors has
    // run.
    return i >= 0 && i < NumFeatureAdapters() ? m_Adapters[static_cast<std::size_t>(i)].get() : nullptr;
}

void gcu_Scene::InitEditors() {
    gdy_Editor* editor = GetGdyEditor();
    // A second call does nothing once the editors exist, so none is registered twice. Without a
    // viewer editor nothing is created, and a later call can still do the work.
    if (!editor || !m_Editors.empty()) return;
    // The plain pointers are kept beside the owning list because the adapters below need the
    // concrete editor types.
    auto* mesh = new bmg_MeshEditor();
    auto* datum = new dtf_DatumEditor();
    auto* display = new brp_DisplayEditor();
    auto* feature = new ftr_FeatureEditor();
    m_Editors.emplace_back(mesh);
    m_Editors.emplace_back(datum);
    m_Editors.emplace_back(display);
    m_Editors.emplace_back(feature);
    auto* ips = new ipe_IPEditor();
    m_Editors.emplace_back(ips);
    m_Editors.emplace_back(new gcu_ColorEditor(this));
    // Registration follows the order of the list, so reordering the lines above also changes the
    // order in which the viewer editor receives the editors.
    for (const auto& e : m_Editors) editor->AddGeomEditor(e.get());

    // Each adapter takes the editor of its own kind, so this part must come after the editors are
    // created; the feature editor then gets plain pointers to adapters that the scene owns.
    m_Adapters.emplace_back(new dtmF_FeatureAdapter(datum));
    m_Adapters.emplace_back(new brp_FeatureAdapter(display));
    m_Adapters.emplace_back(new mes_FeatureAdapter(mesh));
    m_Adapters.emplace_back(new ipe_FeatureAdapter(ips));
    for (const auto& a : m_Adapters) feature->AddFeatureAdapter(a.get());

    editor->SetDefaultPickFlags();
    editor->SetDefaultDisplayFlags();
}

gdy_DisplayRep* gcu_Scene::ConstructDisplayRep() const {
    auto* rep = new gdy_DisplayRep(GetDisplayOptions());
    const ftr_FeatureList* constList = ConstGetFeatureList();
    if (!constList) return rep;
    // Stamped before the test for displayable features, so that an empty representation also
    // carries the list's time and ComputeChangedTS has a reference to compare with.
    rep->ResetTimeStamp(constList->GetTime());
    if (!HasDisplayableFeatures(*constList)) return rep;
    ftr_FeatureList& list = Mutable(*constList);
    ftr_EvaluatedRep& evaluated = list.GetEvaluatedRep();
    // The loops below walk a copy of the ids while the evaluated data are handed the modifiable
    // list.
    const std::vector<unsigned> ids = evaluated.GetIds();
    for (unsigned id : ids)
        if (id != kPartInstance) rep->SetInstanceName(id, InstanceName(static_cast<int>(id)).c_str());
    // Gathers the boxes of all instances in the first pass. The datums need the finished box,
    // which is why they wait for a loop of their own.
    gsl_BBox sceneBox;
    for (unsigned id : ids) {
        gsl_BBox box;
        const gsl_Matrix transform = evaluated.GetTransform(id);
        if (ftr_EvaluatedData* geom = Geometry(evaluated, id)) geom->AppendDisplayData(*rep, list, id, box, transform);
        if (ftr_EvaluatedData* mesh = evaluated.GetDataByType(id, ftr_FeatureList::MeshDataAtom()))
            mesh->AppendDisplayData(*rep, list, id, box, transform);
        sceneBox.Add(box);
    }
    for (unsigned id : ids)
        if (ftr_EvaluatedData* datums = evaluated.GetDataByType(id, ftr_EvaluatedDatum::Atom()))
            datums->AppendDisplayData(*rep, list, id, sceneBox, evaluated.GetTransform(id));
    return rep;
}

// Bits are numbered by instance id and are only ever set here, so the caller has to pass in
// cleared vectors.
void gcu_Scene::ComputeChangedTS(omi_BlkBitVect& geometry, omi_BlkBitVect& datums, omi_BlkBitVect& meshes) const {
    const ftr_FeatureList* list = ConstGetFeatureList();
    const gdy_DisplayRep* rep = GetDisplayRepresentation();
    if (!list) return;
    // Without a representation the reference is 0, so every stamp above 0 counts as a change.
    const double reference = rep ? rep->GetTimeStamp() : 0.0;
    const std::vector<unsigned>& ids = list->ConstEvaluatedRep().GetIds();
    const bool displayable = HasDisplayableFeatures(*list);
    if (rep) {
        std::vector<unsigned> shown;
        rep->GetDisplayDataIds(shown);
        // When the list has nothing displayable left, every shown instance is marked, even one
        // that is still evaluated.
        for (unsigned id : shown)
            if (!displayable || !IsEvaluated(ids, id)) {
                geometry.Set(static_cast<int>(id));
                datums.Set(static_cast<int>(id));
                meshes.Set(static_cast<int>(id));
            }
    }
    for (unsigned id : ids) {
        const int bit = static_cast<int>(id);
        // The comparison is strict: a stamp equal to the reference is already shown. With a
        // representation stamped 40, geometry at 40 and a mesh at 41, only the mesh bit is set.
        if (list->InstanceTimeStamp(id, kGeomKindA) > reference || list->InstanceTimeStamp(id, kGeomKindB) > reference)
            geometry.Set(bit);
        if (list->InstanceTimeStamp(id, kMeshKind) > reference) meshes.Set(bit);
        if (list->InstanceTimeStamp(id, kDatumKind) > reference) datums.Set(bit);
    }
}

void gcu_Scene::UpdateDisplayRep(gdy_DisplayRep& rep, const omi_BlkBitVect& geometry, const omi_BlkBitVect& datums,
                                 const omi_BlkBitVect& meshes) const {
    const ftr_FeatureList* constList = ConstGetFeatureList();
    if (!constList) return;
    // With nothing displayable all data go at once and the marks are not consulted; the new stamp
    // keeps the same changes from being reported again.
    if (!HasDisplayableFeatures(*constList)) {
        rep.ClearAllData();
        rep.ResetTimeStamp(constList->GetTime());
        return;
    }
    ftr_FeatureList& list = Mutable(*constList);
    ftr_EvaluatedRep& evaluated = list.GetEvaluatedRep();
    const std::vector<unsigned> ids = evaluated.GetIds();

    std::vector<unsigned> shown;
    // Taken before anything is removed or added, so that isShown keeps telling instances shown
    // before this update from new ones, even after their data have been appended below. The binary
    // search relies on these ids being in ascending order.
    rep.GetDisplayDataIds(shown);
    for (unsigned id : shown)
        if (!IsEvaluated(ids, id)) rep.RemoveInstanceDisplayData(id);
    auto isShown = [&shown](unsigned id) { return IsEvaluated(shown, id); };
    for (unsigned id : ids)
        if (!isShown(id) && id != kPartInstance) rep.SetInstanceName(id, InstanceName(static_cast<int>(id)).c_str());

    gsl_BBox sceneBox;
    for (unsigned id : ids) {
        gsl_BBox box;
        const gsl_Matrix transform = evaluated.GetTransform(id);
        const int bit = static_cast<int>(id);
        ftr_EvaluatedData* geom = Geometry(evaluated, id);
        ftr_EvaluatedData* mesh = evaluated.GetDataByType(id, ftr_FeatureList::MeshDataAtom());
        // A new instance has nothing to remove or refresh, so its geometry and mesh are appended
        // whatever the marks say.
        if (!isShown(id)) {
            if (geom) geom->AppendDisplayData(rep, list, id, box, transform);
            if (mesh) mesh->AppendDisplayData(rep, list, id, box, transform);
        } else {
            // The old geometry is removed even when the instance no longer has any, so a marked
            // instance that lost its geometry disappears from view.
            if (geometry.Test(bit)) {
                rep.RemoveGeom(id);
                if (geom) geom->AppendDisplayData(rep, list, id, box, transform);
            } else if (geom) {
                // Data refreshed in place are not appended again, so their extent is read from the
                // evaluated geometry and moved by the instance's transform. Otherwise the scene
                // box would lack the unchanged instances and new datums would be sized too small.
                const brp_EvaluatedGeom* brp = brp_EvaluatedGeom::Cast(geom);
                const gsl_BBox extent = brp ? brp->GetBBox(-1, false) : gsl_BBox();
                if (!extent.IsEmpty()) box.Add(extent.Transform(transform));
                geom->UpdateDisplayData(rep, list, id);
            }
            if (meshes.Test(bit)) {
                rep.RemoveMesh(id);
                if (mesh) mesh->AppendDisplayData(rep, list, id, box, transform);
            } else if (mesh) {
                // The same for an unchanged mesh: its box joins the instance's box before the
                // refresh in place.
                const gsl_BBox extent = mesh->GetMeshBBox(0, 0);
                if (!extent.IsEmpty()) box.Add(extent.Transform(transform));
                mesh->UpdateDisplayData(rep, list, id);
            }
        }
        sceneBox.Add(box);
    }
    for (unsigned id : ids) {
        const bool wasShown = isShown(id);
        // Datums already shown and not marked are left alone; marked ones are removed and appended
        // again with the finished scene box, and new instances are only appended.
        if (wasShown && !datums.Test(static_cast<int>(id))) continue;
        if (wasShown) rep.RemoveDatum(id);
        if (ftr_EvaluatedData* data = evaluated.GetDataByType(id, ftr_EvaluatedDatum::Atom()))
            data->AppendDisplayData(rep, list, id, sceneBox, evaluated.GetTransform(id));
    }
    // Comes last, when all marked data have been rebuilt; from now on ComputeChangedTS measures
    // changes against this time.
    rep.ResetTimeStamp(list.GetTime());
}

void gcu_Scene::BuildDLAndRender(gdr_Renderer& renderer) {
    gdy_Editor* editor = GetGdyEditor();
    // Without a displayed object only the transient editor is drafted, on page 1, and this happens
    // even when there is no viewer editor.
    if (!GetDisplayedShortcut().HasValue()) {
        GetTransientEditor().Draft(renderer, 1);
        return;
    }
    if (!editor) return;
    const int page = ConstGetFeatureList() ? static_cast<int>(GetCurrentPage()) : 1;
    const smg_GraphicsOptions& options = smg_SceneManagerRole::TheSceneManagerRole().ConstGetCurrentGraphicsOptions();
    // Both the graphics options and the renderer must be in mode 1; the scene is then drafted even
    // while painting is on.
    const bool wireOnly = options.drawingMode == 1 && renderer.DrawMode() == 1;
    if (IsPainting() && !wireOnly)
        editor->Paint(renderer, page);
    else
        editor->Draft(renderer, page);
}
