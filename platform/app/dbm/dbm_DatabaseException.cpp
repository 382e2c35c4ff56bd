/*
 * Lets code that holds just the base class copy or rethrow the exception with its own type.
 */
#include "app/dbm/dbm_DatabaseException.h"

dbm_DatabaseException::~dbm_DatabaseException() = default;
void dbm_DatabaseException::Propagate() const { throw *this; }
nex_Exception* dbm_DatabaseException::Copy() const { return new dbm_DatabaseException(*this); }
std::uint32_t dbm_DatabaseException::DynTypeId() const { return TypeId(); }
