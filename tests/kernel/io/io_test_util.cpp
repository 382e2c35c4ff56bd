/*
 * Builds a model of mixed topology, geometry and attributes, compares two entity graphs, and
 * passes lists through temporary files. The common base is reachable, which numbers entities by a
 * breadth-first walk from the top of the list. Both dump and geometry_deviation pair entities by
 * that number, so two graphs agree only if their links lead to the same order. The dump covers
 * structure and attribute data, the deviation covers the values of the geometry. Type numbers and
 * subtype lists of the test attributes are function-local statics shared between the class
 * declarations and their restore definitions.
 */
#include "kernel/io/io_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>

#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"

namespace io_test {

// One variable serves both the ENTITY_FUNCTIONS line of the class and, by address, its
// restore_def. Being local to a function, it is ready on the first call, whatever the order in
// which source files are initialised.
int& base_type_var() {
    static int t = 0;
    return t;
}
int& leaf_type_var() {
    static int t = 0;
    return t;
}
// Joins the two levels: it is the own list of tst_base and the list in which tst_leaf is entered.
subtype_list& base_subtypes() {
    static subtype_list l;
    return l;
}
subtype_list& leaf_subtypes() {
    static subtype_list l;
    return l;
}

void register_test_attribs() {
    // A static local is initialised on the first call only, so later calls enter no second
    // definition. The objects are never deleted here and so stay valid until the process ends.
    static restore_def* base = new restore_def(attrib_subtypes(), "tst_base", &base_type_var(), TST_BASE::restore,
                                               base_subtypes());
    // Entered under base_subtypes(), not attrib_subtypes(), which makes the full name of the class
    // tst_leaf-tst_base-attrib.
    static restore_def* leaf =
        new restore_def(base_subtypes(), "tst_leaf", &leaf_type_var(), TST_LEAF::restore, leaf_subtypes());
    (void)base;
    (void)leaf;
}

namespace {
// The cast is unchecked: get must collect entities of type T, and n must be below their number.
template <class T>
T* nth(ENTITY* owner, int n, outcome (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(owner, l);
    return static_cast<T*>(l[n]);
}
}  // namespace

// Adds eight top entities in a fixed order: box, cylinder, sphere, torus face, cubic edge, spline
// face, wire body, tolerant edge. The tests check the count and use positions, such as back[1] for
// the cylinder, so a new entity belongs at the end and the expected count must follow.
void build_model(ENTITY_LIST& top) {
    kernel_fixtures::start_modeller();
    register_test_attribs();

    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* f0 = nth<FACE>(box, 0, api_get_faces);
    EDGE* e0 = nth<EDGE>(box, 0, api_get_edges);
    VERTEX* v0 = nth<VERTEX>(box, 0, api_get_vertices);
    // Hard values for a text file: 0.1 has no exact binary form, 1e-17 vanishes if printed with a
    // few fixed decimals, and the string holds spaces and a #, which the file's end marker uses
    // too.
    new TST_LEAF(f0, 7, 0.1, SPAposition(1.5, -2.25, 1e-17), "face tag with spaces #1", e0);
    new TST_BASE(f0, -3, 2.5e300);   // second attribute on the same face: order must hold
    new TST_BASE(e0, 42, -1.0 / 3.0);
    api_add_generic_named_attribute(v0, "int_attr", 12);
    api_add_generic_named_attribute(v0, "real_attr", 3.141592653589793);
    // The four actions are saved data as well. They appear in the dump, so a restore that changed
    // one would break the comparison.
    api_add_generic_named_attribute(f0, "str_attr", "hello world", SplitCopy, MergeKeepAll, TransApply, CopyKeep);
    api_add_generic_named_attribute(f0, "pos_attr", SPAposition(1, 2, 3));
    api_add_generic_named_attribute(e0, "flag_attr", SplitLose, MergeLose, TransIgnore, CopyLose);
    new ATTRIB_RGB(box, 0.25, 0.5, 1.0);
    // A pcurve on one coedge of the first face.
    COEDGE* c0 = f0->loop()->start();
    // The pcurve is given the face's surface along with its parameter data, because
    // geometry_deviation evaluates it in 3D as well as in parameter space.
    c0->set_geometry(new PCURVE(pcurve(SPApar_pos(0.5, 0.25), SPApar_pos(1.5, 2.0), &f0->geometry()->equation())));
    new ATTRIB_INTCOED(c0, nth<FACE>(box, 3, api_get_faces), 0.75);
    api_apply_transf(box, translate_transf(SPAvector(1, 2, 3)));
    top.add(box);

    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    // RestoredAttributesFindTheirEntities follows this pointer from the second body back into the
    // first.
    new TST_LEAF(side, 1, 2.0, SPAposition(0, 0, 0), "", f0);   // points into the other body
    top.add(cyl);

    BODY* sph = nullptr;
    api_make_sphere(3.0, sph);
    top.add(sph);

    FACE* tor = nullptr;
    // Both parameter ranges span 2 * pi, so the face covers the whole torus. The point (6, 0, 0)
    // lies 5 + 1 from the centre, on the outer rim.
    api_make_trface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 5.0, 1.0, SPAposition(6, 0, 0), -M_PI, M_PI, 0,
                    2 * M_PI, tor);
    top.add(tor);

