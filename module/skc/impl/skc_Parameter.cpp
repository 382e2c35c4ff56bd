/*
 * Keeps a named sketch parameter, its expression and its equation in the constraint solver in
 * step. The text as typed is parsed into a template with a "%f" slot for each use of a name, and a
 * list of those names in the same order; evaluation fills the slots from left to right with the
 * named parameters' values. Values are handled in two units, the user's and the solver's, which
 * differ for angles. AddToDcm must run before an equation can exist, and from then on the methods
 * that change the expression finish with ReplaceEquation so that the solver follows.
 */
#include "skc/impl/skc_Parameter.h"

#include <cstdlib>
#include <string>

#include "app/cmdC/cmdC_SketchParser.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/omu/omu_ZelvarName.h"
#include "app/uti/uti_NumFormat.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_ExpressionEvaluator.h"
#include "skc/impl/skc_Sketch.h"

namespace {

constexpr const char* kSlot = "%f";

// Plain number text of a value (no ".0" added): what a dimension's value becomes as expression.
cow_String PlainNumber(double value) { return cow_String(uti_NumFormat(15).FormatDigits(value)); }

// Replaces the first "%f" at or after `from`; answers the position after the replacement, or -1.
int ReplaceSlot(std::string& text, std::size_t from, const std::string& by) {
    const std::size_t at = text.find(kSlot, from);
    if (at == std::string::npos) return -1;
    text.replace(at, 2, by);
    return static_cast<int>(at + by.size());
}

// A value written into a slot: a negative one in parentheses, so that "%f^2" of -3 is 9.
std::string SlotText(double value) {
    const std::string text = skc_ParameterNumberText(value).AsStdString();
    return value < 0.0 ? "(" + text + ")" : text;
}

int CountSlots(std::string_view text) {
    int n = 0;
    for (std::size_t at = text.find(kSlot); at != std::string_view::npos; at = text.find(kSlot, at + 2)) ++n;
    return n;
}

} // namespace

// Makes sure the number reads as a real one: 3 becomes "3.0", while 2.5 already has its point and
// stays as it is.
cow_String skc_ParameterNumberText(double value) {
    std::string text = uti_NumFormat(15).FormatDigits(value);
    // An exponent form already reads as a real number; "1e+20.0" would not read at all.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return cow_String(text);
}

// Stores the dimension by id only. The pointer is looked up when RecoverPointersFromIds or
// AddToDcm hands over the sketch.
skc_Parameter::skc_Parameter(const cow_String& name, int dimensionId, double value)
    : m_Name(name), m_DimId(dimensionId), m_Value(value) {}

skc_Parameter::skc_Parameter(const cow_String& name, const cow_String& dimensionPath, const cow_String& expression,
                             skc_Sketch* sketch)
    : m_Name(name),
      m_AssociatedDim(dimensionPath),
      m_Expression(expression),
      m_Sketch(sketch),
      m_OriginalExpression(expression) {
    // The order matters: the id gives the dimension, and parsing has to come before the test for
    // an empty expression, which then falls back on the dimension's own value.
    m_DimId = GetDimensionFromPath(dimensionPath, sketch);
    m_Dim = sketch ? sketch->GetDimension(m_DimId) : nullptr;
    ParseExpression();
    if (m_Dim && m_Expression.IsEmpty()) TakeDimensionValue();
}

// The pointers to the sketch and dimension and the solver's variable and equation are left out on
// purpose of the list: they belong to the source's sketch. A copy gets its own through
// RecoverPointersFromIds and AddToDcm.
skc_Parameter::skc_Parameter(const skc_Parameter& other)
    : mem_AllocationOperators(other),
      m_Uid(other.m_Uid),
      m_Name(other.m_Name),
      m_AssociatedDim(other.m_AssociatedDim),
      m_Expression(other.m_Expression),
      m_DimId(other.m_DimId),
      m_VarNames(other.m_VarNames),
      m_OriginalExpression(other.m_OriginalExpression),
      m_ParamId(other.m_ParamId),
      m_Status(other.m_Status),
      m_Value(other.m_Value),
      m_Replaced(other.m_Replaced) {}

skc_Parameter::~skc_Parameter() = default;

