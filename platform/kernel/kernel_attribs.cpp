/*
 * Implements how attributes react when the entity they sit on is split, merged, copied or
 * transformed, and the calls that add, find and remove named ones. The generic named attributes
 * choose their reaction from four stored action codes, and the value classes only supply
 * make_copy_on and, for positions, transform_value. The colour attribute has fixed reactions
 * instead. Setters call backup() before they touch a member, so the old state is recorded first;
 * new setters must keep that order. Adding and removing run inside an API bracket, which turns
 * sys_error into a failed outcome.
 */
#include "kernel/kernel_attribs.h"

#include <cstring>

#include "kernel/api_bracket.h"

void ATTRIB_INTCOED::set_other(ENTITY* e) {
    backup();
    other_ = e;
}

void ATTRIB_INTCOED::set_param(double t) {
    backup();
    param_ = t;
}

void ATTRIB_INTCOED::set_intersection(ENTITY* face, ENTITY* meets, int flag) {
    backup();
    face_ = face;
    meets_ = meets;
    flag_ = flag;
}

// Redirects the three entity links of a copied attribute to the copies of their targets. A target
// that is not in the map was not copied along, so that link keeps pointing at the original entity.
void ATTRIB_INTCOED::fix_copy(const entity_copy_map& map) {
    ATTRIB::fix_copy(map);
    // Goes through the addresses of the members so that the loop can rewrite them in place.
    for (ENTITY** p : {&other_, &face_, &meets_})
        if (*p) {
            ENTITY* m = map.find(*p);
            if (m) *p = m;
        }
}

// ---------------------------------------------------------------------------------------------
ATTRIB_GEN_NAME::ATTRIB_GEN_NAME(ENTITY* owner, const char* name, split_action sa, merge_action ma, trans_action ta,
                                 copy_action ca)
    : ATTRIB(owner), name_(name ? name : ""), split_(sa), merge_(ma), trans_(ta), copy_(ca) {}

void ATTRIB_GEN_NAME::set_name(const char* name) {
    backup();
    name_ = name ? name : "";
}

void ATTRIB_GEN_NAME::set_actions(split_action sa, merge_action ma, trans_action ta, copy_action ca) {
    backup();
    split_ = sa;
    merge_ = ma;
    trans_ = ta;
    copy_ = ca;
}

// Value classes override this to carry their value along. split_owner and copy_owner call it
// virtually, so a new piece or a copy gets an attribute of the same class, with the same four
// actions.
ATTRIB_GEN_NAME* ATTRIB_GEN_NAME::make_copy_on(ENTITY* owner) const {
    return new ATTRIB_GEN_NAME(owner, name(), split_, merge_, trans_, copy_);
}

// The original entity keeps its attribute except under SplitLose. SplitKeep therefore leaves the
// new piece without one, while SplitCopy gives it a duplicate.
void ATTRIB_GEN_NAME::split_owner(ENTITY* new_piece) {
    switch (split_) {
        case SplitLose: lose(); break;
        case SplitCopy:
            if (new_piece) make_copy_on(new_piece);
            break;
        case SplitKeep:
        default: break;
    }
}

// Handles both sides of a merge: delete_owner tells whether this attribute's owner is the entity
// that disappears or the one that survives. For example, under MergeKeepOne an "id" on the
// disappearing edge is dropped if the survivor already has an "id", and otherwise moves over.
void ATTRIB_GEN_NAME::merge_owner(ENTITY* other, logical delete_owner) {
    // Compares names only, so an integer and a string attribute called "id" count as the same. It
    // sees other as it stands now: for MergeKeepLost the survivor's attribute must be told before
    // the disappearing one has moved away, or it finds no match and stays.
    const bool other_has = other && find_named_attrib(other, name()) != nullptr;
    if (merge_ == MergeLose) {
        lose();
        return;
    }
    if (delete_owner) {
        // This attribute's owner goes away; other survives.
        switch (merge_) {
            case MergeKeepKept: lose(); break;
            case MergeKeepLost:
            // No check for a namesake here, so MergeKeepAll can leave two attributes of one name
            // on the survivor; find_next_named_attrib reaches the second.
            case MergeKeepAll: move(other); break;
            case MergeKeepOne:
                if (other_has)
                    lose();
                else
                    move(other);
                break;
            default: break;
        }
    } else {
        // This attribute's owner survives; the one coming from other replaces it.
        if (merge_ == MergeKeepLost && other_has) lose();
    }
}

