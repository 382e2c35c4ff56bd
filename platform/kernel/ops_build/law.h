#pragma once
// Laws: reference-counted functions of one parameter that operations take for distances, twist
// angles and tangent directions. A law has an output dimension (1 for scalars, 3 for vectors)
// and may be limited to a domain. Each holder of a law owns one reference: add() takes one,
// remove() gives one back and frees the law at zero.
//
//   constant_law   a fixed value
//   vector_law     three scalar laws as the components of a vector
//   domain_law     another law limited to an interval (evaluation outside it is an error)
//   expression_law the law of a text (api_str_to_law): numbers, the parameter X (or T),
//                  + - * / ^, parentheses and sin cos tan sqrt exp ln abs, the constant pi

#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_base.h"
#include "kernel/geom/spa_values.h"

class AcisOptions;

class law {
public:
    law();
    law(const law&) = delete;
    law& operator=(const law&) = delete;

    void add() { ++refs_; }
    // Gives back one reference; the law is freed when none is left.
    void remove();
    int use_count() const { return refs_; }

    // Number of values per evaluation (1 or 3).
    virtual int return_size() const { return 1; }
    // Values at x into out (return_size() of them). Raises a kernel error outside the domain.
    virtual void evaluate(double x, double* out) const = 0;
    double eval(double x) const;                 // scalar laws (first value of others)
    SPAvector evaluateV(double x) const;         // vector laws
    // True when the law gives the same value everywhere; then value is that first value.
    virtual bool is_constant(double* value = nullptr) const { (void)value; return false; }
    virtual std::string string() const = 0;

protected:
    virtual ~law();

private:
    int refs_ = 1;
};

class constant_law : public law {
public:
    explicit constant_law(double v) : v_(v) {}
    void evaluate(double, double* out) const override { out[0] = v_; }
    bool is_constant(double* value) const override {
        if (value) *value = v_;
        return true;
    }
    std::string string() const override;

private:
    double v_;
};

class vector_law : public law {
public:
    // Takes a reference to each component law.
    vector_law(law* x, law* y, law* z);
    int return_size() const override { return 3; }
    void evaluate(double x, double* out) const override;
    std::string string() const override;

private:
    ~vector_law() override;
    law* c_[3];
};

class domain_law : public law {
public:
    // Takes a reference to the law.
    domain_law(law* inner, const SPAinterval& domain);
    int return_size() const override { return inner_->return_size(); }
    void evaluate(double x, double* out) const override;
    bool is_constant(double* value) const override { return inner_->is_constant(value); }
    std::string string() const override;
    const SPAinterval& domain() const { return domain_; }

private:
    ~domain_law() override;
    law* inner_;
    SPAinterval domain_;
};

// The law of a text (see above). Syntax errors fail with kernel_err::BAD_ARGUMENT and give no
// law. The caller owns the one reference of the result.
outcome api_str_to_law(const char* text, law** law_out, law** data = nullptr, int num_data = 0,
                       AcisOptions* ao = nullptr);
