#pragma once
// Failure of the model database: a file that is not a model database, a damaged or truncated
// file, a record that cannot be read (malformed data, a list shorter than its count, a reference
// to an object that is not stored, a record of a class that is not known), or a failed save.
// It is an input/output error (uti_IOErrorException) with a text that names the cause.
#include <string>

#include "app/uti/uti_IOErrorException.h"

class dbm_DatabaseException : public uti_IOErrorException {
public:
    explicit dbm_DatabaseException(const atr_String& message) : uti_IOErrorException(message) {}
    explicit dbm_DatabaseException(const std::string& message) : uti_IOErrorException(atr_String(message)) {}
    explicit dbm_DatabaseException(const char* message) : uti_IOErrorException(atr_String(message)) {}
    dbm_DatabaseException(const dbm_DatabaseException&) = default;
    dbm_DatabaseException& operator=(const dbm_DatabaseException&) = default;
    ~dbm_DatabaseException() override;

    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x00230010u; }
};

// Throws dbm_DatabaseException with the given text and the current source position.
#define DBM_FAIL(text) NEX_THROW(dbm_DatabaseException(std::string(text)))
