// Local operations (see local_api.h).
#include "kernel/ops_local/local_api.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/geom_pcurve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/ops_local/occ_sew.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"

namespace {


// The one body every listed edge belongs to.
BODY* body_of_edges(const ENTITY_LIST& edges, std::vector<EDGE*>& out) {
    // Fills out in list order while it checks. The first entity that is not an edge, has no owning
    // body or belongs to a different body than those before it ends the call with an error naming
    // that entity. An empty list leaves body null and fails below, so callers get a non-null body
    // and at least one edge.
    BODY* body = nullptr;
    for (ENTITY* e : edges) {
        check_live(e);
        if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
        BODY* b = get_owning_body(e);
        if (!b) sys_error(kernel_err::BAD_ARGUMENT, e);
        if (body && b != body) sys_error(kernel_err::BAD_ARGUMENT, e);
        body = b;
        out.push_back(static_cast<EDGE*>(e));
    }
    if (!body) sys_error(kernel_err::BAD_ARGUMENT);
    return body;
}

// Pending blend on an edge, made by api_fix_blends. Split edges pass it on; merges keep it.
class ATTRIB_PENDING_BLEND : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_PENDING_BLEND, ATTRIB, 1, pending_blend_type(), "pending_blend")
public:
    ATTRIB_PENDING_BLEND(ENTITY* owner = nullptr, bool chamfer = false, double left = 0.0, double right = 0.0)
        : ATTRIB(owner), chamfer_(chamfer), left_(left), right_(right) {}
    bool chamfer() const { return chamfer_; }
    double left() const { return left_; }
    double right() const { return right_; }
    // The piece gets a mark with the same kind and ranges, attached through the owner passed to
    // the constructor. That is how pending_blend finds it on the piece when api_fix_blends runs
    // after a split.
    void split_owner(ENTITY* piece) override { new ATTRIB_PENDING_BLEND(piece, chamfer_, left_, right_); }
    static int pending_blend_type() {
        // A function-local static is set on the first call, so one type number is drawn and later
        // calls return the same one.
        static const int t = kernel_new_type_number();
        return t;
    }

private:
    bool chamfer_;
    // For a chamfer these are the two ranges. For a round both hold the radius, and make_blends
    // reads left alone.
    double left_, right_;
};

// Walks the edge's attribute chain and returns the first live mark, or null. The two setters take
// an existing mark off before they add another, so replacing a blend does not leave an older one
// in front of the new one.
ATTRIB_PENDING_BLEND* pending_blend(EDGE* e) {
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (a->identity(1) == ATTRIB_PENDING_BLEND::id() && !a->is_deleted()) return static_cast<ATTRIB_PENDING_BLEND*>(a);
    return nullptr;
}

// One edge's request to make_blends. With chamfer false, left is the radius; with chamfer true,
// left and right are the ranges on the two faces.
struct blend_spec {
    EDGE* edge;
    bool chamfer;
    double left, right;
};

// Rounds and chamfers edges of one body in one go.
void make_blends(BODY* body, const std::vector<blend_spec>& specs) {
    // The converter ties entities to the shapes made from them. The edge lookups and the result
    // builder below go through that link, so one converter has to serve the whole function.
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    std::vector<blend_spec> rounds, chamfers;
    // Rounds are built first and chamfers second, on the shape the rounds leave behind. The order
    // of the specs therefore matters within each group but not between the groups.
    for (const blend_spec& b : specs) (b.chamfer ? chamfers : rounds).push_back(b);
    TopoDS_Shape cur = s;
    Handle(BRepTools_History) hist = new BRepTools_History;
    TopTools_ListOfShape args;
    args.Append(s);
    ops_occ::guarded([&] {
        if (!rounds.empty()) {
            BRepFilletAPI_MakeFillet mk(cur);
            for (const blend_spec& b : rounds) {
                // At this point cur is still the converted body, so the converter's own edge
                // shapes can be handed to the fillet maker directly. The chamfer step cannot rely
                // on this.
                TopoDS_Shape e = conv.shape_of(b.edge);
                if (e.IsNull()) sys_error(kernel_err::BAD_ARGUMENT, b.edge);
                mk.Add(b.left, TopoDS::Edge(e));
            }
            mk.Build();
            // All rounds are built in one run, so the error names the first listed round,
            // whichever edge made the run fail.
            if (!mk.IsDone()) sys_error(kernel_err::API_FAILED, rounds.front().edge);
            TopTools_ListOfShape a;
            a.Append(cur);
            // Merging chains this step onto what came before. The history then leads from the
            // body's original shapes to the current ones, which is what the chamfer lookup and the
            // final apply need.
            hist->Merge(BRepTools_History(a, mk));
            cur = mk.Shape();
        }
        if (!chamfers.empty()) {
            BRepFilletAPI_MakeChamfer mk(cur);
            TopTools_IndexedDataMapOfShapeListOfShape ef;
            // Built from the current shape, after the rounds. It serves twice: to tell whether an
            // edge is still part of the shape, and to find a face next to it.
            TopExp::MapShapesAndAncestors(cur, TopAbs_EDGE, TopAbs_FACE, ef);
            for (const blend_spec& b : chamfers) {
                TopoDS_Shape e0 = conv.shape_of(b.edge);
                // After rounds the edge may have been rebuilt: follow the history.
                TopoDS_Shape e = e0;
                if (!e0.IsNull() && !ef.Contains(e0) && hist->IsSupportedType(e0)) {
                    // Where a round split the edge into several pieces, the first image is the one
                    // that gets the chamfer. An edge that was neither kept nor modified stays as
                    // e0, is not in the map and fails the check below.
                    const TopTools_ListOfShape& m = hist->Modified(e0);
                    if (!m.IsEmpty()) e = m.First();
                }
                if (e.IsNull() || !ef.Contains(e)) sys_error(kernel_err::BAD_ARGUMENT, b.edge);
                // Unequal ranges need a reference face. The left range is measured on f, the first
                // face the map lists for this edge, and the right range on the other face. With
                // ranges 2 and 3 the cut starts 2 away from the edge on f.
                const TopoDS_Face& f = TopoDS::Face(ef.FindFromKey(e).First());
                // Ranges that differ by no more than SPAresabs count as equal and use the
                // symmetric form, for which no reference face is needed.
                if (std::fabs(b.left - b.right) <= SPAresabs) mk.Add(b.left, TopoDS::Edge(e));
                else mk.Add(b.left, b.right, TopoDS::Edge(e), f);
            }
            mk.Build();
            if (!mk.IsDone()) sys_error(kernel_err::API_FAILED, chamfers.front().edge);
            TopTools_ListOfShape a;
            a.Append(cur);
            hist->Merge(BRepTools_History(a, mk));
            cur = mk.Shape();
        }
    });
    // The result is checked before anything is written back. Up to here the work was done on
    // shapes, so a null or invalid result is rejected before rb.apply sees it.
    if (cur.IsNull() || !ops_occ::valid(cur)) sys_error(kernel_err::API_FAILED, body);
    // The B-spline surfaces of the faces the rounds made: rolling-ball blends.
    std::vector<Handle(Geom_BSplineSurface)> blends;
    for (const blend_spec& b : rounds) {
        const TopoDS_Shape e = conv.shape_of(b.edge);
        // The history can be asked about certain shape types alone, and a null shape has no type,
        // so both tests must come before Generated is called.
        if (e.IsNull() || !hist->IsSupportedType(e)) continue;
        for (TopTools_ListOfShape::Iterator it(hist->Generated(e)); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_FACE) continue;
            // Blend surfaces may come wrapped in one or more rectangular trims. They are peeled
            // off first because the cast below matches a bare B-spline surface. Rounds that gave
            // an analytic surface, such as a cylinder, fail the cast and are not listed.
            Handle(Geom_Surface) g = BRep_Tool::Surface(TopoDS::Face(it.Value()));
            while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(g)) g = t->BasisSurface();
            if (auto bs = Handle(Geom_BSplineSurface)::DownCast(g)) blends.push_back(bs);
        }
    }
    // Has to be declared before the builder runs and stay in scope until apply returns, since the
    // surfaces are marked as rolling-ball blends for as long as this object lives.
    spline_kind_scope blend_kind(std::move(blends), rb_blend_spline);
    occ_result_builder rb(conv);
    rb.apply(body, cur, hist);
}

