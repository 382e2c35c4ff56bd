/*
 * Reports the message held by the command exception base as its text and keeps its own type when
 * thrown or copied.
 */
#include "app/omu/omu_AccessErrorException.h"

omu_AccessErrorException::~omu_AccessErrorException() = default;
atr_String omu_AccessErrorException::AsString() const { return Message(); }
void omu_AccessErrorException::Propagate() const { throw *this; }
nex_Exception* omu_AccessErrorException::Copy() const { return new omu_AccessErrorException(*this); }
std::uint32_t omu_AccessErrorException::DynTypeId() const { return TypeId(); }
