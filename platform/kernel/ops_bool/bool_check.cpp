// The check of a regular Boolean's result: the body check (api_check_entity) on the result, and
// the comparison of its findings with those of the operands. The result is checked where the
// Boolean changed it: its faces whose engine shape is not the one the blank's face had, and the
// shells that hold them; the rest is the blank as it was, whose faults, if any, it carries over. A fault is placed by the box of the
// entity it was found on; a fault of the result whose box meets the box of one of the operands'
// faults is taken for that fault carried over (a bad face split, a bad edge trimmed), so only
// faults the Boolean made count against it.
#include <vector>

#include <TopoDS_Shape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_occ.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_internal.h"
#include "kernel/query/query_api.h"

namespace bool_detail {

bool result_check_on() {
    const option_header* o = find_option("bool_check_result");
    return !o || o->count() != 0;
}

namespace {

// The places of the entities found faulty.
std::vector<SPAbox> boxes_of(const ENTITY_LIST& bad) {
    std::vector<SPAbox> out;
    SPAposition lo, hi;
    for (ENTITY* e : bad) {
        ENTITY_LIST one;
        one.add(e);
        out.push_back(api_get_entity_box(one, lo, hi).ok() ? SPAbox(lo, hi) : SPAbox::infinite_box());
    }
    return out;
}

}  // namespace

std::vector<SPAbox> body_faults(BODY* body) {
    ENTITY_LIST bad;
    // A body too broken to be checked at all is one fault everywhere.
    if (!api_check_entity(body, &bad).ok()) return {SPAbox::infinite_box()};
    return boxes_of(bad);
}

blank_shapes shapes_as_converted(occ_body_converter& conv, BODY* body) {
    blank_shapes out;
    for (const auto& [e, s] : conv.mapped()) {
        if (get_owning_body(e) != body) continue;
        if (is_FACE(e)) out.faces.emplace(e, s.TShape().get());
        else if (is_EDGE(e)) out.edges.insert(s.TShape().get());
    }
    return out;
}

std::vector<SPAbox> changed_face_faults(BODY* body, const blank_shapes& before) {
    ENTITY_LIST bad;
    bool checked = false;
    query_occ::changed_parts changed;
    changed.face = [&](FACE* f, const TopoDS_Shape& s) {
        const auto it = before.faces.find(f);
        if (it == before.faces.end()) return query_occ::face_change::whole;
        return it->second == s.TShape().get() ? query_occ::face_change::none : query_occ::face_change::on_from;
    };
    changed.new_edge = [&](const TopoDS_Shape& e) { return before.edges.count(e.TShape().get()) == 0; };
    API_NOP_BEGIN
        query_occ::check_changed_faces(body, changed, bad);
        checked = true;
    API_NOP_END
    if (!checked) return {SPAbox::infinite_box()};
    return boxes_of(bad);
}

bool faults_carried_over(const std::vector<SPAbox>& after, const std::vector<SPAbox>& before) {
    for (const SPAbox& a : after) {
        bool known = false;
        for (const SPAbox& b : before)
            if (b.overlaps(a)) known = true;
        if (!known) return false;
    }
    return true;
}

}  // namespace bool_detail
