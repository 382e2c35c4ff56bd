/*
 * Implements the typed-point method and the basic step that owns methods. A step operation writes
 * its trace first and then reports, so the trace shows the call before anything the receiver does
 * in response.
 */
#include "app/modC/modC_Step.h"

#include <cmath>

modC_ScalarMethod::modC_ScalarMethod(modC_MethodReceiver* receiver, double x, double y, double z, double lower,
                                     double upper, std::string label)
    : modC_Method(receiver), m_P{x, y, z}, m_Lower(lower), m_Upper(upper), m_Label(std::move(label)) {}

bool modC_ScalarMethod::SetPointValue(double x, double y, double z) {
    // All three coordinates are checked before one is stored: with bounds 0 to 10, (1, 2, 11)
    // leaves the old point and notifies no one.
    for (double v : {x, y, z})
        if (!std::isfinite(v) || v < m_Lower || v > m_Upper) return false;
    m_P[0] = x;
    m_P[1] = y;
    m_P[2] = z;
    Notify();
    return true;
}

void modC_ScalarMethod::GetPointValue(double& x, double& y, double& z) const {
    x = m_P[0];
    y = m_P[1];
    z = m_P[2];
}

void modC_BasicStep::AdoptMethod(modC_Method* method) {
    // Takes ownership; the check for a known pointer prevents a second unique_ptr from deleting
    // the same method twice.
    if (method && !OwnsMethod(method)) m_Methods.emplace_back(method);
}

bool modC_BasicStep::OwnsMethod(const modC_Method* method) const {
    for (const auto& m : m_Methods)
        if (m.get() == method) return true;
    return false;
}

void modC_BasicStep::Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
    Trace("Execute");
    modC_Step::Execute(factory, receiver);
}

void modC_BasicStep::Done(modC_Method* method) {
    Trace("Done");
    modC_Step::Done(method);
}

// Only traces; the step receiver's StepValueChanged is not called from here.
void modC_BasicStep::ValueChanged(modC_Method* method) {
    (void)method;
    Trace("ValueChanged");
}

void modC_BasicStep::Cancel() {
    Trace("Cancel");
    ReportCancelled();
}

void modC_BasicStep::Suspend() { Trace("Suspend"); }

void modC_BasicStep::Resume() { Trace("Resume"); }