// The original's attribute is never touched. CopyLose and CopyKeep have the same effect here: the
// copy gets nothing.
void ATTRIB_GEN_NAME::copy_owner(ENTITY* copy) {
    if (copy_ == CopyCopy && copy) make_copy_on(copy);
}

void ATTRIB_GEN_NAME::trans_owner(const SPAtransf& t) {
    switch (trans_) {
        case TransLose: lose(); break;
        // Virtual: does nothing for a bare name or the integer, real and string classes, and moves
        // the point of a position attribute.
        case TransApply: transform_value(t); break;
        case TransIgnore:
        default: break;
    }
}

ATTRIB_GEN_INTEGER::ATTRIB_GEN_INTEGER(ENTITY* owner, const char* name, int value, split_action sa, merge_action ma,
                                       trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value) {}

void ATTRIB_GEN_INTEGER::set_value(int v) {
    backup();
    value_ = v;
}

// The actions are private to the base class, hence the accessors. All four must be passed on, or
// the copy would fall back to the constructor's defaults.
ATTRIB_GEN_NAME* ATTRIB_GEN_INTEGER::make_copy_on(ENTITY* owner) const {
    return new ATTRIB_GEN_INTEGER(owner, name(), value_, split_owner_action(), merge_owner_action(),
                                  trans_owner_action(), copy_owner_action());
}

ATTRIB_GEN_REAL::ATTRIB_GEN_REAL(ENTITY* owner, const char* name, double value, split_action sa, merge_action ma,
                                 trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value) {}

void ATTRIB_GEN_REAL::set_value(double v) {
    backup();
    value_ = v;
}

ATTRIB_GEN_NAME* ATTRIB_GEN_REAL::make_copy_on(ENTITY* owner) const {
    return new ATTRIB_GEN_REAL(owner, name(), value_, split_owner_action(), merge_owner_action(),
                               trans_owner_action(), copy_owner_action());
}

ATTRIB_GEN_STRING::ATTRIB_GEN_STRING(ENTITY* owner, const char* name, const char* value, split_action sa,
                                     merge_action ma, trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value ? value : "") {}

// Null is stored as an empty string, so value() never returns null.
void ATTRIB_GEN_STRING::set_value(const char* v) {
    backup();
    value_ = v ? v : "";
}

ATTRIB_GEN_NAME* ATTRIB_GEN_STRING::make_copy_on(ENTITY* owner) const {
    return new ATTRIB_GEN_STRING(owner, name(), value(), split_owner_action(), merge_owner_action(),
                                 trans_owner_action(), copy_owner_action());
}

ATTRIB_GEN_POSITION::ATTRIB_GEN_POSITION(ENTITY* owner, const char* name, const SPAposition& value, split_action sa,
                                         merge_action ma, trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value) {}

void ATTRIB_GEN_POSITION::set_value(const SPAposition& v) {
    backup();
    value_ = v;
}

ATTRIB_GEN_NAME* ATTRIB_GEN_POSITION::make_copy_on(ENTITY* owner) const {
    return new ATTRIB_GEN_POSITION(owner, name(), value_, split_owner_action(), merge_owner_action(),
                                   trans_owner_action(), copy_owner_action());
}

// Goes through set_value so that the old position is backed up before it is replaced.
void ATTRIB_GEN_POSITION::transform_value(const SPAtransf& t) { set_value(value_ * t); }

// ---------------------------------------------------------------------------------------------
ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* owner, const char* name) {
    if (!owner || !name) return nullptr;
    // The type filter is what makes the static_cast below valid. Names must match exactly,
    // including case.
    for (ATTRIB* a = find_attrib(owner, ATTRIB_GEN_NAME_TYPE); a; a = find_next_attrib(a, ATTRIB_GEN_NAME_TYPE)) {
        ATTRIB_GEN_NAME* n = static_cast<ATTRIB_GEN_NAME*>(a);
        if (std::strcmp(n->name(), name) == 0) return n;
    }
    return nullptr;
}