// Value, status and the text as typed do not count. The solver variable does, so two parameters
// with the same name and expression differ if their variables do.
bool skc_Parameter::operator==(const skc_Parameter& other) const {
    return m_Name == other.m_Name && m_Variable == other.m_Variable && m_AssociatedDim == other.m_AssociatedDim &&
           m_Expression == other.m_Expression && m_DimId == other.m_DimId;
}

DCM_system skc_Parameter::System() const { return m_Sketch ? m_Sketch->GetDcmSystem() : nullptr; }

bool skc_Parameter::DrivesAngle() const { return dynamic_cast<const skc_DimAng*>(m_Dim) != nullptr; }

// Reads the id between the last brackets of the path: in "dimensions[12]" the bracket is at 10 and
// the length is 14, so 14 - 10 - 2 = 2 characters from 11 on give 12. An id the sketch does not
// know gives -1.
int skc_Parameter::GetDimensionFromPath(const cow_String& path, const skc_Sketch* sketch) {
    if (path.IsEmpty() || !sketch) return -1;
    const int open = path.FindLast('[');
    const std::string digits = path.SubString(open + 1, static_cast<int>(path.Length()) - open - 2).AsStdString();
    const int id = std::atoi(digits.c_str());
    return sketch->ConstGetDimension(id) ? id : -1;
}

// Reads m_OriginalExpression and writes the template and the name list, so the original has to be
// set first. Without a sketch no parameter names are known to the parser.
void skc_Parameter::ParseExpression() {
    const cow_List<cow_String> names = m_Sketch ? m_Sketch->GetParameterNames() : cow_List<cow_String>();
    cmdC_SketchParser::ParseExpression(m_OriginalExpression, names, true, m_Expression, m_VarNames);
}

// A reference dimension is measured rather than driven, so its value must not become an expression
// that would fix it.
void skc_Parameter::TakeDimensionValue() {
    if (!m_Dim || m_Dim->IsReference()) return;
    m_Expression = m_OriginalExpression = PlainNumber(m_Dim->GetValue());
}

// The value in the user's units, from the first source there is: the solver's variable, the
// dimension, the expression, then the stored number. The solver comes first because it holds the
// latest result; its angles are turned into degrees.
double skc_Parameter::GetValue() const {
    DCM_system system = System();
    double value;
    if (system && m_Variable) {
        value = DCM_value(system, m_Variable);
        if (const auto* angle = dynamic_cast<const skc_DimAng*>(m_Dim)) value = angle->SolverToDegrees(value);
        return value;
    }
    if (m_Dim) return m_Dim->GetValue();
    if (!m_Expression.IsEmpty() && EvaluateUser(value)) return value;
    return m_Value;
}

bool skc_Parameter::EvaluateUser(double& value) const {
    value = 0.0;
    // The template is read in the language the stored sketch is read back in: a name run into a
    // number ("2w", "2%f") would otherwise become another number ("23.0").
    if (!skc_ExpressionEvaluator::IsWellFormed(m_Expression.View(), true)) return false;
    std::string text = m_Expression.AsStdString();
    std::size_t from = 0;
    // A name used twice is in the list twice, so each entry fills one slot. With w = 2 and h = -3,
    // "%f*%f" becomes "2.0*(-3.0)", which is -6. An unknown name, or fewer slots than names, makes
    // the evaluation fail.
    for (int i = 0; i < m_VarNames.Length(); ++i) {
        const skc_Parameter* named = m_Sketch ? m_Sketch->ConstGetParameter(m_VarNames[i]) : nullptr;
        if (!named) return false;
        const int next = ReplaceSlot(text, from, SlotText(named->GetValue()));
        if (next < 0) return false;
        from = static_cast<std::size_t>(next);
    }
    return skc_ExpressionEvaluator::Evaluate(text, value);
}

// The same value as EvaluateUser, but in the solver's units. Angles are first brought down to at
// most 360 degrees: 725 becomes 365 and then 5, while 360 itself stays.
bool skc_Parameter::EvaluateExpression(double& value) const {
    if (!EvaluateUser(value)) return false;
    if (const auto* angle = dynamic_cast<const skc_DimAng*>(m_Dim)) {
        while (value > 360.0) value -= 360.0;
        value = angle->DegreesToSolver(value);
    }
    return true;
}

