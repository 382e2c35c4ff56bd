/*
 * Writes a set of entities as numbered records and builds entities back from such records. Saving
 * first runs each entity's save without a file to learn what it points to, numbers the entities
 * that write a record, and then writes header, file information and records. Restoring reads the
 * whole file into memory, makes one entity per record, links them in a second pass, attaches the
 * attributes and checks the result before the caller's list changes. Writers and readers find the
 * running operation through context pointers, which scoped_context sets and puts back, also when
 * an error is raised.
 */
#include "kernel/io/save_restore.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/geom/spa_values.h"
#include "kernel/io/file_binary_file.h"
#include "kernel/io/io_context.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/kernel_records.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/io/text_file.h"
#include "kernel/options.h"
#include "kernel/saved_shape_hooks.h"
#include "kernel/topology.h"

// Writes three FileInfo members directly; the product id and the units go through FileInfo's own
// setters in restore_all.
class kernel_file_info_access {
public:
    static void fill(FileInfo& f, const std::string& version, const std::string& date, int file_version) {
        f.kernel_version_ = version;
        f.date_ = date;
        f.file_version_ = file_version;
    }
};

// Set only while restore_all runs and pointing to a local vector there, indexed by record number.
// It must not be kept beyond the restore.
std::vector<ENTITY*>*& restored_entities_table() {
    static std::vector<ENTITY*>* t = nullptr;
    return t;
}

namespace {

// Stands for 17.0 until api_save_version changes it. Both the dry run and the real save take their
// version from here.
int g_save_version = 1700;   // major * 100 + minor

// The point version is left out: major 20, minor 3 gives 2003 whatever the point version is.
int kernel_version_code() { return get_major_version() * 100 + get_minor_version(); }

// The record of the engine shapes, after the entity records and before the end marker (saves at
// the kernel's own version only: a reader of an earlier version does not know it).
const char* const kEngineShapes = "Engine-shapes";

// Filled only at the end of a restore that passed its checks, so after a failed one it still
// describes the restore before it.
FileInfo& restored_info() {
    static FileInfo f;
    return f;
}

// Sets a context pointer for the duration of a scope.
template <class T>
class scoped_context {
public:
    // Remembers the former value instead of assuming null, so scopes can nest. slot_ is a
    // reference to the static pointer itself, and the destructor also runs when an error unwinds
    // the stack.
    scoped_context(T*& slot, T* value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~scoped_context() { slot_ = saved_; }

private:
    T*& slot_;
    T* saved_;
};

// --- saving ----------------------------------------------------------------------------------
void save_one(const ENTITY* e) {
    // Kernel classes have their records written by kernel_save_record; it returns false for other
    // classes, whose own save then does the work.
    if (!kernel_save_record(e)) e->save();
}

// Runs the entity's save without a file: the pointers it writes and whether it writes a record.
bool probe(const ENTITY* e, std::vector<const ENTITY*>& targets) {
    // The context has no file, which makes the writers count ids and collect pointers instead of
    // writing. The version must match the real save, since a save that depends on the version
    // could otherwise report different pointers.
    io_save_context probe_ctx;
    probe_ctx.targets = &targets;
    probe_ctx.version = g_save_version;
    scoped_context<io_save_context> scope(current_io_save(), &probe_ctx);
    save_one(e);
    return probe_ctx.ids_written > 0;
}

// Every entity the save writes, in record order.
std::vector<const ENTITY*> collect(const ENTITY_LIST& list) {
    // Works through a queue that grows while it is walked: listed entities first, then whatever
    // their records point to and their attributes. An entity enters seen when it is queued, so it
    // is queued once even if the pointers form a cycle.
    std::vector<const ENTITY*> order;
    std::unordered_set<const ENTITY*> seen;
    std::vector<const ENTITY*> queue;
    for (ENTITY* e : list)
        if (e && seen.insert(e).second) queue.push_back(e);
    std::vector<const ENTITY*> targets;
    // Walks by index because push_back may move the vector's storage, which would break iterators.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const ENTITY* e = queue[i];
        // A skipped entity gets no record, and nothing is followed from it. Pointers to it are
        // later written as -1.
        if (e->is_deleted() || !e->savable()) continue;
        targets.clear();
        // An entity whose save writes no id has no record, so it must not take an index.
        if (!probe(e, targets)) continue;
        order.push_back(e);
        for (const ENTITY* t : targets)
            if (seen.insert(t).second) queue.push_back(t);
        // Attributes not queued before are added in chain order. The restore attaches them in
        // record order, so this order carries the chain over.
        for (ATTRIB* a = e->attrib(); a; a = a->next())
            if (seen.insert(a).second) queue.push_back(a);
    }
    return order;
}

std::string now_text() {
    std::time_t t = std::time(nullptr);
    char buf[64] = "";
    std::tm tmv{};
    // If the local time cannot be found, the text stays empty and the save goes on.
    if (localtime_r(&t, &tmv)) std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tmv);
    return buf;
}

