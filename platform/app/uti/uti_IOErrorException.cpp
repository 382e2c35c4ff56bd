/*
 * Propagate and Copy name the concrete class, so the type and message survive when handled through
 * a nex_Exception.
 */
#include "app/uti/uti_IOErrorException.h"

uti_IOErrorException::~uti_IOErrorException() = default;
atr_String uti_IOErrorException::AsString() const { return m_Message; }
void uti_IOErrorException::Propagate() const { throw *this; }
nex_Exception* uti_IOErrorException::Copy() const { return new uti_IOErrorException(*this); }
std::uint32_t uti_IOErrorException::DynTypeId() const { return TypeId(); }