// Unlike GetValue this answers in the solver's units and does not ask the solver's variable. An
// expression that cannot be evaluated counts as 0.
double skc_Parameter::CurrentValue() const {
    if (m_Dim) return m_Dim->SolverValue();
    double value;
    if (!m_Expression.IsEmpty()) return EvaluateExpression(value) ? value : 0.0;
    return m_Value;
}

void skc_Parameter::SetValueFromSolver(double value) {
    // A dimension cannot be negative: the status is set to OD and the old value is kept. A
    // parameter without a dimension takes any sign.
    if (m_Dim && value < 0.0) {
        m_Status = skc_Status::OD;
        return;
    }
    if (auto* angle = dynamic_cast<skc_DimAng*>(m_Dim))
        angle->SetValueFromSolver(value);
    else if (m_Dim)
        m_Dim->SetValue(value);
    else
        m_Value = value;
}

bool skc_Parameter::IsValueNonNegative() const { return !m_Dim || GetValue() >= 0.0; }

// Expression minus solved value, both in the solver's units, so zero means the equation holds: an
// expression of 10 against a variable at 9.5 gives 0.5. When the answer is false the residual is 0
// and means nothing.
bool skc_Parameter::EquationResidual(double& residual) const {
    residual = 0.0;
    if (!IsValueNonNegative()) return false;
    double value;
    if (!EvaluateExpression(value)) return false;
    DCM_system system = System();
    const double solved = system && m_Variable ? DCM_value(system, m_Variable) : CurrentValue();
    residual = value - solved;
    return true;
}

void skc_Parameter::SetExpression(const cow_String& text) {
    m_Expression = m_OriginalExpression = text;
    // Empty text does not leave a parameter without a formula: it takes the dimension's value, or
    // its own current value if it has no dimension. With a reference dimension the expression does
    // stay empty.
    if (text.IsEmpty()) {
        if (m_Dim)
            TakeDimensionValue();
        else
            m_Expression = m_OriginalExpression = PlainNumber(GetValue());
    }
    m_VarNames = cow_List<cow_String>();
    ParseExpression();
    ReplaceEquation();
}

// The new text is put in place first, because the check reads the members. If it fails, template,
// original and names go back together, and the equation is built again since SetExpression has
// already replaced it.
bool skc_Parameter::ChangeExpression(const cow_String& text, atr_String& message) {
    const cow_String expression = m_Expression, original = m_OriginalExpression;
    const cow_List<cow_String> names = m_VarNames;
    SetExpression(text);
    if (IsExpressionValid(message)) return true;
    m_Expression = expression;
    m_OriginalExpression = original;
    m_VarNames = names;
    ReplaceEquation();
    return false;
}

// Changes only this parameter's own name; expressions that use the old name are not touched here.
bool skc_Parameter::Rename(const cow_String& name, atr_String& message) {
    if (!CheckName(name, message)) return false;
    m_Name = name;
    return true;
}

// Takes over a changed dimension as a plain number, which drops any formula and its names. A
// reference dimension ends with no expression and therefore no equation.
void skc_Parameter::UpdateValue() {
    if (m_Dim && m_Dim->IsReference())
        m_Expression = m_OriginalExpression = cow_String();
    else
        TakeDimensionValue();
    m_VarNames = cow_List<cow_String>();
    ReplaceEquation();
}

// Rewrites the typed text with other names. `allNames` must still hold the old names, or the
// parser would find no slots for them, and `newNames` needs one entry for each use, in order.
// "w+h" with width and h becomes "%f+%f" and then "width+h".
void skc_Parameter::RecreateOriginalExpression(const cow_List<cow_String>& newNames,
                                               const cow_List<cow_String>& allNames) {
    cow_String templ;
    cow_List<cow_String> unused;
    cmdC_SketchParser::ParseExpression(m_OriginalExpression, allNames, false, templ, unused);
    std::string text = templ.AsStdString();
    std::size_t from = 0;
    for (int i = 0; i < newNames.Length(); ++i) {
        const int next = ReplaceSlot(text, from, newNames[i].AsStdString());
        if (next < 0) break;
        from = static_cast<std::size_t>(next);
    }
    m_OriginalExpression = cow_String(text);
}

