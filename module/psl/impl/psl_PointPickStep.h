#pragma once
// A pick step for a point (a vertex, a reference point or a node) that also offers the button
// "Connect to Ground": pressing it gives the step its value without a pick. The button is made
// by the method factory at every Execute and lives until the step ends (Done, Cancel,
// destruction). Execute clears only the ground choice: a value given in one execution stays
// given in the next.
#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "psl/impl/psl_PickStep.h"

class modC_Procedure;

class psl_PointPickStep : public psl_PickStep {
public:
    // The procedure and the name are not kept.
    psl_PointPickStep(modC_Procedure* procedure, const char* name, gdy_Editor* editor, int stepNumber);
    ~psl_PointPickStep() override;

    // The first button label becomes the label (shared).
    void SetButtonLabel(const atr_String& label) { m_Labels.Set(0, label); }
    const cow_List<atr_String>& ButtonLabels() const { return m_Labels; }
    bool GroundChosen() const { return m_Ground; }
    // The button while the step executes; null otherwise.
    modC_Method* Button() const { return m_Button; }

    void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) override;
    void ValueChanged(modC_Method* method = nullptr) override;
    void Done(modC_Method* method = nullptr) override;
    void Cancel() override;
    void Suspend() override;
    void Resume() override;

private:
    void EndButton();

    bool m_Ground = false;
    modC_Method* m_Button = nullptr;
    cow_List<atr_String> m_Labels;
};
