/*
 * Runs a point pick whose value can also come from a button, and ties the button's life to that of
 * the step. Execute makes the button before the base Execute and starts it after, and ValueChanged
 * turns a press into a given value. Done, Cancel and the destructor release it through EndButton.
 */
#include "psl/impl/psl_PointPickStep.h"

#include "app/atr/atr_Translate.h"
#include "app/modC/modC_Step.h"

psl_PointPickStep::psl_PointPickStep(modC_Procedure* procedure, const char* name, gdy_Editor* editor, int stepNumber)
    : psl_PickStep(editor, stepNumber, true) {
    (void)procedure;
    (void)name;
    // SetButtonLabel replaces entry 0, so the list must have one from the start.
    m_Labels.Append(atr_translate("Connect to Ground"));
    SetPickGeomPoints(psl_VERTICES, true);
    SetPickRefPoints(true);
    SetPickNodes(true);
    AllowRefPoints();
}

psl_PointPickStep::~psl_PointPickStep() { EndButton(); }

void psl_PointPickStep::EndButton() {
    if (!m_Button) return;
    m_Button->End();
    delete m_Button;
    m_Button = nullptr;
}

void psl_PointPickStep::Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
    SetImmediateConfirm(2, false);
    m_Ground = false;
    // A step executed again without having ended gets a fresh button.
    EndButton();
    if (factory)
        m_Button = factory->CreateButtonMethod(m_Labels, this, -1, 0, cow_List<cow_String>{cow_String("Connect To Ground")},
                                               cow_List<atr_String>());
    psl_PickStep::Execute(factory, receiver);
    if (m_Button) m_Button->Start();
    // With both immediate-confirm flags set the step finishes inside Execute, and Done has already
    // deleted the button when this returns.
    if (GetImmediateConfirm(0) && GetImmediateConfirm(1)) Done(GetCurrentMethod());
}

// A press ends here; a change from another method goes on to the base step.
void psl_PointPickStep::ValueChanged(modC_Method* method) {
    if (method && method == m_Button) {
        m_Ground = true;
        SetValueGiven(true);
        return;
    }
    psl_PickStep::ValueChanged(method);
}

void psl_PointPickStep::Done(modC_Method* method) {
    EndButton();
    gdy_CompositePickStep::Done(method);
}

void psl_PointPickStep::Cancel() {
    EndButton();
    psl_PickStep::Cancel();
}

void psl_PointPickStep::Suspend() {
    if (m_Button) m_Button->Suspend();
    psl_PickStep::Suspend();
}

void psl_PointPickStep::Resume() {
    if (m_Button) m_Button->Resume();
    psl_PickStep::Resume();
}
