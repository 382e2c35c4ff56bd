#pragma once
// skc_Parameter: a named value of a sketch, which may drive one dimension. In the solver it is a
// variable node (bound to its dimension's node when it drives one) and, with an expression, an
// equation node that ties the variable to the variables of the parameters the expression names.
//
// The expression is kept twice: as the user wrote it (`_originalExpression`) and parsed, every
// parameter name replaced by a "%f" slot (`_expression`), with the names in slot order. Values
// are written into the slots as number text and the result is read by skc_ExpressionEvaluator,
// never by a general interpreter. Evaluation never throws: a failure answers false with value 0.
#include <cstdint>

#include "app/atr/atr_String.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "skc/impl/skc_Enums.h"
#include "solver2d/DCM_Solver.h"

class skc_Dim;
class skc_Sketch;

class cls_ReadVisitor;
class cls_WriteVisitor;

class skc_Parameter : public mem_AllocationOperators {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520018u; }
    // The stored record (skc_SketchStore.cpp).
    explicit skc_Parameter(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const;
    // Fresh persistent ids (a copy takes its source's).
    void RenewUids() { m_Uid.Renew(); }
    const cls_Uid& Uid() const { return m_Uid; }

    // A parameter made directly: drives the dimension with that id (-1: none) and, without an
    // expression, holds `value`.
    skc_Parameter(const cow_String& name, int dimensionId = -1, double value = 0.0);
    // A parameter of `sketch` (which may be null): drives the dimension the path names; the
    // expression is parsed against the sketch's parameter names, and a dimension-driving
    // parameter without one takes the dimension's value.
    skc_Parameter(const cow_String& name, const cow_String& dimensionPath, const cow_String& expression,
                  skc_Sketch* sketch);
    // Everything but the solver nodes, the sketch and the dimension pointer.
    skc_Parameter(const skc_Parameter& other);
    skc_Parameter& operator=(const skc_Parameter&) = delete;
    virtual ~skc_Parameter();
    virtual std::uint32_t DynTypeId() const { return TypeId(); }

    skc_Parameter* Clone() const { return new skc_Parameter(*this); }
    const cow_String& GetName() const { return m_Name; }
    void SetName(const cow_String& name) { m_Name = name; }
    // The expression as the user wrote it, and parsed.
    const cow_String& GetExpression() const { return m_OriginalExpression; }
    const cow_String& GetParsedExpression() const { return m_Expression; }
    const cow_String& GetDimensionPath() const { return m_AssociatedDim; }
    int GetDimensionId() const { return m_DimId; }
    skc_Dim* GetDimension() const { return m_Dim; }
    int GetParamId() const { return m_ParamId; }
    void SetParamId(int id) { m_ParamId = id; }
    skc_Status GetStatus() const { return m_Status; }
    void SetStatus(skc_Status status) { m_Status = status; }
    // The names of other parameters its expression refers to, one for each slot in order.
    const cow_List<cow_String>& GetVarNames() const { return m_VarNames; }
    void AddVarName(const cow_String& name) { m_VarNames.Append(name); }

    // The solved value (an angular dimension's in degrees); without a variable node, the value
    // the solver would be offered.
    double GetValue() const;
    void SetExpression(const cow_String& text);
    // SetExpression followed by the expression check; a refused text leaves the parameter (and
    // its equation) as it was.
    bool ChangeExpression(const cow_String& text, atr_String& message);
    // The name check for a new name; a refused name leaves the parameter as it was.
    bool Rename(const cow_String& name, atr_String& message);
    void UpdateValue();
    void RecreateOriginalExpression(const cow_List<cow_String>& newNames, const cow_List<cow_String>& allNames);
    // Writes the current value of the named parameter into every slot of the expression that
    // names it: the name is no longer referred to. Answers whether it was.
    bool ReplaceVariableByValue(const cow_String& name);
    int ReplacedVariables() const { return m_Replaced; }

    bool IsNameValid(atr_String& message) const;
    bool IsExpressionValid(atr_String& message) const;
    bool IsValid(atr_String& message) const { return IsNameValid(message) && IsExpressionValid(message); }
    // A stored expression pair must be in the expression language and have one slot per name.
    static bool IsStoredExpressionSound(const cow_String& parsed, const cow_String& original,
                                        const cow_List<cow_String>& varNames);

    // -1 for an empty path; else the id after the last "[" when the sketch has that dimension.
    static int GetDimensionFromPath(const cow_String& path, const skc_Sketch* sketch);

    // The expression's value as the solver takes it (an angular one folded below 360 degrees and
    // in the solver's angle).
    bool EvaluateExpression(double& value) const;
    // The value the solver reads (slot 58): the driven dimension's, else the expression's.
    double CurrentValue() const;
    // A value from the solver (slot 61): a negative one for a driven dimension makes the
    // parameter OD and changes nothing else; otherwise it goes to the dimension, else is held.
    void SetValueFromSolver(double value);
    // Slot 65: the expression's value minus the variable's; false when it cannot be evaluated
    // or the solved value is negative for a driven dimension.
    bool EquationResidual(double& residual) const;
    bool IsValueNonNegative() const;

    void RecoverPointersFromIds(skc_Sketch& sketch);
    // A variable node in the sketch's dimension system (bound to the dimension's node when it
    // drives one) and, with an expression, its equation; false without a system or when refused.
    bool AddToDcm(skc_Sketch& sketch);
    void AddEquation();
    void ReplaceEquation();
    DCM_node GetDcmVariable() const { return m_Variable; }
    DCM_node GetDcmEquation() const { return m_Equation; }
    void ClearDcmNodes() { m_Variable = m_Equation = nullptr; }

    bool operator==(const skc_Parameter& other) const;

private:
    void ParseExpression();
    void TakeDimensionValue();
    // The expression's value in the user's units; false when it cannot be evaluated.
    bool EvaluateUser(double& value) const;
    bool DrivesAngle() const;
    bool CheckName(const cow_String& name, atr_String& message) const;
    DCM_system System() const;

    cls_Uid m_Uid;
    DCM_node m_Equation = nullptr;
    DCM_node m_Variable = nullptr;
    cow_String m_Name;
    cow_String m_AssociatedDim;
    cow_String m_Expression;
    skc_Sketch* m_Sketch = nullptr;
    int m_DimId = -1;
    skc_Dim* m_Dim = nullptr;
    cow_List<cow_String> m_VarNames;
    cow_String m_OriginalExpression;
    int m_ParamId = -1;
    skc_Status m_Status = skc_Status::WD;
    double m_Value = 0.0;
    int m_Replaced = 0;
};

// A value as it is written into an expression: shortest number text, ".0" added to a whole
// number so that it reads as a real number.
cow_String skc_ParameterNumberText(double value);
