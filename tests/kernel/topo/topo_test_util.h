/*
 * Turns a body into text that can be compared before and after an operation, and lets a test see
 * which owner events reach an attribute. The snapshot goes through the topology list and writes
 * one line per entity, ending in the chain of attributes hanging on it. The test attribute writes
 * to a log supplied by its creator, and the copies it makes hold the same log pointer, so their
 * events stand in one list in order of arrival. That log has to outlive these attributes.
 */
#pragma once
// Helpers of the kernel topology tests: a model snapshot (entities, links and attribute values
// as text, with entities named by their serial) and an attribute class that records its events.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace topo_test {

struct event_log {
    std::vector<std::string> events;
    // Matches only at the start of an event: "merge" counts both "merge:delete" and "merge:keep",
    // "merge:keep" just the one, and an empty prefix counts every event.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

// Records every owner event; a split gives the new piece a copy, a merge with the delete flag
// moves the attribute onto the survivor.
class TEST_ATTRIB : public ATTRIB {
    ENTITY_FUNCTIONS(TEST_ATTRIB, ATTRIB, 2, type_no(), "test_attrib")
public:
    // The number is drawn from the kernel on the first call and kept, so later calls return the
    // same one.
    static int type_no() {
        static const int t = kernel_new_type_number();
        return t;
    }
    TEST_ATTRIB(ENTITY* owner, event_log* log, int value) : ATTRIB(owner), log_(log), value_(value) {}
    int value() const { return value_; }
    void set_value(int v) {
        // Has to come before the write, while the attribute still holds its old value.
        backup();
        value_ = v;
    }
    void split_owner(ENTITY* new_piece) override {
        log_->events.push_back("split");
        // The constructor logs nothing, so a split adds a single event.
        new TEST_ATTRIB(new_piece, log_, value_);
    }
    void merge_owner(ENTITY* other, logical delete_owner) override {
        log_->events.push_back(delete_owner ? "merge:delete" : "merge:keep");
        // This is the logging override below, so a deleting merge leaves two events,
        // "merge:delete" and then "lose".
        if (delete_owner) lose();
    }
    void copy_owner(ENTITY* copy) override {
        log_->events.push_back("copy");
        new TEST_ATTRIB(copy, log_, value_);
    }
    void trans_owner(const SPAtransf& t) override {
        (void)t;
        log_->events.push_back("transform");
    }
    void lose() override {
        // Logged first, so that no member is read after the base call.
        log_->events.push_back("lose");
        ATTRIB::lose();
    }

private:
    event_log* log_ = nullptr;
    int value_ = 0;
};
ENTITY_IS_FUNCTION(TEST_ATTRIB)

inline std::string name_of(const ENTITY* e) {
    // A null link gets its own mark, so callers pass links unchecked and a lost link changes the
    // text.
    if (!e) return "-";
    return std::to_string(e->serial());
}

inline void describe_attribs(std::ostream& os, const ENTITY* e) {
    // Owner and previous links are written too, so a chain that is whole forwards but wrong
    // backwards still shows.
    for (ATTRIB* a = e->attrib(); a; a = a->next()) {
        os << " [" << a->type_name() << "#" << name_of(a) << " owner " << name_of(a->entity()) << " prev "
           << name_of(a->previous());
        if (is_TEST_ATTRIB(a)) os << " v=" << static_cast<TEST_ATTRIB*>(a)->value();
        if (is_ATTRIB_GEN_INTEGER(a)) os << " " << static_cast<ATTRIB_GEN_NAME*>(a)->name() << "=" << static_cast<ATTRIB_GEN_INTEGER*>(a)->value();
        if (is_ATTRIB_GEN_STRING(a)) os << " " << static_cast<ATTRIB_GEN_NAME*>(a)->name() << "=" << static_cast<ATTRIB_GEN_STRING*>(a)->value();
        os << "]";
    }
}

// Every entity of the body with its links, geometry data and attributes.
inline std::string snapshot(BODY* body) {
    std::ostringstream os;
    // Twelve significant digits: a third prints as 0.333333333333, and smaller differences do not
    // show.
    os.precision(12);
    ENTITY_LIST all;
    all.add(body);
    api_get_entities(body, all, topo_filter::ALL_TOPOLOGY);
    for (ENTITY* e : all) {
        os << e->type_name() << "#" << name_of(e) << (e->is_deleted() ? " DEL" : "");
        if (is_BODY(e)) {
            const BODY* b = static_cast<const BODY*>(e);
            os << " lump " << name_of(b->lump()) << " wire " << name_of(b->wire());
        } else if (is_LUMP(e)) {
            const LUMP* l = static_cast<const LUMP*>(e);
            os << " next " << name_of(l->next()) << " shell " << name_of(l->shell()) << " body " << name_of(l->body());
        } else if (is_SHELL(e)) {
            const SHELL* s = static_cast<const SHELL*>(e);
            os << " face " << name_of(s->face()) << " lump " << name_of(s->lump()) << " wire " << name_of(s->wire());
        } else if (is_FACE(e)) {
            const FACE* f = static_cast<const FACE*>(e);
            os << " next " << name_of(f->next()) << " loop " << name_of(f->loop()) << " shell " << name_of(f->shell())
               << " surf " << name_of(f->geometry()) << " sense " << f->sense() << " sides " << f->sides();
        } else if (is_LOOP(e)) {
            const LOOP* l = static_cast<const LOOP*>(e);
            os << " next " << name_of(l->next()) << " start " << name_of(l->start()) << " face " << name_of(l->face());
        } else if (is_COEDGE(e)) {
            const COEDGE* c = static_cast<const COEDGE*>(e);
            os << " next " << name_of(c->next()) << " prev " << name_of(c->previous()) << " partner "
               << name_of(c->partner()) << " edge " << name_of(c->edge()) << " sense " << c->sense() << " owner "
               << name_of(c->owner());
        } else if (is_EDGE(e)) {
            const EDGE* d = static_cast<const EDGE*>(e);
            os << " start " << name_of(d->start()) << " end " << name_of(d->end()) << " coedge " << name_of(d->coedge())
               << " curve " << name_of(d->geometry());
        } else if (is_VERTEX(e)) {
            const VERTEX* v = static_cast<const VERTEX*>(e);
            // Coordinates go beside the point's serial, so a point moved in place shows; surfaces
            // and curves appear by serial alone.
            os << " point " << name_of(v->geometry()) << " at " << v->position().x() << "," << v->position().y()
               << "," << v->position().z() << " edges";
            // Edges keep the vertex's own order, so a reordering alone changes the text.
            for (int i = 0; i < v->count_edges(); ++i) os << " " << name_of(v->edge(i));
        }
        describe_attribs(os, e);
        os << "\n";
    }
    return os.str();
}

}  // namespace topo_test
