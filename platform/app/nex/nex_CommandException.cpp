/*
 * Copy allocates a new object of this exact class, so the message survives copying through a
 * nex_Exception pointer.
 */
#include "app/nex/nex_CommandException.h"

nex_CommandException::~nex_CommandException() = default;
atr_String nex_CommandException::AsString() const { return m_Message; }
void nex_CommandException::Propagate() const { throw *this; }
nex_Exception* nex_CommandException::Copy() const { return new nex_CommandException(*this); }
std::uint32_t nex_CommandException::DynTypeId() const { return TypeId(); }