void save_all(FileInterface* file, const ENTITY_LIST& list) {
    // The header announces the counts and pointers are written as indices, so the full order must
    // be known before the first byte goes out.
    const std::vector<const ENTITY*> order = collect(list);
    std::unordered_map<const ENTITY*, long> index;
    // An entity's place in order is its record number, which write_ptr looks up through the
    // context.
    for (std::size_t i = 0; i < order.size(); ++i) index[order[i]] = static_cast<long>(i);
    std::vector<long> top;
    // Null entries and entities without a record drop out here, so the listed count in the header
    // may be smaller than the list.
    for (ENTITY* e : list) {
        auto it = e ? index.find(e) : index.end();
        if (it != index.end()) top.push_back(it->second);
    }

    io_save_context ctx;
    ctx.file = file;
    ctx.index = &index;
    ctx.version = g_save_version;
    const option_header* seq = find_option("sequence_save_files");
    // If the option does not exist, records are numbered.
    ctx.sequence_numbers = !seq || seq->on();
    scoped_context<io_save_context> scope(current_io_save(), &ctx);

    const option_header* fmt = find_option("binary_format");
    // The last header value is the count of the binary_format option; it is 0 for a text file or
    // when the option does not exist.
    file->write_header(g_save_version, static_cast<int>(order.size()), static_cast<int>(top.size()),
                       file->is_text() ? 0 : (fmt ? fmt->count() : 0));
    // The file information, then the listed entities.
    FileInfo info;
    api_get_file_info(info);
    const std::string product = info.product_id();
    char version[64];
    std::snprintf(version, sizeof version, "kernel %d.%d.%d", get_major_version(), get_minor_version(),
                  get_point_version());
    const std::string date = now_text();
    // Six values go out before the listed entities: product, kernel version, date, units and two
    // tolerances. restore_all expects 6 plus the number of listed entities, so a value added here
    // must be matched there.
    file->write_string(product.data(), product.size());
    file->write_string(version, std::strlen(version));
    file->write_string(date.data(), date.size());
    file->write_double(info.units());
    file->write_double(SPAresabs);
    file->write_double(SPAresnor);
    for (long t : top) file->write_pointer(t);
    file->write_terminator();

    for (std::size_t i = 0; i < order.size(); ++i) {
        // Must be set before save_one, because entity_save_begin writes this number at the start
        // of the record.
        ctx.current_index = static_cast<long>(i);
        save_one(order[i]);
    }
    if (g_save_version == kernel_version_code() && saved_shapes().save) {
        // The hook receives the entities in record order, so it can refer to them by record
        // number. An empty result writes no record at all.
        const std::string shapes = saved_shapes().save(order);
        if (!shapes.empty()) {
            file->write_id(kEngineShapes, 1);
            file->write_string(shapes.data(), shapes.size());
            file->write_terminator();
        }
    }
    file->write_id(kernel_end_of_data_marker, 1);
    file->write_terminator();
}

// --- restoring -------------------------------------------------------------------------------
const io_value& info_value(const std::vector<io_value>& v, std::size_t i) {
    // Reports a missing value as a header error instead of reading past the end.
    if (i >= v.size()) kernel_io_error(kernel_io_err::BAD_HEADER, "file information incomplete");
    return v[i];
}

