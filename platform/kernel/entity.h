#pragma once
// ENTITY: the root of the kernel's entity model (topology, geometry entities and attributes).
//
// Every entity is pointer-linked and mutable. Every change must be preceded by backup(), which
// records the prior state in the open bulletin board; created and deleted entities are recorded
// there too, so that a failed bracket can be rolled back exactly and committed boards form the
// history along which delta states move (see delta_state.h).
//
// A deleted entity (lose()) is not freed at once: it stays in memory, marked deleted, as long as
// the history may bring it back; pruning the history frees it.
//
// Each concrete class declares its identity with ENTITY_FUNCTIONS (type number, level, base,
// name) and so gets the roll-back copy and assignment that the transactions use. A class's
// copy assignment must copy exactly its state (the defaulted one does for plain members).

#include <cstdint>
#include <type_traits>

#include "kernel/kernel_base.h"
#include "kernel/kernel_start.h"

class ATTRIB;
class BODY;
class ENTITY_LIST;
class SPAtransf;
class BULLETIN_BOARD;
class entity_copy_map;

// Type numbers of the kernel's own classes. Classes registered at run time (attribute classes of
// the applications) draw numbers from kernel_new_type_number().
inline constexpr int ENTITY_TYPE = 1;
inline constexpr int BODY_TYPE = 2;
inline constexpr int LUMP_TYPE = 3;
inline constexpr int SHELL_TYPE = 4;
inline constexpr int SUBSHELL_TYPE = 5;
inline constexpr int FACE_TYPE = 6;
inline constexpr int LOOP_TYPE = 7;
inline constexpr int COEDGE_TYPE = 8;
inline constexpr int EDGE_TYPE = 9;
inline constexpr int VERTEX_TYPE = 10;
inline constexpr int WIRE_TYPE = 11;
inline constexpr int TEDGE_TYPE = 12;
inline constexpr int TCOEDGE_TYPE = 13;
inline constexpr int TVERTEX_TYPE = 14;
inline constexpr int APOINT_TYPE = 15;
inline constexpr int CURVE_TYPE = 16;
inline constexpr int STRAIGHT_TYPE = 17;
inline constexpr int ELLIPSE_TYPE = 18;
inline constexpr int INTCURVE_TYPE = 19;
inline constexpr int PCURVE_TYPE = 20;
inline constexpr int SURFACE_TYPE = 21;
inline constexpr int PLANE_TYPE = 22;
inline constexpr int CONE_TYPE = 23;
inline constexpr int SPHERE_TYPE = 24;
inline constexpr int TORUS_TYPE = 25;
inline constexpr int SPLINE_TYPE = 26;
inline constexpr int TRANSFORM_TYPE = 27;
inline constexpr int ATTRIB_TYPE = 28;
inline constexpr int ATTRIB_SYS_TYPE = 29;
inline constexpr int ATTRIB_INTCOED_TYPE = 30;
inline constexpr int ATTRIB_GEN_NAME_TYPE = 31;
inline constexpr int ATTRIB_GEN_INTEGER_TYPE = 32;
inline constexpr int ATTRIB_GEN_STRING_TYPE = 33;
inline constexpr int ATTRIB_GEN_POSITION_TYPE = 34;
inline constexpr int ATTRIB_GEN_REAL_TYPE = 35;
inline constexpr int ATTRIB_ST_TYPE = 36;
inline constexpr int ATTRIB_RGB_TYPE = 37;
inline constexpr int ATTRIB_EYE_TYPE = 38;
inline constexpr int ATTRIB_SG_TYPE = 39;
// Reserved for the cellular topology.
inline constexpr int CELL_TYPE = 40;
inline constexpr int CELL3D_TYPE = 41;
inline constexpr int CELL2D_TYPE = 42;
inline constexpr int CSHELL_TYPE = 43;
inline constexpr int CFACE_TYPE = 44;
inline constexpr int ATTRIB_CT_TYPE = 45;
inline constexpr int ATTRIB_CELL_TYPE = 46;
inline constexpr int ATTRIB_FACECFACE_TYPE = 47;
inline constexpr int ATTRIB_EYE_POINTLIST_HEADER_TYPE = 48;
inline constexpr int kernel_first_runtime_type = 1000;

// A fresh type number for a class registered at run time (1000, 1001, ...).
int kernel_new_type_number();

// Declares identity, type name, level and the roll-back functions of a class.
#define ENTITY_FUNCTIONS(T, BASE, LEVEL, TYPENO, NAME)                                    \
public:                                                                                   \
    static int id() { return (TYPENO); }                                                  \
    static int level_of() { return (LEVEL); }                                             \
    int identity(int level = 0) const override {                                         \
        if (level == 0) return (TYPENO);                                                  \
        if (level < 0) return BASE::identity(level + 1);                                  \
        if (level > (LEVEL)) return -1;                                                   \
        if (level == (LEVEL)) return (TYPENO);                                            \
        return BASE::identity(level);                                                     \
    }                                                                                     \
    const char* type_name() const override { return (NAME); }                            \
    ENTITY* roll_copy() const override { return new T(*this); }                           \
    void roll_assign(const ENTITY& from) override { *this = static_cast<const T&>(from); } \
                                                                                          \
private:

// is_T test: the entity is not null and is of class T (or derived from it).
#define ENTITY_IS_FUNCTION(T) \
    inline bool is_##T(const ENTITY* e) { return e && e->identity(T::level_of()) == T::id(); }

class ENTITY : public ACIS_OBJECT {
public:
    ENTITY();
    virtual ~ENTITY();

