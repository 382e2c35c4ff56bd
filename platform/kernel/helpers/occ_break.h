#pragma once
// The engine's progress indicator that tells its long algorithms (the mesher, the volume maker)
// to stop once the host asks for an interrupt: they check it as they go and return unfinished,
// where an exception thrown through them could leave their state broken. The caller sees
// `asked()` and fails its own work; the host's job then reports the interrupt. Only the host's
// thread asks the host: runs on several threads share a flag that the host's thread sets once
// the host asks and that every thread reads.

#include <atomic>

#include <Message_ProgressIndicator.hxx>

#include "kernel/kernel_base.h"

class occ_break : public Message_ProgressIndicator {
public:
    occ_break() = default;
    explicit occ_break(std::atomic<bool>* shared) : shared_(shared) {}

    Standard_Boolean UserBreak() override {
        if (asked_) return true;
        if (acis_interrupt_asked()) {
            asked_ = true;
            if (shared_) shared_->store(true);
        } else if (shared_ && shared_->load()) {
            asked_ = true;
        }
        return asked_;
    }
    bool asked() const { return asked_; }

protected:
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    std::atomic<bool>* shared_ = nullptr;
    bool asked_ = false;
};