// Freezes a parameter that is about to go into its value. It has to be called while the sketch
// still knows the name, both for the value, which would otherwise be 0, and for rewriting the
// original text. With names a, b, a and a = -2, "%f+%f*%f" becomes "(-2.0)+%f*(-2.0)" and only b
// is kept.
bool skc_Parameter::ReplaceVariableByValue(const cow_String& name) {
    if (!m_VarNames.IsMember(name)) return false;
    const skc_Parameter* deleted = m_Sketch ? m_Sketch->ConstGetParameter(name) : nullptr;
    const cow_String number(SlotText(deleted ? deleted->GetValue() : 0.0));
    cow_List<cow_String> edited;
    cow_List<cow_String> kept;
    std::string text = m_Expression.AsStdString();
    std::size_t from = 0;
    // `edited` keeps an entry for every use, number or name, to refill the original text; `kept`
    // holds only the names whose slots remain in the template.
    for (int i = 0; i < m_VarNames.Length(); ++i) {
        const bool hit = m_VarNames[i] == name;
        edited.Append(hit ? number : m_VarNames[i]);
        const std::size_t at = text.find(kSlot, from);
        if (at == std::string::npos) {
            // A record with fewer slots than names: the name is dropped all the same.
            if (!hit) kept.Append(m_VarNames[i]);
            else ++m_Replaced;
            continue;
        }
        if (hit) {
            text.replace(at, 2, number.AsStdString());
            from = at + number.Length();
            ++m_Replaced;
        } else {
            kept.Append(m_VarNames[i]);
            from = at + 2;
        }
    }
    m_Expression = cow_String(text);
    m_VarNames = kept;
    if (m_Sketch) RecreateOriginalExpression(edited, m_Sketch->GetParameterNames());
    ReplaceEquation();
    return true;
}

bool skc_Parameter::CheckName(const cow_String& name, atr_String& message) const {
    // The separators are checked first: a name with a blank or an operator gets the message
    // that says which characters are meant, rather than the general name rules.
    if (name.View().find_first_of("+-*/() %^") != std::string_view::npos) {
        message = atr_String("Parameter name cannot contain + - * / ( ) % or space in it");
        return false;
    }
    // The object is built only for its check: a name that breaks the general rules throws, and the
    // exception's text becomes the message.
    try {
        omu_ZelvarName checked(name, 0);
    } catch (const omu_ValueErrorException& e) {
        message = e.Message();
        return false;
    }
    if (skc_ExpressionEvaluator::IsReservedWord(name.View())) {
        message = atr_String("Invalid Name: %s is a reserved keyword").ReplaceNonTranslated("%s", atr_String(name));
        return false;
    }
    if (m_Sketch) {
        const skc_Parameter* same = m_Sketch->ConstGetParameter(name);
        // Finding this parameter under the name is no clash, so keeping the present name is
        // allowed.
        if (same && same != this) {
            message = atr_String("Parameter name %s already exists").ReplaceNonTranslated("%s", atr_String(name));
            return false;
        }
    }
    return true;
}

bool skc_Parameter::IsNameValid(atr_String& message) const { return CheckName(m_Name, message); }

bool skc_Parameter::IsExpressionValid(atr_String& message) const {
    // A parameter may use only those listed before it in the sketch, so the collection stops at
    // its own name. This is checked before evaluating, because GetValue can follow names from one
    // expression to the next, and parameters that use each other would never come to an end.
    if (m_Sketch) {
        cow_List<cow_String> before;
        for (const auto& holder : m_Sketch->GetParameters().Items()) {
            if (!holder) continue;
            if (holder->GetName() == m_Name) break;
            before.Append(holder->GetName());
        }
        for (int i = 0; i < m_VarNames.Length(); ++i)
            if (!before.IsMember(m_VarNames[i])) {
                message = atr_String("Expression \"%s\" uses parameters that appear before they are defined.")
                              .ReplaceNonTranslated("%s", atr_String(m_OriginalExpression));
                return false;
            }
    }
    if (m_Expression.IsEmpty()) return true;
    double value;
    // Only what the stored sketch's reader takes back is accepted (IsStoredExpressionSound).
    if (!IsStoredExpressionSound(m_Expression, m_OriginalExpression, m_VarNames) || !EvaluateUser(value)) {
        message = atr_String("Expression \"%s\" is invalid").ReplaceNonTranslated("%s", atr_String(m_OriginalExpression));
        return false;
    }
    // Only a constant is refused for being negative. An expression with names can change sign as
    // the solver moves them, which IsValueNonNegative and SetValueFromSolver deal with.
    if (m_Dim && m_VarNames.IsEmpty() && value < 0.0) {
        message = atr_String("Expression cannot have negative value");
        return false;
    }
    return true;
}

