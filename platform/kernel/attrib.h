#pragma once
// ATTRIB: data hung on an entity. Each entity has one chain of attributes in attachment order;
// the chain is searched by type number at a level (find_attrib, find_next_attrib) or by leaf
// class (find_leaf_attrib). When the owner is split, merged, copied, transformed ... the kernel
// tells each attribute of its chain (split_owner, merge_owner, copy_owner, trans_owner ...); the
// base class keeps the attribute where it is and does nothing else.

#include <map>
#include <string>

#include "kernel/entity.h"

class ENTITY_LIST;

// --- method tables: named methods an application adds to an attribute class at run time.
class METHOD_ARGS {
public:
    virtual ~METHOD_ARGS() = default;
    virtual const char* id() const = 0;   // the argument type's name
};

class METHOD_ID {
public:
    METHOD_ID(const char* name, const char* arg_type) : name_(name), arg_type_(arg_type) {}
    const char* name() const { return name_.c_str(); }
    const char* arg_type() const { return arg_type_.c_str(); }
    bool operator<(const METHOD_ID& o) const {
        return name_ != o.name_ ? name_ < o.name_ : arg_type_ < o.arg_type_;
    }

private:
    std::string name_;
    std::string arg_type_;
};

class ATTRIB;
typedef logical (*METHOD_FN)(ATTRIB* attrib, const METHOD_ARGS& args);

class METHOD_TABLE {
public:
    void add(const METHOD_ID& id, METHOD_FN fn) { table_[id] = fn; }
    METHOD_FN find(const METHOD_ID& id) const {
        auto it = table_.find(id);
        return it == table_.end() ? nullptr : it->second;
    }
    int size() const { return static_cast<int>(table_.size()); }

private:
    std::map<METHOD_ID, METHOD_FN> table_;
};

class ATTRIB : public ENTITY {
    ENTITY_FUNCTIONS(ATTRIB, ENTITY, 1, ATTRIB_TYPE, "attrib")
public:
    // Chains the attribute at the end of the owner's chain (no owner: unowned).
    explicit ATTRIB(ENTITY* owner = nullptr);

    ENTITY* entity() const { return owner_; }
    ENTITY* owner() const override { return owner_; }
    ATTRIB* next() const { return next_; }
    ATTRIB* previous() const { return previous_; }
    void set_entity(ENTITY* e);     // backs up; does not touch chains
    void set_next(ATTRIB* a);       // backs up
    void set_previous(ATTRIB* a);   // backs up

    // Takes the attribute out of its owner's chain (it stays alive, unowned).
    virtual void unhook();
    // Unhooks and deletes the attribute.
    void lose() override;
    // Moves the attribute to the end of another entity's chain.
    virtual void move(ENTITY* new_owner);

    // --- owner events (default: the attribute stays and nothing changes)
    virtual void split_owner(ENTITY* new_piece) { (void)new_piece; }
    virtual void merge_owner(ENTITY* other, logical delete_owner) { (void)other; (void)delete_owner; }
    virtual void copy_owner(ENTITY* copy) { (void)copy; }
    virtual void trans_owner(const SPAtransf& t) { (void)t; }
    virtual void trans_owner_list(const SPAtransf& t, ENTITY_LIST& done);
    virtual void reverse_owner() {}
    virtual void warp_owner() {}
    virtual void lop_change_owner() {}
    virtual void replace_owner_geometry(ENTITY* new_geometry) { (void)new_geometry; }
    virtual void replace_owner(ENTITY* other, logical replace_geometry) { (void)other; (void)replace_geometry; }
    // The owner is replaced by its tolerant (exact) twin: by default the attribute moves there.
    virtual void to_tolerant_owner(ENTITY* tolerant) { move(tolerant); }
    virtual void from_tolerant_owner(ENTITY* exact) { move(exact); }

    // --- properties the kernel asks
    virtual logical duplicatable() const { return FALSE; }
    // The kernel's copy of an entity copies this attribute by data copy (copy_data) only when
    // true; otherwise only copy_owner runs on the attribute.
    virtual logical copyable() const { return FALSE; }
    virtual logical moveable() const { return TRUE; }
    logical savable() const override { return TRUE; }

    // --- copies
    // The kernel's data copy: a new unowned attribute of the same class with this data.
    ENTITY* copy_data() const override;
    // Copies the attribute fields (the chain is not copied; owner set from the map when given).
    void copy_common(const ATTRIB* from, const entity_copy_map* map = nullptr);
    // The same with the list of entities being copied (the owner becomes the copy's list index
    // owner only through fix_common; here nothing beyond the base fields is copied).
    void copy_common(ENTITY_LIST& list, const ATTRIB* from) { (void)list; copy_common(from, nullptr); }
    // Redirects the owner of a copied attribute through the map.
    void fix_common(const entity_copy_map& map);
    void fix_copy(const entity_copy_map& map) override { fix_common(map); }
    // Finishes a roll-back copy (nothing to do in this kernel: links are plain pointers).
    virtual void fixup_copy(ATTRIB* rollback) const { (void)rollback; }

    // --- method tables
    virtual logical call_method(const METHOD_ID& id, const METHOD_ARGS& args);
    static METHOD_TABLE& method_table();

    void debug_ent(const char* prefix = "") const override;

protected:
    // Default-constructed objects for restore and data copy: unowned, not chained.
    struct unowned_tag {};
    explicit ATTRIB(unowned_tag) {}

private:
    ENTITY* owner_ = nullptr;
    ATTRIB* next_ = nullptr;
    ATTRIB* previous_ = nullptr;
};
ENTITY_IS_FUNCTION(ATTRIB)

// --- searches: type number at a level (-1 for any class at that level).
ATTRIB* find_attrib(const ENTITY* owner, int subtype = -1, int subsubtype = -1, int subsubsubtype = -1,
                    int subsubsubsubtype = -1);
ATTRIB* find_next_attrib(const ATTRIB* attrib, int subtype = -1, int subsubtype = -1, int subsubsubtype = -1,
                         int subsubsubsubtype = -1);
// By leaf class: the attribute's identity at level 0 is the type number.
ATTRIB* find_leaf_attrib(const ENTITY* owner, int leaf_type);
ATTRIB* find_next_leaf_attrib(const ATTRIB* attrib);

// Splits, merges ... as free functions (the same as the ENTITY members).
void split_attrib(ENTITY* original, ENTITY* new_piece);
void merge_attrib(ENTITY* survivor, ENTITY* gone, logical delete_gone = TRUE);
void copy_attrib(ENTITY* original, ENTITY* copy);
void trans_attrib(ENTITY* owner, const SPAtransf& t);
