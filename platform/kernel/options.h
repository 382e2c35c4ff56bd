#pragma once
// Named kernel options with typed values and defaults. find_option gives the option_header of a
// name (null when the kernel has no such option); values can be set, or pushed and popped to
// change them for a while.

#include <string>
#include <vector>

#include "kernel/kernel_base.h"

enum option_type { int_option, double_option, string_option, logical_option };

class option_header {
public:
    option_header(const char* name, int default_value);
    option_header(const char* name, double default_value);
    option_header(const char* name, const char* default_value);

    const char* name() const { return name_.c_str(); }
    option_type type() const { return type_; }

    int count() const;            // int or logical value
    double value() const;         // double value (ints convert)
    const char* string() const;   // string value
    logical on() const { return count() != 0; }

    void set(int v);
    void set(double v);
    void set(const char* v);
    void push(int v);
    void push(double v);
    void push(const char* v);
    void pop();                   // back to the value before the last push (no-op when none)
    void reset();                 // back to the default, pushed values dropped
    int push_depth() const { return static_cast<int>(stack_.size()); }

private:
    struct value_t {
        int i = 0;
        double d = 0.0;
        std::string s;
    };
    std::string name_;
    option_type type_;
    value_t default_;
    value_t current_;
    std::vector<value_t> stack_;
};

// The option of that name, or null.
option_header* find_option(const char* name);
// Every option back to its default.
void reset_options();

outcome api_set_int_option(const char* name, int value);
outcome api_set_dbl_option(const char* name, double value);
outcome api_set_str_option(const char* name, const char* value);
