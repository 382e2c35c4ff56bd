#pragma once
// The kernel's own attribute classes:
//   ATTRIB_SYS (system attributes) and ATTRIB_INTCOED (a coedge made by an intersection);
//   ATTRIB_GEN_NAME, the generic named attributes, with their value leaves ATTRIB_GEN_INTEGER,
//   ATTRIB_GEN_REAL, ATTRIB_GEN_STRING and ATTRIB_GEN_POSITION (a name alone is an
//   ATTRIB_GEN_NAME itself); each carries the four actions that decide what a split, merge,
//   transform and copy of its owner do to it;
//   ATTRIB_ST (standard attributes) and ATTRIB_RGB (a colour);
//   ATTRIB_EYE (faceting refinement attributes) and ATTRIB_SG (geometry-side attributes).

#include <string>

#include "kernel/attrib.h"
#include "kernel/geom/spa_values.h"

class ATTRIB_SYS : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_SYS, ATTRIB, 2, ATTRIB_SYS_TYPE, "sys")
public:
    explicit ATTRIB_SYS(ENTITY* owner = nullptr) : ATTRIB(owner) {}
};
ENTITY_IS_FUNCTION(ATTRIB_SYS)

// Marks a coedge that an intersection made; the intersection data are the index of the other
// entity and the parameter where it was found. On the coedges of a Boolean's intersection graph
// it also records the face the intersection lies on, the entity of that face it meets (a coedge
// of one of the face's loops, or null) and a flag: 0 for a plain crossing of that coedge, 1 when
// the intersection runs along it.
class ATTRIB_INTCOED : public ATTRIB_SYS {
    ENTITY_FUNCTIONS(ATTRIB_INTCOED, ATTRIB_SYS, 3, ATTRIB_INTCOED_TYPE, "intcoed")
public:
    explicit ATTRIB_INTCOED(ENTITY* owner = nullptr, ENTITY* other = nullptr, double param = 0.0)
        : ATTRIB_SYS(owner), other_(other), param_(param) {}
    ENTITY* other() const { return other_; }
    double param() const { return param_; }
    void set_other(ENTITY* e);
    void set_param(double t);
    ENTITY* face() const { return face_; }
    ENTITY* meets() const { return meets_; }
    int flag() const { return flag_; }
    void set_intersection(ENTITY* face, ENTITY* meets, int flag);
    void fix_copy(const entity_copy_map& map) override;

private:
    ENTITY* other_ = nullptr;
    double param_ = 0.0;
    ENTITY* face_ = nullptr;
    ENTITY* meets_ = nullptr;
    int flag_ = 0;
};
ENTITY_IS_FUNCTION(ATTRIB_INTCOED)

// --- generic named attributes
enum split_action { SplitLose = 0, SplitKeep = 1, SplitCopy = 2 };
enum merge_action { MergeLose = 0, MergeKeepKept = 1, MergeKeepLost = 2, MergeKeepOne = 3, MergeKeepAll = 4 };
enum trans_action { TransLose = 0, TransIgnore = 1, TransApply = 2 };
enum copy_action { CopyLose = 0, CopyKeep = 1, CopyCopy = 2 };

class ATTRIB_GEN_NAME : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_GEN_NAME, ATTRIB, 2, ATTRIB_GEN_NAME_TYPE, "name_attrib")
public:
    ATTRIB_GEN_NAME(ENTITY* owner = nullptr, const char* name = "", split_action sa = SplitKeep,
                    merge_action ma = MergeKeepKept, trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    const char* name() const { return name_.c_str(); }
    split_action split_owner_action() const { return split_; }
    merge_action merge_owner_action() const { return merge_; }
    trans_action trans_owner_action() const { return trans_; }
    copy_action copy_owner_action() const { return copy_; }
    void set_name(const char* name);
    void set_actions(split_action sa, merge_action ma, trans_action ta, copy_action ca);

    // A new attribute of the same class and value, on the entity.
    virtual ATTRIB_GEN_NAME* make_copy_on(ENTITY* owner) const;
    // Applies a transformation to the value (positions only).
    virtual void transform_value(const SPAtransf& t) { (void)t; }

    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical delete_owner) override;
    void copy_owner(ENTITY* copy) override;
    void trans_owner(const SPAtransf& t) override;
    logical duplicatable() const override { return TRUE; }

private:
    std::string name_;
    split_action split_;
    merge_action merge_;
    trans_action trans_;
    copy_action copy_;
};
ENTITY_IS_FUNCTION(ATTRIB_GEN_NAME)

