#pragma once
// The shapes in which the flat interface and the kernel layer's own routines run kernel work.
//
//  * aci_CallFrame: raises the call depth, runs the pre-call hook when the depth becomes 1, opens
//    a kernel version span on the interface state's version; on leaving it closes the span,
//    lowers the depth and runs the post-call hook when the depth returns to 0. The form without
//    hooks does the same but never runs a hook.
//  * aci_KernelBracket: the modifying bracket (a normal bulletin board, kept when the result is
//    good, rolled back when it failed) or the read-only bracket (always rolled back). Run()
//    does the kernel work: the body receives the bracket's result, assigns the outcomes of its
//    kernel calls to it and records what it wants recorded; a kernel error raised inside becomes
//    the failed result. A kernel interrupt is raised again after the board was closed.
//  * aci_DirectAccess: only counts a direct read of kernel attributes.
//
// The bracket comes in these variants (kind x level):
//   Modify          API bracket: kept when good, then update_from_bb; ACISExceptionCheck
//   ModifyNoUpdate  the same without update_from_bb
//   Query           read-only: logging forced on, the board is always rolled back
//   Logged          the logged inner bracket: logging forced on, kept when good (always inner)
// An Outer bracket raises the call depth (hooks at depth 1 and 0) and its bracket counter; an
// Inner bracket, for routines that only run inside another bracket, does neither.
//
// Every shape lowers its depths and runs the post-call hook also when an exception leaves it
// (an interrupt raised again or any other exception of the body), so the depths always return
// to their earlier values and floating-point exceptions are never left switched off. An
// exception that is not a kernel error rolls the open bulletin board back and travels on.
//
//     int cax_Something(cax_BODY* body) {
//         aci_KernelBracket bracket(aci_KernelBracket::Modify);
//         bracket.Run([&](outcome& result) {
//             result = api_do_something(Acis(body));
//             if (!result.ok()) aci_StoreAcisError(result.error_number());
//         });
//         return bracket.Status();
//     }
//
// Kernel headers are included: this header is for the kernel-interface modules only. Other
// modules use the split bracket of aci_ApiBeginEnd.h.

#include <utility>

#include "aci/impl/aci_InterfaceState.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_base.h"

// Call depth and hooks (steps shared by every shape). An inactive depth does nothing.
class aci_CallDepth {
public:
    explicit aci_CallDepth(bool hooks = true, bool active = true);
    ~aci_CallDepth();
    aci_CallDepth(const aci_CallDepth&) = delete;
    aci_CallDepth& operator=(const aci_CallDepth&) = delete;

private:
    bool m_hooks;
    bool m_active;
};

// Holder of one counted reference to the kernel's error information.
struct aci_ErrorInfoHolder {
    error_info* info = nullptr;
    aci_ErrorInfoHolder() = default;
    ~aci_ErrorInfoHolder();
    aci_ErrorInfoHolder(const aci_ErrorInfoHolder&) = delete;
    aci_ErrorInfoHolder& operator=(const aci_ErrorInfoHolder&) = delete;
};

// Makes the holder hold `info`: when it differs from the held one, releases the held reference,
// stores the new pointer and adds a reference to it (when not null). Returns the held pointer.
// File and line are accepted for the callers' convenience and not used.
error_info* aci_OutcomeSetErrorInfo(aci_ErrorInfoHolder& holder, error_info* info, const char* file = nullptr,
                                    int line = 0);

// The bulletin board of a bracket. Type 0 (API bracket): api_bb_begin(TRUE) ... api_bb_end(r,
// TRUE); type 1 (query bracket): logging forced on, api_bb_begin(FALSE) ... api_bb_end(r, FALSE);
// type 2 (logged inner bracket): logging forced on, the board kept when good, api_bb_end(r, TRUE).
// End passes the negation of the logging state saved at Begin and then restores that state.
class aci_BulletinBoardScope {
public:
    void Begin(const outcome* result, int type);
    void End();
    int Type() const { return m_type; }
    bool Open() const { return m_open; }

private:
    int m_type = 0;
    const outcome* m_result = nullptr;
    logical m_savedLogging = FALSE;
    bool m_open = false;
};

class aci_CallFrame {
public:
    enum Hooks { WithHooks, WithoutHooks };
    explicit aci_CallFrame(Hooks hooks = WithHooks);
    ~aci_CallFrame();
    aci_CallFrame(const aci_CallFrame&) = delete;
    aci_CallFrame& operator=(const aci_CallFrame&) = delete;

private:
    aci_CallDepth m_depth;       // constructed first, destroyed last
    acis_version_span m_span;
};

