/*
 * Tracks the current scene and moves pick contexts and hits between a selection control and the
 * editors. MergePickContext changes only the control's current context; ApplyPickContext is what
 * hands the result to the editors. GetCompositeHits filters the control's gathered hits by a
 * context that the caller passes in, which need not be the current one.
 */
#include "app/gdy/gdy_Scene.h"

namespace {
gdy_Scene* g_Current = nullptr;
}

gdy_Scene::~gdy_Scene() {
    // Clears the pointer only when it names this scene, so destroying another scene leaves the
    // current one in place.
    if (g_Current == this) g_Current = nullptr;
}

gdy_Scene* gdy_Scene::GetCurrentScene() { return g_Current; }

void gdy_Scene::SetCurrentScene(gdy_Scene* scene) { g_Current = scene; }

void gdy_SelectionControl::MergePickContext(const sesC_PickGC* context) {
    if (!context) return;
    sesC_PickGC& c = m_Current;
    c.SetPickVertices(context->GetPickVertices());
    c.SetPickEdges(context->GetPickEdges());
    c.SetPickFaces(context->GetPickFaces());
    c.SetPickCells(context->GetPickCells());
    c.SetPickNodes(context->GetPickNodes());
    c.SetPickElements(context->GetPickElements());
    c.SetPickIPs(context->GetPickIPs());
    c.SetPickRefPoints(context->GetPickRefPoints());
    c.SetPickDatumKinds(context->GetPickDatumKinds());
    c.SetSinglePick(context->GetSinglePick());
    c.SetPickMaxDimEntities(context->GetPickMaxDimEntities());
    c.SetPickSurfaces(context->GetPickSurfaces());
    c.SetPickExcludeLowerDimEntities(context->GetPickExcludeLowerDimEntities());
}

void gdy_SelectionControl::ApplyPickContext() {
    gdy_Editor* editor = m_Scene ? m_Scene->GetGdyEditor() : nullptr;
    if (!editor) return;
    // Names for which the viewer editor has no geometry editor are skipped.
    for (const std::string& name : m_Editors)
        if (gdy_GeomEditor* e = editor->GetGeomEditorByType(name)) e->SetPickGC(m_Current);
}

namespace {

// Whether the context picks the geometry kind of a composite-hit code (other kinds: yes).
bool Picks(const sesC_PickGC& context, int code) {
    switch (code) {
        case gdy_COMPHIT_CELLS: return context.GetPickCells();
        case gdy_COMPHIT_FACES: return context.GetPickFaces();
        case gdy_COMPHIT_EDGES: return context.GetPickEdges();
        case gdy_COMPHIT_VERTICES: return context.GetPickVertices();
        default: return true;
    }
}

}  // namespace

gdy_CompositeHit* gdy_ToBitVectorHit(const gdy_CompositeHit& hit) {
    gdy_CompositeHitCTX context = hit.Context();
    // The new hit is built from this context, so it must name bit-vector storage whatever form the
    // source had.
    context.compositeType = gdy_COMPOSITE_BITVEC;
    auto* copy = new gdy_BitVecCompHit(context);
    cow_List<int> indices;
    hit.GetIndices(indices);
    for (int i = 0; i < indices.Size(); ++i) copy->AddHit(indices[i]);
    copy->SetDepth(hit.Depth());
    return copy;
}

gdy_CompositeHitSet* gdy_SelectionControl::GetCompositeHits(const sesC_PickGC& context, bool bitVector) const {
    auto* hits = new gdy_CompositeHitSet();
    for (int i = 0; i < m_Hits.NumCompositeHits(); ++i) {
        const gdy_CompositeHit* hit = m_Hits.GetNthHit(i);
        // With faces off and edges on, a face hit is dropped and an edge hit is copied; a kind
        // outside the four switches passes through the default case.
        if (hit->IsEmpty() || !Picks(context, hit->CompHitType())) continue;
        hits->AddHit(bitVector ? gdy_ToBitVectorHit(*hit) : hit->Clone());
    }
    return hits;
}
