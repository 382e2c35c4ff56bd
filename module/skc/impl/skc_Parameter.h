#pragma once
// skc_Parameter: a named value of a sketch, which may drive one dimension. In the solver it is a
// variable node (bound to its dimension's node when it drives one) and, with an expression over
// other parameters, an equation node. This level holds the name, the bound dimension, the names
// its expression uses, the held value and the solver nodes; parsing and evaluating expressions
// belong to the expression layer built on it.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "skc/impl/skc_Enums.h"
#include "solver2d/DCM_Solver.h"

class skc_Dim;
class skc_Sketch;

class skc_Parameter : public mem_AllocationOperators {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520018u; }

    // Drives the dimension with that id (-1: none); holds `value`.
    skc_Parameter(const cow_String& name, int dimensionId = -1, double value = 0.0);
    // Everything but the solver nodes, the sketch and the dimension pointer.
    skc_Parameter(const skc_Parameter& other);
    skc_Parameter& operator=(const skc_Parameter&) = delete;
    virtual ~skc_Parameter();
    virtual std::uint32_t DynTypeId() const { return TypeId(); }

    skc_Parameter* Clone() const { return new skc_Parameter(*this); }
    const cow_String& GetName() const { return m_Name; }
    void SetName(const cow_String& name) { m_Name = name; }
    int GetDimensionId() const { return m_DimId; }
    skc_Dim* GetDimension() const { return m_Dim; }
    int GetParamId() const { return m_ParamId; }
    void SetParamId(int id) { m_ParamId = id; }
    skc_Status GetStatus() const { return m_Status; }
    void SetStatus(skc_Status status) { m_Status = status; }
    // The names of other parameters its expression refers to.
    const cow_List<cow_String>& GetVarNames() const { return m_VarNames; }
    void AddVarName(const cow_String& name) { m_VarNames.Append(name); }
    // Writes the current value of the named parameter into the expression in its place: the
    // name is no longer referred to. Answers whether it was.
    bool ReplaceVariableByValue(const cow_String& name);
    int ReplacedVariables() const { return m_Replaced; }

    // The value the solver reads (slot 58): the driven dimension's, else the held one.
    double CurrentValue() const;
    // A value from the solver (slot 61): a negative one for a driven dimension makes the
    // parameter OD and changes nothing else; otherwise it goes to the dimension, else is held.
    void SetValueFromSolver(double value);

    void RecoverPointersFromIds(skc_Sketch& sketch);
    // A variable node in the sketch's dimension system (bound to the dimension's node when it
    // drives one); false without a system or when refused.
    bool AddToDcm(skc_Sketch& sketch);
    DCM_node GetDcmVariable() const { return m_Variable; }
    DCM_node GetDcmEquation() const { return m_Equation; }
    void ClearDcmNodes() { m_Variable = m_Equation = nullptr; }

private:
    cls_Uid m_Uid;
    DCM_node m_Equation = nullptr;
    DCM_node m_Variable = nullptr;
    cow_String m_Name;
    skc_Sketch* m_Sketch = nullptr;
    int m_DimId = -1;
    skc_Dim* m_Dim = nullptr;
    cow_List<cow_String> m_VarNames;
    int m_ParamId = -1;
    skc_Status m_Status = skc_Status::WD;
    double m_Value = 0.0;
    int m_Replaced = 0;
};
