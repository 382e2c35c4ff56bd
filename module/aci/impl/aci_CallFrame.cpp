/*
 * Runs kernel work between matched opening and closing steps: call depth and hooks, version span,
 * bulletin board and error mark. A bracket opens its board and arms the error mark, runs the body,
 * turns kernel exceptions into its result, then closes everything in reverse order. The board
 * holds a pointer to the bracket's result, so that result must be final before the board ends.
 */
#include "aci/impl/aci_CallFrame.h"

#include <new>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_error.h"
#include "app/aio/aio_Streams.h"

aci_CallDepth::aci_CallDepth(bool hooks, bool active) : m_hooks(hooks), m_active(active) {
    if (!m_active) return;
    cax_EnterApi();
    // Tested after the depth was raised, so only the outermost call sees 1 and runs the hook; a
    // nested one sees 2.
    if (m_hooks && cax_GetApiDepth() == 1) aci_RunPreCallHook();
}

aci_CallDepth::~aci_CallDepth() {
    if (!m_active) return;
    cax_LeaveApi();
    if (m_hooks && cax_GetApiDepth() == 0) aci_RunPostCallHook();
}

aci_CallFrame::aci_CallFrame(Hooks hooks) : m_depth(hooks == WithHooks), m_span(&aci_GetAcisApiVersion()) {}

aci_CallFrame::~aci_CallFrame() = default;

// ---------------------------------------------------------------------------------------------
aci_ErrorInfoHolder::~aci_ErrorInfoHolder() { aci_OutcomeSetErrorInfo(*this, nullptr); }

error_info* aci_OutcomeSetErrorInfo(aci_ErrorInfoHolder& holder, error_info* info, const char*, int) {
    // Setting the pointer already held changes no count, so a repeated call neither leaks a
    // reference nor drops the last one.
    if (info != holder.info) {
        if (holder.info) holder.info->remove();
        holder.info = info;
        if (info) info->add();
    }
    return holder.info;
}

void aci_BulletinBoardScope::Begin(const outcome* result, int type) {
    m_type = type;
    m_result = result;
    m_savedLogging = logging_opt_on();
    if (m_type != 0) set_logging(TRUE);
    // Our kernel rolls back every board opened as not normal, whatever its end says; the logged
    // inner bracket keeps its good work, so its board is opened as a normal one.
    api_bb_begin(m_type == 1 ? FALSE : TRUE);
    m_open = true;
}

void aci_BulletinBoardScope::End() {
    if (!m_open) return;
    // Cleared first, so a second End does nothing. A board begun without a result is ended with
    // the failed outcome.
    m_open = false;
    static const outcome failed(kernel_err::API_FAILED);
    api_bb_end(m_result ? *m_result : failed, m_type != 1 ? TRUE : FALSE, !m_savedLogging);
    set_logging(m_savedLogging);
}

// ---------------------------------------------------------------------------------------------
namespace {
bool IsInner(aci_KernelBracket::Kind kind, aci_KernelBracket::Level level) {
    return level == aci_KernelBracket::Inner || kind == aci_KernelBracket::Logged;
}
bool IsModify(aci_KernelBracket::Kind kind) {
    return kind == aci_KernelBracket::Modify || kind == aci_KernelBracket::ModifyNoUpdate;
}
}  // namespace

aci_KernelBracket::aci_KernelBracket(Kind kind, Level level)
    : m_depth(true, !IsInner(kind, level)),
      m_kind(kind),
      m_level(IsInner(kind, level) ? Inner : Outer),
      m_result(0) {
    if (m_level == Inner) return;
    if (IsModify(m_kind))
        aci_EnterModifyBracket();
    else
        aci_EnterQueryBracket();
}

aci_KernelBracket::~aci_KernelBracket() {
    if (m_open) {
        // Only reached when the bracket is left without Run finishing its own closing.
        Close(outcome(kernel_err::API_FAILED));
    }
    m_result = outcome(m_result.error_number());   // releases the error info
    aci_OutcomeSetErrorInfo(m_errorInfo, nullptr);
    if (m_level == Outer) {
        if (IsModify(m_kind))
            aci_LeaveModifyBracket();
        else
            aci_LeaveQueryBracket();
    }
    // m_depth lowers the call depth and runs the post-call hook.
}

void aci_KernelBracket::Begin() {
    set_global_error_info(nullptr);
    m_result = outcome(0);
    m_caught = false;
    aci_OutcomeSetErrorInfo(m_errorInfo, nullptr);
    // Board types: 0 for both modifying kinds, 1 for Query, 2 for Logged.
    m_board.Begin(&m_result, IsModify(m_kind) ? 0 : (m_kind == Query ? 1 : 2));
    error_begin();
    // Saved after error_begin, and therefore put back before error_end in Close.
    m_savedMark = get_error_mark();
    get_error_mark().word[0] = 1;   // armed
    m_open = true;
}

void aci_KernelBracket::Close(const outcome& result) {
    if (!m_open) return;
    m_open = false;
    // Stored before the board ends, because the board reads m_result through its pointer to choose
    // between keeping and rolling back.
    if (&result != &m_result) m_result = result;   // an abandoned bracket closes as failed
    m_board.End();
    get_error_mark() = m_savedMark;
    error_end();
}

bool aci_KernelBracket::TakeKernelError() {
    try {
        // Rethrows the exception being handled to sort it by type, so this may only be called from
        // inside a catch block. A false answer makes Run abandon the bracket and pass the
        // exception on.
        throw;
    } catch (const acis_exception& e) {
        error_info* info = aci_OutcomeSetErrorInfo(m_errorInfo, e.get_error_info(), __FILE__, __LINE__);
        m_result = outcome(e.error_number(), info);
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

void aci_KernelBracket::Abandon() { Close(outcome(kernel_err::API_FAILED)); }

void aci_KernelBracket::End() {
    if (!m_open) return;
    Close(m_result);
    // Raised only after the board and error mark are closed, so nothing stays open when the
    // exception leaves Run. A failed result from a caught error keeps its own number; otherwise
    // INTERRUPT is used, even when the body's work was good.
    if (acis_interrupted()) {
        const err_mess_type number = m_caught && !m_result.ok() ? m_result.error_number() : kernel_err::INTERRUPT;
        sys_error(number, m_caught ? m_result.get_error_info() : nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
void aci_RaiseApiError() { sys_error(spaacis_api_errmod.message_code(0)); }

void aci_ReportApiFailure(const char* operation, const outcome& result) {
    if (result.ok() || aci_GetDebugFlag() != 2) return;
    aio_cout << "ERROR*** - " << (operation ? operation : "") << " API FAILED" << '\n';
    aio_cout.flush();
}