    EDGE* cubic = nullptr;
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 2, 0), SPAposition(3, 1, 1), SPAposition(4, 0, 2)};
    api_mk_ed_cubic(4, pts, SPAvector(), SPAvector(), 1e-6, cubic);
    top.add(cubic);

    // The patch is twisted: the first three corners lie in the plane z = 0.5x, which gives 0.5 at
    // (1, 1), while the fourth corner has z = 1 there.
    bs3_surface bs = bs3_surface_bilinear(SPAposition(0, 0, 0), SPAposition(1, 0, 0.5), SPAposition(0, 1, 0),
                                          SPAposition(1, 1, 1));
    SURFACE* sp = make_surface(spline(bs));
    // Released only after the spline has been made from it.
    bs3_surface_delete(bs);
    // Reverses the surface itself, which geometry_deviation checks through reversed() and the
    // normals. The REVERSED given to the face below is a separate flag, checked by the dump.
    sp->equation_for_update().negate();
    FACE* spf = new FACE(nullptr, nullptr, sp, REVERSED);
    spf->set_sides(DOUBLE_SIDED);
    top.add(spf);

    // A wire body and a lone tolerant edge.
    const SPAposition wp[3] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)};
    BODY* wire = nullptr;
    api_make_wire(nullptr, 3, wp, wire);
    top.add(wire);
    // The three tolerances differ (1e-4, 2e-4 and 1e-3), so values swapped between the vertices
    // and the edge would show in the dump.
    auto* t0 = new TVERTEX(new APOINT(0, 0, 1), 1e-4);
    auto* t1 = new TVERTEX(new APOINT(2, 0, 1), 2e-4);
    auto* te = new TEDGE(t0, t1, new STRAIGHT(SPAposition(0, 0, 1), SPAunit_vector(1, 0, 0)), FORWARD,
                         EDGE_cvty_convex, 1e-3);
    // The walk and the dump read a vertex's edges through count_edges() and edge(k), so both ends
    // must know the edge.
    t0->add_edge(te);
    t1->add_edge(te);
    top.add(te);
}

