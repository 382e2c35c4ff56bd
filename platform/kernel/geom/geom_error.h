// The exception thrown by the geometry layer when an evaluation, inversion or construction
// cannot be done (bad input, an Open CASCADE failure). Kernel API brackets catch it like any
// std::exception and turn it into a failed outcome.
#pragma once

#include <stdexcept>
#include <string>

class geom_error : public std::runtime_error {
public:
    // Codes: 1 bad input (degenerate data), 2 evaluation failed, 3 inversion/projection failed,
    // 4 construction failed, 5 not defined for this geometry.
    enum code_t { bad_input = 1, eval_failed = 2, inversion_failed = 3, construction_failed = 4,
                  not_defined = 5 };
    geom_error(code_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
    code_t code() const { return code_; }

private:
    code_t code_;
};
