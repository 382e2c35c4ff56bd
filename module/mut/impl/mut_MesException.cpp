/*
 * Implements the mesher failure as both a throwable exception and a stored database object.
 * Reading, writing and metadata registration share the same two field handles, so a field's number
 * and name agree in all three. Copying and assignment carry the persistent id along, and both
 * Propagate and Copy rest on the copy constructor.
 */
#include "mut/impl/mut_MesException.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

namespace {
const cls_FieldHandle& ReasonField() {
    static const cls_FieldHandle h(0, "m_Reason");
    return h;
}
const cls_FieldHandle& MidpointField() {
    static const cls_FieldHandle h(1, "m_MidpointLocationFailed");
    return h;
}
}  // namespace

mut_MesException::mut_MesException(const atr_String& reason, bool midpointLocationFailed)
    : nex_Exception(), m_Reason(reason), m_MidpointLocationFailed(midpointLocationFailed) {}

mut_MesException::mut_MesException(const mut_MesException& other)
    : nex_Exception(other), m_Reason(other.m_Reason), m_MidpointLocationFailed(other.m_MidpointLocationFailed),
      m_Uid(other.m_Uid) {}

// nex_Exception stores nothing of its own, so its part is default-constructed.
mut_MesException::mut_MesException(const cls_ReadVisitor& visitor)
    : nex_Exception(),
      m_Reason(visitor.Read(ReasonField(), atr_String())),
      m_MidpointLocationFailed(visitor.Read(MidpointField(), false)),
      m_Uid(visitor.GetUid()) {}

mut_MesException& mut_MesException::operator=(const mut_MesException& other) {
    nex_Exception::operator=(other);
    m_Reason = other.m_Reason;
    m_MidpointLocationFailed = other.m_MidpointLocationFailed;
    m_Uid = other.m_Uid;
    return *this;
}

mut_MesException::~mut_MesException() = default;

atr_String mut_MesException::AsString() const { return m_Reason; }

// Throws a new object of the full type, so a caller that holds only a nex_Exception reference
// loses neither the flag nor the id.
void mut_MesException::Propagate() const { throw mut_MesException(*this); }

// The copy is made with new and belongs to the caller.
nex_Exception* mut_MesException::Copy() const { return new mut_MesException(*this); }

std::uint32_t mut_MesException::DynTypeId() const { return TypeId(); }

void mut_MesException::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false answer ends the write before the base part or either field is written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The inner block ends the base visitor's life before this class's own fields are written.
        cls_WriteVisitor base(visitor, nex_Exception::TypeId());
        nex_Exception::DBWrite(base);
    }
    visitor.Write(ReasonField(), m_Reason);
    visitor.Write(MidpointField(), m_MidpointLocationFailed);
}

void mut_MesException::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<mut_MesException>("mut_MesException", TypeId(), ClassVersion(), nullptr,
                                                          nex_Exception::TypeId()))
        .AddAttribute(ReasonField(), 12, 1, 0)
        .AddAttribute(MidpointField(), 13, 1, 0);
}
