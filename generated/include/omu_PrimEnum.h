#pragma once
// omu_PrimEnum<E, N>: an enumeration exposed to scripting and stored by name, over a static
// table of {name, value} rows ended by a row with a null name. Each instance defines its table:
//
//     // header, next to the enumeration:
//     OMU_PRIMENUM_DECLARE_TABLE(cax_ElemDeletion, 2)
//     // one .cpp:
//     OMU_PRIMENUM_DEFINE_TABLE(cax_ElemDeletion, 2) = {
//         {"UNKNOWN_ELEM_DELETION", 0}, {"ELEM_DELETION_ON", 1}, ..., {nullptr, 0}};
//
// A value or name outside the table makes the constructors throw omu_ValueErrorException. E must
// have a fixed underlying type (enum cax_ElemDeletion : int {...}): values from scripts and
// callers may lie outside the enumerators, and only then is holding them in an E defined.
// Readers of stored records read the name text and use FromStoredName; an enumeration stored as
// an object of its own (DBWrite) is read back through the cls_ReadVisitor constructor.

#include <cstring>
#include <string>

#include "app/atr/atr_Translate.h"
#include "app/cow/cow_Map.h"
#include "app/omu/omu_PrimEnumBase.h"
#include "app/omu/omu_ValueErrorException.h"

template <class E, int N = 1>
class omu_PrimEnum : public omu_PrimEnumBase {
    // Only an enumeration with a fixed underlying type can be list-initialised from an int.
    static_assert(requires { E{0}; }, "omu_PrimEnum needs an enumeration with a fixed underlying type");

public:
    explicit omu_PrimEnum(E value) {
        if (!SetValue(value))
            Fail(atr_TranslateFormatIntString("omu_PrimEnum(Enum) - Enum value not allowed: %d  Permissible: %s",
                                              static_cast<int>(value), atr_String(PermissibleValuesAsString())),
                 54);
    }
    explicit omu_PrimEnum(const omu_PrimEnumBase& other) {
        if (!SetValue(other.GetString().CStr()))
            Fail(atr_TranslateFormat1("omu_PrimEnum(const omu_PrimEnumBase&) - str not allowed: %s",
                                      atr_String(other.GetString())),
                 67);
    }
    explicit omu_PrimEnum(const cow_String& name) {
        if (!SetValue(WholeText(name)))
            Fail(atr_TranslateFormat2("omu_PrimEnum(const cow_String&) - str not allowed: %s  Permissible: %s",
                                      atr_String(name), atr_String(PermissibleValuesAsString())),
                 81);
    }
    // The stored record of an enumeration written through DBWrite.
    explicit omu_PrimEnum(const cls_ReadVisitor& visitor) : omu_PrimEnumBase(visitor) {
        if (!SetValue(WholeText(GetString())))
            Fail(atr_TranslateFormat2("omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: %s  Permissible: %s",
                                      atr_String(GetString()), atr_String(PermissibleValuesAsString())),
                 95);
    }
    omu_PrimEnum(const omu_PrimEnum&) = default;
    omu_PrimEnum& operator=(const omu_PrimEnum&) = default;
    ~omu_PrimEnum() override = default;

    // The enumeration of a stored name (what the read-visitor constructor does).
    static omu_PrimEnum FromStoredName(const cow_String& name) {
        omu_PrimEnum e(Value(0));
        if (!e.SetValue(WholeText(name)))
            Fail(atr_TranslateFormat2("omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: %s  Permissible: %s",
                                      atr_String(name), atr_String(e.PermissibleValuesAsString())),
                 95);
        return e;
    }

    E Get() const { return m_Value; }
    operator E() const { return m_Value; }  // NOLINT

    bool SetValue(E value) {
        for (const PrimEnumTableEl* row = table; row->name; ++row) {
            if (row->value == static_cast<int>(value)) {
                m_Value = value;
                SetName(row->name);
                return true;
            }
        }
        return false;
    }
    bool SetValue(const char* name) override {
        if (!name) return false;
        for (const PrimEnumTableEl* row = table; row->name; ++row) {
            if (std::strcmp(row->name, name) == 0) {
                m_Value = static_cast<E>(row->value);
                SetName(row->name);
                return true;
            }
        }
        return false;
    }
    cow_Map<cow_String, unsigned int> PermissibleValues() const override {
        cow_Map<cow_String, unsigned int> m;
        for (const PrimEnumTableEl* row = table; row->name; ++row)
            m.Insert(cow_String(row->name), static_cast<unsigned int>(row->value));
        return m;
    }
    omu_Primitive* Copy() const override { return new omu_PrimEnum(*this); }
    const PrimEnumTableEl* Table() const override { return table; }

    // The table itself, for callers that look names up without an instance.
    static constexpr const PrimEnumTableEl* Rows() { return table; }
    static E Value(int row) { return static_cast<E>(table[row].value); }
    static const char* Name(int row) { return table[row].name; }
    static int Count() {
        int n = 0;
        while (table[n].name) ++n;
        return n;
    }

private:
    // The text to look up, or null (no row matches) when a NUL inside it would cut the
    // comparison short: names are compared over the whole text.
    static const char* WholeText(const cow_String& s) {
        return std::strlen(s.CStr()) == s.Length() ? s.CStr() : nullptr;
    }
    [[noreturn]] static void Fail(const atr_String& message, int line) {
        omu_ValueErrorException(message).Throw("generated/include/omu_PrimEnum", line);
    }
    static const PrimEnumTableEl table[];
    E m_Value{};
};

#define OMU_PRIMENUM_DECLARE_TABLE(E, N) \
    template <>                          \
    const omu_PrimEnumBase::PrimEnumTableEl omu_PrimEnum<E, N>::table[];
#define OMU_PRIMENUM_DEFINE_TABLE(E, N) \
    template <>                         \
    const omu_PrimEnumBase::PrimEnumTableEl omu_PrimEnum<E, N>::table[]
