#pragma once
// One upgrade step of one class: records of (class, old version) become records of the
// converter's target version. The bound conversion function is called once per converted record
// with the old row, the new row (which starts as a copy of the old one at the new version) and
// an int (0); it returns null.
#include <cstdint>
#include <string>

class dbc_Row;

class dbc_ClassConverter {
public:
    using ConversionFunction = void* (*)(const dbc_Row& oldRow, dbc_Row& newRow, int);

    dbc_ClassConverter(const char* className, std::uint32_t typeId, std::uint32_t fromVersion,
                       std::uint32_t toVersion);

    void BindConversionFunction(ConversionFunction f) { m_Function = f; }

    const std::string& ClassName() const { return m_ClassName; }
    std::uint32_t TypeId() const { return m_TypeId; }
    std::uint32_t FromVersion() const { return m_From; }
    std::uint32_t ToVersion() const { return m_To; }
    ConversionFunction Function() const { return m_Function; }

private:
    std::string m_ClassName;
    std::uint32_t m_TypeId;
    std::uint32_t m_From;
    std::uint32_t m_To;
    ConversionFunction m_Function = nullptr;
};
