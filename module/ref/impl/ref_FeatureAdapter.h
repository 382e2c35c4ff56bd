#pragma once
// The reference-point editor's side of feature selection: it switches picking of reference points
// on and off, highlights the reference points a feature stands for and turns picked reference
// points into selections of their features (a point picked in an instance selects the instance
// feature, one picked on the part itself its own feature). The feature kernel's slots are
// reached under both their names (SetFeaturePicking is EnableMeshPicking, GetName is
// GetAdapterAtom, CollectFeatureSelections stands beside SelectFeatures).
#include "app/ftr/ftr_FeatureAdapter.h"
#include "app/mem/mem_AllocationOperators.h"

class gdr_ASelector;
class ref_RefPointEditor;

class ref_FeatureAdapter : public ftr_FeatureAdapter, public mem_AllocationOperators {
public:
    explicit ref_FeatureAdapter(ref_RefPointEditor* editor);

    // Lets the editor's picks take reference points (on) or not; every other setting stays.
    void SetFeaturePicking(bool on);
    void EnableMeshPicking(bool on) override { SetFeaturePicking(on); }
    omu_Atom GetName() const { return m_Name; }
    omu_Atom GetAdapterAtom() const override { return GetName(); }

    // Highlights the reference points of a feature: for the id of an instance (a key of the
    // display representation) all of that instance's points in list 1, whatever kind was asked;
    // else the part's point of that id in list `kind`; then the feature's own reference-point
    // entities in lists 1 and 2. Nothing without a display representation.
    void HighlightFeature(unsigned featureId, bool on, unsigned kind) override;

    // Picks every visible page of the editor again with the selector and replaces the
    // selections with one per picked feature, each feature once (feature 1 only when admitted,
    // features the instance may not pick left out). The editor's own selections are cleared
    // afterwards; its working hit set is restored.
    void CollectFeatureSelections(gdr_ASelector& selector);
    // The selector-free slot of the base: nothing to pick with, so nothing changes.
    void SelectFeatures(int) override {}

    ref_RefPointEditor* GetRefPointEditor() const { return m_Editor; }

private:
    ref_RefPointEditor* m_Editor;
    omu_Atom m_Name;
};
