#pragma once
// The feature kernel's adapter for the datum editor: datum picks of the editor become feature
// selections (the datum feature, or the part instance for a datum shown on an instance's page),
// and highlighting a feature highlights its datums on the editor's pages.
#include "app/ftr/ftr_FeatureAdapter.h"

class dtf_DatumEditor;

class dtmF_FeatureAdapter : public ftr_FeatureAdapter {
public:
    explicit dtmF_FeatureAdapter(dtf_DatumEditor* editor);
    ~dtmF_FeatureAdapter() override;

    // Slot 4 (SetPickable): passed on to the editor's pick switch.
    void EnableMeshPicking(bool on) override;
    // Slot 6 (TypeName): the atom "dtmF_FeatureAdapter".
    omu_Atom GetAdapterAtom() const override;
    // Highlights the datums of an instance's page when the id names an instance shown on its
    // own page, else the datum of that id on the part's page; then the datum entities the
    // feature lists. Nothing without a display representation.
    void HighlightFeature(unsigned id, bool on, unsigned style) override;
    // Slot 8 (UpdateSelections): the editor's datum picks of every visible page become the
    // selection list; the editor's selections are cleared.
    void SelectFeatures(int argument) override;

    // The names the datum editor's callers use.
    void SetPickable(bool on) { EnableMeshPicking(on); }
    omu_Atom TypeName() const { return GetAdapterAtom(); }
    void UpdateSelections(int argument) { SelectFeatures(argument); }

    dtf_DatumEditor* GetDatumEditor() const { return m_Editor; }
    static omu_Atom Atom();

private:
    dtf_DatumEditor* m_Editor;
};
