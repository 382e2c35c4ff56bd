/*
 * Evaluates arithmetic text to a double, or checks its form, in one recursive-descent pass.
 * Precedence comes from the call chain Sum, Product, Signed, Power, Atom, with Atom going back to
 * Sum for a parenthesis. The methods share the read position, the nesting depth and a failure flag
 * that is never cleared, so a Parser serves one run only. Evaluate and IsWellFormed walk the same
 * grammar under different mode flags, and IsReservedWord reads the same function table.
 */
#include "skc/impl/skc_ExpressionEvaluator.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using Function = double (*)(double);

struct NamedFunction {
    const char* name;
    Function fn;
};

double Abs(double x) { return std::fabs(x); }

// Names match case-sensitively; the trigonometric entries work in radians and log is the natural
// logarithm.
const NamedFunction kFunctions[] = {
    {"sin", [](double x) { return std::sin(x); }},     {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},     {"sinh", [](double x) { return std::sinh(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},   {"tanh", [](double x) { return std::tanh(x); }},
    {"acos", [](double x) { return std::acos(x); }},   {"asin", [](double x) { return std::asin(x); }},
    {"atan", [](double x) { return std::atan(x); }},   {"abs", Abs},
    {"sqrt", [](double x) { return std::sqrt(x); }},   {"log", [](double x) { return std::log(x); }},
    {"log10", [](double x) { return std::log10(x); }}, {"exp", [](double x) { return std::exp(x); }},
};

// Nested parentheses and signs beyond this are refused rather than risking the stack.
constexpr int kMaxDepth = 200;

// One pass over the text. With `check`, names and slots stand for 1 and only the form matters.
class Parser {
public:
    Parser(std::string_view text, bool check, bool slots) : m_Text(text), m_Check(check), m_Slots(slots) {}

    // Text left over after a complete expression is a failure, so 1 2 is refused although its
    // first number parses. A failed run sets the value to 0 whatever was computed.
    bool Run(double& value) {
        value = Sum();
        Blanks();
        if (m_Pos != m_Text.size()) m_Failed = true;
        if (!m_Check && !std::isfinite(value)) m_Failed = true;
        if (m_Failed) value = 0.0;
        return !m_Failed;
    }

private:
    void Blanks() {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t')) ++m_Pos;
    }
    // Skips blanks for good but leaves a matching character unread, so the caller must step past
    // it; PeekPower consumes its operator itself.
    bool Peek(char c) {
        Blanks();
        return m_Pos < m_Text.size() && m_Text[m_Pos] == c;
    }
    bool PeekPower() {
        Blanks();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '^') {
            m_Pos += 1;
            return true;
        }
        if (m_Text.substr(m_Pos, 2) == "**") {
            m_Pos += 2;
            return true;
        }
        return false;
    }
    double Fail() {
        m_Failed = true;
        return 0.0;
    }
    // Stops at the first non-finite result, so 1/exp(1000) fails at the infinity instead of coming
    // out as 0.
    double Checked(double v) {
        if (!m_Check && !std::isfinite(v)) return Fail();
        return v;
    }

    double Sum() {
        double v = Product();
        while (!m_Failed) {
            if (Peek('+')) {
                ++m_Pos;
                v = Checked(v + Product());
            } else if (Peek('-')) {
                ++m_Pos;
                v = Checked(v - Product());
            } else {
                break;
            }
        }
        return v;
    }

    double Product() {
        double v = Signed();
        while (!m_Failed) {
            if (Peek('*') && m_Text.substr(m_Pos, 2) != "**") {
                ++m_Pos;
                v = Checked(v * Signed());
            } else if (Peek('/')) {
                ++m_Pos;
                const double d = Signed();
                // In a check parameter names count as 1, so the divisor of 1/(a-b) would be 0
                // here; its value is ignored and only its form matters.
                if (!m_Check && d == 0.0) return Fail();
                v = Checked(m_Check ? v : v / d);
            } else {
                break;
            }
        }
        return v;
    }

    // A sign applies to a whole power: -2^2 negates the 4 from Power and gives -4. Depth grows
    // with each chained sign or exponent, not just with parentheses.
    double Signed() {
        if (++m_Depth > kMaxDepth) return Fail();
        double v;
        if (Peek('-')) {
            ++m_Pos;
            v = -Signed();
        } else if (Peek('+')) {
            ++m_Pos;
            v = Signed();
        } else {
            v = Power();
        }
        --m_Depth;
        return v;
    }

    // For 2^3^2 the base is 2 and Signed returns 9 for the rest, giving 512. A negative base with
    // a fractional exponent, as in (-8)^0.5, gives NaN and fails in Checked.
    double Power() {
        const double base = Atom();
        if (m_Failed || !PeekPower()) return base;
        const double exponent = Signed();  // right-associative, and 2^-1 reads as 2^(-1)
        if (m_Check || m_Failed) return base;
        return Checked(std::pow(base, exponent));
    }

    double Atom() {
        Blanks();
        if (m_Pos >= m_Text.size()) return Fail();
        const char c = m_Text[m_Pos];
        if (c == '(') {
            ++m_Pos;
            // A parenthesis costs two levels, one here and one in Signed, so 99 nested pairs reach
            // depth 199 and pass, while 100 reach 201 and fail.
            if (++m_Depth > kMaxDepth) return Fail();
            const double v = Sum();
            --m_Depth;
            if (!Peek(')')) return Fail();
            ++m_Pos;
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return Number();
        if (c == '%') {
            if (!m_Slots || m_Text.substr(m_Pos, 2) != "%f") return Fail();
            m_Pos += 2;
            return 1.0;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return Name();
        return Fail();
    }

    double Number() {
        const std::size_t start = m_Pos;
        auto digits = [&] {
            std::size_t n = 0;
            while (m_Pos < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos, ++n;
            return n;
        };
        std::size_t n = digits();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '.') {
            ++m_Pos;
            n += digits();
        }
        if (n == 0) return Fail();
        // The exponent is taken only when a digit follows: 2e+3 is 2000, while in 2e the position
        // stays on the e and the test below refuses it.
        if (m_Pos < m_Text.size() && (m_Text[m_Pos] == 'e' || m_Text[m_Pos] == 'E')) {
            std::size_t at = m_Pos + 1;
            if (at < m_Text.size() && (m_Text[at] == '+' || m_Text[at] == '-')) ++at;
            if (at < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[at]))) {
                m_Pos = at;
                digits();
            }
        }
        // A number runs straight into a name ("2x", "1e"): not a number.
        if (m_Pos < m_Text.size() && (std::isalpha(static_cast<unsigned char>(m_Text[m_Pos])) || m_Text[m_Pos] == '_'))
            return Fail();
        // strtod needs a terminated string, which a view into the text does not give.
        const std::string token(m_Text.substr(start, m_Pos - start));
        return Checked(std::strtod(token.c_str(), nullptr));
    }

    double Name() {
        const std::size_t start = m_Pos;
        while (m_Pos < m_Text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_Text[m_Pos])) || m_Text[m_Pos] == '_'))
            ++m_Pos;
        const std::string_view name = m_Text.substr(start, m_Pos - start);
        if (name == "pi") return std::numbers::pi;
        for (const NamedFunction& f : kFunctions) {
            if (name != f.name) continue;
            if (!Peek('(')) return Fail();
            // Atom reads just the parenthesised group, so sin(1)^2 squares the sine, not its
            // argument.
            const double argument = Atom();
            if (m_Failed || m_Check) return 1.0;
            const double v = f.fn(argument);
            return Checked(v);  // a domain error comes back as NaN, a pole as infinity
        }
        return m_Check ? 1.0 : Fail();  // a parameter name: fine in a check, unknown otherwise
    }

    std::string_view m_Text;
    std::size_t m_Pos = 0;
    bool m_Check;
    bool m_Slots;
    bool m_Failed = false;
    int m_Depth = 0;
};

} // namespace

bool skc_ExpressionEvaluator::Evaluate(std::string_view text, double& value) {
    value = 0.0;
    Parser parser(text, false, false);
    return parser.Run(value);
}

bool skc_ExpressionEvaluator::IsWellFormed(std::string_view text, bool slots) {
    double ignored = 0.0;
    Parser parser(text, true, slots);
    return parser.Run(ignored);
}

// These are the words Name handles before it considers a parameter name, even in a check: a bare
// sin without its parenthesis is not well formed.
bool skc_ExpressionEvaluator::IsReservedWord(std::string_view word) {
    if (word == "pi") return true;
    for (const NamedFunction& f : kFunctions)
        if (word == f.name) return true;
    return false;
}
