/*
 * Turns the kernel's own entities into save records and rebuilds them in two passes. Saving picks
 * a writer by leaf type and puts out the class names, then the data. In the first restore pass the
 * callbacks registered here create blank topology and attributes, or complete geometry and
 * transforms. The second pass, kernel_link_record, reads the fields of the blank ones and turns
 * record indices into pointers through the table of restored entities, which has to be set by
 * then. Writer and reader share no description of the layout, so a field added, dropped or moved
 * in one needs the same change in the other.
 */
#include "kernel/io/kernel_records.h"

#include <memory>

#include "kernel/attrib.h"
#include "kernel/geometry.h"
#include "kernel/io/geom_records.h"
#include "kernel/io/io_context.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

// The restored entities by record index (set by the restorer for the linking pass).
std::vector<ENTITY*>*& restored_entities_table();

// Maps an encoded record index to the entity restored for it. With a step of 16, index 2 travels
// as the pointer value 48, and 48 / 16 - 1 gives 2 again. Null stays null; a missing table or an
// index outside it raises BAD_POINTER, so the encoded value is never dereferenced.
ENTITY* resolve_restored(ENTITY* encoded) {
    if (!encoded) return nullptr;
    const long i = decode_index(encoded);
    std::vector<ENTITY*>* t = restored_entities_table();
    if (!t || i < 0 || i >= static_cast<long>(t->size()))
        kernel_io_error(kernel_io_err::BAD_POINTER, "pointer to no record");
    return (*t)[static_cast<std::size_t>(i)];
}

