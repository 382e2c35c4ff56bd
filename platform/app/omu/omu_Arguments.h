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
class omu_PrimEnumBase;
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

    // The value given under the keyword, null when there is none; reading it so does not count
    // as reading it for Close or End (a lookup before the signature is read).
    const omu_Primitive* FindKeyword(const char* name) const;
    // The next positional value, left unread (null when none is left); Next takes it.
    const omu_Primitive* PeekPositional() const {
        return m_Cursor < m_Positional.size() ? m_Positional[m_Cursor].get() : nullptr;
    }

    // --- reading a signature: Begin, a Get per parameter, Optional before the optional ones,
    // Alternative to read the same arguments again as another signature, End. Each Get takes the
    // next positional value, else the keyword of its name. A missing required argument, a value
    // of the wrong kind, and at End anything left unread raise omu_ValueErrorException whose
    // text starts with the context text ("<context>: ...").
    void Begin(const char* context = "");
    // Parameters read after this may be absent: their Get answers false and leaves the output.
    void Optional() { m_Optional = true; }
    // Restarts the reading where Begin started it (nothing read, nothing optional).
    void Alternative();
    bool Get(const char* keyword, bool& out);
    bool Get(const char* keyword, long& out);
    bool Get(const char* keyword, int& out);
    bool Get(const char* keyword, double& out);
    bool Get(const char* keyword, std::string& out);
    bool Get(const char* keyword, const omu_PrimTuple*& out);
    // An enumeration: a symbolic constant or a string naming a value of out's table.
    bool Get(const char* keyword, omu_PrimEnumBase& out);
    // A scripting object of the named type (IsA).
    bool Get(const char* keyword, const char* typeName, omu_InterfaceObj*& out);
    // `context` replaces Begin's when given.
    void End(const char* context = nullptr);

private:
    [[noreturn]] static void Fail(const char* format, const char* name);

    std::vector<std::unique_ptr<omu_Primitive>> m_Positional;
    std::vector<std::pair<std::string, std::unique_ptr<omu_Primitive>>> m_Keywords;
    std::vector<bool> m_KeywordRead;
    std::size_t m_Cursor = 0;
    bool m_Optional = false;
    std::string m_Context;

    // The next argument for a Get; null when absent and optional (raises when absent and
    // required).
    const omu_Primitive* Take(const char* keyword);
    [[noreturn]] void Refuse(const std::string& what) const;
};
