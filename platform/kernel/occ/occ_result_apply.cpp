// Result application: the history's originals of each result sub-shape, then the body's new
// structure phase by phase (see occ_result_apply.h).
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_result_apply.h"
#include "kernel/occ/occ_volumes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BRepAdaptor_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace occ_detail {

namespace {

// Every topological entity of a body.
void body_entities(BODY* b, std::unordered_set<ENTITY*>& out) {
    ENTITY_LIST l;
    api_get_entities(b, l, topo_filter::ALL_TOPOLOGY);
    for (ENTITY* e : l) out.insert(e);
}

// Drops an entity without touching what it links to (its geometry use is given back).
void discard(ENTITY* e) {
    if (!e || e->is_deleted()) return;
    if (is_FACE(e)) static_cast<FACE*>(e)->set_geometry(nullptr);
    else if (is_EDGE(e)) static_cast<EDGE*>(e)->set_geometry(nullptr);
    else if (is_COEDGE(e)) static_cast<COEDGE*>(e)->set_geometry(nullptr);
    else if (is_VERTEX(e)) static_cast<VERTEX*>(e)->set_geometry(nullptr);
    e->ENTITY::lose();
}

}  // namespace

// An edge the conversion split into pieces (fixing a face put a vertex on it, or a seam met it):
// its pieces in the result, or what the operation made of them, come from it, as if the
// operation had split it. When the pieces all went into one edge of the result, that edge is a
// candidate for the original itself (see rejoined). True when it was split.
template <class LOCATED>
bool result_apply::split_in_conversion(ENTITY* ent, const TopoDS_Shape& shp,
                                       const std::unordered_set<const void*>& result_keys, LOCATED&& located) {
    occ_converter_state& st = conv_.state();
    if (!st.repaired || !st.ctx->IsRecorded(shp)) return false;
    const TopoDS_Shape split = st.ctx->Value(shp);
    if (split.IsNull() || split.ShapeType() == TopAbs_EDGE) return false;
    std::unordered_set<const void*> images;
    bool all_joined = true;
    for (TopExp_Explorer x(split, TopAbs_EDGE); x.More(); x.Next()) {
        TopoDS_Shape piece = x.Current();
        for (int step = 0; step < 64 && st.ctx->IsRecorded(piece); ++step) {
            const TopoDS_Shape nv = st.ctx->Value(piece);
            if (nv.IsNull() || nv.ShapeType() != TopAbs_EDGE || nv.IsSame(piece)) break;
            piece = nv;
        }
        auto from_ent = [&](const void* k) {
            auto& o = origins_of_[k];
            if (std::find(o.begin(), o.end(), ent) == o.end()) o.push_back(ent);
            images.insert(k);
        };
        if (result_keys.count(key_of(piece))) {
            from_ent(key_of(piece));
            all_joined = false;
            continue;
        }
        if (hist_.IsNull()) {
            all_joined = false;
            continue;
        }
        int n = 0;
        const TopTools_ListOfShape& mods = hist_->Modified(located(ent, piece));
        for (TopTools_ListOfShape::Iterator it(mods); it.More(); it.Next())
            if (it.Value().ShapeType() == TopAbs_EDGE && result_keys.count(key_of(it.Value()))) {
                from_ent(key_of(it.Value()));
                ++n;
            }
        if (n != 1) all_joined = false;
    }
    if (all_joined && images.size() == 1 && is_EDGE(ent)) whole_[*images.begin()] = static_cast<EDGE*>(ent);
    return true;
}

