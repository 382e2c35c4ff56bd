#pragma once
// The shared steps of the body operations, used inside the call frame and brackets of
// aci_CallFrame.h:
//
//  * aci_FailStep: a step that cannot go on records its message as the current error and
//    abandons the innermost bracket with the kernel's generic API error; the bracket ends as
//    failed and the kernel undoes what the bracket changed.
//  * aci_PollInterrupt: between steps of a long operation, asks the application's interrupt
//    query; on an interrupt it closes the work-in-progress command, sets the interrupted state
//    and raises the kernel's interrupt error (message 12 of the error base), which ends the
//    bracket as failed.
//  * aci_PostStage: posts a stage code through the application's milestone function (the
//    display function for code 10); 0 ends the operation's progress.
//  * aci_UnitOfChange: one unit of work whose kernel changes can be kept or undone as a whole,
//    through the rollback functions: at its start the changes so far are committed and the
//    start marked, at its end the unit's changes are committed (Keep) or rolled back to the
//    mark (Undo). A unit
//    opened while a bracket is open (an operation called inside another one's bracket) sets no
//    mark and its Keep and Undo do nothing: the outer bracket owns the undo.
//  * aci_PushedOption: a kernel option pushed for one operation and popped on every exit.
//
// Kernel headers are included: for the kernel-interface modules only.

#include "kernel/kernel_base.h"

class option_header;

[[noreturn]] void aci_FailStep(const char* message);

void aci_PollInterrupt();

// The interrupt error as the result of an operation: the outcome's own error number, or the
// interrupt error when the interrupted state is set and the outcome is good.
err_mess_type aci_OperationErrorNumber(const outcome& result);

void aci_PostStage(int code, int* data = nullptr);

class aci_UnitOfChange {
public:
    aci_UnitOfChange();                 // commits earlier changes and marks the start
    ~aci_UnitOfChange();                // an open unit is undone
    aci_UnitOfChange(const aci_UnitOfChange&) = delete;
    aci_UnitOfChange& operator=(const aci_UnitOfChange&) = delete;

    void Keep();                        // the unit's changes stay (committed)
    void Undo();                        // the unit's changes are rolled back
    bool Marked() const { return m_marked; }

private:
    bool m_marked = false;
    bool m_open = false;
};

// Sets the kernel's cell validity check ("ct_validity_check"): 0 while an operation rebuilds
// cells, 1 again afterwards (nothing when the kernel lacks the option).
void aci_SetCellValidityCheck(int value);

class aci_PushedOption {
public:
    aci_PushedOption(const char* name, int value);
    ~aci_PushedOption();
    aci_PushedOption(const aci_PushedOption&) = delete;
    aci_PushedOption& operator=(const aci_PushedOption&) = delete;
    bool Pushed() const { return m_option != nullptr; }

private:
    option_header* m_option = nullptr;
};
