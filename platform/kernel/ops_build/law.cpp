/*
 * Represents functions of one parameter as reference-counted laws, evaluates them and builds them
 * from text. Evaluation goes through evaluate, which fills a buffer with one or three values, and
 * eval and evaluateV wrap it for scalar and vector callers. Composite laws hold a reference to
 * each law inside them and pass the parameter down. Text is parsed once into a tree of nodes that
 * is walked on each evaluation. Syntax errors surface when the law is made, while errors such as a
 * division by zero appear only when it is evaluated.
 */
#include "kernel/ops_build/law.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"
#include "kernel/geom/tolerances.h"

law::law() = default;
law::~law() = default;

void law::remove() {
    // The law deletes itself when the count runs out, so the pointer must not be used after the
    // caller's last remove().
    if (--refs_ <= 0) delete this;
}

double law::eval(double x) const {
    // The buffer has room for three values because a vector law writes all of them. For such a law
    // eval returns the first component only.
    double v[3] = {0.0, 0.0, 0.0};
    evaluate(x, v);
    return v[0];
}

SPAvector law::evaluateV(double x) const {
    // The zeros matter: a scalar law such as expression_law writes only the first value, and the
    // other two components then read as 0.
    double v[3] = {0.0, 0.0, 0.0};
    evaluate(x, v);
    return SPAvector(v[0], v[1], v[2]);
}