namespace {

// A pointer of the record that must be null or an entity of class T.
template <class T>
T* read_link() {
    // The identity is compared at T's own level rather than at the leaf, so a derived entity
    // passes: a TEDGE is accepted where an EDGE is expected. Without this check the static_cast
    // below would turn a wrong index in the data into a pointer of the wrong class.
    ENTITY* e = resolve_restored(read_ptr());
    if (!e) return nullptr;
    if (e->identity(T::level_of()) != T::id())
        kernel_io_error(kernel_io_err::BAD_POINTER, "pointer to an entity of the wrong type");
    return static_cast<T*>(e);
}

// ENTITY or one of a few classes (owners that may be of several kinds).
ENTITY* read_any_link() { return resolve_restored(read_ptr()); }

// The two words stand in the same order in write_sense and read_sense, the second one meaning
// true. Swapping them in one function alone would reverse each sense on restore.
void write_sense(REVBIT s) { write_logical(s == REVERSED, "forward", "reversed"); }
REVBIT read_sense() { return read_logical("forward", "reversed") ? REVERSED : FORWARD; }

void write_range(const SPAinterval& r) { write_interval(r); }

// Words for the owner actions of named attributes, which are saved as integers; a word's position
// equals its value. The reader offers the first three for split, trans and copy, and all five for
// merge.
const char* const kAction[] = {"0", "1", "2", "3", "4"};

// --- writers (the type-name chain leaf first, then the data from the root class down)
void save_topology(const ENTITY* e) {
    // Begin and end enclose the whole record, and each case writes its names and data between
    // them. The order of the write calls is the record layout that kernel_link_record reads back.
    entity_save_begin(e);
    const int t = e->identity(0);
    switch (t) {
    case BODY_TYPE: {
        auto* b = static_cast<const BODY*>(e);
        write_id_level("body", 1);
        write_ptr(b->lump());
        write_ptr(b->wire());
        write_ptr(b->transform());
        break;
    }
    case LUMP_TYPE: {
        auto* l = static_cast<const LUMP*>(e);
        write_id_level("lump", 1);
        write_ptr(l->next());
        write_ptr(l->shell());
        write_ptr(l->body());
        break;
    }
    case SHELL_TYPE: {
        auto* s = static_cast<const SHELL*>(e);
        write_id_level("shell", 1);
        write_ptr(s->next());
        write_ptr(s->subshell());
        write_ptr(s->face());
        write_ptr(s->wire());
        write_ptr(s->lump());
        break;
    }
    case SUBSHELL_TYPE: {
        auto* s = static_cast<const SUBSHELL*>(e);
        write_id_level("subshell", 1);
        write_ptr(s->parent());
        write_ptr(s->sibling());
        write_ptr(s->child());
        write_ptr(s->face());
        write_ptr(s->wire());
        break;
    }
    case FACE_TYPE: {
        auto* f = static_cast<const FACE*>(e);
        write_id_level("face", 1);
        write_ptr(f->next());
        write_ptr(f->loop());
        write_ptr(f->shell());
        write_ptr(f->subshell());
        write_ptr(f->geometry());
        write_sense(f->sense());
        // True selects the second word, so a double-sided face writes "double" and any other
        // "single". The reader relies on the same pairs.
        write_logical(f->sides() == DOUBLE_SIDED, "single", "double");
        write_logical(f->cont() == BOTH_INSIDE, "out", "in");
        break;
    }
    case LOOP_TYPE: {
        auto* l = static_cast<const LOOP*>(e);
        write_id_level("loop", 1);
        write_ptr(l->next());
        write_ptr(l->start());
        write_ptr(l->face());
        break;
    }
    case COEDGE_TYPE:
    case TCOEDGE_TYPE: {
        auto* c = static_cast<const COEDGE*>(e);
        // The tolerant class shares this case: its name goes out first at level 2, then "coedge"
        // at level 1. Its parameter range comes after all the coedge fields, so both kinds can be
        // read by the same code up to that point.
        if (t == TCOEDGE_TYPE) write_id_level("tcoedge", 2);
        write_id_level("coedge", 1);
        write_ptr(c->next());
        write_ptr(c->previous());
        write_ptr(c->partner());
        write_ptr(c->edge());
        write_sense(c->sense());
        write_ptr(c->owner());
        write_ptr(c->geometry());
        if (t == TCOEDGE_TYPE) write_range(static_cast<const TCOEDGE*>(c)->tparam_range());
        break;
    }
    case EDGE_TYPE:
    case TEDGE_TYPE: {
        auto* ed = static_cast<const EDGE*>(e);
        if (t == TEDGE_TYPE) write_id_level("tedge", 2);
        write_id_level("edge", 1);
        write_ptr(ed->start());
        write_ptr(ed->end());
        write_ptr(ed->coedge());
        write_ptr(ed->geometry());
        write_sense(ed->sense());
        // Convexity is stored as a plain number, so the enumerator values are part of the saved
        // format; renumbering them would change the meaning of existing files.
        write_int(static_cast<int>(ed->get_convexity()));
        // The range is asked for only when the edge has a curve. An edge without one still writes
        // a default interval, because the reader expects an interval here in every edge record,
        // before the tolerance of a tedge.
        write_range(ed->geometry() ? ed->param_range() : SPAinterval());
        if (t == TEDGE_TYPE) {
            auto* te = static_cast<const TEDGE*>(ed);
            write_real(te->get_tolerance());
            write_logical(te->get_update(), "no_update", "update");
        }
        break;
    }
    case VERTEX_TYPE:
    case TVERTEX_TYPE: {
        auto* v = static_cast<const VERTEX*>(e);
        if (t == TVERTEX_TYPE) write_id_level("tvertex", 2);
        write_id_level("vertex", 1);
        write_ptr(v->geometry());
        // The count goes ahead of the pointers because the list has no end mark: a vertex with two
        // edges writes 2 and then two pointers. The tolerance of a tvertex can only be found after
        // exactly that many.
        write_int(v->count_edges());
        for (int k = 0; k < v->count_edges(); ++k) write_ptr(v->edge(k));
        if (t == TVERTEX_TYPE) {
            auto* tv = static_cast<const TVERTEX*>(v);
            write_real(tv->get_tolerance());
            write_logical(tv->get_update(), "no_update", "update");
        }
        break;
    }
    case WIRE_TYPE: {
        auto* w = static_cast<const WIRE*>(e);
        write_id_level("wire", 1);
        write_ptr(w->next());
        write_ptr(w->coedge());
        write_ptr(w->owner());
        break;
    }
    case APOINT_TYPE:
        write_id_level("point", 1);
        write_position(static_cast<const APOINT*>(e)->coords());
        break;
    // The three curve classes differ only in the leaf name, taken from type_name(). That name has
    // to match an id registered under "curve" below, or the record finds no callback on restore.
    case STRAIGHT_TYPE:
    case ELLIPSE_TYPE:
    case INTCURVE_TYPE:
        write_id_level(e->type_name(), 2);
        write_id_level("curve", 1);
        write_curve_data(static_cast<const CURVE*>(e)->equation());
        break;
    case PCURVE_TYPE:
        write_id_level("pcurve", 1);
        write_pcurve_data(static_cast<const PCURVE*>(e)->equation());
        break;
    // Surfaces follow the same scheme as curves, with the leaf name at level 2 and the equation as
    // the only data.
    case PLANE_TYPE:
    case CONE_TYPE:
    case SPHERE_TYPE:
    case TORUS_TYPE:
    case SPLINE_TYPE:
        write_id_level(e->type_name(), 2);
        write_id_level("surface", 1);
        write_surface_data(static_cast<const SURFACE*>(e)->equation());
        break;
    case TRANSFORM_TYPE:
        write_id_level("transform", 1);
        write_transf(static_cast<const TRANSFORM*>(e)->transform());
        break;
    default:
        break;
    }
    entity_save_end(e);
}

// Writes an attribute record: the names from the leaf inwards, then the common attribute part,
// then the fields of the class itself. Since attrib_save_common runs after the names and before
// the class data, kernel_link_record must call attrib_restore_common before it reads those fields.
void save_kernel_attrib(const ATTRIB* a) {
    entity_save_begin(a);
    const int t = a->identity(0);
    switch (t) {
    // The deeper class enters first and falls through, so an intcoed writes "intcoed" at level 3
    // and "sys" at level 2, while a plain sys attribute starts at the second name. The test on t
    // then adds the fields only an intcoed has.
    case ATTRIB_INTCOED_TYPE:
        write_id_level("intcoed", 3);
        [[fallthrough]];
    case ATTRIB_SYS_TYPE:
        write_id_level("sys", 2);
        attrib_save_common(a);
        if (t == ATTRIB_INTCOED_TYPE) {
            auto* ic = static_cast<const ATTRIB_INTCOED*>(a);
            write_ptr(ic->other());
            write_real(ic->param());
        }
        break;
    case ATTRIB_GEN_NAME_TYPE:
    case ATTRIB_GEN_INTEGER_TYPE:
    case ATTRIB_GEN_REAL_TYPE:
    case ATTRIB_GEN_STRING_TYPE:
    case ATTRIB_GEN_POSITION_TYPE: {
        auto* n = static_cast<const ATTRIB_GEN_NAME*>(a);
        // A plain name attribute is itself the level 2 class, so it writes no level 3 name; the
        // four value classes put theirs in front.
        if (t != ATTRIB_GEN_NAME_TYPE) write_id_level(a->type_name(), 3);
        write_id_level("name_attrib", 2);
        attrib_save_common(a);
        write_string(n->name());
        // The actions go out as split, merge, trans, copy, and the reader takes them in that
        // order. At most one of the value lines after them applies, as t holds a single type.
        write_int(n->split_owner_action());
        write_int(n->merge_owner_action());
        write_int(n->trans_owner_action());
        write_int(n->copy_owner_action());
        if (t == ATTRIB_GEN_INTEGER_TYPE) write_int(static_cast<const ATTRIB_GEN_INTEGER*>(a)->value());
        if (t == ATTRIB_GEN_REAL_TYPE) write_real(static_cast<const ATTRIB_GEN_REAL*>(a)->value());
        if (t == ATTRIB_GEN_STRING_TYPE) write_string(static_cast<const ATTRIB_GEN_STRING*>(a)->value());
        if (t == ATTRIB_GEN_POSITION_TYPE) write_position(static_cast<const ATTRIB_GEN_POSITION*>(a)->value());
        break;
    }
    // Same fall-through as for intcoed: "rgb" precedes "st", and the three colour parts follow the
    // common data.
    case ATTRIB_RGB_TYPE:
        write_id_level("rgb", 3);
        [[fallthrough]];
    case ATTRIB_ST_TYPE:
        write_id_level("st", 2);
        attrib_save_common(a);
        if (t == ATTRIB_RGB_TYPE) {
            auto* c = static_cast<const ATTRIB_RGB*>(a);
            write_real(c->red());
            write_real(c->green());
            write_real(c->blue());
        }
        break;
    case ATTRIB_EYE_TYPE:
        write_id_level("eye", 2);
        attrib_save_common(a);
        break;
    case ATTRIB_SG_TYPE:
        write_id_level("sg", 2);
        attrib_save_common(a);
        break;
    default:   // ATTRIB itself
        attrib_save_common(a);
        break;
    }
    entity_save_end(a);
}

// Relies on the order of the type constants: a new constant placed inside either range is claimed
// here at once, and save_topology would write a record with neither name nor data for it until it
// has a case of its own.
bool is_kernel_topology_type(int t) {
    return (t >= BODY_TYPE && t <= APOINT_TYPE) || t == STRAIGHT_TYPE || t == ELLIPSE_TYPE ||
           t == INTCURVE_TYPE || t == PCURVE_TYPE || (t >= PLANE_TYPE && t <= TRANSFORM_TYPE);
}

// ATTRIB_TYPE is tested by itself because the range covers only the derived classes from sys to
// sg.
bool is_kernel_attrib_type(int t) {
    return t == ATTRIB_TYPE || (t >= ATTRIB_SYS_TYPE && t <= ATTRIB_SG_TYPE);
}

// --- restore callbacks of the first pass: blank objects (the linking pass fills them), or the
// whole object for geometry, which points at nothing.
template <class T>
ENTITY* make_blank() {
    // Pointer fields can't be filled yet, since the entities they refer to may come later in the
    // file or refer back to this one.
    return new T();
}

ENTITY* restore_point() { return new APOINT(read_position()); }
// Serves straight, ellipse and intcurve alike: the class made follows from the equation read, not
// from the id that led here. The unique_ptr owns the equation and frees it on return, also when
// make_curve raises an error, so the new entity must not keep a reference to it.
ENTITY* restore_curve() {
    std::unique_ptr<curve> c(read_curve_data());
    return make_curve(*c);
}
// Handles ownership as restore_curve does, for all five surface classes.
ENTITY* restore_surface() {
    std::unique_ptr<surface> s(read_surface_data());
    return make_surface(*s);
}
ENTITY* restore_pcurve() {
    pcurve p;
    read_pcurve_data(p);
    return new PCURVE(p);
}
ENTITY* restore_transform() { return new TRANSFORM(read_transf()); }

// Holds the subtype lists and the definitions registered in them. The definitions are given these
// lists by reference, so the holder has to stay at one address for as long as they are in use.
// Classes without subtypes share the list named none.
struct kernel_defs {
    subtype_list none, coedge_sub, edge_sub, vertex_sub, curve_sub, surface_sub, sys_sub, name_sub, st_sub;
    std::vector<std::unique_ptr<restore_def>> defs;
    int dummy = 0;
};

}  // namespace

