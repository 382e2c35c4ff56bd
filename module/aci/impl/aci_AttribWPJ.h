#pragma once
// AttribWPJ: the base of every kernel attribute of the system, and the members that every class
// of the family carries.
//
// Each class of the family declares ACI_ATTRIB_FUNCTIONS (in its class body) and defines
// ACI_ATTRIB_DEFINE (in its .cpp file). Together they give the class:
//   * its kernel type number (drawn on first use; registration keeps it), identity at every
//     level, type name (the type id written into kernel data) and the roll-back copy;
//   * IsA (entity): the entity is an attribute of the class (or of a class derived from it);
//   * the restore definition (RegisterRestoreDef / UnregisterRestoreDef), linked into its base's
//     list of subclasses under the class's type id; its own list names its subclasses;
//   * a method table (created empty at registration), AddMethod and call_method;
//   * save (): save_begin, SavePart (), save_end, where SavePart writes the type id and level,
//     then the base's part, then the class's own fields; the restore callback makes a default
//     object and runs RestorePart (): the base's part first, then the own fields.
//
// Every change of an attribute's fields is preceded by a roll-back backup (ENTITY::backup), so
// that a failed kernel bracket restores it.

#include "kernel/attrib.h"

class subtype_list;

#define ACI_ATTRIB_FUNCTIONS(T, BASE, LEVEL, NAME)                                    \
    ENTITY_FUNCTIONS(T, BASE, LEVEL, T::TypeNumber(), NAME)                          \
public:                                                                               \
    static int TypeNumber();                                                          \
    static const char* TypeId() { return NAME; }                                      \
    static bool IsA(const ENTITY* e) { return e && e->identity(LEVEL) == TypeNumber(); } \
    static subtype_list& Subtypes();                                                  \
    static void RegisterRestoreDef();                                                 \
    static void UnregisterRestoreDef();                                               \
    static bool IsRegistered();                                                       \
    static void AddMethod(const METHOD_ID& id, METHOD_FN fn);                         \
    static ENTITY* RestoreCallback();                                                 \
    logical call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;       \
    void save() const override;                                                       \
    void SavePart() const;                                                            \
    void RestorePart();                                                               \
                                                                                      \
private:

class AttribWPJ : public ATTRIB {
    ACI_ATTRIB_FUNCTIONS(AttribWPJ, ATTRIB, 2, "wpj")
public:
    // Chained to the owner when one is given; format version 1.
    explicit AttribWPJ(ENTITY* owner = nullptr);

    int FormatVersion() const { return m_formatVersion; }

    // Copy of the owner: backup, then CopyOnto the copy.
    void copy_owner(ENTITY* copy) override;

    // A copy of this attribute moved onto the target, or null (the base makes none).
    virtual AttribWPJ* CopyOnto(ENTITY* target);
    // A constant answer of each class.
    virtual bool ClassFlag() const { return true; }

protected:
    // A new unowned attribute of this one's class holding all its data (recorded as created in
    // the open bulletin board).
    template <class X>
    X* DuplicateUnowned() const {
        return static_cast<X*>(ATTRIB::copy_data());
    }

private:
    int m_formatVersion = 1;
};
ENTITY_IS_FUNCTION(AttribWPJ)

// --- definitions of the generated members (in the class's .cpp file)
// BASE_LIST: the base's list of subclasses (attrib_subtypes() for AttribWPJ, else
// Base::Subtypes()).
#define ACI_ATTRIB_DEFINE(T, BASE, BASE_LIST)                                                    \
    namespace {                                                                                  \
    restore_def*& T##_RestoreDefSlot() {                                                         \
        static restore_def* d = nullptr;                                                         \
        return d;                                                                                \
    }                                                                                            \
    METHOD_TABLE*& T##_MethodTableSlot() {                                                       \
        static METHOD_TABLE* t = nullptr;                                                        \
        return t;                                                                                \
    }                                                                                            \
    int& T##_TypeVar() {                                                                         \
        static int n = kernel_new_type_number();                                                 \
        return n;                                                                                \
    }                                                                                            \
    }                                                                                            \
    int T::TypeNumber() { return T##_TypeVar(); }                                                \
    subtype_list& T::Subtypes() {                                                                \
        static subtype_list list;                                                                \
        return list;                                                                             \
    }                                                                                            \
    void T::RegisterRestoreDef() {                                                               \
        if (!T##_RestoreDefSlot())                                                               \
            T##_RestoreDefSlot() =                                                               \
                new restore_def(BASE_LIST, T::TypeId(), &T##_TypeVar(), &T::RestoreCallback, T::Subtypes()); \
        if (!T##_MethodTableSlot()) T##_MethodTableSlot() = new METHOD_TABLE;                   \
    }                                                                                            \
    void T::UnregisterRestoreDef() {                                                             \
        delete T##_RestoreDefSlot();                                                             \
        T##_RestoreDefSlot() = nullptr;                                                          \
        delete T##_MethodTableSlot();                                                            \
        T##_MethodTableSlot() = nullptr;                                                         \
    }                                                                                            \
    bool T::IsRegistered() { return T##_RestoreDefSlot() != nullptr; }                           \
    void T::AddMethod(const METHOD_ID& id, METHOD_FN fn) {                                       \
        if (T##_MethodTableSlot()) T##_MethodTableSlot()->add(id, fn);                           \
    }                                                                                            \
    logical T::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {                       \
        if (std::strcmp(id.arg_type(), args.id()) != 0) return FALSE;                            \
        if (METHOD_TABLE* table = T##_MethodTableSlot())                                         \
            if (METHOD_FN fn = table->find(id)) return fn(this, args);                           \
        return BASE::call_method(id, args);                                                      \
    }                                                                                            \
    void T::save() const {                                                                       \
        entity_save_begin(this);                                                                 \
        SavePart();                                                                              \
        entity_save_end(this);                                                                   \
    }                                                                                            \
    ENTITY* T::RestoreCallback() {                                                               \
        T* a = new T();                                                                          \
        a->RestorePart();                                                                        \
        return a;                                                                                \
    }
