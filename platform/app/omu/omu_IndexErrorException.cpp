/*
 * Carries an index error through base references: copying, rethrowing and the type id all resolve
 * to this class.
 */
#include "app/omu/omu_IndexErrorException.h"

omu_IndexErrorException::~omu_IndexErrorException() = default;
atr_String omu_IndexErrorException::AsString() const { return Message(); }
void omu_IndexErrorException::Propagate() const { throw *this; }
nex_Exception* omu_IndexErrorException::Copy() const { return new omu_IndexErrorException(*this); }
std::uint32_t omu_IndexErrorException::DynTypeId() const { return TypeId(); }
