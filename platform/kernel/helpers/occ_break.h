#pragma once
// The engine's progress indicator that tells its long algorithms (the mesher, the volume maker)
// to stop once the host asks for an interrupt: they check it as they go and return unfinished,
// where an exception thrown through them could leave their state broken. The caller sees
// `asked()` and fails its own work; the host's job then reports the interrupt.

#include <Message_ProgressIndicator.hxx>

#include "kernel/kernel_base.h"

class occ_break : public Message_ProgressIndicator {
public:
    Standard_Boolean UserBreak() override { return asked_ = asked_ || acis_interrupt_asked(); }
    bool asked() const { return asked_; }

protected:
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    bool asked_ = false;
};