// Whether the result edge e, made of the pieces of the split edge ent alone, is ent as it was:
// nothing else went into it and it ends at ent's own vertices (a closed one: closed anywhere).
bool result_apply::rejoined(EDGE* ent, const TopoDS_Edge& e) const {
    auto o = origins_of_.find(key_of(e));
    if (o == origins_of_.end() || o->second.size() != 1 || o->second.front() != ent) return false;
    if (!ent->start() || !ent->end()) return false;
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
    if (v1.IsNull() || v2.IsNull()) return false;
    const TopoDS_Shape a = conv_.shape_of(ent->start()), b = conv_.shape_of(ent->end());
    if ((v1.IsSame(a) && v2.IsSame(b)) || (v1.IsSame(b) && v2.IsSame(a))) return true;
    // A closed edge (a full circle) may come back closed at the vertex where it was split.
    return ent->start() == ent->end() && v1.IsSame(v2);
}

void result_apply::run(const TopoDS_Shape& result_world) {
    if (result_world.IsNull()) sys_error(kernel_err::API_FAILED);
    body_entities(body_, body_ents_);
    const TopoDS_Shape res = into_body_frame(result_world);
    TopTools_IndexedMapOfShape in_result;
    TopExp::MapShapes(res, in_result);
    std::unordered_set<const void*> result_keys;
    for (int i = 1; i <= in_result.Extent(); ++i) result_keys.insert(key_of(in_result(i)));
    find_origins(in_result, result_keys);
    link_lumps(build_faces(res));
    keep_wires(result_keys);
    link_partners();
    drop_old();
    carry_tolerances();
    store_shapes();
}

// The coedges a face of the body had before the change, by edge, noted before its loops are
// first changed (when it is built again or turned round), and only for the faces that are: the
// note of every face's coedges, at every Boolean, was a walk and a map of the whole body.
void result_apply::note_former_coedges(FACE* f) {
    if (!f || !own(f) || !noted_faces_.insert(f).second) return;
    for (LOOP* l = f->loop(); l; l = l->next())
        for (COEDGE* c : coedge_chain(l->start()))
            if (c->edge()) former_coedges_[f].emplace(c->edge(), c);
}

// The result (in world coordinates) in the body's frame.
TopoDS_Shape result_apply::into_body_frame(const TopoDS_Shape& result_world) const {
    SPAtransf bt;
    if (body_->transform()) bt = body_->transform()->transform();
    if (bt.identity()) return result_world;
    // Undo the operand's own location exactly, so that its untouched sub-shapes come back
    // without one.
    auto bl = conv_.state().body_loc.find(body_);
    if (rigid(bt) && bl != conv_.state().body_loc.end() && conv_.body_transf(body_) == bt)
        return result_world.Moved(bl->second.Inverted());
    return place(result_world, bt.inverse());
}

// Originals per result sub-shape: from the history, and from the edges the conversion split.
void result_apply::find_origins(const TopTools_IndexedMapOfShape& in_result,
                                const std::unordered_set<const void*>& result_keys) {
    // The algorithm saw the operands placed in the world: its history knows their sub-shapes
    // with the location of their body's transformation.
    auto located = [&](ENTITY* ent, const TopoDS_Shape& shp) {
        BODY* b = get_owning_body(ent);
        if (!b) return shp;
        auto it = conv_.state().body_loc.find(b);
        if (it == conv_.state().body_loc.end() || !rigid(conv_.body_transf(b))) return shp;
        return shp.Moved(it->second);
    };
    for (auto& [ent, shp] : conv_.mapped()) {
        if (!is_FACE(ent) && !is_EDGE(ent) && !is_VERTEX(ent)) continue;
        if (result_keys.count(key_of(shp))) continue;
        if (is_EDGE(ent) && split_in_conversion(ent, shp, result_keys, located)) continue;
        if (hist_.IsNull()) continue;
        const TopAbs_ShapeEnum ty = shp.ShapeType();
        if (!BRepTools_History::IsSupportedType(shp)) continue;
        const TopTools_ListOfShape& mods = hist_->Modified(located(ent, shp));
        for (TopTools_ListOfShape::Iterator it(mods); it.More(); it.Next())
            if (it.Value().ShapeType() == ty && result_keys.count(key_of(it.Value())))
                origins_of_[key_of(it.Value())].push_back(ent);
    }

    if (!whole_.empty()) {
        std::unordered_map<const void*, EDGE*> held;
        for (int i = 1; i <= in_result.Extent(); ++i) {
            auto w = whole_.find(key_of(in_result(i)));
            if (w != whole_.end() && rejoined(w->second, TopoDS::Edge(in_result(i)))) held.insert(*w);
        }
        whole_ = std::move(held);
    }
}

