#include "aci/impl/aci_CallFrame.h"

#include <new>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_error.h"

aci_CallDepth::aci_CallDepth(bool hooks) : m_hooks(hooks) {
    cax_EnterApi();
    if (m_hooks && cax_GetApiDepth() == 1) aci_RunPreCallHook();
}

aci_CallDepth::~aci_CallDepth() {
    cax_LeaveApi();
    if (m_hooks && cax_GetApiDepth() == 0) aci_RunPostCallHook();
}

aci_CallFrame::aci_CallFrame(Hooks hooks) : m_depth(hooks == WithHooks), m_span(&aci_GetAcisApiVersion()) {}

aci_CallFrame::~aci_CallFrame() = default;

aci_KernelBracket::aci_KernelBracket(Kind kind) : m_depth(true), m_kind(kind), m_result(0) {
    if (m_kind == Modify)
        aci_EnterModifyBracket();
    else
        aci_EnterQueryBracket();
}

aci_KernelBracket::~aci_KernelBracket() {
    if (m_open) {
        // Only reached when the bracket is left without Run finishing its own closing.
        outcome failed(kernel_err::API_FAILED);
        api_bb_end(failed, m_kind == Modify ? TRUE : FALSE, !m_savedLogging);
        set_logging(m_savedLogging);
        get_error_mark() = m_savedMark;
        error_end();
        m_open = false;
    }
    m_result = outcome(m_result.error_number());   // releases the error info
    if (m_kind == Modify)
        aci_LeaveModifyBracket();
    else
        aci_LeaveQueryBracket();
    // m_depth lowers the call depth and runs the post-call hook.
}

void aci_KernelBracket::Begin() {
    set_global_error_info(nullptr);
    m_result = outcome(0);
    m_caught = false;
    m_savedLogging = logging_opt_on();
    if (m_kind == Modify) {
        api_bb_begin(TRUE);
    } else {
        set_logging(TRUE);
        api_bb_begin(FALSE);
    }
    error_begin();
    m_savedMark = get_error_mark();
    get_error_mark().word[0] = 1;   // armed
    m_open = true;
}

bool aci_KernelBracket::TakeKernelError() {
    try {
        throw;
    } catch (const acis_exception& e) {
        m_result = outcome(e.error_number(), e.get_error_info());
    } catch (const geom_error&) {
        m_result = kernel_api_bracket::outcome_of_current_exception();
    } catch (const std::bad_alloc&) {
        m_result = outcome(kernel_err::NO_MEMORY);
    } catch (...) {
        return false;
    }
    m_caught = true;
    return true;
}

void aci_KernelBracket::Abandon() {
    if (!m_open) return;
    outcome failed(kernel_err::API_FAILED);
    api_bb_end(failed, m_kind == Modify ? TRUE : FALSE, !m_savedLogging);
    set_logging(m_savedLogging);
    get_error_mark() = m_savedMark;
    error_end();
    m_open = false;
}

void aci_KernelBracket::End() {
    if (!m_open) return;
    m_open = false;
    api_bb_end(m_result, m_kind == Modify ? TRUE : FALSE, !m_savedLogging);
    set_logging(m_savedLogging);
    get_error_mark() = m_savedMark;
    error_end();
    if (acis_interrupted()) {
        const err_mess_type number = m_caught && !m_result.ok() ? m_result.error_number() : kernel_err::INTERRUPT;
        sys_error(number, m_caught ? m_result.get_error_info() : nullptr);
    }
}