namespace {
std::string num_text(double v) {
    char buf[64];
    // 17 significant digits are enough to read back exactly the same double; 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
}  // namespace

std::string constant_law::string() const { return num_text(v_); }

vector_law::vector_law(law* x, law* y, law* z) : c_{x, y, z} {
    // One reference is taken per slot, so the same law may fill several slots; the destructor
    // releases them the same way. A null slot is allowed and counts as the constant 0.
    for (law* l : c_)
        if (l) l->add();
}

vector_law::~vector_law() {
    for (law* l : c_)
        if (l) l->remove();
}

void vector_law::evaluate(double x, double* out) const {
    // Each component is used as a scalar, so a vector law placed in a slot contributes its first
    // value only.
    for (int i = 0; i < 3; ++i) out[i] = c_[i] ? c_[i]->eval(x) : 0.0;
}

std::string vector_law::string() const {
    std::string s = "VEC(";
    for (int i = 0; i < 3; ++i) {
        if (i) s += ",";
        s += c_[i] ? c_[i]->string() : "0";
    }
    return s + ")";
}

domain_law::domain_law(law* inner, const SPAinterval& domain) : inner_(inner), domain_(domain) {
    // Null is refused here, so the other methods can use inner_ without testing it.
    if (!inner_) sys_error(kernel_err::NULL_ENTITY);
    inner_->add();
}

domain_law::~domain_law() { inner_->remove(); }

void domain_law::evaluate(double x, double* out) const {
    // The tolerance grows with the size of x to absorb rounding. An x just outside the domain is
    // passed on unclamped, so the inner law must cope with it.
    if (!domain_.contains(x, kernel_tol::angle * (1.0 + std::fabs(x)))) sys_error(kernel_err::BAD_ARGUMENT);
    inner_->evaluate(x, out);
}

std::string domain_law::string() const {
    return "DOMAIN(" + inner_->string() + "," + num_text(domain_.start_pt()) + "," + num_text(domain_.end_pt()) + ")";
}

// ---------------------------------------------------------------------------------------------
// Expression laws: parsed once into a tree of nodes.
namespace {

// Nodes own their children through unique_ptr, so releasing the root frees the whole tree.
// constant() tells whether the parameter occurs anywhere below.
struct node {
    virtual ~node() = default;
    virtual double eval(double x) const = 0;
    virtual bool constant() const = 0;
};
using node_p = std::unique_ptr<node>;

struct num_node : node {
    double v;
    explicit num_node(double v) : v(v) {}
    double eval(double) const override { return v; }
    bool constant() const override { return true; }
};
struct var_node : node {
    double eval(double x) const override { return x; }
    bool constant() const override { return false; }
};
struct bin_node : node {
    char op;
    node_p a, b;
    bin_node(char op, node_p a, node_p b) : op(op), a(std::move(a)), b(std::move(b)) {}
    double eval(double x) const override {
        const double u = a->eval(x), v = b->eval(x);
        switch (op) {
            case '+': return u + v;
            case '-': return u - v;
            case '*': return u * v;
            case '/':
                // Only an exact zero is refused; a tiny divisor goes through and gives a large
                // quotient.
                if (v == 0.0) sys_error(kernel_err::BAD_ARGUMENT);
                return u / v;
            // The parser creates this node with + - * / ^ only, so the default case is the power.
            default: return std::pow(u, v);
        }
    }
    bool constant() const override { return a->constant() && b->constant(); }
};
struct fn_node : node {
    double (*f)(double);
    node_p a;
    fn_node(double (*f)(double), node_p a) : f(f), a(std::move(a)) {}
    double eval(double x) const override {
        const double r = f(a->eval(x));
        // Catches arguments outside a function's domain, such as sqrt(-1) or ln(0), and overflow
        // in exp.
        if (!std::isfinite(r)) sys_error(kernel_err::BAD_ARGUMENT);
        return r;
    }
    bool constant() const override { return a->constant(); }
};

// Recursive descent with one method per precedence level, from expr for sums down to primary for
// operands. They share the cursor s_, and a null result means a syntax error that every caller
// passes up.
class parser {
public:
    explicit parser(const char* s) : s_(s) {}
    node_p parse() {
        node_p n = expr();
        skip();
        // The whole text must be consumed, so "2x" is refused: the product has to be written as
        // 2*x.
        if (!n || *s_) return nullptr;
        return n;
    }

private:
    void skip() {
        while (*s_ && std::isspace(static_cast<unsigned char>(*s_))) ++s_;
    }
    node_p expr() {
        node_p n = term();
        for (;;) {
            if (!n) return nullptr;
            skip();
            if (*s_ != '+' && *s_ != '-') return n;
            const char op = *s_++;
            node_p r = term();
            if (!r) return nullptr;
            // The tree built so far becomes the left operand, which makes the operators left
            // associative: 8-3-2 is (8-3)-2 = 3. term does the same for * and /.
            n = std::make_unique<bin_node>(op, std::move(n), std::move(r));
        }
    }
    node_p term() {
        node_p n = unary();
        for (;;) {
            if (!n) return nullptr;
            skip();
            if (*s_ != '*' && *s_ != '/') return n;
            const char op = *s_++;
            node_p r = unary();
            if (!r) return nullptr;
            n = std::make_unique<bin_node>(op, std::move(n), std::move(r));
        }
    }
    node_p unary() {
        skip();
        if (*s_ == '-') {
            ++s_;
            node_p a = unary();
            if (!a) return nullptr;
            // Negation is stored as 0 - a. The operand includes any power, so -2^2 gives -4, not
            // 4.
            return std::make_unique<bin_node>('-', std::make_unique<num_node>(0.0), std::move(a));
        }
        if (*s_ == '+') {
            ++s_;
            return unary();
        }
        return power();
    }
    node_p power() {
        node_p n = primary();
        if (!n) return nullptr;
        skip();
        if (*s_ == '^') {
            ++s_;
            // Going back through unary makes 2^3^2 equal to 2^9 = 512 and lets 2^-1 be written
            // without parentheses.
            node_p r = unary();   // right associative, signed exponents allowed
            if (!r) return nullptr;
            return std::make_unique<bin_node>('^', std::move(n), std::move(r));
        }
        return n;
    }
    node_p primary() {
        skip();
        if (*s_ == '(') {
            ++s_;
            node_p n = expr();
            skip();
            if (!n || *s_ != ')') return nullptr;
            ++s_;
            return n;
        }
        if (std::isdigit(static_cast<unsigned char>(*s_)) || *s_ == '.') {
            char* end = nullptr;
            // strtod also takes exponents, so 1e3 is one number. A lone dot converts nothing and
            // is refused by the next test.
            const double v = std::strtod(s_, &end);
            if (end == s_) return nullptr;
            s_ = end;
            return std::make_unique<num_node>(v);
        }
        if (std::isalpha(static_cast<unsigned char>(*s_))) {
            std::string name;
            while (std::isalnum(static_cast<unsigned char>(*s_)) || *s_ == '_') name += static_cast<char>(std::tolower(*s_++));
            // Names were lowered while reading, so X and SIN work too. x and t both mean the
            // single parameter.
            if (name == "x" || name == "t") return std::make_unique<var_node>();
            if (name == "pi") return std::make_unique<num_node>(M_PI);
            static const struct {
                const char* name;
                double (*f)(double);
            } fns[] = {{"sin", [](double v) { return std::sin(v); }},   {"cos", [](double v) { return std::cos(v); }},
                       {"tan", [](double v) { return std::tan(v); }},   {"sqrt", [](double v) { return std::sqrt(v); }},
                       {"exp", [](double v) { return std::exp(v); }},   {"ln", [](double v) { return std::log(v); }},
                       {"abs", [](double v) { return std::fabs(v); }}};
            for (const auto& f : fns)
                if (name == f.name) {
                    skip();
                    // The parenthesis is only checked here and consumed by primary, which reads
                    // exactly the bracketed argument. So sin(x)^2 squares the sine, and "sin x" is
                    // refused.
                    if (*s_ != '(') return nullptr;
                    node_p a = primary();
                    if (!a) return nullptr;
                    return std::make_unique<fn_node>(f.f, std::move(a));
                }
            return nullptr;
        }
        return nullptr;
    }
    const char* s_;
};

class expression_law : public law {
public:
    expression_law(node_p root, std::string text) : root_(std::move(root)), text_(std::move(text)) {}
    void evaluate(double x, double* out) const override { out[0] = root_->eval(x); }
    // Constancy is judged from the tree, not from values: 2*pi is constant, x-x is not. Any
    // argument would do for the evaluation, since no node below reads it.
    bool is_constant(double* value) const override {
        if (!root_->constant()) return false;
        if (value) *value = root_->eval(0.0);
        return true;
    }
    std::string string() const override { return text_; }

private:
    node_p root_;
    std::string text_;
};

}  // namespace

outcome api_str_to_law(const char* text, law** law_out, law** data, int num_data, AcisOptions* ao) {
    (void)data;
    (void)num_data;
    (void)ao;
    // The output is cleared first, so after a failure the caller finds null and not a stale
    // pointer.
    if (law_out) *law_out = nullptr;
    law* made = nullptr;
    API_NOP_BEGIN
        if (!text || !law_out) sys_error(kernel_err::BAD_ARGUMENT);
        node_p root = parser(text).parse();
        // Bad syntax is reported without a position. Text that parses but cannot be evaluated,
        // such as 1/0, still yields a law.
        if (!root) sys_error(kernel_err::BAD_ARGUMENT);
        made = new expression_law(std::move(root), text);
    API_NOP_END
    if (result.ok()) *law_out = made;
    else if (made) made->remove();
    return result;
}
