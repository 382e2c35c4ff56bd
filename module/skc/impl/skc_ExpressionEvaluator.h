#pragma once
// skc_ExpressionEvaluator: the arithmetic of parameter expressions. A stored or typed expression
// is only ever read by this small recursive-descent evaluator, never by a general-purpose
// interpreter, so that no text can run code.
//
// The language: decimal numbers ("2", "2.5", ".5", "1e-3"); + - * /; "^" and "**" (the same
// right-associative power, "**" kept for texts written before); unary plus and minus; parentheses;
// the constant "pi"; the functions sin cos tan sinh cosh tanh acos asin atan abs sqrt log log10
// exp of one argument (angles in radians, log the natural logarithm). Precedence from loose to
// tight: + -, * /, unary sign, power (so -2^2 is -4 and 2^-1 is 0.5). Division is real division.
//
// Evaluation never throws: a syntax error, an unknown name, a division by zero, an argument
// outside a function's domain or a result that is not finite gives the value 0 and false.
#include <string>
#include <string_view>

class skc_ExpressionEvaluator {
public:
    // The value of a text of numbers, operators and reserved words.
    static bool Evaluate(std::string_view text, double& value);
    // Whether the text is a well-formed expression of the language when every identifier that
    // is not a reserved word stands for a number (a user's text over parameter names) and, with
    // `slots`, every "%f" does too (a parsed template). Nothing is evaluated.
    static bool IsWellFormed(std::string_view text, bool slots);
    // The reserved words: the functions and the constant; no parameter may be named so.
    static bool IsReservedWord(std::string_view word);
};
