#pragma once
// Restore definitions: how the restorer finds the class of a saved record. Every class that can
// be restored has one definition: its type id (one part of a record's type-name chain), its
// base's list of subclasses (where the definition links itself), a restore callback that makes
// a default object and reads the class's fields, and its own list of subclasses, which the
// definitions of its subclasses name as their base's list.
//
// A record's chain is resolved from its root: "BackPointerAttrib-wpj-attrib" is "attrib" in the
// kernel's list of top classes, then "wpj" in the list of attribute subclasses, then
// "BackPointerAttrib" below "wpj".

#include <vector>

class ENTITY;
class restore_def;

typedef ENTITY* (*restore_fn_t)();

// The subclasses of one class (a list head; it exists before any definition links into it).
class subtype_list {
public:
    const std::vector<restore_def*>& defs() const { return defs_; }
    restore_def* find(const char* id) const;

private:
    friend class restore_def;
    std::vector<restore_def*> defs_;
};

class restore_def {
public:
    // Links the definition into base_list; type_no, when given and not yet set (below the first
    // run-time number), receives a fresh kernel type number.
    restore_def(subtype_list& base_list, const char* id, int* type_no, restore_fn_t restore_fn,
                subtype_list& own_list);
    ~restore_def();   // unlinks from the base's list (if still there)
    restore_def(const restore_def&) = delete;
    restore_def& operator=(const restore_def&) = delete;

    const char* id() const { return id_; }
    restore_fn_t restore_fn() const { return fn_; }
    subtype_list& subclasses() const { return *own_; }
    subtype_list* base_list() const { return base_; }

    // Removes entry from the subclasses of list (nothing when it is not there).
    static void remove_from_list(restore_def* list, restore_def* entry);

private:
    subtype_list* base_;
    const char* id_;
    restore_fn_t fn_;
    subtype_list* own_;
};

// The kernel's list of top classes (body, face, attrib ...) and of attribute subclasses
// (the list "attrib" owns).
subtype_list& kernel_top_subtypes();
subtype_list& attrib_subtypes();

// The definition of a full chain ("aci_Set-aci_Feature-wpj-attrib"); null when some part is
// unknown.
restore_def* find_restore_def(const char* chain);
// The definition of the longest known root part of the chain and how many parts it covers
// (0 and null when not even the root is known).
restore_def* find_restore_def_prefix(const char* chain, int& parts_known, int& parts_total);