// Takes a coedge out of its edge's partner ring (the coedge keeps no partner).
void detach_from_edge(COEDGE* c) {
    // Closes the partner ring over the gap. With a ring a, b, c, taking out b gives a to c and c
    // to a. With a pair a, b, taking out b leaves a with a null partner, the form a coedge alone
    // on its edge has here.
    EDGE* e = c->edge();
    if (!e) return;
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    std::vector<COEDGE*> rest;
    for (COEDGE* x : ring)
        if (x != c) rest.push_back(x);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        COEDGE* p = rest.size() > 1 ? rest[(i + 1) % rest.size()] : nullptr;
        if (rest[i]->partner() != p) rest[i]->set_partner(p);
    }
    // The edge must not keep pointing at a coedge that left it. When none is left its coedge
    // becomes null, and api_unhook_face reads that as a sign that the edge is no longer used.
    if (e->coedge() == c) e->set_coedge(rest.empty() ? nullptr : rest.front());
    c->set_partner(nullptr);
    c->set_edge(nullptr);
}

// Adds a coedge to an edge's partner ring.
void attach_to_edge(COEDGE* c, EDGE* e) {
    // The ring is read before c joins, so c must not be on this edge yet or it would be listed
    // twice. Callers run detach_from_edge first. c goes in last and its partner becomes the first
    // coedge of the ring.
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    c->set_edge(e);
    ring.push_back(c);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        COEDGE* p = ring.size() > 1 ? ring[(i + 1) % ring.size()] : nullptr;
        if (ring[i]->partner() != p) ring[i]->set_partner(p);
    }
    // An edge without coedges, like the fresh copies made in api_unhook_face, takes c as its first
    // one.
    if (!e->coedge()) e->set_coedge(c);
}

// Removes a coedge from its loop ring (the loop's start moves on).
void unlink_from_loop(COEDGE* c) {
    // Joins the neighbours to each other and clears c's own links, but leaves its loop pointer
    // alone. If c is the sole member of the ring the loop's start becomes null, so a caller that
    // must not leave an empty loop has to test for that beforehand, as collapse_edge does.
    LOOP* l = c->loop();
    COEDGE* p = c->previous();
    COEDGE* n = c->next();
    if (p && p != c) p->set_next(n);
    if (n && n != c) n->set_previous(p);
    if (l && l->start() == c) l->set_start(n != c ? n : nullptr);
    c->set_next(nullptr);
    c->set_previous(nullptr);
}

// Shared merge step of the clean and merge functions. It joins edges that continue one another
// and, when faces is true, neighbouring faces on the same surface. A non-null only limits what may
// disappear to the edges and vertices in that set; null lets the whole body be simplified.
void unify(BODY* body, bool faces, const std::unordered_set<ENTITY*>* only) {
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    // The flags after the shape are edges, faces and B-spline concatenation. Edges are merged in
    // both modes, and concatenation stays off, so separate spline curves are not joined into a new
    // one.
    ShapeUpgrade_UnifySameDomain u(s, Standard_True, faces ? Standard_True : Standard_False, Standard_False);
    if (only) {
        // Everything outside the entity's own edges and vertices stays. The map holds the body
        // shape's own sub-shapes (found through the converter's map back to entities): shapes
        // recorded during the conversion need not be the ones the finished shape holds.
        TopTools_MapOfShape keep;
        for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX}) {
            TopTools_IndexedMapOfShape subs;
            TopExp::MapShapes(s, kind, subs);
            for (int i = 1; i <= subs.Extent(); ++i) {
                // A sub-shape for which the converter knows no entity is kept as well: with no
                // entity there is nothing to show that the caller released it.
                ENTITY* ent = conv.entity_of(subs(i));
                if (!ent || !only->count(ent)) keep.Add(subs(i));
            }
        }
        u.KeepShapes(keep);
    }
    ops_occ::guarded([&] { u.Build(); });
    if (u.Shape().IsNull()) sys_error(kernel_err::API_FAILED, body);
    occ_result_builder rb(conv);
    rb.apply(body, u.Shape(), u.History());
}

// Turns the face over without touching its surface. The sense flips, and to keep the loops running
// the right way round the new normal each ring is traversed backwards, with the coedge senses
// flipped to match.
void reverse_face_entity(FACE* f) {
    f->set_sense(f->sense() == FORWARD ? REVERSED : FORWARD);
    for (LOOP* l = f->loop(); l; l = l->next()) {
        // The ring is copied into a vector first. The loop below swaps next and previous, so
        // following the live links while changing them would go back over coedges already done.
        std::vector<COEDGE*> cs = coedge_ring(l->start());
        for (COEDGE* c : cs) {
            COEDGE* n = c->next();
            c->set_next(c->previous());
            c->set_previous(n);
            c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
            // The parameter-space curve was laid out along the old direction of the coedge, so it
            // is dropped rather than left running backwards. sg_add_pcurves_to_entity can fit a
            // new one.
            if (c->geometry()) c->set_geometry(nullptr);
        }
    }
    f->reverse_attrib();
}

// Reverses a wire in three steps: find the head, list the coedges in order, then swap links and
// flip senses. An open chain ends in a coedge whose neighbour is null or itself, and both forms
// survive the swap because the links are merely exchanged.
void reverse_wire(WIRE* w) {
    COEDGE* first = w->coedge();
    if (!first) return;
    // The wire's coedge may sit in the middle of an open chain, so the walk goes back to the head.
    // In a ring there is no head, and the walk stops when it comes round to where it began.
    while (first->previous() && first->previous() != first) {
        first = first->previous();
        if (first == w->coedge()) break;   // a ring
    }
    std::vector<COEDGE*> cs;
    std::unordered_set<COEDGE*> seen;
    // Stops at a null or self-pointing next, and seen ends the walk in a ring after one turn.
    for (COEDGE* c = first; c && seen.insert(c).second; c = c->next() == c ? nullptr : c->next()) cs.push_back(c);
    const bool ring = cs.size() > 1 && cs.back()->next() == cs.front();
    for (COEDGE* c : cs) {
        COEDGE* n = c->next();
        COEDGE* p = c->previous();
        c->set_next(p);
        c->set_previous(n);
        c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
    }
    // What was the last coedge of an open chain is now its head, so the wire starts there. In a
    // ring the old start serves as well as another.
    if (!ring) w->set_coedge(cs.back());
}

// The owning body's transformation (identity when none).
SPAtransf transf_of(const ENTITY* e) {
    BODY* b = get_owning_body(e);
    return b && b->transform() ? b->transform()->transform() : SPAtransf();
}

// Returns the area and passes the perimeter back through the reference. Mass of a surface property
// is an area and of a linear property a length. The caller takes the area's absolute value, so the
// sign has no effect there.
double face_area(FACE* f, double& perimeter) {
    occ_body_converter conv;
    TopoDS_Face fs = conv.to_face(f, false);
    GProp_GProps g;
    BRepGProp::SurfaceProperties(fs, g);
    GProp_GProps l;
    BRepGProp::LinearProperties(fs, l);
    perimeter = l.Mass();
    return g.Mass();
}

