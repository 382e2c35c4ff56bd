/*
 * Holds the positional and keyword arguments of a call and hands them out one by one with type
 * checks. Positional values are used up first through m_Cursor; after that, keywords are looked up
 * by name and ticked off in m_KeywordRead. The Read methods go through Next, report through Fail
 * and finish with Close. The Get methods go through Take, report through Refuse with the context
 * from Begin, and finish with End. Both ways share the cursor and the read marks, and the closing
 * call is what catches leftover arguments.
 */
#include "app/omu/omu_Arguments.h"

#include "app/atr/atr_Translate.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_PrimEnumBase.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"

omu_Arguments::~omu_Arguments() = default;

omu_Arguments& omu_Arguments::Add(omu_Primitive* value) {
    m_Positional.emplace_back(value);
    return *this;
}
omu_Arguments& omu_Arguments::Add(const std::string& keyword, omu_Primitive* value) {
    m_Keywords.emplace_back(keyword, std::unique_ptr<omu_Primitive>(value));
    // m_KeywordRead runs parallel to m_Keywords, so both must grow together.
    m_KeywordRead.push_back(false);
    return *this;
}

void omu_Arguments::Fail(const char* format, const char* name) {
    omu_ValueErrorException(atr_TranslateFormat1(format, atr_String(name ? name : ""))).Throw(__FILE__, __LINE__);
}

// Fetches the next value for the Read methods. A null positional value uses up its place and
// counts as missing, which is an error only when required. A null name skips the keyword search.
const omu_Primitive* omu_Arguments::Next(const char* name, bool required) {
    if (m_Cursor < m_Positional.size()) {
        const omu_Primitive* v = m_Positional[m_Cursor++].get();
        if (!v && required) Fail("Missing argument: %s", name);
        return v;
    }
    for (std::size_t i = 0; name && i < m_Keywords.size(); ++i) {
        if (m_Keywords[i].first == name) {
            // Reached when the same name is requested again after its keyword was already used.
            if (m_KeywordRead[i]) Fail("Argument given twice: %s", name);
            m_KeywordRead[i] = true;
            return m_Keywords[i].second.get();
        }
    }
    if (required) Fail("Missing argument: %s", name);
    return nullptr;
}

long omu_Arguments::ReadInt(const char* name) {
    const auto* i = dynamic_cast<const omu_PrimInt*>(Next(name, true));
    // The cast yields null for a wrong type as well as for a null value; Fail throws, so i is
    // valid below.
    if (!i) Fail("Argument %s must be an int", name);
    return i->Value();
}
std::optional<long> omu_Arguments::ReadOptionalInt(const char* name) {
    const omu_Primitive* v = Next(name, false);
    if (!v) return std::nullopt;
    const auto* i = dynamic_cast<const omu_PrimInt*>(v);
    if (!i) Fail("Argument %s must be an int", name);
    return i->Value();
}
double omu_Arguments::ReadFloat(const char* name) {
    const omu_Primitive* v = Next(name, true);
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(v)) return f->Value();
    // Ints are accepted where a float is expected and converted.
    if (const auto* i = dynamic_cast<const omu_PrimInt*>(v)) return static_cast<double>(i->Value());
    Fail("Argument %s must be a float", name);
}
// Any nonzero int counts as true here, while the Get overload accepts only 0 and 1.
bool omu_Arguments::ReadBool(const char* name, bool defaultValue) {
    const omu_Primitive* v = Next(name, false);
    if (!v) return defaultValue;
    const auto* i = dynamic_cast<const omu_PrimInt*>(v);
    if (!i) Fail("Argument %s must be a Boolean", name);
    return i->Value() != 0;
}
// The returned tuple still belongs to the argument list, so it must not be deleted or used after
// the list is gone.
const omu_PrimTuple* omu_Arguments::ReadTuple(const char* name, bool required) {
    const omu_Primitive* v = Next(name, required);
    if (!v) return nullptr;
    const auto* t = dynamic_cast<const omu_PrimTuple*>(v);
    if (!t) Fail("Argument %s must be a tuple", name);
    return t;
}
omu_InterfaceObj* omu_Arguments::ReadObject(const char* name, const char* typeName, bool required) {
    const omu_Primitive* v = Next(name, required);
    if (!v) return nullptr;
    auto* o = dynamic_cast<const omu_InterfaceObj*>(v);
    if (!o || !o->IsA(typeName)) Fail("Argument %s is of the wrong type", name);
    // Add received the object through a non-const pointer, so removing const here only restores
    // the caller's access.
    return const_cast<omu_InterfaceObj*>(o);
}
void omu_Arguments::Close() {
    if (m_Cursor < m_Positional.size()) Fail("Too many arguments%s", "");
    // Also catches a value passed both ways: with one positional value and a keyword a, reading a
    // takes the positional one and leaves the keyword unread.
    for (std::size_t i = 0; i < m_Keywords.size(); ++i)
        if (!m_KeywordRead[i]) Fail("Unexpected keyword argument: %s", m_Keywords[i].first.c_str());
}

void omu_Arguments::Begin(const char* context) {
    m_Context = context ? context : "";
    Alternative();
}

// Rewinds the cursor, the read marks and the optional state but keeps the values and context, so
// the same arguments can be read again against another signature.
void omu_Arguments::Alternative() {
    m_Cursor = 0;
    m_KeywordRead.assign(m_Keywords.size(), false);
    m_Optional = false;
}

void omu_Arguments::Refuse(const std::string& what) const {
    // With the context Box, a missing x is reported as Box: missing argument x.
    omu_ValueErrorException(atr_String(m_Context.empty() ? what : m_Context + ": " + what)).Throw(__FILE__, __LINE__);
}

