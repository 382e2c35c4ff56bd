#pragma once
// The viewer's editor of whole features: picks of features go through the feature adapters
// registered with it, one per kind of display editor (datums, b-rep, mesh, interesting points),
// in the order they were registered. It keeps the switches of feature picking (features, the
// first feature only, features of instances) and the selection data of the scene's selection
// control that its picks report to.
#include <vector>

#include "app/gdy/gdy_GeomEditor.h"

class ftr_FeatureAdapter;

class ftr_FeatureEditor : public gdy_NonPageGeomEditor {
public:
    ftr_FeatureEditor() : gdy_NonPageGeomEditor("ftr_FeatureEditor") {}

    // Registers an adapter (not owned; null and one already registered are ignored).
    void AddFeatureAdapter(ftr_FeatureAdapter* adapter);
    int NumFeatureAdapters() const { return static_cast<int>(m_Adapters.size()); }
    // The i-th adapter in registration order, null outside the list.
    ftr_FeatureAdapter* GetFeatureAdapter(int i) const;
    // Clears the selection list of every adapter.
    void ClearSelections() override;

    void SetPickFeature(bool on) { m_PickFeature = on; }
    void SetPickFirstFeature(bool on) { m_PickFirst = on; }
    void SetPickInstanceFeature(bool on) { m_PickInstance = on; }
    bool GetPickFeature() const { return m_PickFeature; }
    bool GetPickFirstFeature() const { return m_PickFirst; }
    bool GetPickInstanceFeature() const { return m_PickInstance; }

    // Where picks report their selections (the selection control's data; not owned).
    void SetSelectionData(void* data) { m_SelectionData = data; }
    void* GetSelectionData() const { return m_SelectionData; }

private:
    std::vector<ftr_FeatureAdapter*> m_Adapters;
    bool m_PickFeature = false;
    bool m_PickFirst = false;
    bool m_PickInstance = false;
    void* m_SelectionData = nullptr;
};
