#pragma once
// The b-rep display editor's side of feature selection: it switches picking of the part's
// vertices, edges and faces on and off, turns the editor's picks into selections of the
// features that made the picked entities, and highlights what a feature made. The feature
// kernel's slots are reached under both their names (SetFeaturePicking is EnableMeshPicking,
// GetName is GetAdapterAtom, CollectFeatureSelections stands beside SelectFeatures).
#include "app/ftr/ftr_FeatureAdapter.h"
#include "app/mem/mem_AllocationOperators.h"

class brp_DisplayEditor;
class gdr_ASelector;

class brp_FeatureAdapter : public ftr_FeatureAdapter, public mem_AllocationOperators {
public:
    explicit brp_FeatureAdapter(brp_DisplayEditor* editor);

    // Gives the editor a copy of its pick context with vertex, edge and face picking set to the
    // flag; every other setting stays.
    void SetFeaturePicking(bool on);
    void EnableMeshPicking(bool on) override { SetFeaturePicking(on); }
    omu_Atom GetName() const { return m_Name; }
    omu_Atom GetAdapterAtom() const override { return GetName(); }

    // Picks every visible page of the editor again with the selector and replaces the
    // selections with one per feature that made a picked vertex, edge or face (features 0 and
    // 1, unless admitted, and features the instance may not pick left out). The editor's own
    // selections are cleared afterwards.
    void CollectFeatureSelections(gdr_ASelector& selector);
    // The selector-free slot of the base: nothing to pick with, so nothing changes.
    void SelectFeatures(int) override {}

    // Highlights what the feature made: for a feature id that is an instance key, that
    // instance's whole body; else the faces, then the edges, and only without either, the
    // vertices and the feature's own reported geometry entities.
    void HighlightFeature(unsigned featureId, bool on, unsigned style) override;

    brp_DisplayEditor* GetDisplayEditor() const { return m_Editor; }

private:
    brp_DisplayEditor* m_Editor;
    omu_Atom m_Name;
};
