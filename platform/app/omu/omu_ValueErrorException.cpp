/*
 * Lets code that holds the exception through its base rethrow, copy or identify it without losing
 * the concrete type.
 */
#include "app/omu/omu_ValueErrorException.h"

omu_ValueErrorException::~omu_ValueErrorException() = default;
atr_String omu_ValueErrorException::AsString() const { return Message(); }
void omu_ValueErrorException::Propagate() const { throw *this; }
nex_Exception* omu_ValueErrorException::Copy() const { return new omu_ValueErrorException(*this); }
std::uint32_t omu_ValueErrorException::DynTypeId() const { return TypeId(); }