class aci_KernelBracket {
public:
    enum Kind { Modify, ModifyNoUpdate, Query, Logged };
    enum Level { Outer, Inner };

    explicit aci_KernelBracket(Kind kind, Level level = Outer);
    ~aci_KernelBracket();
    aci_KernelBracket(const aci_KernelBracket&) = delete;
    aci_KernelBracket& operator=(const aci_KernelBracket&) = delete;

    // Runs the body (callable with an outcome&) inside the bracket; once per bracket.
    template <class F>
    const outcome& Run(F&& body) {
        Begin();
        try {
            if (m_kind == Modify || m_kind == ModifyNoUpdate) ACISExceptionCheck("API");
            {
                acis_version_span span(&aci_GetAcisApiVersion());
                std::forward<F>(body)(m_result);
            }
            if (m_kind == Modify && m_result.ok()) update_from_bb();
        } catch (...) {
            if (!TakeKernelError()) {
                Abandon();
                throw;
            }
        }
        End();
        return m_result;
    }

    Kind kind() const { return m_kind; }
    Level level() const { return m_level; }
    const outcome& Result() const { return m_result; }
    outcome& Result() { return m_result; }
    bool Failed() const { return !m_result.ok(); }
    // True when a kernel error was raised inside the body (the result then carries it).
    bool CaughtKernelError() const { return m_caught; }
    // 0 when the result is good, 1 when it failed.
    int Status() const { return m_result.ok() ? 0 : 1; }

private:
    void Begin();              // bulletin board, error mark
    bool TakeKernelError();    // inside a handler: a kernel error becomes the result
    void Abandon();            // inside a handler of a foreign exception: roll back and close
    void End();                // close the board; raise an interrupt again

    void Close(const outcome& result);   // board and error mark

    aci_CallDepth m_depth;
    Kind m_kind;
    Level m_level;
    outcome m_result;
    bool m_open = false;
    bool m_caught = false;
    aci_ErrorInfoHolder m_errorInfo;
    aci_BulletinBoardScope m_board;
    error_save m_savedMark;
};

class aci_DirectAccess {
public:
    aci_DirectAccess() { aci_EnterDirectAccess(); }
    ~aci_DirectAccess() { aci_LeaveDirectAccess(); }
    aci_DirectAccess(const aci_DirectAccess&) = delete;
    aci_DirectAccess& operator=(const aci_DirectAccess&) = delete;
};

// --- one-line forms
template <class F>
decltype(auto) aci_InCallFrame(F&& body) {
    aci_CallFrame frame;
    return std::forward<F>(body)();
}

template <class F>
decltype(auto) aci_InCallFrameNoHooks(F&& body) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    return std::forward<F>(body)();
}

template <class F>
outcome aci_InModifyBracket(F&& body) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    return bracket.Run(std::forward<F>(body));
}

template <class F>
outcome aci_InQueryBracket(F&& body) {
    aci_KernelBracket bracket(aci_KernelBracket::Query);
    return bracket.Run(std::forward<F>(body));
}

template <class F>
outcome aci_InModifyBracketNoUpdate(F&& body) {
    aci_KernelBracket bracket(aci_KernelBracket::ModifyNoUpdate);
    return bracket.Run(std::forward<F>(body));
}

// Inner brackets: for routines that only run inside another bracket (no depth, no hooks, no
// bracket counter).
template <class F>
outcome aci_InInnerModifyBracket(F&& body, bool update = false) {
    aci_KernelBracket bracket(update ? aci_KernelBracket::Modify : aci_KernelBracket::ModifyNoUpdate,
                              aci_KernelBracket::Inner);
    return bracket.Run(std::forward<F>(body));
}

template <class F>
outcome aci_InInnerQueryBracket(F&& body) {
    aci_KernelBracket bracket(aci_KernelBracket::Query, aci_KernelBracket::Inner);
    return bracket.Run(std::forward<F>(body));
}

template <class F>
outcome aci_InLoggedInnerBracket(F&& body) {
    aci_KernelBracket bracket(aci_KernelBracket::Logged, aci_KernelBracket::Inner);
    return bracket.Run(std::forward<F>(body));
}

// Abandons the operation running in the innermost bracket: raises the kernel's generic API
// error (message 0 of the API message module), which the bracket turns into its failed result.
[[noreturn]] void aci_RaiseApiError();

// The failure report of an operation: when the result failed and the debug level is exactly 2,
// prints "ERROR*** - <operation> API FAILED" and a newline on the console stream and flushes it.
// Called after the operation's frame was left; stores nothing in the current error.
void aci_ReportApiFailure(const char* operation, const outcome& result);
