/*
 * Turns picks on mesh displays into feature selections and, in the other direction, highlights
 * what a feature names. SelectFeatures has the mesh editor gather hits into a local set, then
 * filters them and appends one selection record for each hit that passes. HighlightFeature maps
 * the feature to its display, highlights the mesh there and then the entities the feature lists.
 * The constructor throws if the adapter's atom is not registered, and the public operations do
 * nothing when the editor pointer is null.
 */
#include "mes/impl/mes_FeatureAdapter.h"

#include <memory>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/bmg/bmg_MeshDO.h"
#include "app/bmg/bmg_MeshEditor.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/nex/nex_AssertException.h"

namespace {
const char* const kSource = "module/mes/impl/mes_FeatureAdapter";
constexpr unsigned kPartInstance = 1000;
constexpr unsigned kPartFeature = 1;

// Points the editor's current hit set at a set for the length of one selection, and puts the
// previous pointer back however the selection ends: the set dies with the selection.
class CurrentHitSet {
public:
    // The previous pointer is read in the initializer list, before the body replaces it, so the
    // destructor has the right one to put back.
    CurrentHitSet(bmg_MeshEditor& editor, gdy_CompositeHitSet& set) : m_Editor(editor), m_Previous(editor.GetCurrentHitSet()) {
        m_Editor.SetCurrentHitSet(&set);
    }
    ~CurrentHitSet() { m_Editor.SetCurrentHitSet(m_Previous); }
    CurrentHitSet(const CurrentHitSet&) = delete;
    CurrentHitSet& operator=(const CurrentHitSet&) = delete;

private:
    bmg_MeshEditor& m_Editor;
    gdy_CompositeHitSet* m_Previous;
};

// Find only looks the atom up. It runs in the constructor's initializer list, so the throw means
// no adapter comes into being.
omu_Atom AdapterAtom() {
    const omu_Atom atom = omu_Atom::Find("mes_FeatureAdapter");
    if (atom.IsNull())
        nex_AssertException(atr_String("the part-mesh module is not started (no atom \"mes_FeatureAdapter\")"))
            .Throw(kSource, __LINE__);
    return atom;
}
}  // namespace

mes_FeatureAdapter::mes_FeatureAdapter(bmg_MeshEditor* editor)
    : ftr_FeatureAdapter(editor), m_MeshEditor(editor), m_Atom(AdapterAtom()) {}

mes_FeatureAdapter::~mes_FeatureAdapter() = default;

bool mes_FeatureAdapter::HoldsOneDisplayData() const {
    const gdy_DisplayRep* rep = GetDisplayRep();
    if (!rep) return false;
    std::vector<unsigned> ids;
    rep->GetDisplayDataIds(ids);
    return ids.size() == 1;
}

void mes_FeatureAdapter::EnableMeshPicking(bool on) {
    if (!m_MeshEditor) return;
    // The context is changed as a local copy and set back whole, which keeps its other settings as
    // they were.
    sesC_PickGC context = m_MeshEditor->GetPickGC();
    context.SetPickMesh(on);
    m_MeshEditor->SetPickGC(context);
}

void mes_FeatureAdapter::SelectFeatures(int argument) {
    if (!m_MeshEditor) return;
    gdy_CompositeHitSet hits;
    // Declared after hits and so destroyed before it: the editor has its old pointer back by the
    // time the set dies.
    CurrentHitSet current(*m_MeshEditor, hits);
    const gdy_Editor& pages = m_MeshEditor->GetPageEditor();
    for (int i = 0; i < pages.GetNumPages(); ++i)
        if (const int page = pages.GetVisiblePage(i)) m_MeshEditor->PickPage(page, argument);
    ClearSOL();
    const bool oneDisplay = HoldsOneDisplayData();
    for (int i = 0; i < hits.NumCompositeHits(); ++i) {
        const gdy_CompositeHit* hit = hits.GetNthHit(i);
        if (hit->IsEmpty()) continue;
        const unsigned instance = hit->InstanceId();
        // With one display data, instance 1000 gives feature 1; with two it stays 1000. Instance 5
        // gives feature 5 either way.
        const unsigned feature = instance == kPartInstance && oneDisplay ? kPartFeature : instance;
        if (FindFeatureId(feature)) continue;
        if (feature == kPartFeature && !OwnFeatureAllowed()) continue;
        if (!CheckInstanceFeaturePicking(feature, instance)) continue;
        int index = 0;
        double depth = 0.0;
        if (!hit->GetRecord(index, depth)) continue;
        // This record, with an empty point, serves only to compute the hit point from the context,
        // index and depth.
        const bmg_HitRecord record(hit->Context(), static_cast<std::uint32_t>(index), depth, g3d_Point());
        AppendSelection(new ftr_FeatureHitRecord(feature, instance, depth, record.ComputePoint()));
    }
}

// Uses the editor unchecked, so callers must have tested it for null first. Records of other kinds
// are ignored.
void mes_FeatureAdapter::HighlightRecord(const bmg_HitRecord& record, bool on, unsigned mode) const {
    // By the record kind: every mesh record (node, element, element face or edge alike), or a
    // record standing for a whole hit set.
    if (record.HitRecType() == gdy_HITREC_MESH)
        m_MeshEditor->HighlightMC(record, on, mode);
    else if (record.HitRecType() == gdy_HITREC_NONE)
        m_MeshEditor->HighlightHitRecord(record, on, mode);
}

void mes_FeatureAdapter::HighlightFeature(unsigned id, bool on, unsigned mode) {
    if (!m_MeshEditor) return;
    if (id == kPartFeature && HoldsOneDisplayData()) id = kPartInstance;
    const bmg_MeshDO* display = m_MeshEditor->GetPDO(id);
    if (!display || !display->GetMesh() || display->GetMesh()->GetMeshType() == bme_MESH_PART) return;
    m_MeshEditor->HighlightMesh(id, on, mode);
    const ftr_FeatureList* list = GetFeatureList();
    const ftr_Feature* feature = list ? list->Get(id) : nullptr;
    if (!feature) return;
    std::vector<bmg_HitRecord*> first, second;
    feature->GetFeatureEntities(first, second);
    // Takes over the records that GetFeatureEntities returned and deletes them on return; the two
    // lists keep bare pointers for the loops below.
    std::vector<std::unique_ptr<bmg_HitRecord>> owned;
    for (bmg_HitRecord* r : first) owned.emplace_back(r);
    for (bmg_HitRecord* r : second) owned.emplace_back(r);
    // The two groups get the fixed modes 1 and 2; the caller's mode applies only to the mesh
    // highlight above.
    for (const bmg_HitRecord* r : first) HighlightRecord(*r, on, 1);
    for (const bmg_HitRecord* r : second) HighlightRecord(*r, on, 2);
}
