// The check of a regular Boolean's result: the body check (api_check_entity) on the result, and
// the comparison of its findings with those of the operands. The result is checked where the
// Boolean changed it: its faces whose engine shape is not the one the blank's face had, and the
// shells that hold them; the rest is the blank as it was, whose faults, if any, it carries over.
// Of a face the unification after the Boolean only rebuilt (an edge of it joined with the next
// on one curve, far from where the Boolean went), only the new edges are checked, against the
// face: its surface and loops are the blank's. A fault is placed by the box of the entity it
// was found on; a fault of the result whose box meets the box of one of the operands'
// faults is taken for that fault carried over (a bad face split, a bad edge trimmed), so only
// faults the Boolean made count against it.
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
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

std::unordered_set<const void*> rebuilt_faces(const TopoDS_Shape& result, const TopoDS_Shape& blank,
                                              const TopoDS_Shape& tool, const Handle(BRepTools_History)& bool_hist,
                                              const Handle(BRepTools_History)& hist) {
    std::unordered_set<const void*> out;
    if (bool_hist.IsNull() || hist.IsNull() || bool_hist == hist) return out;
    // Per result face: how many faces of the blank it came from, and whether one of them was
    // the Boolean's own work or a tool's face.
    std::unordered_map<const void*, int> origins;
    std::unordered_set<const void*> worked;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(blank, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Shape& f = faces(i);
        const bool changed = bool_hist->IsRemoved(f) || !bool_hist->Modified(f).IsEmpty();
        for (const TopoDS_Shape& r : hist->Modified(f)) {
            ++origins[r.TShape().get()];
            if (changed) worked.insert(r.TShape().get());
        }
    }
    TopTools_IndexedMapOfShape tool_faces;
    TopExp::MapShapes(tool, TopAbs_FACE, tool_faces);
    for (int i = 1; i <= tool_faces.Extent(); ++i)
        for (const TopoDS_Shape& r : hist->Modified(tool_faces(i))) worked.insert(r.TShape().get());
    for (TopExp_Explorer f(result, TopAbs_FACE); f.More(); f.Next()) {
        const void* k = f.Current().TShape().get();
        const auto it = origins.find(k);
        if (it != origins.end() && it->second == 1 && !worked.count(k)) out.insert(k);
    }
    return out;
}

std::vector<SPAbox> changed_face_faults(BODY* body, const blank_shapes& before,
                                        const std::function<bool(FACE*, const TopoDS_Shape&)>& only_edges) {
    ENTITY_LIST bad;
    bool checked = false;
    query_occ::changed_parts changed;
    changed.face = [&](FACE* f, const TopoDS_Shape& s) {
        const auto it = before.faces.find(f);
        if (it == before.faces.end()) return query_occ::face_change::whole;
        if (it->second == s.TShape().get()) return query_occ::face_change::none;
        return only_edges && only_edges(f, s) ? query_occ::face_change::new_edges : query_occ::face_change::on_from;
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