// ---------------------------------------------------------------------------------------------
namespace {
// Appends the direct links of e, without nulls but possibly with repeats, which reachable drops.
// The order of the add calls fixes the numbering of entities. Several back links, such as face to
// shell or lump to body, are not followed, though dump prints them.
void neighbours(ENTITY* e, std::vector<ENTITY*>& out) {
    auto add = [&](ENTITY* x) {
        if (x) out.push_back(x);
    };
    // Level 1 is the class directly below ENTITY, so derived classes share the case of their base
    // kind.
    switch (e->identity(1)) {
    case BODY_TYPE: {
        auto* b = static_cast<BODY*>(e);
        add(b->lump()), add(b->wire()), add(b->transform());
        break;
    }
    case LUMP_TYPE: {
        auto* l = static_cast<LUMP*>(e);
        add(l->next()), add(l->shell());
        break;
    }
    case SHELL_TYPE: {
        auto* s = static_cast<SHELL*>(e);
        add(s->next()), add(s->face()), add(s->subshell()), add(s->wire());
        break;
    }
    case FACE_TYPE: {
        auto* f = static_cast<FACE*>(e);
        add(f->next()), add(f->loop()), add(f->geometry());
        break;
    }
    case LOOP_TYPE: {
        auto* l = static_cast<LOOP*>(e);
        add(l->next()), add(l->start());
        break;
    }
    case COEDGE_TYPE: {
        auto* c = static_cast<COEDGE*>(e);
        // previous() is not followed, since next() goes round a closed loop anyway. The dump
        // prints it, and so checks the backward links.
        add(c->next()), add(c->partner()), add(c->edge()), add(c->geometry());
        break;
    }
    case EDGE_TYPE: {
        auto* ed = static_cast<EDGE*>(e);
        add(ed->start()), add(ed->end()), add(ed->coedge()), add(ed->geometry());
        break;
    }
    case VERTEX_TYPE: {
        auto* v = static_cast<VERTEX*>(e);
        add(v->geometry());
        for (int k = 0; k < v->count_edges(); ++k) add(v->edge(k));
        break;
    }
    case WIRE_TYPE: {
        auto* w = static_cast<WIRE*>(e);
        add(w->next()), add(w->coedge());
        break;
    }
    default:
        break;
    }
    // Level 3 is the leaf's own level in its ENTITY_FUNCTIONS line. Following the pointer gives a
    // number even to an entity that nothing but an attribute refers to.
    if (e->identity(3) == leaf_type_var()) add(static_cast<TST_LEAF*>(e)->other);
    if (is_ATTRIB_INTCOED(e)) add(static_cast<ATTRIB_INTCOED*>(e)->other());
    for (ATTRIB* a = e->attrib(); a; a = a->next()) add(a);
}
}  // namespace

std::vector<ENTITY*> reachable(const ENTITY_LIST& top) {
    std::vector<ENTITY*> order;
    std::unordered_map<ENTITY*, int> seen;
    // Top entities take the lowest numbers, in list order. One listed twice is entered once.
    for (ENTITY* e : top)
        if (seen.emplace(e, 0).second) order.push_back(e);
    std::vector<ENTITY*> nb;
    // The vector is both the result and the queue: it grows during the loop, and the loop ends
    // when no entity brings a new one. An index is needed because push_back may invalidate
    // iterators.
    for (std::size_t i = 0; i < order.size(); ++i) {
        nb.clear();
        neighbours(order[i], nb);
        for (ENTITY* x : nb)
            if (seen.emplace(x, 0).second) order.push_back(x);
    }
    return order;
}