class ATTRIB_GEN_INTEGER : public ATTRIB_GEN_NAME {
    ENTITY_FUNCTIONS(ATTRIB_GEN_INTEGER, ATTRIB_GEN_NAME, 3, ATTRIB_GEN_INTEGER_TYPE, "integer_attrib")
public:
    ATTRIB_GEN_INTEGER(ENTITY* owner = nullptr, const char* name = "", int value = 0, split_action sa = SplitKeep,
                       merge_action ma = MergeKeepKept, trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    int value() const { return value_; }
    void set_value(int v);
    ATTRIB_GEN_NAME* make_copy_on(ENTITY* owner) const override;

private:
    int value_ = 0;
};
ENTITY_IS_FUNCTION(ATTRIB_GEN_INTEGER)

class ATTRIB_GEN_REAL : public ATTRIB_GEN_NAME {
    ENTITY_FUNCTIONS(ATTRIB_GEN_REAL, ATTRIB_GEN_NAME, 3, ATTRIB_GEN_REAL_TYPE, "real_attrib")
public:
    ATTRIB_GEN_REAL(ENTITY* owner = nullptr, const char* name = "", double value = 0.0, split_action sa = SplitKeep,
                    merge_action ma = MergeKeepKept, trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    double value() const { return value_; }
    void set_value(double v);
    ATTRIB_GEN_NAME* make_copy_on(ENTITY* owner) const override;

private:
    double value_ = 0.0;
};
ENTITY_IS_FUNCTION(ATTRIB_GEN_REAL)

class ATTRIB_GEN_STRING : public ATTRIB_GEN_NAME {
    ENTITY_FUNCTIONS(ATTRIB_GEN_STRING, ATTRIB_GEN_NAME, 3, ATTRIB_GEN_STRING_TYPE, "string_attrib")
public:
    ATTRIB_GEN_STRING(ENTITY* owner = nullptr, const char* name = "", const char* value = "",
                      split_action sa = SplitKeep, merge_action ma = MergeKeepKept, trans_action ta = TransIgnore,
                      copy_action ca = CopyCopy);
    // The text; the pointer stays valid until the value changes or the attribute is freed.
    const char* value() const { return value_.c_str(); }
    void set_value(const char* v);
    ATTRIB_GEN_NAME* make_copy_on(ENTITY* owner) const override;

private:
    std::string value_;
};
ENTITY_IS_FUNCTION(ATTRIB_GEN_STRING)

class ATTRIB_GEN_POSITION : public ATTRIB_GEN_NAME {
    ENTITY_FUNCTIONS(ATTRIB_GEN_POSITION, ATTRIB_GEN_NAME, 3, ATTRIB_GEN_POSITION_TYPE, "position_attrib")
public:
    ATTRIB_GEN_POSITION(ENTITY* owner = nullptr, const char* name = "", const SPAposition& value = SPAposition(),
                        split_action sa = SplitKeep, merge_action ma = MergeKeepKept, trans_action ta = TransApply,
                        copy_action ca = CopyCopy);
    const SPAposition& value() const { return value_; }
    void set_value(const SPAposition& v);
    ATTRIB_GEN_NAME* make_copy_on(ENTITY* owner) const override;
    void transform_value(const SPAtransf& t) override;

private:
    SPAposition value_;
};
ENTITY_IS_FUNCTION(ATTRIB_GEN_POSITION)

ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* owner, const char* name);
ATTRIB_GEN_NAME* find_next_named_attrib(const ATTRIB_GEN_NAME* attrib);

outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, int value, split_action sa = SplitKeep,
                                        merge_action ma = MergeKeepKept, trans_action ta = TransIgnore,
                                        copy_action ca = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, double value, split_action sa = SplitKeep,
                                        merge_action ma = MergeKeepKept, trans_action ta = TransIgnore,
                                        copy_action ca = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, const char* value,
                                        split_action sa = SplitKeep, merge_action ma = MergeKeepKept,
                                        trans_action ta = TransIgnore, copy_action ca = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, const SPAposition& value,
                                        split_action sa = SplitKeep, merge_action ma = MergeKeepKept,
                                        trans_action ta = TransApply, copy_action ca = CopyCopy);
// A name without a value.
outcome api_add_generic_named_attribute(ENTITY* ent, const char* name, split_action sa, merge_action ma,
                                        trans_action ta, copy_action ca);
// Removes every named attribute of that name from the entity; fails when there is none.
outcome api_remove_generic_named_attribute(ENTITY* ent, const char* name);
// The first named attribute of that name (null and a failed outcome when none).
outcome api_find_named_attribute(const ENTITY* ent, const char* name, ATTRIB_GEN_NAME*& attrib);

// --- standard attributes
class ATTRIB_ST : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_ST, ATTRIB, 2, ATTRIB_ST_TYPE, "st")
public:
    explicit ATTRIB_ST(ENTITY* owner = nullptr) : ATTRIB(owner) {}
};
ENTITY_IS_FUNCTION(ATTRIB_ST)

// A colour: red, green and blue between 0 and 1. It follows its owner's splits (the new piece
// gets the colour) and copies, and stays with the surviving entity of a merge.
class ATTRIB_RGB : public ATTRIB_ST {
    ENTITY_FUNCTIONS(ATTRIB_RGB, ATTRIB_ST, 3, ATTRIB_RGB_TYPE, "rgb")
public:
    ATTRIB_RGB(ENTITY* owner = nullptr, double red = 0.0, double green = 0.0, double blue = 0.0);
    double red() const { return r_; }
    double green() const { return g_; }
    double blue() const { return b_; }
    void set_color(double red, double green, double blue);
    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical delete_owner) override;
    void copy_owner(ENTITY* copy) override;

private:
    double r_ = 0.0, g_ = 0.0, b_ = 0.0;
};
ENTITY_IS_FUNCTION(ATTRIB_RGB)

// Base of the faceting attributes (refinements, point lists); lost on splits and merges.
class ATTRIB_EYE : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_EYE, ATTRIB, 2, ATTRIB_EYE_TYPE, "eye")
public:
    explicit ATTRIB_EYE(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void split_owner(ENTITY* new_piece) override { (void)new_piece; lose(); }
    void merge_owner(ENTITY* other, logical delete_owner) override { (void)other; (void)delete_owner; lose(); }
};
ENTITY_IS_FUNCTION(ATTRIB_EYE)

// Base of the attributes the geometry layer keeps (persistent names of imported entities ...).
class ATTRIB_SG : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_SG, ATTRIB, 2, ATTRIB_SG_TYPE, "sg")
public:
    explicit ATTRIB_SG(ENTITY* owner = nullptr) : ATTRIB(owner) {}
};
ENTITY_IS_FUNCTION(ATTRIB_SG)
