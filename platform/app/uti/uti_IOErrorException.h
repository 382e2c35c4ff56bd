/*
 * An exception that carries its message text and can be copied or thrown again through its base
 * class.
 */
#pragma once
// A file or path that cannot be read or written.
#include "app/nex/nex_Exception.h"

class uti_IOErrorException : public nex_Exception {
public:
    explicit uti_IOErrorException(const atr_String& message) : m_Message(message) {}
    uti_IOErrorException() = default;
    uti_IOErrorException(const uti_IOErrorException&) = default;
    uti_IOErrorException& operator=(const uti_IOErrorException&) = default;
    ~uti_IOErrorException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    // Component 0x21, row 2: this must match the position of uti_IOErrorException in the built-in
    // table of typ_ArchCompTable.cpp.
    static constexpr std::uint32_t TypeId() { return 0x00210002u; }
    const atr_String& Message() const { return m_Message; }

private:
    atr_String m_Message;
};
