#pragma once
// Base of the application's exception family. Every throw records the source file and line:
//
//     nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
//     NEX_THROW(nex_TextException("Failed to copy model"));
//
// Throw stores the source reference and then calls the virtual Propagate, which throws a copy
// with the exception's dynamic type, so a handler of the derived class receives it. Exceptions
// also derive from std::exception (what() gives DeveloperReport()).

#include <cstdint>
#include <exception>
#include <string>

#include "app/atr/atr_String.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_WriteVisitor;

class nex_Exception : public std::exception, public mem_AllocationOperators {
public:
    nex_Exception() = default;
    nex_Exception(const nex_Exception& other);
    nex_Exception& operator=(const nex_Exception& other);
    ~nex_Exception() override;

    // Text for developers: the text, then " [file:line]" when a source is known.
    virtual atr_String DeveloperReport() const;
    // Text for the user: AsString().
    virtual atr_String UserReport() const;
    // The exception's own text.
    virtual atr_String AsString() const;
    // Throws a copy with the dynamic type of this exception.
    [[noreturn]] virtual void Propagate() const;
    // New heap copy; the caller owns it (delete through nex_Exception*).
    virtual nex_Exception* Copy() const;
    virtual std::uint32_t DynTypeId() const;
    // Writes the exception's persistent record; the base part writes nothing.
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x001F0001u; }

    // Records the source reference and propagates. `file` is a path (__FILE__ or a
    // reference such as "mut/impl/mut_Rmatrix").
    [[noreturn]] void Throw(const char* file, int line) const;
    [[noreturn]] static void Throw(const nex_Exception& e, const char* file, int line) { e.Throw(file, line); }

    // The source reference: the path below module/ or platform/ without its extension
    // (e.g. "msh/impl/msh_Mesh2D"), empty when the exception was never thrown through Throw.
    const cow_String& File() const { return m_File; }
    int Line() const { return m_Line; }
    void SetSource(const char* file, int line) const;

    const char* what() const noexcept override;

private:
    mutable cow_String m_File;
    mutable int m_Line = 0;
    mutable std::string m_What;
};

// Throws `expr` (an nex_Exception value) with the current source file and line.
#define NEX_THROW(expr) (expr).Throw(__FILE__, __LINE__)

// Runs f; a std::bad_alloc escaping it is rethrown as nex_OutOfMemoryException with the given
// source reference.
[[noreturn]] void nex_ThrowOutOfMemory(const char* file, int line);
template <class F>
decltype(auto) nex_TranslateBadAlloc(F&& f, const char* file, int line) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        nex_ThrowOutOfMemory(file, line);
    }
}
#define NEX_CATCH_BAD_ALLOC \
    catch (const std::bad_alloc&) { nex_ThrowOutOfMemory(__FILE__, __LINE__); }
