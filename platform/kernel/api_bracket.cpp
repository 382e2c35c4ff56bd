/*
 * Opens a bulletin board and an error scope on construction and ends both once: in close() with
 * the caller's outcome, or in the destructor with a failed one when close() was not reached. The
 * logging state and the error mark are saved on entry and put back on both ways out.
 */
#include "kernel/api_bracket.h"

#include "kernel/geom/geom_error.h"

kernel_api_bracket::kernel_api_bracket(kind_t kind)
    : kind_(kind), saved_logging_(logging_opt_on()), saved_version_(GET_ALGORITHMIC_VERSION()) {
    set_global_error_info(nullptr);
    if (kind_ == query) set_logging(TRUE);
    api_bb_begin(kind_ == modify ? TRUE : FALSE);
    error_begin();
    saved_mark_ = get_error_mark();
    get_error_mark().word[0] = 1;
}

kernel_api_bracket::~kernel_api_bracket() {
    if (closed_) return;
    outcome failed(kernel_err::API_FAILED);
    api_bb_end(failed, kind_ == modify ? TRUE : FALSE, !saved_logging_);
    set_logging(saved_logging_);
    get_error_mark() = saved_mark_;
    error_end();
}

void kernel_api_bracket::close(outcome& result) {
    // Set before the board is ended, so that an exception leaving this function does not make the
    // destructor end it a second time.
    closed_ = true;
    api_bb_end(result, kind_ == modify ? TRUE : FALSE, !saved_logging_);
    set_logging(saved_logging_);
    get_error_mark() = saved_mark_;
    error_end();
    // Stays last, since raising the error leaves the function: the board, logging and error mark
    // must be settled by then.
    if (acis_interrupted()) sys_error(result.ok() ? kernel_err::INTERRUPT : result.error_number(),
                                      result.get_error_info());
}

outcome kernel_api_bracket::outcome_of_current_exception() {
    try {
        throw;
    } catch (const acis_exception& e) {
        return outcome(e.error_number(), e.get_error_info());
    } catch (const geom_error& e) {
        error_info* info = new error_info(kernel_err::DEGENERATE, e.what());
        outcome o(kernel_err::DEGENERATE, info);
        return o;
    } catch (const std::bad_alloc&) {
        return outcome(kernel_err::NO_MEMORY);
    } catch (const std::exception& e) {
        error_info* info = new error_info(kernel_err::API_FAILED, e.what());
        return outcome(kernel_err::API_FAILED, info);
    }
}