double info_real(const io_value& v) {
    if (v.kind == io_value::real) return v.d[0];
    if (v.kind == io_value::integer) return static_cast<double>(v.i);
    // The number may also arrive as a plain word, which must be used up completely: "1.0x" falls
    // through to the error below.
    if (v.kind == io_value::word) {
        char* end = nullptr;
        const double d = std::strtod(v.s.c_str(), &end);
        if (!v.s.empty() && end == v.s.c_str() + v.s.size()) return d;
    }
    kernel_io_error(kernel_io_err::BAD_HEADER, "file information");
}

// Walks a singly linked list and fails on a cycle.
template <class T, class Next>
void check_chain(T* first, Next next, std::size_t limit) {
    // A chain without a cycle cannot have more members than there are entities. With 3 entities
    // the limit is 4, and a cycle is caught at the fifth step.
    std::size_t n = 0;
    for (T* p = first; p; p = next(p))
        if (++n > limit) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cyclic entity list");
}

// Walks a chain whose every member must name owner as its owner; fails on a cycle or a member
// owned elsewhere.
template <class T, class Next, class Owner, class O>
void check_owned_chain(T* first, Next next, Owner owner_of, const O* owner, std::size_t limit, const char* what) {
    // Members are compared with the expected owner one by one, so a chain that runs over into
    // another owner's members fails at the first foreign one.
    std::size_t n = 0;
    for (T* p = first; p; p = next(p))
        if (++n > limit || owner_of(p) != owner) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, what);
}

// The cellular topology: every chain closed (ends), acyclic and owned by the entity it hangs
// from (a cell in one lump's list only); the cell faces of a face's attribute lie on that face.
void check_cells(const std::vector<ENTITY*>& ents, std::size_t limit) {
    // Shared by all cell attributes of the restore: a cell met a second time, through a cycle or
    // in another lump's list, fails to insert and raises.
    std::unordered_set<const CELL*> listed;
    std::unordered_set<const SUPERCELL*> held;   // in the tree of a lump's cell attribute
    for (ENTITY* e : ents) {
        if (is_ATTRIB_CELL(e)) {
            auto* a = static_cast<ATTRIB_CELL*>(e);
            LUMP* lump = a->lump();
            if (!lump) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cell attribute not on a lump");
            std::size_t n = 0;
            for (CELL* c = a->cell(); c; c = c->next()) {
                if (++n > limit || c->lump() != lump || !listed.insert(c).second)
                    kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cells of a lump do not form a chain");
            }
            // Supercell tree: every node reached once, below the attribute's root.
            if (SUPERCELL* root = a->supercell()) {
                // The walk only goes down through child and sibling, so a parent above the root
                // would go unnoticed without this test.
                if (root->parent()) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "supercell root has a parent");
                std::unordered_set<const SUPERCELL*> seen;
                std::vector<SUPERCELL*> todo{root};
                while (!todo.empty()) {
                    SUPERCELL* x = todo.back();
                    todo.pop_back();
                    // A supercell reached twice means a cycle or two paths to the same node.
                    if (!seen.insert(x).second || seen.size() > limit)
                        kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cyclic supercells");
                    held.insert(x);
                    for (SUPERCELL* c = x->child(); c; c = c->sibling()) {
                        if (c->parent() != x) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "supercell links");
                        todo.push_back(c);
                        if (todo.size() > limit) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cyclic supercells");
                    }
                }
            }
        } else if (is_ATTRIB_FACECFACE(e)) {
            auto* a = static_cast<ATTRIB_FACECFACE*>(e);
            FACE* face = a->face();
            if (!face) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cell-face attribute not on a face");
            // Either side may be empty, but a cell face that is present must name this face.
            for (CFACE* cf : {a->front_cface(), a->back_cface()})
                if (cf && cf->face() != face)
                    kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cell face of another face");
            // Each side needs a cell face of its own; two empty sides are allowed.
            if (a->front_cface() && a->front_cface() == a->back_cface())
                kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "one cell face on both sides of a face");
        } else if (is_CELL3D(e)) {
            auto* c = static_cast<CELL3D*>(e);
            check_owned_chain(c->cshell(), [](CSHELL* s) { return s->next(); }, [](CSHELL* s) { return s->cell(); },
                              c, limit, "cell shells do not form a chain of their cell");
        } else if (is_CELL2D(e)) {
            auto* c = static_cast<CELL2D*>(e);
            check_owned_chain(c->cface(), [](CFACE* f) { return f->next(); }, [](CFACE* f) { return f->cell2d(); },
                              c, limit, "cell faces do not form a chain of their cell");
        } else if (is_CSHELL(e)) {
            auto* s = static_cast<CSHELL*>(e);
            check_owned_chain(s->cface(), [](CFACE* f) { return f->next(); }, [](CFACE* f) { return f->cshell(); },
                              s, limit, "cell faces do not form a chain of their cell shell");
        } else if (is_CFACE(e)) {
            auto* f = static_cast<CFACE*>(e);
            if (!f->face()) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cell face without a face");
            // A cell face hangs either in a cell shell or in a 2D cell, because each of them runs
            // its own chain through the same next link.
            if (f->cshell() && f->cell2d()) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cell face in two cells");
        } else if (is_SUPERCELL(e)) {
            auto* s = static_cast<SUPERCELL*>(e);
            check_owned_chain(s->child(), [](SUPERCELL* c) { return c->sibling(); },
                              [](SUPERCELL* c) { return c->parent(); }, s, limit, "supercell links");
        }
    }
    // Cells and supercells belong to the cell attribute of their lump, which loses them: one that
    // no such attribute holds (its attribute of a kind the kernel does not know, read as its base)
    // would outlive its body.
    for (ENTITY* e : ents)
        if ((is_CELL(e) && !listed.count(static_cast<const CELL*>(e))) ||
            (is_SUPERCELL(e) && !held.count(static_cast<const SUPERCELL*>(e))))
            kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "a cell that no lump's cell attribute holds");
}

