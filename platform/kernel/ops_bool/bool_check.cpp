// The check of a regular Boolean's result: the body check (api_check_entity) on the result, and
// the comparison of its findings with those of the operands. A fault is placed by the box of the
// entity it was found on; a fault of the result whose box meets the box of one of the operands'
// faults is taken for that fault carried over (a bad face split, a bad edge trimmed), so only
// faults the Boolean made count against it.
#include <vector>

#include "kernel/entity_list.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_internal.h"
#include "kernel/query/query_api.h"

namespace bool_detail {

bool result_check_on() {
    const option_header* o = find_option("bool_check_result");
    return !o || o->count() != 0;
}

std::vector<SPAbox> body_faults(BODY* body) {
    std::vector<SPAbox> out;
    SPAposition lo, hi;
    auto box_of = [&](ENTITY* e) {
        ENTITY_LIST one;
        one.add(e);
        return api_get_entity_box(one, lo, hi).ok() ? SPAbox(lo, hi) : SPAbox::infinite_box();
    };
    ENTITY_LIST bad;
    // A body too broken to be checked at all is one fault everywhere.
    if (!api_check_entity(body, &bad).ok()) return {SPAbox::infinite_box()};
    for (ENTITY* e : bad) out.push_back(box_of(e));
    return out;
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
