#pragma once
// Helpers of the kernel file tests: two attribute classes written the way the system's own
// attribute classes write theirs (a base and a leaf, every kind of field), a model that carries
// every kind of geometry and attribute, a structural dump of an entity graph, and in-memory files.

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace io_test {

int& base_type_var();
int& leaf_type_var();
subtype_list& base_subtypes();
subtype_list& leaf_subtypes();

// Test base attribute: an int and a real.
class TST_BASE : public ATTRIB {
    ENTITY_FUNCTIONS(TST_BASE, ATTRIB, 2, base_type_var(), "tst_base")
public:
    explicit TST_BASE(ENTITY* owner = nullptr, int i = 0, double r = 0.0) : ATTRIB(owner), ival(i), rval(r) {}
    int ival = 0;
    double rval = 0.0;
    void save() const override {
        entity_save_begin(this);
        save_part();
        entity_save_end(this);
    }
    void save_part() const {
        write_id_level("tst_base", 2);
        attrib_save_common(this);
        write_int(ival);
        write_real(rval);
    }
    void restore_part() {
        attrib_restore_common(this);
        ival = read_int();
        rval = read_real();
    }
    static ENTITY* restore() {
        auto* a = new TST_BASE();
        a->restore_part();
        return a;
    }
};

// Test leaf attribute: adds a position, a string and a pointer to another entity.
class TST_LEAF : public TST_BASE {
    ENTITY_FUNCTIONS(TST_LEAF, TST_BASE, 3, leaf_type_var(), "tst_leaf")
public:
    TST_LEAF(ENTITY* owner = nullptr, int i = 0, double r = 0.0, const SPAposition& p = SPAposition(),
             const std::string& s = "", ENTITY* other = nullptr)
        : TST_BASE(owner, i, r), pos(p), text(s), other(other) {}
    SPAposition pos;
    std::string text;
    ENTITY* other = nullptr;
    void save() const override {
        entity_save_begin(this);
        write_id_level("tst_leaf", 3);
        TST_BASE::save_part();
        write_position(pos);
        write_string(text.c_str());
        write_ptr(other);
        entity_save_end(this);
    }
    void fix_copy(const entity_copy_map& map) override {
        ATTRIB::fix_copy(map);
        other = map.map(other);
    }
    static ENTITY* restore() {
        auto* a = new TST_LEAF();
        a->restore_part();
        a->pos = read_position();
        a->text = read_std_string();
        a->other = read_ptr();
        return a;
    }
};

// Registers the two classes (once).
void register_test_attribs();

// A model with planes, cones, spheres, tori, B-spline surfaces, straights, ellipses,
// intcurves, pcurves, a transform and attributes of every record kind. The list holds its top
// entities.
void build_model(ENTITY_LIST& top);

// Every entity reachable from the list (topology, geometry, attributes), in a fixed order, and
// a text describing structure and attributes with entities named by their position.
std::vector<ENTITY*> reachable(const ENTITY_LIST& top);
std::string dump(const ENTITY_LIST& top);
// Largest distance between corresponding evaluations of the geometry of the two graphs.
double geometry_deviation(const ENTITY_LIST& a, const ENTITY_LIST& b);

// Whole contents of a save made into memory; restore from bytes.
std::string save_to_bytes(const ENTITY_LIST& list, bool text, outcome* result = nullptr);
outcome restore_from_bytes(const std::string& bytes, bool text, ENTITY_LIST& out);

// Deletes every top entity of the list.
void delete_all(ENTITY_LIST& list);

}  // namespace io_test