// The static initialiser runs once, so repeated calls register nothing twice.
void kernel_register_restore_defs() {
    // The definitions live as long as the process. Nothing reads the holder, so without `used`
    // an optimised build drops it and the block it points at counts as lost.
    [[gnu::used]] static kernel_defs* k = [] {
        auto* d = new kernel_defs;
        subtype_list& top = kernel_top_subtypes();
        // Registers id in the list base and attaches own as the list for its subtypes. The ids
        // must equal the names the writers put out: a tedge record, written as "tedge" and then
        // "edge", is matched from the root, first "edge" in top and then "tedge" in edge_sub.
        auto add = [&](subtype_list& base, const char* id, restore_fn_t fn, subtype_list& own) {
            d->defs.push_back(std::make_unique<restore_def>(base, id, nullptr, fn, own));
        };
        add(top, "body", make_blank<BODY>, d->none);
        add(top, "lump", make_blank<LUMP>, d->none);
        add(top, "shell", make_blank<SHELL>, d->none);
        add(top, "subshell", make_blank<SUBSHELL>, d->none);
        add(top, "face", make_blank<FACE>, d->none);
        add(top, "loop", make_blank<LOOP>, d->none);
        add(top, "coedge", make_blank<COEDGE>, d->coedge_sub);
        add(d->coedge_sub, "tcoedge", make_blank<TCOEDGE>, d->none);
        add(top, "edge", make_blank<EDGE>, d->edge_sub);
        add(d->edge_sub, "tedge", make_blank<TEDGE>, d->none);
        add(top, "vertex", make_blank<VERTEX>, d->vertex_sub);
        add(d->vertex_sub, "tvertex", make_blank<TVERTEX>, d->none);
        add(top, "wire", make_blank<WIRE>, d->none);
        add(top, "point", restore_point, d->none);
        // The null callback marks a class that is not created by itself; a record has to name one
        // of the subtypes in curve_sub. The surface entry works the same way, whereas coedge, edge
        // and vertex can be created as they are.
        add(top, "curve", nullptr, d->curve_sub);
        add(d->curve_sub, "straight", restore_curve, d->none);
        add(d->curve_sub, "ellipse", restore_curve, d->none);
        add(d->curve_sub, "intcurve", restore_curve, d->none);
        add(top, "pcurve", restore_pcurve, d->none);
        add(top, "surface", nullptr, d->surface_sub);
        for (const char* s : {"plane", "cone", "sphere", "torus", "spline"}) add(d->surface_sub, s, restore_surface, d->none);
        add(top, "transform", restore_transform, d->none);
        // This list comes from a function and not from the holder, so attribute classes defined
        // elsewhere can be registered under "attrib" as well.
        subtype_list& at = attrib_subtypes();
        add(top, "attrib", make_blank<ATTRIB>, at);
        add(at, "sys", make_blank<ATTRIB_SYS>, d->sys_sub);
        add(d->sys_sub, "intcoed", make_blank<ATTRIB_INTCOED>, d->none);
        add(at, "name_attrib", make_blank<ATTRIB_GEN_NAME>, d->name_sub);
        add(d->name_sub, "integer_attrib", make_blank<ATTRIB_GEN_INTEGER>, d->none);
        add(d->name_sub, "real_attrib", make_blank<ATTRIB_GEN_REAL>, d->none);
        add(d->name_sub, "string_attrib", make_blank<ATTRIB_GEN_STRING>, d->none);
        add(d->name_sub, "position_attrib", make_blank<ATTRIB_GEN_POSITION>, d->none);
        add(at, "st", make_blank<ATTRIB_ST>, d->st_sub);
        add(d->st_sub, "rgb", make_blank<ATTRIB_RGB>, d->none);
        add(at, "eye", make_blank<ATTRIB_EYE>, d->none);
        add(at, "sg", make_blank<ATTRIB_SG>, d->none);
        return d;
    }();
    (void)k;
}

