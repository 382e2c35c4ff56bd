/*
 * Propagate throws *this as nex_AssertException, so rethrowing through a nex_Exception pointer
 * keeps the full type and condition.
 */
#include "app/nex/nex_AssertException.h"

nex_AssertException::~nex_AssertException() = default;
atr_String nex_AssertException::AsString() const { return m_Condition; }
void nex_AssertException::Propagate() const { throw *this; }
nex_Exception* nex_AssertException::Copy() const { return new nex_AssertException(*this); }
std::uint32_t nex_AssertException::DynTypeId() const { return TypeId(); }
