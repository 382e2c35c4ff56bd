#pragma once
// The failure a mesher throws when it cannot produce a mesh: a reason text and a flag that says
// the failure was a failed location of a mid-point. It is also a persistent class of the model
// database (type id 0x03210001, class version 800, base nex_Exception), with the attributes
// "m_Reason" (text) and "m_MidpointLocationFailed" (boolean).
#include <cstdint>

#include "app/atr/atr_String.h"
#include "app/cls/cls_Uid.h"
#include "app/nex/nex_Exception.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

class mut_MesException : public nex_Exception {
public:
    // A new exception draws a fresh persistent id.
    mut_MesException(const atr_String& reason, bool midpointLocationFailed);
    // A copy is the same failure: it keeps the persistent id, so the exception that Copy and
    // Propagate hand on is stored under the id of the one thrown.
    mut_MesException(const mut_MesException& other);
    // Reads the stored record; a record without "m_Reason" gives the empty text.
    explicit mut_MesException(const cls_ReadVisitor& visitor);
    mut_MesException& operator=(const mut_MesException& other);
    ~mut_MesException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03210001u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    // Registers the class metadata (type adapter and stored attributes).
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    const atr_String& Reason() const { return m_Reason; }
    bool MidpointLocationFailed() const { return m_MidpointLocationFailed; }
    const cls_Uid& Uid() const { return m_Uid; }

private:
    atr_String m_Reason;
    bool m_MidpointLocationFailed = false;
    cls_Uid m_Uid;
};