// The face entities of one shell (or of the free faces: avoid = TopAbs_SHELL). in_solid: the
// faces bound a solid; an INTERNAL one is an internal face (double-sided, material on both
// sides), any other one is single-sided. done_faces: the faces already given an entity.
std::vector<FACE*> result_apply::shell_faces(const TopoDS_Shape& sh, TopTools_IndexedMapOfShape& done_faces,
                                             TopAbs_ShapeEnum avoid, bool in_solid) {
    std::vector<FACE*> fs;
    TopTools_IndexedMapOfShape here;
    for (TopExp_Explorer ex(sh, TopAbs_FACE, avoid); ex.More(); ex.Next()) {
        if (here.Contains(ex.Current())) continue;
        here.Add(ex.Current());
        const TopAbs_Orientation o = ex.Current().Orientation();
        const bool inner = o == TopAbs_INTERNAL || o == TopAbs_EXTERNAL;
        FACE* got = nullptr;
        if (done_faces.Contains(ex.Current())) {
            // A face shared by two solids (a cut): each side gets its own face entity.
            FACE* twin = new FACE();
            ++rep_.created;
            live_.insert(twin);
            build_face(twin, TopoDS::Face(inner ? ex.Current().Oriented(TopAbs_FORWARD) : ex.Current()));
            got = twin;
        } else {
            done_faces.Add(ex.Current());
            got = face_for(TopoDS::Face(ex.Current()));
        }
        if (in_solid) {
            // A face on the solid's boundary is single-sided, whatever it was before (a
            // sheet face swept or extruded into a solid becomes the solid's start cap).
            const bool internal = o == TopAbs_INTERNAL;
            const bool was = got->sides() == DOUBLE_SIDED && got->cont() == BOTH_INSIDE;
            if (internal && !was) {
                got->set_sides(DOUBLE_SIDED);
                got->set_cont(BOTH_INSIDE);
            } else if (!internal && got->sides() == DOUBLE_SIDED) {
                got->set_sides(SINGLE_SIDED);
                got->set_cont(BOTH_OUTSIDE);
            }
        }
        fs.push_back(got);
    }
    return fs;
}

// The faces (with their edges and vertices) of the result, shell by shell: lump -> shells ->
// faces.
std::vector<std::vector<std::vector<FACE*>>> result_apply::build_faces(const TopoDS_Shape& res) {
    std::vector<std::vector<std::vector<FACE*>>> lumps;
    TopTools_IndexedMapOfShape done_faces;
    for (TopExp_Explorer so(res, TopAbs_SOLID); so.More(); so.Next()) {
        std::vector<std::vector<FACE*>> shells;
        std::vector<FACE*> inner;   // shells of internal faces only: they join the first shell
        for (TopExp_Explorer sh(so.Current(), TopAbs_SHELL); sh.More(); sh.Next()) {
            bool all_internal = true;
            for (TopExp_Explorer fx(sh.Current(), TopAbs_FACE); fx.More() && all_internal; fx.Next())
                if (fx.Current().Orientation() != TopAbs_INTERNAL) all_internal = false;
            auto fs = shell_faces(sh.Current(), done_faces, TopAbs_SHAPE, true);
            if (fs.empty()) continue;
            if (all_internal) inner.insert(inner.end(), fs.begin(), fs.end());
            else shells.push_back(fs);
        }
        if (!inner.empty()) {
            if (shells.empty()) shells.push_back(inner);
            else shells.front().insert(shells.front().end(), inner.begin(), inner.end());
        }
        if (!shells.empty()) lumps.push_back(shells);
    }
    for (TopExp_Explorer sh(res, TopAbs_SHELL, TopAbs_SOLID); sh.More(); sh.Next()) {
        auto fs = shell_faces(sh.Current(), done_faces);
        if (!fs.empty()) lumps.push_back({fs});
    }
    {
        auto fs = shell_faces(res, done_faces, TopAbs_SHELL);   // free faces
        if (!fs.empty()) lumps.push_back({fs});
    }
    return lumps;
}