// Checks that the restored links form rings and lists the kernel's walks can follow.
void check_topology(const std::vector<ENTITY*>& ents) {
    // The highest number of steps for each walk below, one more than the number of records.
    const std::size_t limit = ents.size() + 1;
    for (ENTITY* e : ents) {
        if (!e) continue;
        switch (e->identity(1)) {
        case BODY_TYPE: {
            auto* b = static_cast<BODY*>(e);
            // A member owned elsewhere would be lost to both: its owner's deletion frees it
            // while this one still lists it, and what it held stays behind.
            check_owned_chain(b->lump(), [](LUMP* l) { return l->next(); }, [](LUMP* l) { return l->body(); }, b,
                              limit, "lumps of a body owned elsewhere");
            // Wires are checked only for a cycle, not for their owner.
            check_chain(b->wire(), [](WIRE* w) { return w->next(); }, limit);
            break;
        }
        case LUMP_TYPE: {
            auto* l = static_cast<LUMP*>(e);
            check_owned_chain(l->shell(), [](SHELL* s) { return s->next(); }, [](SHELL* s) { return s->lump(); }, l,
                              limit, "shells of a lump owned elsewhere");
            break;
        }
        case SHELL_TYPE: {
            auto* s = static_cast<SHELL*>(e);
            check_owned_chain(s->face(), [](FACE* f) { return f->next(); }, [](FACE* f) { return f->shell(); }, s,
                              limit, "faces of a shell owned elsewhere");
            check_chain(s->wire(), [](WIRE* w) { return w->next(); }, limit);
            // Subshell tree: every node reached once.
            std::unordered_set<SUBSHELL*> seen;
            // An explicit stack replaces recursion, so a deep subshell tree cannot exhaust the
            // call stack. Child and sibling links are followed alike, and a subshell reached a
            // second time raises.
            std::vector<SUBSHELL*> todo;
            if (s->subshell()) todo.push_back(s->subshell());
            while (!todo.empty()) {
                SUBSHELL* x = todo.back();
                todo.pop_back();
                if (!seen.insert(x).second) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "cyclic subshells");
                // Faces below a subshell are checked only for a cycle; the owner test above covers
                // the shell's direct face list.
                check_chain(x->face(), [](FACE* f) { return f->next(); }, limit);
                if (x->child()) todo.push_back(x->child());
                if (x->sibling()) todo.push_back(x->sibling());
            }
            break;
        }
        case FACE_TYPE: {
            auto* f = static_cast<FACE*>(e);
            check_owned_chain(f->loop(), [](LOOP* l) { return l->next(); }, [](LOOP* l) { return l->face(); }, f,
                              limit, "loops of a face owned elsewhere");
            break;
        }
        case LOOP_TYPE: {
            auto* l = static_cast<LOOP*>(e);
            COEDGE* c = l->start();
            // A loop without a start coedge is accepted.
            if (!c) break;
            std::size_t n = 0;
            do {
                // Every coedge must name this loop as owner, have a next, and be the previous of
                // that next. A null next is caught before it is followed, and the step limit
                // bounds the walk back to the start.
                if (++n > limit || c->owner() != l || !c->next() || c->next()->previous() != c)
                    kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "loop coedges do not form a ring");
                c = c->next();
            } while (c != l->start());
            break;
        }
        case COEDGE_TYPE: {
            auto* c = static_cast<COEDGE*>(e);
            // The back link is required only for coedges owned by a loop; a wire's coedges may
            // have other previous links.
            if (c->next() && c->next()->previous() != c && is_LOOP(c->owner()))
                kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "coedge links");
            // Following partner must lead back to the first coedge, with all of them on the same
            // edge. A null partner on the way raises, while a coedge without any partner is not
            // tested.
            if (c->partner()) {
                std::size_t n = 0;
                COEDGE* p = c;
                do {
                    if (++n > limit || !p->partner() || p->edge() != c->edge())
                        kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "partner coedges do not form a ring");
                    p = p->partner();
                } while (p != c);
            }
            break;
        }
        case EDGE_TYPE: {
            auto* ed = static_cast<EDGE*>(e);
            // An edge without a coedge passes; if it names one, that coedge must name the edge in
            // return.
            if (ed->coedge() && ed->coedge()->edge() != ed)
                kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "edge's coedge lies on another edge");
            break;
        }
        case VERTEX_TYPE: {
            // Deleting the edges of a vertex releases it: every edge it lists must end at it, once.
            auto* v = static_cast<VERTEX*>(e);
            // Catches an edge listed twice. An edge that both starts and ends at the vertex must
            // therefore also appear just once.
            std::unordered_set<const EDGE*> listed;
            for (int k = 0; k < v->count_edges(); ++k) {
                const EDGE* ed = v->edge(k);
                if (!ed || (ed->start() != v && ed->end() != v) || !listed.insert(ed).second)
                    kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "vertex lists an edge that does not end at it");
            }
            break;
        }
        case WIRE_TYPE: {
            // Wire coedges: a chain or a ring along next.
            auto* w = static_cast<WIRE*>(e);
            std::size_t n = 0;
            for (COEDGE* c = w->coedge(); c; c = c->next()) {
                if (++n > limit) break;   // a ring; the kernel's wire walk keeps a seen list
                if (c->next() == w->coedge()) break;
            }
            break;
        }
        default:
            break;
        }
    }
    // Cells are checked for the whole restore at once, because a cell or supercell without a
    // holder shows only after all cell attributes have been seen.
    check_cells(ents, limit);
}

