/*
 * Gives memory exhaustion its fixed text and repeats the throw, copy and type-id overrides so that
 * the dynamic type survives.
 */
#include "app/nex/nex_OutOfMemoryException.h"

nex_OutOfMemoryException::~nex_OutOfMemoryException() = default;
atr_String nex_OutOfMemoryException::AsString() const { return atr_String("Out of memory"); }
void nex_OutOfMemoryException::Propagate() const { throw *this; }
nex_Exception* nex_OutOfMemoryException::Copy() const { return new nex_OutOfMemoryException(*this); }
std::uint32_t nex_OutOfMemoryException::DynTypeId() const { return TypeId(); }
