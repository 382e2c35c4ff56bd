/*
 * Presents a pick step and an embedded basic step to the receiver as one step. Execute keeps the
 * receiver and starts both halves without it, so the confirming Done can tell the receiver once
 * for the pair. ValueChanged and Done first ask m_Basic whether it owns the method, and what it
 * does not own goes to the pick side.
 */
#include "psl/impl/psl_BasicPickStep.h"

psl_BasicPickStep::psl_BasicPickStep(const modC_Procedure* procedure, gdy_Editor* editor, int stepNumber, bool flag)
    : psl_PickStep(editor, stepNumber, flag), m_Basic(procedure, stepNumber) {}

psl_BasicPickStep::~psl_BasicPickStep() = default;

void psl_BasicPickStep::Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
    SetImmediateConfirm(2, false);
    m_Receiver = receiver;
    m_Basic.SetHolder(this);
    if (m_BasicFirst) {
        m_Basic.Execute(factory, nullptr);
        psl_PickStep::Execute(factory, nullptr);
    } else {
        psl_PickStep::Execute(factory, nullptr);
        m_Basic.Execute(factory, nullptr);
    }
    // Tested only after both halves have executed, so that Done never closes a half that has not
    // started; flags 0 and 1 must both be set.
    if (GetImmediateConfirm(0) && GetImmediateConfirm(1)) Done(GetCurrentMethod());
}

void psl_BasicPickStep::ValueChanged(modC_Method* method) {
    if (method && m_Basic.OwnsMethod(method)) {
        m_Basic.ValueChanged(method);
        if (m_Receiver) m_Receiver->StepValueChanged(this);
        return;
    }
    psl_PickStep::ValueChanged(method);
}

void psl_BasicPickStep::Done(modC_Method* method) {
    if (ReadyToConfirm()) {
        if (m_BasicFirst) {
            // The call names gdy_CompositePickStep and so passes over psl_PickStep::Done, which
            // serves only the unconfirmed case at the end.
            gdy_CompositePickStep::Done(method);
            m_Basic.Done(method);
        } else {
            m_Basic.Done(method);
            gdy_CompositePickStep::Done(method);
        }
        if (m_Receiver) m_Receiver->StepDone(this);
        return;
    }
    if (m_Receiver && m_Receiver->TakesOverDone(this)) {
        if (m_ReceiverDecides) {
            m_Receiver->HandleDone(this);
            return;
        }
        if (method && m_Basic.OwnsMethod(method))
            m_Basic.ValueChanged(method);
        else
            m_Basic.SetStatus(6);
        m_Receiver->StepValueChanged(this);
        return;
    }
    // Reached when the step is not ready and there is no receiver, or the receiver declines to
    // take over.
    psl_PickStep::Done(method);
}

void psl_BasicPickStep::Cancel() {
    if (m_BasicFirst) {
        psl_PickStep::Cancel();
        m_Basic.Cancel();
    } else {
        m_Basic.Cancel();
        psl_PickStep::Cancel();
    }
}

void psl_BasicPickStep::Suspend() {
    if (m_BasicFirst) {
        psl_PickStep::Suspend();
        m_Basic.Suspend();
    } else {
        m_Basic.Suspend();
        psl_PickStep::Suspend();
    }
}

void psl_BasicPickStep::Resume() {
    if (m_BasicFirst) {
        m_Basic.Resume();
        psl_PickStep::Resume();
    } else {
        psl_PickStep::Resume();
        m_Basic.Resume();
    }
}