// The template may contain slots, the typed text may not, and there must be exactly one slot for
// each name: "%f+%f" needs two. Two empty texts with no names pass.
bool skc_Parameter::IsStoredExpressionSound(const cow_String& parsed, const cow_String& original,
                                            const cow_List<cow_String>& varNames) {
    if (!parsed.IsEmpty() && !skc_ExpressionEvaluator::IsWellFormed(parsed.View(), true)) return false;
    if (!original.IsEmpty() && !skc_ExpressionEvaluator::IsWellFormed(original.View(), false)) return false;
    return CountSlots(parsed.View()) == varNames.Length();
}

void skc_Parameter::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Sketch = &sketch;
    m_Dim = sketch.GetDimension(m_DimId);
}

// The dimension needs its solver node by now, or the parameter becomes a free variable not tied to
// it; radius dimensions take a variable of their own kind. Parameters named in the expression
// should be added earlier, since AddEquation links only those that already have a variable. True
// means that the variable exists, whether or not an equation was made.
bool skc_Parameter::AddToDcm(skc_Sketch& sketch) {
    DCM_system system = sketch.GetDcmSystem();
    if (!system) return false;
    m_Sketch = &sketch;
    m_Dim = sketch.GetDimension(m_DimId);
    if (m_Dim && m_Dim->GetDcmNode())
        m_Variable = dynamic_cast<skc_DimRad*>(m_Dim) ? DCM_add_vr(system, this, m_Dim->GetDcmNode())
                                                      : DCM_add_vd(system, this, m_Dim->GetDcmNode());
    else
        m_Variable = DCM_add_v(system, this);
    if (m_Variable && !m_Expression.IsEmpty()) AddEquation();
    return m_Variable != nullptr;
}

void skc_Parameter::AddEquation() {
    DCM_system system = System();
    if (!system || !m_Variable) return;
    if (!m_VarNames.IsEmpty()) {
        m_Equation = DCM_add_e(system, this);
        if (!m_Equation) return;
        DCM_add_v_to_e(system, 0, m_Equation, m_Variable);
        // The solver gets each variable once, even when the expression uses its name several
        // times. The formula itself is not handed over here; EquationResidual works it out.
        cow_List<cow_String> met;
        for (int i = 0; i < m_VarNames.Length(); ++i) {
            if (met.IsMember(m_VarNames[i])) continue;
            met.Append(m_VarNames[i]);
            const skc_Parameter* named = m_Sketch->ConstGetParameter(m_VarNames[i]);
            if (named && named->GetDcmVariable()) DCM_add_v_to_e(system, 0, m_Equation, named->GetDcmVariable());
        }
        return;
    }
    double value;
    EvaluateExpression(value);  // a failure offers 0, as the solver would read it
    // A constant is given as value - variable = 0, hence the factor -1: for 10 the equation is 10
    // - v = 0, with the same sign as in EquationResidual.
    m_Equation = DCM_add_e_pointer_value(system, this, value);
    if (m_Equation) DCM_add_v_to_e_value(system, -1.0, m_Equation, m_Variable);
}

// The old equation goes first, so that the variable is never held by two at once. With an empty
// expression none is added and the variable is left free.
void skc_Parameter::ReplaceEquation() {
    DCM_system system = System();
    if (m_Equation) {
        if (system) DCM_erase_e(system, m_Equation);
        m_Equation = nullptr;
    }
    if (!m_Expression.IsEmpty()) AddEquation();
}
