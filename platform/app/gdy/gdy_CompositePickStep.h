#pragma once
// A pick step over composite editors, kept by name in the order added: settings applied hand
// each editor the applied pick context, and UpdateEditorHitLists hands each the step's hit set
// to fill.
#include <string>
#include <utility>
#include <vector>

#include "app/gdy/gdy_PickStep.h"

class gdy_CompositeEditor;

class gdy_CompositePickStep : public gdy_PickStep {
public:
    using gdy_PickStep::gdy_PickStep;

    // Files an editor (not owned) under a name; a name already held is re-pointed; null is
    // ignored.
    void AddEditor(const std::string& name, gdy_CompositeEditor* editor);
    gdy_CompositeEditor* GetEditor(const std::string& name) const;
    int NumEditors() const { return static_cast<int>(m_Editors.size()); }

    void ApplySettings() override;
    void UpdateEditorHitLists() override;

private:
    std::vector<std::pair<std::string, gdy_CompositeEditor*>> m_Editors;
};