// Every record is reached from the listed entities, through the pointers of the records and
// from owners to their attributes, as a save writes them: a record that nothing reaches would be
// built and then lost to everybody.
void check_all_reached(const std::vector<io_record>& records, const std::vector<ENTITY*>& ents,
                       const std::vector<long>& top, const std::unordered_map<const ATTRIB*, long>& attrib_owner) {
    const std::size_t n = records.size();
    // Turns the attribute-to-owner map round, giving the attribute records of each owner. An
    // owner's record does not have to name its attributes, so the pointers in it would not be
    // enough.
    std::vector<std::vector<std::size_t>> attribs_of(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_ATTRIB(ents[i])) continue;
        auto it = attrib_owner.find(static_cast<const ATTRIB*>(ents[i]));
        if (it != attrib_owner.end() && it->second >= 0 && static_cast<std::size_t>(it->second) < n)
            attribs_of[static_cast<std::size_t>(it->second)].push_back(i);
    }
    std::vector<bool> reached(n, false);
    std::vector<std::size_t> todo;
    auto reach = [&](long i) {
        if (i >= 0 && static_cast<std::size_t>(i) < n && !reached[static_cast<std::size_t>(i)]) {
            reached[static_cast<std::size_t>(i)] = true;
            todo.push_back(static_cast<std::size_t>(i));
        }
    };
    for (long t : top) reach(t);
    while (!todo.empty()) {
        const std::size_t i = todo.back();
        todo.pop_back();
        // Follows the pointers as they were read from the file, not the links of the built
        // entities.
        for (const io_value& v : records[i].values)
            if (v.kind == io_value::pointer) reach(static_cast<long>(v.i));
        for (std::size_t a : attribs_of[i]) reach(static_cast<long>(a));
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!reached[i]) kernel_io_error(kernel_io_err::BAD_TOPOLOGY, "records that no listed entity reaches");
}