// Lumps and shells of the built faces: the body's own ones are reused in order.
void result_apply::link_lumps(std::vector<std::vector<std::vector<FACE*>>> lumps) {
    std::vector<LUMP*> old_lumps;
    std::vector<SHELL*> old_shells;
    for (LUMP* l = body_->lump(); l; l = l->next()) {
        old_lumps.push_back(l);
        for (SHELL* s = l->shell(); s; s = s->next()) old_shells.push_back(s);
    }
    std::size_t li = 0, si = 0;
    LUMP* first_lump = nullptr;
    LUMP* prev_lump = nullptr;
    for (auto& shells : lumps) {
        LUMP* lu = li < old_lumps.size() ? old_lumps[li++] : new LUMP();
        live_.insert(lu);
        SHELL* prev_sh = nullptr;
        SHELL* first_sh = nullptr;
        for (auto& fs : shells) {
            SHELL* sh = si < old_shells.size() ? old_shells[si++] : new SHELL();
            live_.insert(sh);
            sh->set_subshell(nullptr);
            for (std::size_t i = 0; i < fs.size(); ++i) {
                fs[i]->set_next(i + 1 < fs.size() ? fs[i + 1] : nullptr);
                fs[i]->set_shell(sh);
                fs[i]->set_subshell(nullptr);
            }
            sh->set_face(fs.front());
            sh->set_lump(lu);
            sh->set_next(nullptr);
            if (prev_sh) prev_sh->set_next(sh);
            else first_sh = sh;
            prev_sh = sh;
        }
        lu->set_shell(first_sh);
        lu->set_body(body_);
        lu->set_next(nullptr);
        if (prev_lump) prev_lump->set_next(lu);
        else first_lump = lu;
        prev_lump = lu;
    }
    body_->set_lump(first_lump);
}

// Body wires: kept when their TShape came through.
void result_apply::keep_wires(const std::unordered_set<const void*>& result_keys) {
    WIRE* first_wire = nullptr;
    WIRE* prev_wire = nullptr;
    for (WIRE* w = body_->wire(); w; w = w->next()) {
        TopoDS_Shape ws = conv_.shape_of(w);
        if (ws.IsNull() || !result_keys.count(key_of(ws))) continue;
        live_.insert(w);
        for (COEDGE* c : coedge_chain(w->coedge())) {
            live_.insert(c);
            if (EDGE* e = c->edge()) {
                live_.insert(e);
                if (e->start()) live_.insert(e->start());
                if (e->end()) live_.insert(e->end());
            }
        }
        if (prev_wire) prev_wire->set_next(w);
        else first_wire = w;
        prev_wire = w;
    }
    if (prev_wire) prev_wire->set_next(nullptr);
    body_->set_wire(first_wire);
}

