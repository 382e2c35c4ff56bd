#pragma once
// The arguments of one script call: positional values in order and keyword values by name. A
// handler reads them in its signature's order; each read takes the next positional value, or
// else the keyword of that name. Close then rejects anything left unread. Wrong kinds and
// missing required arguments raise omu_ValueErrorException.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/omu/omu_Primitive.h"

class omu_InterfaceObj;
class omu_PrimTuple;

class omu_Arguments {
public:
    omu_Arguments() = default;
    omu_Arguments(const omu_Arguments&) = delete;
    omu_Arguments& operator=(const omu_Arguments&) = delete;
    ~omu_Arguments();

    // Takes the value over.
    omu_Arguments& Add(omu_Primitive* value);
    omu_Arguments& Add(const std::string& keyword, omu_Primitive* value);

    std::size_t PositionalCount() const { return m_Positional.size(); }

    // The next argument (positional, else the keyword), null when absent and not required.
    const omu_Primitive* Next(const char* name, bool required);
    long ReadInt(const char* name);
    std::optional<long> ReadOptionalInt(const char* name);
    double ReadFloat(const char* name);  // an integer is taken as a float
    bool ReadBool(const char* name, bool defaultValue);
    // A tuple argument; null when absent and not required.
    const omu_PrimTuple* ReadTuple(const char* name, bool required);
    // A scripting object of the named type; null when absent and not required.
    omu_InterfaceObj* ReadObject(const char* name, const char* typeName, bool required);
    // Ends the reading: an unread positional value or keyword raises omu_ValueErrorException.
    void Close();

private:
    [[noreturn]] static void Fail(const char* format, const char* name);

    std::vector<std::unique_ptr<omu_Primitive>> m_Positional;
    std::vector<std::pair<std::string, std::unique_ptr<omu_Primitive>>> m_Keywords;
    std::vector<bool> m_KeywordRead;
    std::size_t m_Cursor = 0;
};
