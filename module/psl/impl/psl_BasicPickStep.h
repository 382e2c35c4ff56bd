#pragma once
// A pick step that runs a basic step of the command layer (text fields, options) beside the
// picking, so that one prompt offers both. Both steps are executed with the factory and no
// receiver; this step reports to the procedure's receiver for the pair.
//
// Order: by default the pick step executes and resumes before the basic step and is confirmed,
// cancelled and suspended after it; with the basic step first every pair is reversed.
//
// An unconfirmed Done (ReadyToConfirm false) that the receiver takes over is the receiver's own
// handling while "receiver decides" is set (the default); without it, the Done becomes an edit:
// a method of the basic step goes to the basic step, any other sets the basic step's status to
// 6, and the receiver is told the value changed.
#include "app/modC/modC_Step.h"
#include "psl/impl/psl_PickStep.h"

class psl_BasicPickStep : public psl_PickStep {
public:
    psl_BasicPickStep(const modC_Procedure* procedure, gdy_Editor* editor, int stepNumber, bool flag);
    ~psl_BasicPickStep() override;

    void SetBasicStepFirst(bool on) { m_BasicFirst = on; }
    bool BasicStepFirst() const { return m_BasicFirst; }
    void SetReceiverDecides(bool on) { m_ReceiverDecides = on; }
    bool ReceiverDecides() const { return m_ReceiverDecides; }
    modC_BasicStep& GetBasicStep() { return m_Basic; }
    const modC_BasicStep& GetBasicStep() const { return m_Basic; }
    modC_StepReceiver* GetStepReceiver() const { return m_Receiver; }

    void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) override;
    void ValueChanged(modC_Method* method = nullptr) override;
    void Done(modC_Method* method = nullptr) override;
    void Cancel() override;
    void Suspend() override;
    void Resume() override;

private:
    bool m_BasicFirst = false;
    bool m_ReceiverDecides = true;
    modC_StepReceiver* m_Receiver = nullptr;
    // Declared last: destroyed before the pick step.
    modC_BasicStep m_Basic;
};
