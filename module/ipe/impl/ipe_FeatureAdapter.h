#pragma once
// The interesting-point editor's side of feature selection: it highlights the interesting points
// a feature refers to (its first entity list at level 1, its second at level 2). Interesting
// points are never selected as features, so the selection slots keep the base's behaviour.
#include "app/ftr/ftr_FeatureAdapter.h"
#include "app/mem/mem_AllocationOperators.h"

class ipe_IPEditor;

class ipe_FeatureAdapter : public ftr_FeatureAdapter, public mem_AllocationOperators {
public:
    explicit ipe_FeatureAdapter(ipe_IPEditor* editor);

    void EnableMeshPicking(bool) override {}
    omu_Atom GetAdapterAtom() const override { return m_Name; }
    // The feature's interesting-point entities (record kind 1004) highlighted (on) or cleared;
    // nothing for a feature the list lacks. `mode` is not used.
    void HighlightFeature(unsigned featureId, bool on, unsigned mode) override;
    void SelectFeatures(int) override {}

private:
    ipe_IPEditor* m_Editor;
    omu_Atom m_Name;
};