void restore_all(FileInterface* file, ENTITY_LIST& list) {
    kernel_register_restore_defs();
    // In the order write_header takes them: save version, record count, number of listed entities
    // and the binary format value.
    int h[4] = {0, 0, 0, 0};
    if (!file->read_header(h[0], h[1], h[2], h[3])) kernel_io_error(kernel_io_err::BAD_HEADER);
    const int version = h[0];
    if (version < 100 || version > kernel_version_code() || version % 100 > 99)
        kernel_io_error(kernel_io_err::BAD_VERSION, "file of a save version this kernel cannot read");
    // Listed entities are records themselves, so there cannot be more of them than records.
    if (h[1] < 0 || h[2] < 0 || h[2] > h[1]) kernel_io_error(kernel_io_err::BAD_HEADER, "record counts");
    const long nrec = h[1];

    // File information and the listed entities.
    std::vector<io_value> info;
    {
        io_value v;
        while (file->read_value(v)) {
            // Stops information that runs on too long while it is being read, instead of
            // collecting it all first.
            if (info.size() > 6 + static_cast<std::size_t>(h[2])) kernel_io_error(kernel_io_err::BAD_HEADER, "file information too long");
            info.push_back(v);
        }
    }
    if (info.size() != 6 + static_cast<std::size_t>(h[2])) kernel_io_error(kernel_io_err::BAD_HEADER, "file information");
    // The first three are product, kernel version and date; they are used as strings further down
    // without another test.
    for (int k = 0; k < 3; ++k)
        if (info_value(info, k).kind != io_value::string) kernel_io_error(kernel_io_err::BAD_HEADER, "file information");
    const double units = info_real(info_value(info, 3));
    std::vector<long> top;
    for (int k = 0; k < h[2]; ++k) {
        const io_value& v = info[6 + k];
        // A listed entity cannot be null, so -1 is refused here although read_ptr accepts it.
        if (v.kind != io_value::pointer || v.i < 0 || v.i >= nrec)
            kernel_io_error(kernel_io_err::BAD_POINTER, "listed entity");
        top.push_back(static_cast<long>(v.i));
    }

    // Every record, before anything is made.
    std::vector<io_record> records;
    std::string shapes;
    bool has_shapes = false;
    // The loop has no bound of its own: it ends at the end marker or by an error.
    for (long k = 0;; ++k) {
        io_record r;
        r.chain = file->read_record_start(k);
        // Accepted once and only right after the last entity record. Anywhere else the name is
        // treated as an ordinary record, which then has to pass the count and type checks.
        if (r.chain == kEngineShapes && k == nrec && !has_shapes) {
            io_value v;
            if (!file->read_value(v) || v.kind != io_value::string)
                kernel_io_error(kernel_io_err::BAD_VALUE, "engine shapes");
            // Taken out before v is read into again; the second read must find no further value.
            shapes = std::move(v.s);
            if (file->read_value(v)) kernel_io_error(kernel_io_err::BAD_VALUE, "engine shapes");
            has_shapes = true;
            --k;   // the end marker follows at the same index
            continue;
        }
        if (r.chain == kernel_end_of_data_marker) {
            io_value v;
            if (file->read_value(v)) kernel_io_error(kernel_io_err::BAD_VALUE, "data after the end marker");
            break;
        }
        // Tested after the end marker, which correctly arrives at index nrec.
        if (k >= nrec) kernel_io_error(kernel_io_err::BAD_VALUE, "more records than the header announces");
        // Gives the user a chance to interrupt a long restore, at records 0, 256, 512 and so on.
        if (k % 256 == 0) acis_check_interrupt("restore");
        io_value v;
        while (file->read_value(v)) r.values.push_back(std::move(v));
        records.push_back(std::move(r));
    }
    // The end marker came before all announced records were read.
    if (static_cast<long>(records.size()) != nrec) kernel_io_error(kernel_io_err::TRUNCATED, "records missing");

    io_restore_context ctx;
    // Must be set before the first callback, because read_ptr checks indices against it.
    ctx.record_count = nrec;
    ctx.version = version;
    scoped_context<io_restore_context> scope(current_io_restore(), &ctx);
    // Full size from the start, with null for entities not made yet, so that a record number is
    // always a valid position.
    std::vector<ENTITY*> ents(records.size(), nullptr);
    scoped_context<std::vector<ENTITY*>> table(restored_entities_table(), &ents);

    // First pass: make the objects (geometry and foreign classes read their records now).
    std::vector<bool> kernel_link(records.size(), false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        int known = 0, total = 0;
        restore_def* def = find_restore_def_prefix(records[i].chain.c_str(), known, total);
        // An attribute with an unknown leading class is still made, as its longest known base:
        // "X-wpj-attrib" with X unknown becomes a "wpj". Other entities must be known in full. The
        // 7 is the length of "-attrib".
        const bool is_attrib = total > 1 && records[i].chain.size() >= 7 &&
                               records[i].chain.compare(records[i].chain.size() - 7, 7, "-attrib") == 0;
        if (!def || !def->restore_fn() || (known < total && !is_attrib))
            kernel_io_error(kernel_io_err::UNKNOWN_TYPE, records[i].chain.c_str());
        // The callback takes no arguments; it reads through the context, so the record and a
        // cursor at 0 must be in place first.
        ctx.record = &records[i];
        ctx.pos = 0;
        ENTITY* e = def->restore_fn()();
        if (!e) kernel_io_error(kernel_io_err::UNKNOWN_TYPE, records[i].chain.c_str());
        ents[i] = e;
        // Remembered per record, because the second pass treats the two groups differently.
        kernel_link[i] = kernel_needs_link(e);
    }
    // Second pass: link the kernel's objects, fix the pointers of the others.
    struct index_map : entity_copy_map {
        // fix_copy is made for copying, where the map gives the copy of a source. Here the source
        // is a wrapped record index and the map returns the entity made for it.
        ENTITY* find(const ENTITY* source) const override { return resolve_restored(const_cast<ENTITY*>(source)); }
        // Makes no test of its own: being called already means the target does not fit, so it
        // raises with the type name of the target.
        void check_target(const ENTITY* target, int) const override {
            std::string detail = "pointer to an entity of the wrong type (";
            detail += target->type_name();
            detail += ")";
            kernel_io_error(kernel_io_err::BAD_POINTER, detail.c_str());
        }
    } map;
    // Starts only when all entities exist, since a record may point to a later one. The cursor
    // goes back to 0 because kernel_link_record reads the record again from its beginning.
    for (std::size_t i = 0; i < records.size(); ++i) {
        ctx.record = &records[i];
        ctx.pos = 0;
        if (kernel_link[i])
            kernel_link_record(ents[i]);
        else
            ents[i]->fix_copy(map);
    }
    // From here on a stray read raises instead of taking values from the last record.
    ctx.record = nullptr;
    // Attributes join their owners' chains in record order (the saved chain order).
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!is_ATTRIB(ents[i])) continue;
        auto* a = static_cast<ATTRIB*>(ents[i]);
        auto it = ctx.attrib_owner.find(a);
        // An attribute that did not register an owner, or whose owner is negative, stays
        // unattached.
        const long owner = it == ctx.attrib_owner.end() ? -1 : it->second;
        if (owner < 0) continue;
        // An attribute that names itself as owner would make its own chain loop.
        if (owner >= nrec || ents[static_cast<std::size_t>(owner)] == a)
            kernel_io_error(kernel_io_err::BAD_POINTER, "attribute owner");
        ents[static_cast<std::size_t>(owner)]->add_attrib(a);
    }
    check_topology(ents);
    check_all_reached(records, ents, top, ctx.attrib_owner);
    // Shapes are passed over when no restore hook is set. A hook that returns false fails the
    // whole restore.
    if (has_shapes && saved_shapes().restore && !saved_shapes().restore(shapes, ents))
        kernel_io_error(kernel_io_err::BAD_VALUE, "engine shapes damaged or not of the saved entities");

    FileInfo& ri = restored_info();
    // Reached only after every check has passed, so neither the file information nor the list
    // changes when the restore fails.
    ri.reset();
    ri.set_product_id(info[0].s.c_str());
    ri.set_units(units);
    kernel_file_info_access::fill(ri, info[1].s, info[2].s, version);
    // Keeps the order in which the entities were listed at the save.
    for (long t : top) list.add(ents[static_cast<std::size_t>(t)]);
}

}  // namespace

