#include "skc/impl/skc_Parameter.h"

#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Sketch.h"

skc_Parameter::skc_Parameter(const cow_String& name, int dimensionId, double value)
    : m_Name(name), m_DimId(dimensionId), m_Value(value) {}

skc_Parameter::skc_Parameter(const skc_Parameter& other)
    : mem_AllocationOperators(other),
      m_Uid(other.m_Uid),
      m_Name(other.m_Name),
      m_DimId(other.m_DimId),
      m_VarNames(other.m_VarNames),
      m_ParamId(other.m_ParamId),
      m_Status(other.m_Status),
      m_Value(other.m_Value),
      m_Replaced(other.m_Replaced) {}

skc_Parameter::~skc_Parameter() = default;

bool skc_Parameter::ReplaceVariableByValue(const cow_String& name) {
    const int i = m_VarNames.FindMember(name);
    if (i < 0) return false;
    m_VarNames.RemoveIndex(i);
    ++m_Replaced;
    return true;
}

double skc_Parameter::CurrentValue() const { return m_Dim ? m_Dim->GetValue() : m_Value; }

void skc_Parameter::SetValueFromSolver(double value) {
    if (m_Dim && value < 0.0) {
        m_Status = skc_Status::OD;
        return;
    }
    if (m_Dim)
        m_Dim->SetValue(value);
    else
        m_Value = value;
}

void skc_Parameter::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Sketch = &sketch;
    m_Dim = sketch.GetDimension(m_DimId);
}

bool skc_Parameter::AddToDcm(skc_Sketch& sketch) {
    DCM_system system = sketch.GetDcmSystem();
    if (!system) return false;
    m_Sketch = &sketch;
    m_Dim = sketch.GetDimension(m_DimId);
    m_Variable = (m_Dim && m_Dim->GetDcmNode()) ? DCM_add_vd(system, this, m_Dim->GetDcmNode())
                                                 : DCM_add_v(system, this);
    return m_Variable != nullptr;
}