// Shrinks an edge to one tolerant vertex and returns it. Returns null with nothing changed when
// the edge is a loop's sole edge or belongs to a wire. These tests come before the first edit, so
// a refusal leaves the model as it was.
TVERTEX* collapse_edge(EDGE* e) {
    std::vector<COEDGE*> cs;
    e->coedges(cs);
    for (COEDGE* c : cs) {
        if (c->loop() && c->next() == c) return nullptr;   // the loop would be left empty
        if (c->wire()) return nullptr;
    }
    VERTEX* a = e->start();
    VERTEX* b = e->end();
    const SPAposition pa = a->position(), pb = b->position();
    const SPAposition mid = pa + 0.5 * (pb - pa);
    // The tolerance must reach from the midpoint over all it replaces. Half the chord reaches both
    // ends, and adding the larger end tolerance covers the old vertices' own zones. A curve point
    // is at most half the edge length from the midpoint. With chord 0.2, end tolerances 0.01 and
    // 0.03 and length 0.3 the candidates are 0.1, 0.13 and 0.15, and 0.15 wins.
    double tol = std::max({0.5 * (pb - pa).len(), e->get_tolerance(), SPAresabs});
    tol = std::max(tol, std::max(a->get_tolerance(), b->get_tolerance()) + 0.5 * (pb - pa).len());
    // The edge's length may exceed the chord: cover the curve too.
    tol = std::max(tol, 0.5 * e->length());
    TVERTEX* tv = new TVERTEX(new APOINT(mid), tol);
    for (COEDGE* c : cs) unlink_from_loop(c);
    // Edges at either end move onto the tolerant vertex (every edge of the body is looked at:
    // vertex edge lists hold one edge per fan only).
    std::vector<EDGE*> around;
    BODY* body = get_owning_body(e);
    std::vector<EDGE*> pool = body ? topo_edit::body_edges(body) : std::vector<EDGE*>();
    // The edges found around each vertex are added to the body's edges, which also covers an edge
    // without an owning body, where the pool starts empty. An edge may now be in the pool twice;
    // the search in around filters that out.
    for (VERTEX* v : {a, b}) {
        ENTITY_LIST es;
        check_outcome(api_q_edges_around_vertex(v, &es));
        for (ENTITY* x : es) pool.push_back(static_cast<EDGE*>(x));
    }
    for (EDGE* x : pool)
        if (x != e && (x->start() == a || x->start() == b || x->end() == a || x->end() == b) &&
            std::find(around.begin(), around.end(), x) == around.end())
            around.push_back(x);
    // Both ends are tested separately, because an edge that ran from a to b beside the collapsed
    // one, or was closed at a, needs the new vertex at both ends. Tolerant edges are flagged for
    // update since their ends have moved.
    for (EDGE* x : around) {
        if (x->start() == a || x->start() == b) x->set_start(tv);
        if (x->end() == a || x->end() == b) x->set_end(tv);
        tv->add_edge(x);
        if (TEDGE* te = is_TEDGE(x) ? static_cast<TEDGE*>(x) : nullptr) te->set_update(TRUE);
    }
    // The coedges have left their loops already. Their links to the edge and to partners are cut
    // before they are lost, so that nothing still alive is reached through them.
    for (COEDGE* c : cs) {
        c->set_edge(nullptr);
        c->set_partner(nullptr);
        c->lose();
    }
    e->set_coedge(nullptr);
    e->set_start(nullptr);
    e->set_end(nullptr);
    // The old vertices drop their link to the edge before they go. A closed edge has the same
    // vertex at both ends, which must be lost once, hence the test on b below.
    a->delete_edge(e);
    b->delete_edge(e);
    e->lose();
    a->lose();
    if (b != a) b->lose();
    return tv;
}

}  // namespace

