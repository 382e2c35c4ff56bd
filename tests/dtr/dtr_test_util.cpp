/*
 * Runs a callable and turns its failure into text.
 */
#include "dtr_test_util.h"

#include "mut/impl/mut_MesException.h"

std::string MesReason(const std::function<void()>& call) {
    try {
        // Exceptions of other types propagate to the caller.
        call();
    } catch (const mut_MesException& e) {
        return e.Reason().c_str();
    }
    return "<none>";
}
