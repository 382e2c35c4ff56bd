/*
 * Provides the steps of a bracket around kernel calls: Init opens it, InitTry and FinalizeTry run
 * around the guarded work, Catch records a failure, and Finalize closes it. Init hands the caller
 * three objects (error mark, bulletin board record, outcome) that Finalize must get back to
 * restore the state and free them. API depth is shared by nested brackets, so the hooks run only
 * at the outermost one.
 */
#include "aci/impl/aci_ApiBeginEnd.h"

#include <new>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/aio/aio_Streams.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_base.h"
#include "kernel/kernel_start.h"

struct aci_ErrorMarkRecord : public ACIS_OBJECT {
    error_save saved;
    bool active = false;
};

struct aci_BBRecord : public ACIS_OBJECT {
    outcome* result = nullptr;   // the result the board belongs to
    logical savedLogging = FALSE;
};

namespace {

outcome* NewOutcome() {
    // Built in kernel memory by placement new, so it must be released through DeleteOutcome, which
    // pairs the destructor with kernel_free.
    void* block = kernel_alloc(sizeof(outcome));
    return new (block) outcome(0);
}

void DeleteOutcome(outcome* o) {
    if (!o) return;
    o->~outcome();
    kernel_free(o);
}

}  // namespace

int cax_ApiBeginEnd_Init(aci_ErrorMarkRecord** mark, aci_BBRecord** bb, outcome** result) {
    // Refused before any state changes, so no Finalize is owed.
    if (!mark || !bb || !result) return 1;
    cax_EnterApi();
    if (cax_GetApiDepth() == 1) aci_RunPreCallHook();
    aci_EnterModifyBracket();

    set_global_error_info(nullptr);
    outcome* res = NewOutcome();
    aci_BBRecord* board = new aci_BBRecord;
    board->result = res;
    // Read before the board opens, so Finalize can put back the caller's logging setting.
    board->savedLogging = logging_opt_on();
    api_bb_begin(TRUE);

    aci_ErrorMarkRecord* m = new aci_ErrorMarkRecord;
    error_begin();
    // The copy must precede the write to word[0] below; Finalize restores this saved mark.
    m->saved = get_error_mark();
    m->active = true;
    get_error_mark().word[0] = 1;

    *mark = m;
    *bb = board;
    *result = res;
    return 0;
}

int cax_ApiBeginEnd_InitTry() {
    aci_CallFrame frame;
    ACISExceptionCheck("API");
    return 0;
}

int cax_ApiBeginEnd_FinalizeTry(int errorNumber, int commit) {
    aci_CallFrame frame;
    // The update is made only when the work ended without error and the caller asked to commit.
    if (errorNumber == 0 && commit == 1) update_from_bb();
    return 0;
}

int cax_ApiBeginEnd_Catch(int* failed, outcome* result) {
    aci_CallFrame frame;
    if (failed) *failed = 1;
    // Overwrites the caller's outcome in place; the board record points to the same object, so
    // Finalize ends the board with this failure.
    if (result) *result = outcome(spaacis_api_errmod.message_code(0));
    if (aci_GetDebugFlag() == 2) {
        aio_cout << "Caught exception in gml WPJ_BEGIN_END" << "\n";
        aio_cout.flush();
    }
    return 0;
}

int cax_ApiBeginEnd_Finalize(aci_ErrorMarkRecord** mark, aci_BBRecord** bb, outcome** result) {
    aci_ErrorMarkRecord* m = mark ? *mark : nullptr;
    aci_BBRecord* board = bb ? *bb : nullptr;
    outcome* res = result ? *result : nullptr;
    // Finalize nulls the caller's pointers, so a second call finds nothing open and does not lower
    // the API depth again.
    const bool opened = m || board || res;

    if (board) {
        const outcome& boardResult = board->result ? *board->result : outcome(kernel_err::API_FAILED);
        api_bb_end(boardResult, TRUE, !board->savedLogging);
        set_logging(board->savedLogging);
        delete board;
    }
    if (m) {
        if (m->active) {
            get_error_mark() = m->saved;
            error_end();
        }
        delete m;
    }
    // Freed after the board has ended, because board->result refers to this outcome.
    DeleteOutcome(res);
    if (mark) *mark = nullptr;
    if (bb) *bb = nullptr;
    if (result) *result = nullptr;

    if (opened) {
        aci_LeaveModifyBracket();
        cax_LeaveApi();
        if (cax_GetApiDepth() == 0) aci_RunPostCallHook();
    }
    return 0;
}