// =============================================================================================
outcome api_blend_edges(const ENTITY_LIST& edges, double radius, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        // Written as a negated comparison so that a NaN radius is refused along with zero and
        // negative ones.
        if (!(radius > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> es;
        BODY* body = body_of_edges(edges, es);
        std::vector<blend_spec> specs;
        for (EDGE* e : es) specs.push_back({e, false, radius, radius});
        make_blends(body, specs);
    API_END
    return result;
}

outcome api_chamfer_edges(const ENTITY_LIST& edges, double left_range, double right_range, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        if (!(left_range > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        // A right range of zero or less asks for a symmetric chamfer: left 2 and right 0 gives 2
        // on both faces. api_set_const_chamfers differs and refuses such a value.
        if (right_range <= 0.0) right_range = left_range;
        std::vector<EDGE*> es;
        BODY* body = body_of_edges(edges, es);
        std::vector<blend_spec> specs;
        for (EDGE* e : es) specs.push_back({e, true, left_range, right_range});
        make_blends(body, specs);
    API_END
    return result;
}

outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range, double start_setback,
                               double end_setback, logical, logical, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        if (!(left_range > 0.0) || !(right_range > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        // Setbacks are refused outright instead of being ignored, so a caller does not get a
        // chamfer that differs from what was asked for.
        if (start_setback != 0.0 || end_setback != 0.0) sys_error(kernel_err::NOT_SUPPORTED);
        std::vector<EDGE*> es;
        // Called for its checks and to fill es; the body itself is not needed, since this step
        // marks edges and leaves the geometry alone. api_fix_blends does the building later.
        body_of_edges(edges, es);
        for (EDGE* e : es) {
            // A second call on the same edge replaces the first. The old mark is unhooked from the
            // edge before it is lost, and a round set earlier gives way to the chamfer.
            if (ATTRIB_PENDING_BLEND* old = pending_blend(e)) {
                e->remove_attrib(old);
                old->lose();
            }
            new ATTRIB_PENDING_BLEND(e, true, left_range, right_range);
        }
    API_END
    return result;
}

outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        if (!(radius > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> es;
        body_of_edges(edges, es);
        for (EDGE* e : es) {
            if (ATTRIB_PENDING_BLEND* old = pending_blend(e)) {
                e->remove_attrib(old);
                old->lose();
            }
            // The radius goes into both ranges, so the mark has the same form as a chamfer's and
            // api_fix_blends can copy either kind without a case distinction.
            new ATTRIB_PENDING_BLEND(e, false, radius, radius);
        }
    API_END
    return result;
}

outcome api_fix_blends(const ENTITY_LIST& edges, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<EDGE*> es;
        BODY* body = body_of_edges(edges, es);
        std::vector<blend_spec> specs;
        // Each listed edge must carry a mark; the first without one fails the call before the body
        // is changed. The values are copied into the specs here because blending may delete the
        // edge and its mark with it.
        for (EDGE* e : es) {
            ATTRIB_PENDING_BLEND* a = pending_blend(e);
            if (!a) sys_error(kernel_err::BAD_STATE, e);
            specs.push_back({e, a->chamfer(), a->left(), a->right()});
        }
        make_blends(body, specs);
        // The marks have done their work (edges that survived still carry theirs).
        for (EDGE* e : topo_edit::body_edges(body))
            if (ATTRIB_PENDING_BLEND* a = pending_blend(e)) {
                e->remove_attrib(a);
                a->lose();
            }
    API_END
    return result;
}

outcome api_remove_face(FACE* face, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        // Read before the removal: once the face is taken out it no longer leads to its body, and
        // the body is needed for the clean-up of containers left empty.
        BODY* body = get_owning_body(face);
        topo_edit::remove_face(face);
        if (body) topo_edit::drop_empty_containers(body);
    API_END
    return result;
}

outcome api_uncover_face(FACE* face, AcisOptions* ao) { return api_remove_face(face, ao); }

outcome api_remove_faces(int num_faces, FACE* faces[], const SPAposition& box_low, const SPAposition& box_high,
                         lop_options* opts, AcisOptions* ao) {
    (void)opts;
    (void)box_low;
    (void)box_high;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        if (num_faces < 1 || !faces) sys_error(kernel_err::BAD_ARGUMENT);
        BODY* body = nullptr;
        for (int i = 0; i < num_faces; ++i) {
            check_live(faces[i]);
            // All faces have to come from one body, because that body is converted as a whole and
            // the result is applied to it once.
            BODY* b = get_owning_body(faces[i]);
            if (!b || (body && b != body)) sys_error(kernel_err::BAD_ARGUMENT, faces[i]);
            body = b;
        }
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(body);
        // Defeaturing extends the neighbouring faces until they close the gap, unlike
        // api_remove_face, which takes the face out and does no such healing.
        BRepAlgoAPI_Defeaturing df;
        df.SetShape(s);
        for (int i = 0; i < num_faces; ++i) df.AddFaceToRemove(conv.shape_of(faces[i]));
        // The history is needed at the end: the result builder uses it to match the new shape with
        // the existing entities.
        df.SetToFillHistory(Standard_True);
        ops_occ::guarded([&] { df.Build(); });
        if (!df.IsDone() || df.HasErrors() || df.Shape().IsNull()) sys_error(kernel_err::API_FAILED, faces[0]);
        // Checked while the body is still untouched, like the two other failure tests around it.
        // The entities are changed in the apply call, after these have passed.
        if (!ops_occ::valid(df.Shape())) sys_error(kernel_err::API_FAILED, faces[0]);
        // A feature the algorithm could not take away stays (with a warning): that is a failure.
        TopTools_IndexedMapOfShape left;
        TopExp::MapShapes(df.Shape(), TopAbs_FACE, left);
        for (int i = 0; i < num_faces; ++i)
            if (left.Contains(conv.shape_of(faces[i]))) sys_error(kernel_err::API_FAILED, faces[i]);
        occ_result_builder rb(conv);
        rb.apply(body, df.Shape(), df.History());
    API_END
    return result;
}

outcome api_unhook_face(FACE* face, BODY*& new_body, AcisOptions* ao) {
    // Collects the result locally. new_body is set after the bracket and is null on failure, so
    // the caller does not get a body from an operation that went wrong.
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        BODY* old_body = get_owning_body(face);
        // Every edge and vertex of the face is duplicated for the new body.
        std::unordered_map<VERTEX*, VERTEX*> vmap;
        std::unordered_map<EDGE*, EDGE*> emap;
        // Copies a vertex on first request and returns the same copy afterwards, so edges that met
        // at a vertex still meet at its copy. A tolerant vertex stays tolerant with the same
        // tolerance, and null passes through for edges without an end vertex.
        auto new_vertex = [&](VERTEX* v) -> VERTEX* {
            if (!v) return nullptr;
            auto it = vmap.find(v);
            if (it != vmap.end()) return it->second;
            VERTEX* nv = is_TVERTEX(v) ? new TVERTEX(new APOINT(v->position()), v->get_tolerance())
                                        : new VERTEX(new APOINT(v->position()));
            vmap[v] = nv;
            return nv;
        };
        std::vector<COEDGE*> cs = topo_edit::face_coedges(face);
        std::vector<EDGE*> olds;
        for (COEDGE* c : cs) {
            EDGE* e = c->edge();
            if (!e) continue;
            EDGE* ne = nullptr;
            // A seam edge comes up twice, once for each of its coedges on this face. The map makes
            // both coedges end up on one copy, so they stay partners.
            auto it = emap.find(e);
            if (it != emap.end()) {
                ne = it->second;
            } else {
                // A new curve entity is made from the equation, so the copy and the original do
                // not share one. An edge without a curve gets none, and its range is then not set
                // either.
                CURVE* cu = e->geometry() ? make_curve(e->geometry()->equation()) : nullptr;
                ne = is_TEDGE(e) ? new TEDGE(new_vertex(e->start()), new_vertex(e->end()), cu, e->sense(),
                                             e->get_convexity(), e->get_tolerance())
                                 : new EDGE(new_vertex(e->start()), new_vertex(e->end()), cu, e->sense(),
                                            e->get_convexity());
                SPAinterval r = e->param_range();
                if (cu) ne->set_param_range(&r);
                if (ne->start()) ne->start()->add_edge(ne);
                if (ne->end()) ne->end()->add_edge(ne);
                emap[e] = ne;
                olds.push_back(e);
            }
            // Detach before attach: the first closes the old edge's ring around the neighbours
            // that remain, the second builds a ring on the copy. Once both have run, the face
            // shares no edge with the old body.
            detach_from_edge(c);
            attach_to_edge(c, ne);
        }
        // Old edges nothing uses any more go (with their vertices when those are left unused).
        for (EDGE* e : olds)
            if (!e->coedge()) e->lose();
        // The face's edges are its own by now, so it can be taken out of its shell and put into a
        // new shell, lump and body, built from the inside out.
        topo_edit::unhook_face(face);
        SHELL* sh = new SHELL(face);
        face->set_shell(sh);
        LUMP* lu = new LUMP(sh);
        sh->set_lump(lu);
        out = new BODY(lu);
        lu->set_body(out);
        // The new body gets its own copy of the old transformation. Without it the face would jump
        // back to untransformed coordinates.
        SPAtransf t = old_body && old_body->transform() ? old_body->transform()->transform() : SPAtransf();
        if (!t.identity()) out->set_transform(new TRANSFORM(t));
        if (old_body) topo_edit::drop_empty_containers(old_body);
    API_END
    new_body = result.ok() ? out : nullptr;
    return result;
}

outcome api_unhook_wire_edge(EDGE* edge, BODY*& new_body, AcisOptions* ao) {
    BODY* out = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(edge);
        COEDGE* c = edge->coedge();
        // An edge whose first coedge has no wire, or that has no coedge, is not a wire edge and is
        // refused here.
        WIRE* w = c ? c->wire() : nullptr;
        if (!w) sys_error(kernel_err::WRONG_TYPE, edge);
        // The chain in order, from its first coedge.
        COEDGE* first = w->coedge();
        {
            std::unordered_set<COEDGE*> seen;
            while (first->previous() && first->previous() != first && seen.insert(first).second) first = first->previous();
        }
        std::vector<COEDGE*> chain;
        {
            std::unordered_set<COEDGE*> seen;
            for (COEDGE* x = first; x && seen.insert(x).second; x = x->next() == x ? nullptr : x->next()) chain.push_back(x);
        }
        // The test for more than one coedge matters: a single coedge that points at itself is an
        // open chain of length one here, not a ring.
        const bool ring = chain.size() > 1 && chain.back()->next() == chain.front();
        const auto pos = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), c) - chain.begin());
        std::vector<std::vector<COEDGE*>> parts;
        // Removing one edge from a ring leaves a single chain, which starts right after the gap.
        // With coedges 0 to 3 and the edge at 1 the part is 2, 3, 0. An open chain falls into two
        // parts, here 0 and 2, 3, and either may be empty when the edge sat at an end.
        if (ring) {
            std::vector<COEDGE*> p;
            for (std::size_t i = 1; i < chain.size(); ++i) p.push_back(chain[(pos + i) % chain.size()]);
            parts.push_back(p);
        } else {
            parts.emplace_back(chain.begin(), chain.begin() + static_cast<long>(pos));
            parts.emplace_back(chain.begin() + static_cast<long>(pos) + 1, chain.end());
        }
        // The edge gets vertices of its own where its neighbours still use them.
        for (VERTEX* v : {edge->start(), edge->end()}) {
            // A vertex the remaining chains do not touch can leave with the edge. One they still
            // use stays with them, and the edge gets a copy at the same position.
            bool shared = false;
            for (auto& p : parts)
                for (COEDGE* x : p)
                    if (x->edge() && (x->edge()->start() == v || x->edge()->end() == v)) shared = true;
            if (!shared) continue;
            VERTEX* nv = new VERTEX(new APOINT(v->position()));
            // Worked out before set_start, since afterwards start and end differ even on a closed
            // edge. A closed edge takes the new vertex at both ends in one pass, and the loop then
            // stops.
            const bool closed = edge->start() == edge->end();
            if (edge->start() == v) edge->set_start(nv);
            if (edge->end() == v || closed) edge->set_end(nv);
            // Dropping the edge may remove the sole entry through which the vertex reached its
            // neighbours, so the edges still ending at v are entered again below.
            v->delete_edge(edge);
            nv->add_edge(edge);
            for (auto& p : parts)
                for (COEDGE* x : p)
                    if (x->edge() && (x->edge()->start() == v || x->edge()->end() == v)) v->add_edge(x->edge());
            if (closed) break;
        }
        // Rebuild the remaining chains.
        ENTITY* owner = w->owner();
        bool reused = false;
        for (auto& p : parts) {
            if (p.empty()) continue;
            for (std::size_t i = 0; i < p.size(); ++i) {
                // Ends of an open chain point at themselves, the form the walks above expect. A
                // part with one coedge therefore points at itself in both directions.
                p[i]->set_previous(i > 0 ? p[i - 1] : p[i]);
                p[i]->set_next(i + 1 < p.size() ? p[i + 1] : p[i]);
            }
            WIRE* target = w;
            // The first part that is not empty keeps the existing wire, so that entity survives. A
            // second part gets a new wire hung under the same owner, a body or a shell.
            if (reused) {
                target = new WIRE(p.front());
                if (is_BODY(owner)) {
                    target->set_next(nullptr);
                    topo_edit::add_wire(static_cast<BODY*>(owner), target);
                } else if (is_SHELL(owner)) {
                    SHELL* s = static_cast<SHELL*>(owner);
                    target->set_shell(s);
                    target->set_next(s->wire());
                    s->set_wire(target);
                }
            }
            target->set_coedge(p.front());
            for (COEDGE* x : p) x->set_wire(target);
            reused = true;
        }
        if (!reused) {
            // The wire held only this edge: it goes.
            WIRE* head = is_BODY(owner) ? static_cast<BODY*>(owner)->wire()
                                        : (is_SHELL(owner) ? static_cast<SHELL*>(owner)->wire() : nullptr);
            // Wires form a singly linked list under their owner. Taking out the head means moving
            // the owner's pointer, while one further on is bypassed from its predecessor.
            if (head == w) {
                if (is_BODY(owner)) static_cast<BODY*>(owner)->set_wire(w->next());
                else static_cast<SHELL*>(owner)->set_wire(w->next());
            } else {
                for (WIRE* x = head; x; x = x->next())
                    if (x->next() == w) {
                        x->set_next(w->next());
                        break;
                    }
            }
            // The links are cut before the wire is lost, because its coedge lives on in the new
            // body and its successor remains with the old owner.
            w->set_coedge(nullptr);
            w->set_next(nullptr);
            w->lose();
        }
        c->set_next(c);
        c->set_previous(c);
        WIRE* nw = new WIRE(c);
        c->set_wire(nw);
        out = new BODY(nw);
        nw->set_body(out);
        // Taken from the old wire's owner and not from the edge, whose coedge has already moved
        // into the new wire.
        SPAtransf t = transf_of(owner);
        if (!t.identity()) out->set_transform(new TRANSFORM(t));
    API_END
    new_body = result.ok() ? out : nullptr;
    return result;
}

outcome api_replace_edge_with_tvertex(const ENTITY_LIST& edges, ENTITY_LIST& tvertices, AcisOptions* ao) {
    ENTITY_LIST made;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<EDGE*> es;
        for (ENTITY* e : edges) {
            check_live(e);
            if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
            es.push_back(static_cast<EDGE*>(e));
        }
        BODY* body = nullptr;
        for (EDGE* e : es) {
            // Collapsing one edge can delete another on the list, so the flag is tested right
            // before use.
            if (e->is_deleted()) continue;   // gone with an earlier collapse
            if (!body) body = get_owning_body(e);
            // An edge that cannot be collapsed is skipped here and does not fail the call. The
            // overload for one edge reports the same case as BAD_TOPOLOGY.
            if (TVERTEX* tv = collapse_edge(e)) made.add(tv);
        }
        if (body && made.iteration_count() > 0) settle_tolerances(body);

    API_END
    if (result.ok()) tvertices.add(made);
    return result;
}

outcome api_replace_edge_with_tvertex(EDGE* edge, TVERTEX*& tvertex, AcisOptions* ao) {
    TVERTEX* tv = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(edge);
        BODY* body = get_owning_body(edge);
        tv = collapse_edge(edge);
        if (!tv) sys_error(kernel_err::BAD_TOPOLOGY, edge);
        if (body) settle_tolerances(body);
    API_END
    tvertex = result.ok() ? tv : nullptr;
    return result;
}

outcome api_replace_face_with_tedge(FACE* face, ENTITY_LIST& new_tedges, AcisOptions* ao) {
    TEDGE* made = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        std::vector<EDGE*> es = topo_edit::face_edges(face);
        // The face must be bounded by two edges in a single loop. Such a face lies between two
        // curves with common ends, so one edge can stand for both.
        if (es.size() != 2 || face->loop() == nullptr || face->loop()->next() != nullptr)
            sys_error(kernel_err::BAD_TOPOLOGY, face);
        EDGE* keep = es[0];
        EDGE* gone = es[1];
        if (!keep->geometry() || !gone->geometry()) sys_error(kernel_err::BAD_TOPOLOGY, face);
        // The gap between the two curves becomes the tolerance of the new edge.
        double gap = 0.0;
        // Nine evenly spaced points of the gone edge, both ends included, are dropped onto the
        // kept curve and the largest distance wins. For a range from 0 to 4 the parameters are 0,
        // 0.5, 1 and so on up to 4.
        for (int i = 0; i <= 8; ++i) {
            const double t = gone->start_param() + (gone->end_param() - gone->start_param()) * i / 8.0;
            // A reversed edge runs against its curve, so its parameter is the curve's with the
            // sign changed. An edge range of -5 to -2 is evaluated on the curve from 5 down to 2.
            SPAposition p = gone->geometry()->equation().eval_position(gone->sense() == REVERSED ? -t : t);
            SPAposition foot;
            keep->geometry()->equation().point_perp(p, foot);
            gap = std::max(gap, (foot - p).len());
        }
        BODY* body = get_owning_body(face);
        // Removed first so that the face's own coedges are out of the way; those still found on
        // the gone edge afterwards belong to its other neighbours.
        topo_edit::remove_face(face);
        // The coedges of the gone edge move onto the kept one (same vertices: the sense follows).
        std::vector<COEDGE*> cs;
        gone->coedges(cs);
        // Compares start vertices. If the two edges run in opposite directions, a coedge that
        // moves over needs its sense flipped to go on running the same way along its loop.
        const bool same_dir = gone->start() == keep->start();
        for (COEDGE* c : cs) {
            detach_from_edge(c);
            attach_to_edge(c, keep);
            if (!same_dir) c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
            // The curve was parameterised along the gone edge and does not fit the kept one.
            if (c->geometry()) c->set_geometry(nullptr);
        }
        for (VERTEX* v : {gone->start(), gone->end()})
            if (v && v->edge_linked(gone)) v->delete_edge(gone);
        gone->set_start(nullptr);
        gone->set_end(nullptr);
        gone->lose();
        if (body) topo_edit::drop_empty_containers(body);
        TEDGE* te = nullptr;
        const double tol = std::max({gap, keep->get_tolerance(), gone->get_tolerance(), SPAresabs});
        // An edge that is tolerant already just takes the new value. An ordinary one is replaced
        // by a new tolerant edge, which must be entered with its vertices. From here on te is the
        // edge to use, not keep.
        if (is_TEDGE(keep)) {
            te = static_cast<TEDGE*>(keep);
            te->set_tolerance(tol);
        } else {
            check_outcome(api_replace_edge_with_tedge(keep, te, tol));
            if (te->start()) te->start()->add_edge(te);
            if (te->end()) te->end()->add_edge(te);
        }
        made = te;
        if (body) settle_tolerances(body);
    API_END
    if (result.ok() && made) new_tedges.add(made);
    return result;
}

outcome api_detect_sliver_faces(ENTITY* ent, ENTITY_LIST& slivers, double tol, logical collapse, AcisOptions* ao) {
    ENTITY_LIST found;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(ent);
        if (!(tol > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<FACE*> faces;
        if (is_FACE(ent)) {
            faces.push_back(static_cast<FACE*>(ent));
        } else {
            ENTITY_LIST fl;
            check_outcome(api_get_faces(ent, fl));
            for (ENTITY* f : fl) faces.push_back(static_cast<FACE*>(f));
        }
        for (FACE* f : faces) {
            double perimeter = 0.0;
            const double area = ops_occ::guarded([&] { return face_area(f, perimeter); });
            if (perimeter <= 0.0) continue;
            // Twice the area over the perimeter is close to the width of a long thin face. A strip
            // 10 by 0.01 has area 0.1 and perimeter 20.02, which gives about 0.00999. A unit
            // square gives 0.5, so compact faces read smaller than their side. Faces without a
            // perimeter were skipped above, which keeps the division defined.
            const double width = 2.0 * std::fabs(area) / perimeter;
            if (width < tol) found.add(f);
        }
        if (collapse) {
            for (ENTITY* f : found) {
                // Collapsing works for faces with two edges. Other slivers are reported but stay
                // in the model.
                if (topo_edit::face_edges(static_cast<FACE*>(f)).size() != 2) continue;
                ENTITY_LIST te;
                check_outcome(api_replace_face_with_tedge(static_cast<FACE*>(f), te));
            }
        }
    API_END
    if (result.ok()) slivers.add(found);
    return result;
}

void sg_split_periodic_faces(ENTITY* ent) {
    check_live(ent);
    // The whole body is converted even for a single face, because neighbours share the boundary
    // edges that a split cuts and have to be updated with it.
    BODY* body = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
    if (!body) sys_error(kernel_err::BAD_ARGUMENT, ent);
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    TopoDS_Shape only;
    if (is_FACE(ent)) only = conv.shape_of(ent);
    TopoDS_Shape res;
    Handle(BRepTools_History) hist;
    ops_occ::guarded([&] {
        ShapeUpgrade_ShapeDivideClosed div(s);
        // One cut per closed direction, so a full cylinder face becomes two halves.
        div.SetNbSplitPoints(1);
        if (!div.Perform()) {
            res = s;   // nothing closed
            return;
        }
        res = div.Result();
        hist = div.GetContext()->History();
    });
    // The history stays null when the division found nothing closed. The body is then left as it
    // is.
    if (hist.IsNull()) return;
    if (!only.IsNull()) {
        // Only the given face is split: the other faces' splits are not wanted. A neighbour that
        // only takes the split edges of the shared boundary (one image) must take them.
        bool others = false;
        // More than one image means that face was itself divided. One image is harmless, as the
        // note above says.
        for (auto& [e, shp] : conv.mapped())
            if (is_FACE(e) && e != ent && hist->Modified(shp).Extent() > 1) others = true;
        if (others) {
            // Second run on the given face alone. Its pieces replace it in the body's shape
            // through a reshape context, which carries the cut boundary edges over to the
            // neighbours and supplies the history for apply. If the given face is not closed, the
            // function returns without a change.
            ShapeUpgrade_ShapeDivideClosed div(conv.shape_of(ent));
            div.SetNbSplitPoints(1);
            if (!div.Perform()) return;
            Handle(ShapeBuild_ReShape) ctx = new ShapeBuild_ReShape;
            ctx->Replace(conv.shape_of(ent), div.Result());
            res = ctx->Apply(s);
            hist = ctx->History();
        }
    }
    occ_result_builder rb(conv);
    rb.apply(body, res, hist);
}

namespace {

// The parameter-space curve of a coedge on the face's surface, fitted through the surface
// parameters of points along the coedge (continuing from `guess`, the parameters where the
// previous coedge of the loop ended, so that seams take the right periodic image).
PCURVE* fit_pcurve(COEDGE* c, const surface& surf, SPApar_pos& guess, bool& have_guess) {
    EDGE* e = c->edge();
    const SPAinterval r = e->param_range();
    // Without a bounded range or a curve there is nothing to sample, and null tells the caller to
    // leave the coedge without a curve.
    if (r.empty() || !e->geometry()) return nullptr;
    const curve& cu = e->geometry()->equation();
    const int n = 17;
    Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n);
    Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n);
    const bool rev = c->sense() == REVERSED;
    for (int i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / (n - 1);
        // Samples run in the coedge's direction. On a range of 2 to 6 a reversed coedge starts at
        // t = 6 and ends at t = 2.
        const double t = rev ? r.end_pt() - f * r.length() : r.start_pt() + f * r.length();
        const SPAposition p = cu.eval_position(e->sense() == REVERSED ? -t : t);
        // Each point's parameters serve as the guess for the next, so on a periodic surface the
        // samples go on past the period instead of jumping back by one. The last one is left in
        // guess for the next coedge of the loop.
        SPApar_pos uv = surf.param(p, have_guess ? &guess : nullptr);
        guess = uv;
        have_guess = true;
        pts->SetValue(i + 1, gp_Pnt2d(uv.u, uv.v));
        // Interpolation needs rising parameters. For a reversed coedge t falls from 6 to 2, so the
        // negated values -6 to -2 are used, which rise.
        prm->SetValue(i + 1, rev ? -t : t);
    }
    // Not periodic, even for a closed edge, since the two ends may lie a full period apart in
    // parameter space.
    Geom2dAPI_Interpolate interp(pts, prm, Standard_False, 1e-9);
    interp.Perform();
    if (!interp.IsDone()) return nullptr;
    return new PCURVE(make_pcurve_from_occ(interp.Curve(), &surf));
}

}  // namespace

void sg_add_pcurves_to_entity(ENTITY* ent) {
    check_live(ent);
    std::vector<FACE*> faces;
    if (is_FACE(ent)) {
        faces.push_back(static_cast<FACE*>(ent));
    } else if (is_COEDGE(ent) || is_EDGE(ent)) {
        std::vector<COEDGE*> cs;
        if (is_EDGE(ent)) static_cast<EDGE*>(ent)->coedges(cs);
        else cs.push_back(static_cast<COEDGE*>(ent));
        // A seam edge puts its face on the list twice. This does no harm: on the second visit the
        // coedges have their curves and are passed over.
        for (COEDGE* c : cs)
            if (c->loop() && c->loop()->face()) faces.push_back(c->loop()->face());
    } else {
        ENTITY_LIST fl;
        check_outcome(api_get_faces(ent, fl));
        for (ENTITY* f : fl) faces.push_back(static_cast<FACE*>(f));
    }
    for (FACE* f : faces) {
        if (!f->geometry()) continue;
        const surface& surf = f->geometry()->equation();
        for (LOOP* l = f->loop(); l; l = l->next()) {
            // The guess starts afresh for each loop, because loops are not connected and the end
            // of one says nothing about where the next begins.
            SPApar_pos guess;
            bool have_guess = false;
            for (COEDGE* c : coedge_ring(l->start())) {
                if (!c->edge() || !c->edge()->geometry()) continue;
                // Existing curves are kept. When an edge or coedge was given, the rest of the loop
                // is still walked for the guess, but curves are fitted for the given one alone.
                const bool want = !c->geometry() && (!is_EDGE(ent) || c->edge() == ent) && (!is_COEDGE(ent) || c == ent);
                if (!want) {
                    // Only the guess moves on.
                    guess = ops_occ::guarded([&] { return surf.param(c->end_pos(), have_guess ? &guess : nullptr); });
                    have_guess = true;
                    continue;
                }
                PCURVE* made = ops_occ::guarded([&] { return fit_pcurve(c, surf, guess, have_guess); });
                if (made) c->set_geometry(made);
            }
        }
    }
}

void sg_rm_pcurves_from_entity(ENTITY* ent, logical keep_on_tolerant, logical recursive) {
    (void)recursive;
    check_live(ent);
    ENTITY_LIST cl;
    if (is_COEDGE(ent)) cl.add(ent);
    else check_outcome(api_get_coedges(ent, cl));
    for (ENTITY* e : cl) {
        COEDGE* c = static_cast<COEDGE*>(e);
        // With keep_on_tolerant set, tolerant coedges keep their parameter-space curves.
        // api_minimize_entities calls it this way.
        if (keep_on_tolerant && is_TCOEDGE(c)) continue;
        if (c->geometry()) c->set_geometry(nullptr);
    }
}

outcome api_reverse_body(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        // Both coedges on a shared edge flip, so neighbouring faces stay consistently oriented.
        // Wires are reversed separately, those inside shells as well as those directly under the
        // body.
        for (FACE* f : topo_edit::body_faces(body)) reverse_face_entity(f);
        for (LUMP* l = body->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next())
                for (WIRE* w = s->wire(); w; w = w->next()) reverse_wire(w);
        for (WIRE* w = body->wire(); w; w = w->next()) reverse_wire(w);
    API_END
    return result;
}

outcome api_reverse_face(FACE* face, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        reverse_face_entity(face);
    API_END
    return result;
}

outcome api_clean_body(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        // A null set means no restriction, so faces, edges and vertices may be merged all over the
        // body.
        if (!topo_edit::body_faces(body).empty()) unify(body, true, nullptr);
        else {
            // Wire bodies: vertices that only split a straight run go.
            ENTITY_LIST vl;
            check_outcome(api_get_vertices(body, vl));
            merge_vertex_list(vl);
        }
    API_END
    return result;
}

outcome api_clean_entity(ENTITY* ent, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(ent);
        if (is_BODY(ent)) {
            check_outcome(api_clean_body(static_cast<BODY*>(ent)));
        } else {
            BODY* body = get_owning_body(ent);
            if (!body) sys_error(kernel_err::BAD_ARGUMENT, ent);
            // The entity's own edges and vertices are the ones that may disappear. Since unify
            // works on the whole body, this set is what protects the rest of it.
            std::unordered_set<ENTITY*> mine;
            ENTITY_LIST el, vl;
            if (is_EDGE(ent)) el.add(ent);
            else check_outcome(api_get_edges(ent, el));
            if (is_VERTEX(ent)) vl.add(ent);
            else check_outcome(api_get_vertices(ent, vl));
            for (ENTITY* e : el) mine.insert(e);
            for (ENTITY* v : vl) mine.insert(v);
            // Without faces in the body the call ends with nothing changed; wires are cleaned
            // through api_clean_body.
            if (!topo_edit::body_faces(body).empty()) unify(body, true, &mine);
        }
    API_END
    return result;
}

outcome api_minimize_entities(const ENTITY_LIST& ents, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        for (ENTITY* e : ents) {
            check_live(e);
            sg_rm_pcurves_from_entity(e, TRUE, TRUE);
        }
    API_END
    return result;
}

void merge_edge_list(ENTITY_LIST& edges, ENTITY_LIST& merged, merge_face_compat_fn face_compat, double tol,
                     int max_merges, double reserved) {
    (void)reserved;
    (void)tol;
    std::unordered_map<BODY*, std::unordered_set<ENTITY*>> by_body;
    // Bodies are handled in the order in which they first turn up. Going through the map itself
    // would follow pointer hashes, which can differ from run to run.
    std::vector<BODY*> order;
    int n = 0;
    for (ENTITY* e : edges) {
        if (!e || e->is_deleted() || !is_EDGE(e)) continue;
        EDGE* ed = static_cast<EDGE*>(e);
        std::vector<COEDGE*> cs;
        ed->coedges(cs);
        // Accepts edges with exactly two coedges, both in loops. Free edges, wire edges and edges
        // where three or more faces meet are skipped.
        if (cs.size() != 2 || !cs[0]->loop() || !cs[1]->loop()) continue;
        FACE* f1 = cs[0]->loop()->face();
        FACE* f2 = cs[1]->loop()->face();
        if (!f1 || !f2 || !f1->geometry() || !f2->geometry()) continue;
        if (face_compat && !face_compat(f1, f2)) continue;
        // A negative limit means no limit. Edges turned down by the tests above do not count: with
        // a limit of 2, the third suitable edge ends the search.
        if (max_merges >= 0 && n >= max_merges) break;
        BODY* b = get_owning_body(ed);
        if (!b) continue;
        if (!by_body.count(b)) order.push_back(b);
        by_body[b].insert(ed);
        ++n;
    }
    for (BODY* b : order) {
        // The faces are noted before the merge, since afterwards the edges that lead to them may
        // be gone.
        std::vector<FACE*> around;
        for (ENTITY* e : by_body[b]) {
            std::vector<COEDGE*> cs;
            static_cast<EDGE*>(e)->coedges(cs);
            for (COEDGE* c : cs)
                if (c->loop() && c->loop()->face()) around.push_back(c->loop()->face());
        }
        // The set holds edges and no vertices, so unify keeps the body's vertices while the listed
        // edges between mergeable faces go.
        unify(b, true, &by_body[b]);
        for (FACE* f : around)
            if (!f->is_deleted()) merged.add(f);
    }
}

namespace {
// Two edges on one curve (same sense) that together close the curve, v -> w and w -> v: the
// one ending at v takes the whole curve from w round to w, the other one's coedges leave their
// loops, and v goes. False (nothing changed) for any other pair or tolerant edges.
bool join_closed_pair(VERTEX* v, EDGE* e1, EDGE* e2) {
    if (e1->geometry() != e2->geometry() || e1->sense() != e2->sense() || is_TEDGE(e1) || is_TEDGE(e2)) return false;
    // Puts the pair in a fixed order, with e1 running from w to v and e2 from v to w. The tests
    // below then have one arrangement to check and refuse the rest.
    if (e1->end() != v) std::swap(e1, e2);
    VERTEX* w = e1->start();
    if (!w || w == v || e1->end() != v || e2->start() != v || e2->end() != w) return false;
    std::vector<COEDGE*> ring;
    e2->coedges(ring);
    // Checked for the whole ring before the first change, because a coedge that is alone in its
    // loop would leave it empty, and false must mean nothing was changed.
    for (COEDGE* c : ring)
        if (!c->loop() || c->next() == c || c->previous() == c) return false;
    for (COEDGE* c : ring) {
        COEDGE* p = c->previous();
        COEDGE* n = c->next();
        p->set_next(n);
        n->set_previous(p);
        if (c->loop()->start() == c) c->loop()->set_start(n);
    }
    // w is linked to the surviving edge before its link to e2 goes, so it keeps a way to reach its
    // edges.
    if (!w->edge_linked(e1)) w->add_edge(e1);
    w->delete_edge(e2);
    v->delete_edge(e1);
    v->delete_edge(e2);
    // The whole curve from w: e1's parameter span followed by e2's (on a periodic curve e2's own
    // range may lie a period below e1's).
    const SPAinterval r1 = e1->param_range(), r2 = e2->param_range();
    // Uses e2's length, not its end value. On a circle with period 6.283, let e1 cover 4 to 6 and
    // e2 be stored as -0.283 to 4. The sum 6 + 4.283 gives 4 to 10.283, one full turn, whereas
    // e2's own end would give an empty span.
    const SPAinterval whole(r1.start_pt(), r1.end_pt() + (r2.end_pt() - r2.start_pt()));
    e1->set_end(w);
    e1->set_param_range(&whole);
    e2->set_start(nullptr);
    e2->set_end(nullptr);
    e2->lose();
    v->lose();
    return true;
}
}  // namespace

void merge_vertex_list(ENTITY_LIST& vertices, merge_edge_cb_fn edge_cb, ENTITY_LIST* merged, double tol, logical check) {
    (void)tol;
    (void)check;
    for (ENTITY* v : vertices) {
        if (!v || v->is_deleted() || !is_VERTEX(v)) continue;
        ENTITY_LIST es;
        check_outcome(api_q_edges_around_vertex(static_cast<VERTEX*>(v), &es));
        // A vertex can go when exactly two edges meet there. With one it is an end, with three or
        // more a junction.
        if (es.iteration_count() != 2) continue;
        EDGE* e1 = static_cast<EDGE*>(es[0]);
        EDGE* e2 = static_cast<EDGE*>(es[1]);
        if (!e1 || !e2 || !e1->geometry() || !e2->geometry() || e1 == e2) continue;
        // One curve: the same curve entity, or equal equations (same sense).
        const curve& c1 = e1->geometry()->equation();
        const curve& c2 = e2->geometry()->equation();
        bool one_curve = e1->geometry() == e2->geometry() || c1.same_curve(c2);
        if (!one_curve) {
            // Two straights along one line.
            if (is_STRAIGHT(e1->geometry()) && is_STRAIGHT(e2->geometry())) {
                const SPAposition a = e1->start_pos(), b = e1->end_pos(), c = e2->start_pos(), d = e2->end_pos();
                const SPAvector u = b - a;
                const double len = u.len();
                // Distance of p from the line through a along u, as the length of the cross
                // product over len. For a at the origin, b at (2, 0, 0) and p at (5, 0, 0.1) the
                // product has length 0.2, so p is 0.1 off the line.
                auto off = [&](const SPAposition& p) { return (u * (p - a)).len() / len; };
                // The length test comes first and cuts the expression short, so a degenerate edge
                // does not lead to a division by zero.
                one_curve = len > SPAresabs && off(c) <= SPAresabs && off(d) <= SPAresabs;
            }
        }
        if (!one_curve) continue;
        // Same faces on both sides.
        auto faces_of = [](EDGE* e) {
            std::vector<COEDGE*> cs;
            e->coedges(cs);
            std::vector<FACE*> fs;
            for (COEDGE* c : cs) fs.push_back(c->loop() ? c->loop()->face() : nullptr);
            // Sorted so that the coedge order on the two edges does not matter. Wire coedges count
            // as null, so two wire edges with equally many coedges match.
            std::sort(fs.begin(), fs.end());
            return fs;
        };
        if (faces_of(e1) != faces_of(e2)) continue;
        // Called before the merge, while both edges are still alive and unchanged.
        if (edge_cb) edge_cb(e1, e2);
        BODY* b = get_owning_body(e1);
        // The closing pair is tried first, since its two edges share both vertices and become one
        // closed edge. False means nothing was changed, so the general merge can follow on the
        // same edges.
        if (b && !topo_edit::body_faces(b).empty() && join_closed_pair(static_cast<VERTEX*>(v), e1, e2)) {
            // The helper swaps its own copies of the pointers, so here it is not known which edge
            // survived. The deleted flag tells.
            if (merged) merged->add(e1->is_deleted() ? e2 : e1);
        } else if (b && !topo_edit::body_faces(b).empty()) {
            // v alone is released, and faces are not merged, so the rest of the body stays as it
            // is apart from the two edges joined at v.
            std::unordered_set<ENTITY*> only = {v};
            unify(b, false, &only);
            if (merged) {
                for (EDGE* e : {e1, e2})
                    if (!e->is_deleted()) merged->add(e);
            }
        } else {
            // Wire edges: two straights joined into one.
            if (is_STRAIGHT(e1->geometry()) && is_STRAIGHT(e2->geometry()) && e1->count_coedges() == 1 &&
                e2->count_coedges() == 1 && e1->coedge()->wire()) {
                COEDGE* c1 = e1->coedge();
                COEDGE* c2 = e2->coedge();
                // Puts the pair in chain order, so that c1 leads into v and c2 leads out. If they
                // are still not consecutive after that, the vertex is left alone.
                if (c2->next() == c1) {
                    std::swap(c1, c2);
                    std::swap(e1, e2);
                }
                if (c1->next() != c2) continue;
                VERTEX* vs = c1->start();
                VERTEX* ve = c2->end();
                WIRE* w = c1->wire();
                const SPAposition ps = vs->position(), pe = ve->position();
                VERTEX* vx = static_cast<VERTEX*>(v);
                vx->delete_edge(e1);
                const SPAvector dir = pe - ps;
                // The joined edge is redrawn from the chain's start to its end. Edge and coedge
                // are both set forward below, so the old senses no longer matter, and the old
                // range is cleared because it was measured on the previous line.
                e1->set_geometry(new STRAIGHT(ps, SPAunit_vector(dir.x(), dir.y(), dir.z())));
                e1->set_start(vs);
                e1->set_end(ve);
                e1->set_sense(FORWARD);
                e1->set_param_range(nullptr);
                c1->set_sense(FORWARD);
                ve->delete_edge(e2);
                ve->add_edge(e1);
                // If c2 was the end of the chain, c1 takes over that role and points at itself.
                // Otherwise it is linked with whatever followed c2.
                COEDGE* after = c2->next() == c2 ? c1 : c2->next();
                c1->set_next(after);
                if (after != c1) after->set_previous(c1);
                if (w->coedge() == c2) w->set_coedge(c1);
                c2->set_next(nullptr);
                c2->set_previous(nullptr);
                c2->lose();
                if (!vx->is_deleted() && vx->count_edges() == 0) vx->lose();
                if (merged) merged->add(e1);
            }
        }
    }
}

outcome api_enclose_void(FACE* face, REVBIT side, logical make_lump, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        BODY* body = get_owning_body(face);
        if (!body) sys_error(kernel_err::BAD_ARGUMENT, face);
        // The faces connected to this one through shared edges.
        std::vector<FACE*> set = {face};
        std::unordered_set<FACE*> in = {face};
        // The vector grows while it is walked, so this goes by index. Each new face brings in its
        // neighbours until the connected group is complete, and the set stops a face from being
        // added twice. An edge with fewer than two coedges means an open group.
        for (std::size_t i = 0; i < set.size(); ++i)
            for (COEDGE* c : topo_edit::face_coedges(set[i])) {
                std::vector<COEDGE*> ring;
                if (c->edge()) c->edge()->coedges(ring);
                if (ring.size() < 2) sys_error(kernel_err::BAD_TOPOLOGY, set[i]);   // open: nothing enclosed
                for (COEDGE* p : ring) {
                    FACE* f = p->loop() ? p->loop()->face() : nullptr;
                    if (f && in.insert(f).second) set.push_back(f);
                }
            }
        // Orient the closed shell with its region inside.
        occ_body_converter conv;
        BRep_Builder bb;
        TopoDS_Shell sh;
        bb.MakeShell(sh);
        for (FACE* f : set) bb.Add(sh, conv.to_face(f, false));
        std::unordered_map<FACE*, bool> points_out;
        ops_occ::guarded([&] {
            sh.Closed(BRep_Tool::IsClosed(sh));
            if (!sh.Closed()) sys_error(kernel_err::BAD_TOPOLOGY, face);
            BRepBuilderAPI_MakeSolid ms(sh);
            if (!ms.IsDone()) sys_error(kernel_err::API_FAILED, face);
            TopoDS_Solid so = ms.Solid();
            // Orients the solid so that it encloses the bounded region. This may turn the shell
            // over, which is what the comparison below detects.
            BRepLib::OrientClosedSolid(so);
            for (TopExp_Explorer ex(so, TopAbs_FACE); ex.More(); ex.Next()) {
                ENTITY* e = conv.entity_of(ex.Current());
                if (!e || !is_FACE(e)) continue;
                const TopoDS_Shape ours = conv.shape_of(e);
                // An orientation equal to the one the converter recorded means the face's normal
                // already points out of the enclosed region; a different one means it points into
                // it.
                points_out[static_cast<FACE*>(e)] = ours.Orientation() == ex.Current().Orientation();
            }
        });
        // FORWARD: the region the face's normal points away from must be the enclosed one.
        const bool face_out = points_out.count(face) ? points_out[face] : true;
        const bool region_behind = side == FORWARD;
        // Passes for an outward normal with FORWARD, or an inward normal with the other side. The
        // two mixed cases would ask for the unbounded region.
        if (face_out != region_behind) sys_error(kernel_err::BAD_ARGUMENT, face);   // the unbounded side
        for (FACE* f : set) {
            const bool out = points_out.count(f) ? points_out[f] : true;
            // A sheet face with void on both sides becomes an ordinary boundary with its normal
            // out of the region, so an inward one is turned over first.
            if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE) {
                if (!out) reverse_face_entity(f);
                f->set_sides(SINGLE_SIDED);
                f->set_cont(BOTH_OUTSIDE);
            } else if (f->sides() == SINGLE_SIDED && !out) {
                f->set_sides(DOUBLE_SIDED);
                f->set_cont(BOTH_INSIDE);
            }
        }
        if (make_lump) {
            // The enclosed faces become a lump of their own when their shell holds others too.
            SHELL* home = face->shell() ? face->shell() : (face->subshell() ? face->subshell()->shell() : nullptr);
            std::size_t in_home = 0;
            if (home)
                for (FACE* f = home->first_face(); f; f = f->next_face()) ++in_home;
            // If the group is the whole shell there is nothing to separate, and the existing lump
            // stays.
            if (home && in_home > set.size()) {
                SHELL* ns = new SHELL();
                FACE* last = nullptr;
                for (FACE* f : set) {
                    // Each face is taken out of the old shell before it is chained into the new
                    // one, because both lists use the same next link.
                    topo_edit::unhook_face(f);
                    f->set_shell(ns);
                    if (last) last->set_next(f);
                    else ns->set_face(f);
                    last = f;
                }
                LUMP* nl = new LUMP(ns);
                ns->set_lump(nl);
                nl->set_body(body);
                // The new lump goes in at the head of the body's list, in front of the existing
                // ones. The clean-up then deals with containers that moving the faces has emptied.
                nl->set_next(body->lump());
                body->set_lump(nl);
                topo_edit::drop_empty_containers(body);
            }
        }
    API_END
    return result;
}
