#include "kernel/options.h"

#include <cstring>
#include <memory>

option_header::option_header(const char* name, int default_value) : name_(name), type_(int_option) {
    default_.i = default_value;
    default_.d = default_value;
    current_ = default_;
}

option_header::option_header(const char* name, double default_value) : name_(name), type_(double_option) {
    default_.d = default_value;
    default_.i = static_cast<int>(default_value);
    current_ = default_;
}

option_header::option_header(const char* name, const char* default_value) : name_(name), type_(string_option) {
    default_.s = default_value ? default_value : "";
    current_ = default_;
}

int option_header::count() const { return type_ == double_option ? static_cast<int>(current_.d) : current_.i; }
double option_header::value() const { return type_ == double_option ? current_.d : current_.i; }
const char* option_header::string() const { return current_.s.c_str(); }

void option_header::set(int v) {
    current_.i = v;
    current_.d = v;
}

void option_header::set(double v) {
    current_.d = v;
    current_.i = static_cast<int>(v);
}

void option_header::set(const char* v) { current_.s = v ? v : ""; }

void option_header::push(int v) {
    stack_.push_back(current_);
    set(v);
}

void option_header::push(double v) {
    stack_.push_back(current_);
    set(v);
}

void option_header::push(const char* v) {
    stack_.push_back(current_);
    set(v);
}

void option_header::pop() {
    if (stack_.empty()) return;
    current_ = stack_.back();
    stack_.pop_back();
}

void option_header::reset() {
    stack_.clear();
    current_ = default_;
}

namespace {
std::vector<std::unique_ptr<option_header>>& table() {
    static std::vector<std::unique_ptr<option_header>> t = [] {
        std::vector<std::unique_ptr<option_header>> v;
        auto add_i = [&](const char* n, int d) { v.push_back(std::make_unique<option_header>(n, d)); };
        auto add_s = [&](const char* n, const char* d) { v.push_back(std::make_unique<option_header>(n, d)); };
        // Save files.
        add_i("binary_format", 0);
        add_i("binary_read_format", -1);
        add_i("save_entity_count", 0);
        add_i("save_box", 1);
        add_i("sequence_save_files", 1);
        add_i("seq", 1);
        add_i("test_share", 0);
        // Roll-back and memory.
        add_i("backup_lazy_data", 0);
        add_i("logging", 1);
        add_s("mmgrfile", "");
        // Modelling.
        add_i("merge", 1);
        add_i("merge_spline_vertex", 0);
        add_i("ct_validity_check", 1);
        add_i("check_level", 20);
        add_i("check_output", 1);
        // A regular Boolean whose result has faults its operands did not have fails and rolls
        // back; 0 returns such results (the check then costs nothing).
        add_i("bool_check_result", 1);
        // Diagnostics: a non-zero value makes every whole-body check fail with that error number,
        // so that the handling of bodies too broken to check can be exercised.
        add_i("check_raise_error", 0);
        // Diagnostics: a non-zero value is raised as a warning by every skinning or lofting
        // build, so that the handling of the kernel's loft warnings can be exercised.
        add_i("skin_raise_warning", 0);
        add_i("hh_skip_gen_spline_solver", 0);
        add_i("annotation", 0);
        add_i("careful", 0);
        return v;
    }();
    return t;
}
}  // namespace

option_header* find_option(const char* name) {
    if (!name) return nullptr;
    for (auto& o : table())
        if (std::strcmp(o->name(), name) == 0) return o.get();
    return nullptr;
}

void reset_options() {
    for (auto& o : table()) o->reset();
}

outcome api_set_int_option(const char* name, int value) {
    option_header* o = find_option(name);
    if (!o || o->type() == string_option) return outcome(kernel_err::BAD_OPTION);
    o->set(value);
    return outcome(0);
}

outcome api_set_dbl_option(const char* name, double value) {
    option_header* o = find_option(name);
    if (!o || o->type() == string_option) return outcome(kernel_err::BAD_OPTION);
    o->set(value);
    return outcome(0);
}

outcome api_set_str_option(const char* name, const char* value) {
    option_header* o = find_option(name);
    if (!o || o->type() != string_option) return outcome(kernel_err::BAD_OPTION);
    o->set(value);
    return outcome(0);
}