// Partner rings and vertex edge lists of the new structure.
void result_apply::link_partners() {
    std::unordered_map<EDGE*, std::vector<COEDGE*>> by_edge;
    std::vector<EDGE*> edge_order;
    for (LUMP* l = body_->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->first_face(); f; f = f->next_face())
                for (LOOP* lp = f->loop(); lp; lp = lp->next())
                    for (COEDGE* c : coedge_chain(lp->start()))
                        if (EDGE* e = c->edge()) {
                            if (!by_edge.count(e)) edge_order.push_back(e);
                            by_edge[e].push_back(c);
                        }
    for (WIRE* w = body_->wire(); w; w = w->next())
        for (COEDGE* c : coedge_chain(w->coedge()))
            if (EDGE* e = c->edge()) {
                if (!by_edge.count(e)) edge_order.push_back(e);
                by_edge[e].push_back(c);
            }
    std::unordered_map<VERTEX*, std::vector<EDGE*>> vedges;
    for (EDGE* e : edge_order) {
        auto& cs = by_edge[e];
        for (std::size_t i = 0; i < cs.size(); ++i) {
            COEDGE* p = cs.size() > 1 ? cs[(i + 1) % cs.size()] : nullptr;
            if (cs[i]->partner() != p) cs[i]->set_partner(p);
        }
        if (e->coedge() != cs.front()) e->set_coedge(cs.front());
        if (e->start()) vedges[e->start()].push_back(e);
        if (e->end() && e->end() != e->start()) vedges[e->end()].push_back(e);
    }
    for (auto& [v, es] : vedges) {
        bool ok = false;
        for (int i = 0; i < v->count_edges(); ++i)
            if (std::find(es.begin(), es.end(), v->edge(i)) != es.end()) ok = true;
        if (!ok || v->count_edges() != 1) v->set_edge(es.front());
    }
}

// Merges, then everything of the old body not in the new structure goes.
void result_apply::drop_old() {
    for (auto& [survivor, gone] : merges_) {
        if (used_.count(gone) || live_.count(gone) || gone->is_deleted()) continue;
        merge_attrib(survivor, gone, TRUE);
        ++rep_.merged;
    }
    for (ENTITY* e : body_ents_) {
        if (live_.count(e) || e->is_deleted()) continue;
        discard(e);
        ++rep_.lost;
    }
}

// The result's faces, edges and vertices are the shapes of their entities from now on, until
// one of those changes.
void result_apply::store_shapes() {
    std::unordered_map<const ENTITY*, TopoDS_Shape> by_ent;
    for (const auto& [k, ent] : built_) {
        auto it = shapes_.find(k);
        if (it != shapes_.end() && !it->second.IsNull()) by_ent[ent] = it->second;
    }
    auto find = [&](ENTITY* x) {
        auto it = by_ent.find(x);
        return it == by_ent.end() ? TopoDS_Shape() : it->second;
    };
    for (const auto& [ent, shp] : by_ent) {
        ENTITY* e = const_cast<ENTITY*>(ent);
        if (!live_.count(e) || e->is_deleted()) continue;
        bool flip = false;
        if (is_EDGE(e)) {
            auto fl = edge_flip_.find(key_of(shp));
            flip = fl != edge_flip_.end() && fl->second;
        }
        // Entities that came through untouched mostly keep their entry.
        if (cache_holds(e, shp, flip)) continue;
        store_cached(e, shp, flip, find);
    }
}

}  // namespace occ_detail

using namespace occ_detail;

occ_result_builder::occ_result_builder(occ_body_converter& conv) : conv_(conv) {}

void occ_result_builder::apply(BODY* body, const TopoDS_Shape& result, const Handle(BRepTools_History)& history) {
    if (!body) sys_error(kernel_err::NULL_ENTITY);
    report_ = occ_apply_report();
    try {
        result_apply ra(conv_, report_, body, history);
        ra.set_slits(slits_);
        ra.run(result);
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::NOT_SUPPORTED, body);
    }
}

BODY* occ_result_builder::make_body(const TopoDS_Shape& result, const Handle(BRepTools_History)& history) {
    BODY* b = new BODY();
    apply(b, result, history);
    return b;
}

BODY* occ_body_from_shape(const TopoDS_Shape& shape) {
    occ_body_converter conv;
    occ_result_builder rb(conv);
    return rb.make_body(occ_each_volume_once(shape), Handle(BRepTools_History)());
}