// Writes one line per entity, with links as positions in the walk instead of addresses, so that an
// original and its restored copy can give equal text.
std::string dump(const ENTITY_LIST& top) {
    const std::vector<ENTITY*> ents = reachable(top);
    std::unordered_map<const ENTITY*, int> idx;
    for (std::size_t i = 0; i < ents.size(); ++i) idx[ents[i]] = static_cast<int>(i);
    // Null becomes -1. For an entity outside the walk, at() throws std::out_of_range, so the list
    // must hold true top entities: a face still sitting in a shell that the walk does not reach
    // would fail here.
    auto id = [&](const ENTITY* e) { return e ? idx.at(e) : -1; };
    std::ostringstream os;
    // 17 significant digits tell any two different doubles apart, so a change in the last bit
    // shows. For example, 0.1 is printed as 0.10000000000000001.
    os.precision(17);
    for (ENTITY* e : ents) {
        os << id(e) << ' ' << e->type_name();
        switch (e->identity(1)) {
        case BODY_TYPE: {
            auto* b = static_cast<BODY*>(e);
            os << " lump " << id(b->lump()) << " wire " << id(b->wire()) << " tr " << id(b->transform());
            break;
        }
        case LUMP_TYPE: {
            auto* l = static_cast<LUMP*>(e);
            os << " next " << id(l->next()) << " shell " << id(l->shell()) << " body " << id(l->body());
            break;
        }
        case SHELL_TYPE: {
            auto* s = static_cast<SHELL*>(e);
            os << " next " << id(s->next()) << " face " << id(s->face()) << " lump " << id(s->lump());
            break;
        }
        case FACE_TYPE: {
            auto* f = static_cast<FACE*>(e);
            // The use count shows whether a surface shared before the save is still shared after
            // the restore.
            os << " next " << id(f->next()) << " loop " << id(f->loop()) << " shell " << id(f->shell()) << " surf "
               << id(f->geometry()) << " sense " << f->sense() << " sides " << f->sides() << " cont " << f->cont()
               << " uses " << (f->geometry() ? f->geometry()->use_count() : 0);
            break;
        }
        case LOOP_TYPE: {
            auto* l = static_cast<LOOP*>(e);
            os << " next " << id(l->next()) << " start " << id(l->start()) << " face " << id(l->face());
            break;
        }
        case COEDGE_TYPE: {
            auto* c = static_cast<COEDGE*>(e);
            os << " next " << id(c->next()) << " prev " << id(c->previous()) << " partner " << id(c->partner())
               << " edge " << id(c->edge()) << " sense " << c->sense() << " owner " << id(c->owner()) << " pc "
               << id(c->geometry());
            break;
        }
        case EDGE_TYPE: {
            auto* ed = static_cast<EDGE*>(e);
            os << " start " << id(ed->start()) << " end " << id(ed->end()) << " coedge " << id(ed->coedge())
               << " curve " << id(ed->geometry()) << " sense " << ed->sense() << " cvty " << ed->get_convexity()
               << " tol " << ed->get_tolerance();
            if (ed->geometry()) os << " range " << ed->param_range().start_pt() << ' ' << ed->param_range().end_pt();
            break;
        }
        case VERTEX_TYPE: {
            auto* v = static_cast<VERTEX*>(e);
            os << " point " << id(v->geometry()) << " tol " << v->get_tolerance() << " edges";
            for (int k = 0; k < v->count_edges(); ++k) os << ' ' << id(v->edge(k));
            break;
        }
        case WIRE_TYPE: {
            auto* w = static_cast<WIRE*>(e);
            os << " next " << id(w->next()) << " coedge " << id(w->coedge()) << " owner " << id(w->owner());
            break;
        }
        case ATTRIB_TYPE: {
            auto* a = static_cast<ATTRIB*>(e);
            os << " owner " << id(a->entity()) << " next " << id(a->next());
            if (auto* n = dynamic_cast<ATTRIB_GEN_NAME*>(a)) {
                os << " name " << n->name() << " actions " << n->split_owner_action() << n->merge_owner_action()
                   << n->trans_owner_action() << n->copy_owner_action();
                if (auto* x = dynamic_cast<ATTRIB_GEN_INTEGER*>(a)) os << " int " << x->value();
                if (auto* x = dynamic_cast<ATTRIB_GEN_REAL*>(a)) os << " real " << x->value();
                if (auto* x = dynamic_cast<ATTRIB_GEN_STRING*>(a)) os << " str " << x->value();
                if (auto* x = dynamic_cast<ATTRIB_GEN_POSITION*>(a))
                    os << " pos " << x->value().x() << ',' << x->value().y() << ',' << x->value().z();
            }
            if (auto* ic = dynamic_cast<ATTRIB_INTCOED*>(a)) os << " other " << id(ic->other()) << " t " << ic->param();
            if (auto* c = dynamic_cast<ATTRIB_RGB*>(a)) os << " rgb " << c->red() << c->green() << c->blue();
            // The casts do not exclude each other: a TST_LEAF passes this one as well as the next,
            // so its line has the base fields first and then its own.
            if (auto* t = dynamic_cast<TST_BASE*>(a)) os << " ival " << t->ival << " rval " << t->rval;
            if (auto* t = dynamic_cast<TST_LEAF*>(a))
                os << " pos " << t->pos.x() << ',' << t->pos.y() << ',' << t->pos.z() << " text [" << t->text
                   << "] other " << id(t->other);
            break;
        }
        // Curves, surfaces, points and transforms give only their number and type name. Their
        // values are left to geometry_deviation.
        default:
            break;
        }
        os << '\n';
    }
    return os.str();
}

namespace {
// An unbounded range cannot be divided into equal steps, so a fixed window stands in for it.
SPAinterval sample_range(SPAinterval r) {
    if (!r.finite()) return SPAinterval(-5.0, 5.0);
    return r;
}
}  // namespace

