#pragma once
// Thrown when a polled user interrupt is found.
#include "app/nex/nex_Exception.h"

class uti_InterruptedException : public nex_Exception {
public:
    // kind 2 is a user interrupt polled from the work-in-progress service.
    explicit uti_InterruptedException(int kind = 2) : m_Kind(kind) {}
    uti_InterruptedException(const uti_InterruptedException&) = default;
    uti_InterruptedException& operator=(const uti_InterruptedException&) = default;
    ~uti_InterruptedException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x00210001u; }
    int Kind() const { return m_Kind; }

private:
    int m_Kind;
};
