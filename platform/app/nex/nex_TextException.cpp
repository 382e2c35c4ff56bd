/*
 * Returns the stored text as the exception's own and keeps the text and type through throwing and
 * copying.
 */
#include "app/nex/nex_TextException.h"

nex_TextException::~nex_TextException() = default;
atr_String nex_TextException::AsString() const { return m_Text; }
void nex_TextException::Propagate() const { throw *this; }
nex_Exception* nex_TextException::Copy() const { return new nex_TextException(*this); }
std::uint32_t nex_TextException::DynTypeId() const { return TypeId(); }