// Returns 1e300 when the graphs cannot be paired: different sizes, types, directions or
// transforms. That value fails any sensible tolerance, so callers need only one comparison.
double geometry_deviation(const ENTITY_LIST& a, const ENTITY_LIST& b) {
    const std::vector<ENTITY*> ea = reachable(a), eb = reachable(b);
    if (ea.size() != eb.size()) return 1e300;
    double dev = 0.0;
    for (std::size_t i = 0; i < ea.size(); ++i) {
        ENTITY* x = ea[i];
        ENTITY* y = eb[i];
        // Equal exact types make the casts of y below valid, since only x is tested for its kind.
        if (x->identity(0) != y->identity(0)) return 1e300;
        if (is_CURVE(x)) {
            const curve& cx = static_cast<CURVE*>(x)->equation();
            const curve& cy = static_cast<CURVE*>(y)->equation();
            if (cx.reversed() != cy.reversed()) return 1e300;
            // Both curves are evaluated at parameters from the first one's range, so the same path
            // with a shifted parameter counts as a deviation. A range from 0 to 3 gives the seven
            // values 0, 0.5, 1 and so on up to 3.
            const SPAinterval r = sample_range(cx.param_range());
            for (int k = 0; k <= 6; ++k) {
                const double t = r.interpolate(k / 6.0);
                dev = std::max(dev, (cx.eval_position(t) - cy.eval_position(t)).len());
            }
        } else if (is_SURFACE(x)) {
            const surface& sx = static_cast<SURFACE*>(x)->equation();
            const surface& sy = static_cast<SURFACE*>(y)->equation();
            if (sx.reversed() != sy.reversed()) return 1e300;
            const SPAinterval ru = sample_range(sx.param_range_u()), rv = sample_range(sx.param_range_v());
            for (int i1 = 0; i1 <= 4; ++i1)
                for (int i2 = 0; i2 <= 4; ++i2) {
                    const SPApar_pos uv(ru.interpolate(i1 / 4.0), rv.interpolate(i2 / 4.0));
                    dev = std::max(dev, (sx.eval_position(uv) - sy.eval_position(uv)).len());
                    // Positions alone would not reveal a normal that points the other way.
                    dev = std::max(dev, (sx.eval_normal(uv) - sy.eval_normal(uv)).len());
                }
        } else if (is_PCURVE(x)) {
            const pcurve& px = static_cast<PCURVE*>(x)->equation();
            const pcurve& py = static_cast<PCURVE*>(y)->equation();
            const SPAinterval r = sample_range(px.param_range());
            for (int k = 0; k <= 4; ++k) {
                const double t = r.interpolate(k / 4.0);
                const SPApar_pos p = px.eval_position(t), q = py.eval_position(t);
                dev = std::max(dev, std::hypot(p.u - q.u, p.v - q.v));
                // Parameter points can agree even if the pcurve came back on a different surface;
                // the 3D points show that.
                dev = std::max(dev, (px.eval_3d(t) - py.eval_3d(t)).len());
            }
        } else if (is_APOINT(x)) {
            dev = std::max(dev, (static_cast<APOINT*>(x)->coords() - static_cast<APOINT*>(y)->coords()).len());
        } else if (is_TRANSFORM(x)) {
            const SPAtransf& tx = static_cast<TRANSFORM*>(x)->transform();
            const SPAtransf& ty = static_cast<TRANSFORM*>(y)->transform();
            dev = std::max(dev, (tx.translation() - ty.translation()).len());
            if (!(tx == ty)) return 1e300;
        }
    }
    return dev;
}

// ---------------------------------------------------------------------------------------------
std::string save_to_bytes(const ENTITY_LIST& list, bool text, outcome* result) {
    // A temporary file is opened in binary mode, so line ends and zero bytes pass unchanged, and
    // it disappears when closed.
    FILE* fp = std::tmpfile();
    const outcome o = api_save_entity_list(fp, text, list);
    // The bytes are returned whether or not the save succeeded, so a caller that needs to know
    // must pass result.
    if (result) *result = o;
    // The stream is written and then read, and C requires a flush or a repositioning between the
    // two.
    std::fflush(fp);
    std::string bytes;
    std::rewind(fp);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
    std::fclose(fp);
    return bytes;
}

outcome restore_from_bytes(const std::string& bytes, bool text, ENTITY_LIST& out) {
    FILE* fp = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    // After the write the position is at the end, and the restore has to read from the first byte.
    std::rewind(fp);
    const outcome o = api_restore_entity_list(fp, text, out);
    std::fclose(fp);
    return o;
}

void delete_all(ENTITY_LIST& list) {
    for (ENTITY* e : list) api_del_entity(e);
    // Emptied after the deletions so that the caller is not left with pointers to deleted
    // entities.
    list.clear();
}

}  // namespace io_test