const FileInfo& last_restored_file_info() { return restored_info(); }

// Either hook may be left unset; the save and the restore test it before the call.
saved_shape_hooks& saved_shapes() {
    static saved_shape_hooks h;
    return h;
}

outcome api_save_version(int major_version, int minor_version) {
    const int code = major_version * 100 + minor_version;
    // The minor version must stay below 100, or codes would collide: 16 with minor 100 would give
    // 1700, the code of 17.0. A version above the kernel's own is refused, and a refused call
    // leaves the setting as it was.
    if (major_version < 1 || minor_version < 0 || minor_version > 99 || code > kernel_version_code())
        return outcome(kernel_io_err::BAD_VERSION, new error_info(kernel_io_err::BAD_VERSION, kernel_io_err_text(kernel_io_err::BAD_VERSION)));
    g_save_version = code;
    return outcome(0);
}

int get_save_version() { return g_save_version; }

outcome api_save_entity_list_file(FileInterface* file, const ENTITY_LIST& list) {
    API_NOP_BEGIN
        if (!file) kernel_io_error(kernel_io_err::NO_FILE, "no file given");
        // Runs inside the bracket, which turns an error raised below into the result that is
        // returned.
        save_all(file, list);
    API_NOP_END
    return result;
}

outcome api_save_entity_list(FILE* fp, logical text_mode, const ENTITY_LIST& list) {
    // Tested here because the file object is built on fp before the bracket of the called function
    // begins.
    if (!fp) return outcome(kernel_io_err::NO_FILE, new error_info(kernel_io_err::NO_FILE, kernel_io_err_text(kernel_io_err::NO_FILE)));
    if (text_mode) {
        TextFile f(fp);
        return api_save_entity_list_file(&f, list);
    }
    FileBinaryFile f(fp);
    return api_save_entity_list_file(&f, list);
}

outcome api_restore_entity_list_file(FileInterface* file, ENTITY_LIST& list) {
    // Collected apart from the caller's list, which is extended only on success and keeps what it
    // already held.
    ENTITY_LIST restored;
    API_BEGIN
        if (!file) kernel_io_error(kernel_io_err::NO_FILE, "no file given");
        restore_all(file, restored);
    API_END
    if (result.ok()) list.add(restored);
    return result;
}

outcome api_restore_entity_list(FILE* fp, logical text_mode, ENTITY_LIST& list) {
    if (!fp) return outcome(kernel_io_err::NO_FILE, new error_info(kernel_io_err::NO_FILE, kernel_io_err_text(kernel_io_err::NO_FILE)));
    // The caller must state the same mode the file was saved in; nothing here detects it.
    if (text_mode) {
        TextFile f(fp);
        return api_restore_entity_list_file(&f, list);
    }
    FileBinaryFile f(fp);
    return api_restore_entity_list_file(&f, list);
}