// Looks without consuming: the keyword stays unread, so End still refuses it unless a Get takes
// it.
const omu_Primitive* omu_Arguments::FindKeyword(const char* name) const {
    if (!name) return nullptr;
    for (const auto& [keyword, value] : m_Keywords)
        if (keyword == name) return value.get();
    return nullptr;
}

// Fetches the next value for the Get methods. Whether absence is an error depends on m_Optional
// rather than on a parameter. A null positional value uses up its place and goes straight to that
// check, without a keyword search.
const omu_Primitive* omu_Arguments::Take(const char* keyword) {
    const std::string name = keyword ? keyword : "";
    if (m_Cursor < m_Positional.size()) {
        const omu_Primitive* v = m_Positional[m_Cursor++].get();
        if (v) return v;
    } else {
        for (std::size_t i = 0; i < m_Keywords.size(); ++i)
            if (m_Keywords[i].first == name) {
                if (m_KeywordRead[i]) Refuse("argument " + name + " given twice");
                m_KeywordRead[i] = true;
                return m_Keywords[i].second.get();
            }
    }
    if (!m_Optional) Refuse("missing argument " + name);
    return nullptr;
}

bool omu_Arguments::Get(const char* keyword, bool& out) {
    const omu_Primitive* v = Take(keyword);
    // False means that an optional argument was absent; out keeps its value, so callers can preset
    // a default. The other overloads follow the same rule.
    if (!v) return false;
    const auto* i = dynamic_cast<const omu_PrimInt*>(v);
    if (!i || (i->Value() != 0 && i->Value() != 1)) Refuse(std::string("argument ") + keyword + " must be a bool");
    out = i->Value() != 0;
    return true;
}

bool omu_Arguments::Get(const char* keyword, long& out) {
    const omu_Primitive* v = Take(keyword);
    if (!v) return false;
    const auto* i = dynamic_cast<const omu_PrimInt*>(v);
    if (!i) Refuse(std::string("argument ") + keyword + " must be an int");
    out = i->Value();
    return true;
}

bool omu_Arguments::Get(const char* keyword, int& out) {
    long value = 0;
    // Reading through the long overload reuses its type check; the range is tested before
    // narrowing, so where long has 64 bits 3000000000 is refused instead of wrapping.
    if (!Get(keyword, value)) return false;
    if (value < -2147483648L || value > 2147483647L) Refuse(std::string("argument ") + keyword + " is out of range");
    out = static_cast<int>(value);
    return true;
}

bool omu_Arguments::Get(const char* keyword, double& out) {
    const omu_Primitive* v = Take(keyword);
    if (!v) return false;
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(v))
        out = f->Value();
    else if (const auto* i = dynamic_cast<const omu_PrimInt*>(v))
        out = static_cast<double>(i->Value());
    else
        Refuse(std::string("argument ") + keyword + " must be a float");
    return true;
}

bool omu_Arguments::Get(const char* keyword, std::string& out) {
    const omu_Primitive* v = Take(keyword);
    if (!v) return false;
    const auto* t = dynamic_cast<const omu_PrimString*>(v);
    if (!t) Refuse(std::string("argument ") + keyword + " must be a string");
    out = t->Value();
    return true;
}

bool omu_Arguments::Get(const char* keyword, const omu_PrimTuple*& out) {
    const omu_Primitive* v = Take(keyword);
    if (!v) return false;
    const auto* t = dynamic_cast<const omu_PrimTuple*>(v);
    if (!t) Refuse(std::string("argument ") + keyword + " must be a tuple");
    out = t;
    return true;
}

bool omu_Arguments::Get(const char* keyword, omu_PrimEnumBase& out) {
    const omu_Primitive* v = Take(keyword);
    if (!v) return false;
    // Both accepted forms are reduced to a name, and SetValue on the target decides whether it is
    // permitted. A constant of another enum type therefore passes if the target knows its name.
    std::string name;
    if (const auto* e = dynamic_cast<const omu_PrimEnumBase*>(v))
        name = e->GetString().CStr();
    else if (const auto* t = dynamic_cast<const omu_PrimString*>(v))
        name = t->Value();
    else
        Refuse(std::string("argument ") + keyword + " must be a symbolic constant");
    if (!out.SetValue(name.c_str()))
        Refuse(std::string("argument ") + keyword + " must be one of " + out.PermissibleValuesAsString().CStr());
    return true;
}

bool omu_Arguments::Get(const char* keyword, const char* typeName, omu_InterfaceObj*& out) {
    const omu_Primitive* v = Take(keyword);
    if (!v) return false;
    const auto* o = dynamic_cast<const omu_InterfaceObj*>(v);
    // The null test must come first, because IsA is called on the cast result.
    if (!o || !o->IsA(typeName)) Refuse(std::string("argument ") + keyword + " must be a " + (typeName ? typeName : "object"));
    out = const_cast<omu_InterfaceObj*>(o);
    return true;
}

void omu_Arguments::End(const char* context) {
    // Set before the checks so that their messages carry it; null keeps the context given to
    // Begin.
    if (context) m_Context = context;
    if (m_Cursor < m_Positional.size())
        Refuse(std::to_string(m_Positional.size() - m_Cursor) + " argument(s) too many");
    for (std::size_t i = 0; i < m_Keywords.size(); ++i)
        if (!m_KeywordRead[i])
            Refuse("unexpected keyword argument " + omu_PrimString::Quote(m_Keywords[i].first));
}