    static int id() { return ENTITY_TYPE; }
    static int level_of() { return 0; }
    virtual int identity(int level = 0) const { return level == 0 ? ENTITY_TYPE : -1; }
    virtual const char* type_name() const { return "entity"; }

    // --- transactions
    // Records the present state in the open bulletin board (once per board).
    void backup();
    // True once the entity has been lost (it may still come back by a roll-back).
    bool is_deleted() const { return deleted_ || rolled_out_; }
    // The roll-back copy and assignment (ENTITY_FUNCTIONS generates them per class).
    virtual ENTITY* roll_copy() const;
    virtual void roll_assign(const ENTITY& from);
    // Called after a roll-back or roll-forward changed this entity's state.
    virtual void roll_notify() {}

    // --- attributes: one chain in attachment order
    ATTRIB* attrib() const { return attrib_; }
    void set_attrib(ATTRIB* first);       // backs up
    void add_attrib(ATTRIB* a);           // appends at the end of the chain
    void remove_attrib(ATTRIB* a);        // unlinks it from the chain (does not lose it)
    void lose_attrib();                   // loses every attribute
    // Owner events, handed to every attribute of the chain (each may remove itself).
    void split_attrib(ENTITY* new_piece);
    void merge_attrib(ENTITY* other, logical delete_owner);
    void copy_attrib(ENTITY* copy);
    void trans_attrib(const SPAtransf& t);
    void reverse_attrib();
    void warp_attrib();
    void replace_geometry_attrib(ENTITY* new_geometry);
    void to_tolerant_attrib(ENTITY* tolerant);
    void from_tolerant_attrib(ENTITY* exact);

    // --- structure
    // The entity this one belongs to (a face's shell, an attribute's owner ...); null for a body.
    virtual ENTITY* owner() const { return nullptr; }
    // Loses the entity and everything it owns (sub-entities, geometry use, attributes). It is
    // not unhooked from its owner: callers that delete unhook first.
    virtual void lose();
    // Appends to the list the entities directly owned by this one (for copies and walks).
    virtual void sub_entities(ENTITY_LIST& list) const { (void)list; }
    // Copy support: a new live entity of the same class and data, without attributes (the
    // default makes it from the roll-back copy); then fix_copy redirects its pointers through
    // the map.
    virtual ENTITY* copy_data() const;
    virtual void fix_copy(const entity_copy_map& map) { (void)map; }
    // Applies a transformation to the entity's own geometry (no-op for pure topology).
    virtual void apply_transform(const SPAtransf& t) { (void)t; }

    // --- hooks for later layers
    virtual logical savable() const { return TRUE; }
    virtual void save() const {}
    virtual void* cellular_extension() const { return nullptr; }   // cellular topology
    virtual void debug_ent(const char* prefix = "") const;

    // Unique number of the entity in this process (diagnostics only; never reused).
    std::uint64_t serial() const { return serial_; }
    // A number that changes whenever the entity changes (every backup() but an attribute chain
    // edit draws a new one; a roll-back brings the old one back): caches of what is derived
    // from the entity compare it.
    std::uint64_t state_stamp() const { return state_; }

protected:
    // Turns a roll-back copy into a new live entity (recorded as created, no attributes).
    static ENTITY* adopt_copy(ENTITY* copy);
    ENTITY(const ENTITY& other);            // roll-back copy: state only, not recorded
    ENTITY& operator=(const ENTITY& other);  // state only

private:
    friend class BULLETIN_BOARD;
    friend class kernel_history;
    friend void kernel_mark_deleted(ENTITY* e);
    ATTRIB* attrib_ = nullptr;
    bool deleted_ = false;
    // Bookkeeping, never copied: set while the creation of the entity is rolled back.
    bool rolled_out_ = false;
    // Bookkeeping, never copied: serial of the board that holds the latest record of this entity.
    std::uint64_t bb_serial_ = 0;
    std::uint64_t serial_ = 0;
    std::uint64_t state_ = 0;
};

// A number that moves whenever any entity of the process may have changed: made, backed up
// (attribute chain edits included), freed, or moved by a roll of the history. Caches of what is
// derived from many entities compare this one number instead of the stamps of each entity;
// every change of an entity is preceded by backup(), so an unchanged number means an unchanged
// entity model.
std::uint64_t kernel_change_count();

// Map from source entities to their copies, used by the copy of entity graphs. The restore of a
// save file links its records through such a map too: there, every target is checked for the
// class the link needs before it is used (check_target raises the file error).
class entity_copy_map {
public:
    virtual ~entity_copy_map() = default;
    virtual ENTITY* find(const ENTITY* source) const = 0;
    template <class T> T* map(T* source) const {
        if (!source) return nullptr;
        ENTITY* e = find(source);
        using U = std::remove_cv_t<T>;
        if (e && U::level_of() > 0 && e->identity(U::level_of()) != U::id()) check_target(e, U::id());
        return static_cast<T*>(e);
    }

protected:
    // Called with a target that is not of the class a link needs (type number wanted). The copy
    // of a live graph never gets here; a restore refuses the file.
    virtual void check_target(const ENTITY* target, int wanted_type) const;
};

// Marks an entity deleted and records it (the bulletin board frees it when the history is pruned).
void kernel_mark_deleted(ENTITY* e);

// Loses every entity of a chain (first, then (first->*next)() ...); each link is read before its
// entity is lost.
template <class T>
void lose_chain(T* first, T* (T::*next)() const) {
    for (T* e = first; e;) {
        T* n = (e->*next)();
        e->lose();
        e = n;
    }
}