// Continues from attrib along the same owner, comparing with attrib's own name. The attribute must
// still be attached, so callers that remove it have to fetch the next one first.
ATTRIB_GEN_NAME* find_next_named_attrib(const ATTRIB_GEN_NAME* attrib) {
    if (!attrib) return nullptr;
    for (ATTRIB* a = find_next_attrib(attrib, ATTRIB_GEN_NAME_TYPE); a; a = find_next_attrib(a, ATTRIB_GEN_NAME_TYPE)) {
        ATTRIB_GEN_NAME* n = static_cast<ATTRIB_GEN_NAME*>(a);
        if (std::strcmp(n->name(), attrib->name()) == 0) return n;
    }
    return nullptr;
}

namespace {
// Shared frame of the add functions: checks the arguments inside the bracket, then runs make,
// which constructs the attribute on the entity. An existing attribute of the same name is not
// looked for, so adding "id" twice leaves two of them.
template <class F>
outcome add_named(ENTITY* ent, const char* name, F make) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (!name || !*name) sys_error(kernel_err::BAD_ARGUMENT);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        make();
    API_END
    return result;
}
}  // namespace

outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, int value, split_action sa, merge_action ma,
                                        trans_action ta, copy_action ca) {
    // Capturing by reference is fine because add_named runs the lambda before it returns. The new
    // pointer is not kept; the attribute is reached through its owner.
    return add_named(ent, name, [&] { new ATTRIB_GEN_INTEGER(ent, name, value, sa, ma, ta, ca); });
}

outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, double value, split_action sa,
                                        merge_action ma, trans_action ta, copy_action ca) {
    return add_named(ent, name, [&] { new ATTRIB_GEN_REAL(ent, name, value, sa, ma, ta, ca); });
}

outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, const char* value, split_action sa,
                                        merge_action ma, trans_action ta, copy_action ca) {
    return add_named(ent, name, [&] { new ATTRIB_GEN_STRING(ent, name, value, sa, ma, ta, ca); });
}

outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, const SPAposition& value, split_action sa,
                                        merge_action ma, trans_action ta, copy_action ca) {
    return add_named(ent, name, [&] { new ATTRIB_GEN_POSITION(ent, name, value, sa, ma, ta, ca); });
}

outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, split_action sa, merge_action ma,
                                        trans_action ta, copy_action ca) {
    return add_named(ent, name, [&] { new ATTRIB_GEN_NAME(ent, name, sa, ma, ta, ca); });
}

outcome api_remove_generic_named_attribute(ENTITY* ent, const char* name) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        // A null name also yields no attribute here and so fails as a bad argument.
        ATTRIB_GEN_NAME* a = find_named_attrib(ent, name);
        if (!a) sys_error(kernel_err::BAD_ARGUMENT);
        while (a) {
            // Fetched before lose(), since the walk needs a to be still attached.
            ATTRIB_GEN_NAME* n = find_next_named_attrib(a);
            a->lose();
            a = n;
        }
    API_END
    return result;
}

outcome api_find_named_attribute(const ENTITY* ent, const char* name, ATTRIB_GEN_NAME*& attrib) {
    // Cleared first, so a failed lookup never leaves the caller with an old pointer. Nothing is
    // modified, hence no bracket.
    attrib = nullptr;
    if (!ent) return outcome(kernel_err::NULL_ENTITY);
    attrib = find_named_attrib(ent, name);
    return attrib ? outcome(0) : outcome(kernel_err::BAD_ARGUMENT);
}

// ---------------------------------------------------------------------------------------------
ATTRIB_RGB::ATTRIB_RGB(ENTITY* owner, double red, double green, double blue)
    : ATTRIB_ST(owner), r_(red), g_(green), b_(blue) {}

void ATTRIB_RGB::set_color(double red, double green, double blue) {
    backup();
    r_ = red;
    g_ = green;
    b_ = blue;
}

// The new piece gets its own attribute, so recolouring one piece later does not affect the other.
void ATTRIB_RGB::split_owner(ENTITY* new_piece) {
    if (new_piece) new ATTRIB_RGB(new_piece, r_, g_, b_);
}

void ATTRIB_RGB::merge_owner(ENTITY* other, logical delete_owner) {
    // Only the attribute on the disappearing entity acts; the survivor's keeps its colour without
    // doing anything.
    if (!delete_owner || !other) return;
    // The colour of the surviving entity wins; it takes this one when it has none.
    if (find_leaf_attrib(other, ATTRIB_RGB_TYPE))
        lose();
    else
        move(other);
}

void ATTRIB_RGB::copy_owner(ENTITY* copy) {
    if (copy) new ATTRIB_RGB(copy, r_, g_, b_);
}