// Returns false, with nothing written, for a type that is not the kernel's own, so that the caller
// can save it another way. The type tests also make the downcast to ATTRIB valid.
bool kernel_save_record(const ENTITY* e) {
    const int t = e->identity(0);
    if (is_kernel_topology_type(t)) {
        save_topology(e);
        return true;
    }
    if (is_kernel_attrib_type(t)) {
        save_kernel_attrib(static_cast<const ATTRIB*>(e));
        return true;
    }
    return false;
}

// True for entities that the first pass left blank. A class whose fields are read in
// kernel_link_record must lie between BODY_TYPE and TVERTEX_TYPE or be a kernel attribute;
// otherwise it would be reported as complete and stay empty.
bool kernel_needs_link(const ENTITY* e) {
    const int t = e->identity(0);
    return (t >= BODY_TYPE && t <= TVERTEX_TYPE) || is_kernel_attrib_type(t);
}

// Fills a blank entity from the current record. Each read takes the next value, so the calls must
// keep the writer's order even where the setters could run in another. An error raised midway
// leaves the entity partly filled.
void kernel_link_record(ENTITY* e) {
    const int t = e->identity(0);
    switch (t) {
    case BODY_TYPE: {
        auto* b = static_cast<BODY*>(e);
        b->set_lump(read_link<LUMP>());
        b->set_wire(read_link<WIRE>());
        b->set_transform(read_link<TRANSFORM>());
        break;
    }
    case LUMP_TYPE: {
        auto* l = static_cast<LUMP*>(e);
        l->set_next(read_link<LUMP>());
        l->set_shell(read_link<SHELL>());
        l->set_body(read_link<BODY>());
        break;
    }
    case SHELL_TYPE: {
        auto* s = static_cast<SHELL*>(e);
        s->set_next(read_link<SHELL>());
        s->set_subshell(read_link<SUBSHELL>());
        s->set_face(read_link<FACE>());
        s->set_wire(read_link<WIRE>());
        s->set_lump(read_link<LUMP>());
        break;
    }
    case SUBSHELL_TYPE: {
        auto* s = static_cast<SUBSHELL*>(e);
        // A parent may be a shell or another subshell, which read_link cannot express with its
        // single class, so the kind is checked here. Null is allowed.
        ENTITY* parent = read_any_link();
        if (parent && !is_SHELL(parent) && !is_SUBSHELL(parent))
            kernel_io_error(kernel_io_err::BAD_POINTER, "subshell parent");
        s->set_parent(parent);
        s->set_sibling(read_link<SUBSHELL>());
        s->set_child(read_link<SUBSHELL>());
        s->set_face(read_link<FACE>());
        s->set_wire(read_link<WIRE>());
        break;
    }
    case FACE_TYPE: {
        auto* f = static_cast<FACE*>(e);
        f->set_next(read_link<FACE>());
        f->set_loop(read_link<LOOP>());
        f->set_shell(read_link<SHELL>());
        f->set_subshell(read_link<SUBSHELL>());
        f->set_geometry(read_link<SURFACE>());
        f->set_sense(read_sense());
        f->set_sides(read_logical("single", "double") ? DOUBLE_SIDED : SINGLE_SIDED);
        f->set_cont(read_logical("out", "in") ? BOTH_INSIDE : BOTH_OUTSIDE);
        break;
    }
    case LOOP_TYPE: {
        auto* l = static_cast<LOOP*>(e);
        l->set_next(read_link<LOOP>());
        l->set_start(read_link<COEDGE>());
        l->set_face(read_link<FACE>());
        break;
    }
    case COEDGE_TYPE:
    case TCOEDGE_TYPE: {
        auto* c = static_cast<COEDGE*>(e);
        c->set_next(read_link<COEDGE>());
        c->set_previous(read_link<COEDGE>());
        c->set_partner(read_link<COEDGE>());
        c->set_edge(read_link<EDGE>());
        c->set_sense(read_sense());
        // The owner is a loop or a wire, hence the untyped read followed by the check. It is read
        // between the sense and the pcurve, as written.
        ENTITY* owner = read_any_link();
        if (owner && !is_LOOP(owner) && !is_WIRE(owner)) kernel_io_error(kernel_io_err::BAD_POINTER, "coedge owner");
        c->set_owner(owner);
        c->set_geometry(read_link<PCURVE>());
        if (t == TCOEDGE_TYPE) static_cast<TCOEDGE*>(c)->set_param_range(read_interval());
        break;
    }
    case EDGE_TYPE:
    case TEDGE_TYPE: {
        auto* ed = static_cast<EDGE*>(e);
        ed->set_start(read_link<VERTEX>());
        ed->set_end(read_link<VERTEX>());
        ed->set_coedge(read_link<COEDGE>());
        ed->set_geometry(read_link<CURVE>());
        ed->set_sense(read_sense());
        // The number is checked before the cast, so only values from EDGE_cvty_unknown to
        // EDGE_cvty_unset reach the enum; this needs those two to remain its lowest and highest
        // enumerators.
        const int cv = read_int();
        if (cv < EDGE_cvty_unknown || cv > EDGE_cvty_unset) kernel_io_error(kernel_io_err::BAD_VALUE, "edge convexity");
        ed->set_convexity(static_cast<EDGE_cvty>(cv));
        const SPAinterval r = read_interval();
        // An empty interval means that no range was saved, so none is set on the edge. It has been
        // read all the same, which leaves the tolerance of a tedge as the next value.
        if (!r.empty()) ed->set_param_range(&r);
        if (t == TEDGE_TYPE) {
            auto* te = static_cast<TEDGE*>(ed);
            te->set_tolerance(read_real());
            te->set_update(read_logical("no_update", "update"));
        }
        break;
    }
    case VERTEX_TYPE:
    case TVERTEX_TYPE: {
        auto* v = static_cast<VERTEX*>(e);
        v->set_geometry(read_link<APOINT>());
        const int n = read_int();
        if (n < 0) kernel_io_error(kernel_io_err::BAD_VALUE, "vertex edge count");
        // Clears the edge list first, so that it holds only what the loop adds from this record.
        v->set_edge(nullptr);
        for (int k = 0; k < n; ++k) {
            EDGE* ed = read_link<EDGE>();   // a count beyond the record fails here
            // Null links are skipped, so a record with a count of 3 and one null pointer gives a
            // vertex with at most two edges.
            if (ed) v->add_edge(ed);
        }
        if (t == TVERTEX_TYPE) {
            auto* tv = static_cast<TVERTEX*>(v);
            tv->set_tolerance(read_real());
            tv->set_update(read_logical("no_update", "update"));
        }
        break;
    }
    case WIRE_TYPE: {
        auto* w = static_cast<WIRE*>(e);
        w->set_next(read_link<WIRE>());
        w->set_coedge(read_link<COEDGE>());
        // Three classes can own a wire: body, shell and subshell. Anything else but null raises an
        // error before the owner is set.
        ENTITY* owner = read_any_link();
        if (owner && !is_BODY(owner) && !is_SHELL(owner) && !is_SUBSHELL(owner))
            kernel_io_error(kernel_io_err::BAD_POINTER, "wire owner");
        w->set_owner(owner);
        break;
    }
    default:
        break;
    }
    // Topology is finished at this point. Attributes pass through the first switch untouched and
    // are handled from here on.
    if (!is_kernel_attrib_type(t)) return;
    auto* a = static_cast<ATTRIB*>(e);
    // Has to come before the switch, because the common part stands ahead of the class fields in
    // the record. For sys, st, eye, sg and plain attributes nothing more is read after it.
    attrib_restore_common(a);
    switch (t) {
    case ATTRIB_INTCOED_TYPE: {
        auto* ic = static_cast<ATTRIB_INTCOED*>(a);
        // The other entity may be of any class, so only the index is checked, not the type.
        ic->set_other(read_any_link());
        ic->set_param(read_real());
        break;
    }
    case ATTRIB_GEN_NAME_TYPE:
    case ATTRIB_GEN_INTEGER_TYPE:
    case ATTRIB_GEN_REAL_TYPE:
    case ATTRIB_GEN_STRING_TYPE:
    case ATTRIB_GEN_POSITION_TYPE: {
        auto* n = static_cast<ATTRIB_GEN_NAME*>(a);
        n->set_name(read_std_string().c_str());
        // Declared one after another because initialisers in a declaration run from left to right;
        // the same reads placed as arguments of set_actions could run in any order and mix up the
        // four actions.
        const int sa = read_enum(kAction, 3), ma = read_enum(kAction, 5), ta = read_enum(kAction, 3),
                  ca = read_enum(kAction, 3);
        n->set_actions(static_cast<split_action>(sa), static_cast<merge_action>(ma), static_cast<trans_action>(ta),
                       static_cast<copy_action>(ca));
        // The value follows the actions, and its kind depends on the leaf type. A plain name
        // attribute matches none of these tests and ends with the actions.
        if (t == ATTRIB_GEN_INTEGER_TYPE) static_cast<ATTRIB_GEN_INTEGER*>(a)->set_value(read_int());
        if (t == ATTRIB_GEN_REAL_TYPE) static_cast<ATTRIB_GEN_REAL*>(a)->set_value(read_real());
        if (t == ATTRIB_GEN_STRING_TYPE) static_cast<ATTRIB_GEN_STRING*>(a)->set_value(read_std_string().c_str());
        if (t == ATTRIB_GEN_POSITION_TYPE) static_cast<ATTRIB_GEN_POSITION*>(a)->set_value(read_position());
        break;
    }
    case ATTRIB_RGB_TYPE: {
        // Read into separate variables for the same reason as the actions: the order red, green,
        // blue must not depend on how arguments are evaluated.
        const double r = read_real(), g = read_real(), b = read_real();
        static_cast<ATTRIB_RGB*>(a)->set_color(r, g, b);
        break;
    }
    default:
        break;
    }
}
