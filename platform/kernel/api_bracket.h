#pragma once
// The API bracket of the kernel: a bulletin board around a piece of kernel work. A kernel error
// raised inside (sys_error, a geometry failure, running out of memory) becomes the failed
// outcome `result`; a failed result rolls the board back, so the model is left as it was. An
// interrupt is raised again after the board has been closed.
//
//     outcome api_do_something(...) {
//         API_BEGIN
//             ... result = other_api(...); ... sys_error(...) ...
//         API_END
//         return result;
//     }
//
// API_NOP_BEGIN / API_NOP_END: the same for queries: the board is always rolled back.
// API_SYS_BEGIN / API_SYS_END: an API bracket that does not call update_from_bb.

#include <exception>
#include <new>

#include "kernel/delta_state.h"
#include "kernel/kernel_base.h"

class kernel_api_bracket {
public:
    enum kind_t { modify = 0, query = 1 };
    explicit kernel_api_bracket(kind_t kind);
    ~kernel_api_bracket();   // rolls back when close() was not reached (a foreign exception)
    kernel_api_bracket(const kernel_api_bracket&) = delete;
    kernel_api_bracket& operator=(const kernel_api_bracket&) = delete;

    // Ends the bracket with the result; raises an interrupt again.
    void close(outcome& result);
    kind_t kind() const { return kind_; }

    // Turns the exception being handled into an outcome (kernel error, geometry error, memory).
    static outcome outcome_of_current_exception();

private:
    kind_t kind_;
    bool closed_ = false;
    logical saved_logging_;
    error_save saved_mark_;
    AcisVersion saved_version_;
};

#define API_BEGIN_KIND(KIND)                                   \
    outcome result(0);                                         \
    {                                                          \
        kernel_api_bracket api_bracket_(KIND);                 \
        try {

#define API_END_KIND(UPDATE)                                   \
            if ((UPDATE) && result.ok()) update_from_bb();     \
        } catch (...) {                                        \
            result = kernel_api_bracket::outcome_of_current_exception(); \
        }                                                      \
        api_bracket_.close(result);                            \
    }

#define API_BEGIN API_BEGIN_KIND(kernel_api_bracket::modify) ACISExceptionCheck("API");
#define API_END API_END_KIND(true)
#define API_SYS_BEGIN API_BEGIN
#define API_SYS_END API_END_KIND(false)
#define API_NOP_BEGIN API_BEGIN_KIND(kernel_api_bracket::query)
#define API_NOP_END API_END_KIND(false)

// Raises the generic API error (message 0 of the API module) when the outcome failed.
inline void check_outcome(const outcome& o) {
    if (!o.ok()) sys_error(o.error_number(), o.get_error_info());
}
