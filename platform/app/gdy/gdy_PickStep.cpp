/*
 * Runs a pick step from activation to its end and shares its state with the registered editors.
 * Execute leads into Activate, which fills the applied context before the hit lists and display
 * are set up. Pick then gathers hits into the step's picks, and Cancel or Backup empties them
 * again. The composite step passes its applied context and pick set on to its editors.
 */
#include "app/gdy/gdy_PickStep.h"

#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_CompositePickStep.h"

gdy_PickStep::gdy_PickStep(gdy_Editor* editor, int stepNumber, bool flag, bool flag2)
    : m_Editor(editor), m_Number(stepNumber), m_Flag(flag), m_Flag2(flag2) {}

gdy_PickStep::~gdy_PickStep() = default;

void gdy_PickStep::Activate() {
    m_Active = true;
    ApplySettings();
    UpdateEditorHitLists();
    PrepareDisplay();
}

void gdy_PickStep::Pick(const gdy_CompositeHitSet& viewerHits) {
    // Clones are offered because VerifyAndAddCompHit takes ownership, while the viewer's set keeps
    // its own hits.
    for (int h = 0; h < viewerHits.NumCompositeHits(); ++h) VerifyAndAddCompHit(viewerHits.GetNthHit(h)->Clone());
    if (m_Highlight) FilterAndHighlight(&m_Picks, true);
    ValueChanged(nullptr);
}

void gdy_PickStep::Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
    // The base call comes first so that the overrides Activate runs already find the factory and
    // receiver in place.
    modC_PickStep::Execute(factory, receiver);
    Activate();
}

void gdy_PickStep::Done(modC_Method* method) {
    m_Active = false;
    modC_PickStep::Done(method);
}

void gdy_PickStep::Cancel() {
    ClearHighlights();
    ClearPickList(false);
    m_Active = false;
    ReportCancelled();
}

int gdy_PickStep::Backup() {
    ClearHighlights();
    ClearPickList(false);
    return 1;
}

void gdy_PickStep::ApplySettings() { m_Applied = m_Own; }

bool gdy_PickStep::VerifyAndAddCompHit(gdy_CompositeHit* hit) {
    if (!hit) return false;
    m_Picks.AddCompositeHit(hit);
    return true;
}

void gdy_PickStep::ClearPickList(bool keepPrevious) {
    if (keepPrevious) m_Previous.AddCompositeHitSet(m_Picks);
    m_Picks.Clear();
    m_Excluded.Clear();
}

void gdy_CompositePickStep::AddEditor(const std::string& name, gdy_CompositeEditor* editor) {
    // Null is turned away here, so the loops over m_Editors can call through each pointer
    // unchecked.
    if (!editor) return;
    for (auto& [n, e] : m_Editors)
        if (n == name) {
            e = editor;
            return;
        }
    m_Editors.emplace_back(name, editor);
}

gdy_CompositeEditor* gdy_CompositePickStep::GetEditor(const std::string& name) const {
    for (const auto& [n, e] : m_Editors)
        if (n == name) return e;
    return nullptr;
}

void gdy_CompositePickStep::ApplySettings() {
    gdy_PickStep::ApplySettings();
    for (const auto& [name, editor] : m_Editors) editor->SetPickGC(GetAppliedPickGC());
}

void gdy_CompositePickStep::UpdateEditorHitLists() {
    // Editors get the address of the step's own set, not a copy.
    for (const auto& [name, editor] : m_Editors) editor->SetCurrentHitSet(&GetPicks());
}
