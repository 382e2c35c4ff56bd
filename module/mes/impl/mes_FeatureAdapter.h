#pragma once
// The feature adapter of the mesh editor: picks on mesh displays become feature selections,
// a feature's mesh and the mesh entities it names are highlighted, and mesh picking is switched
// on and off. The part itself is both instance 1000 and feature 1: in a display of one display
// data a pick on instance 1000 selects feature 1, and highlighting feature 1 highlights display
// 1000.
#include "app/ftr/ftr_FeatureAdapter.h"

class bmg_HitRecord;
class bmg_MeshEditor;

class mes_FeatureAdapter : public ftr_FeatureAdapter {
public:
    // The part-mesh module must have been started (it creates the adapter's atom).
    explicit mes_FeatureAdapter(bmg_MeshEditor* editor);
    ~mes_FeatureAdapter() override;

    void EnableMeshPicking(bool on) override;
    omu_Atom GetAdapterAtom() const override { return m_Atom; }
    void HighlightFeature(unsigned id, bool on, unsigned mode) override;
    // Picks in every visible page of the editor (the argument is passed on to its page pick)
    // and selects the features hit.
    void SelectFeatures(int argument) override;

    bmg_MeshEditor* GetMeshEditor() const { return m_MeshEditor; }

private:
    bool HoldsOneDisplayData() const;
    void HighlightRecord(const bmg_HitRecord& record, bool on, unsigned mode) const;

    bmg_MeshEditor* m_MeshEditor;
    omu_Atom m_Atom;
};
