// Rounds and chamfers of edges, at once or pending until api_fix_blends.
#include "kernel/ops_local/local_api.h"

#include <cmath>
#include <vector>

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopExp.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"

namespace {

// The one body every listed edge belongs to.
BODY* body_of_edges(const ENTITY_LIST& edges, std::vector<EDGE*>& out) {
    // The first edge fixes the body and each later edge must have the same owner. An empty list
    // leaves this null and is refused after the loop, so callers get a live body or an error. An
    // edge listed twice is put into out twice.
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
    // A round passes its radius as both left and right, so one class serves both kinds of blend.
    ATTRIB_PENDING_BLEND(ENTITY* owner = nullptr, bool chamfer = false, double left = 0.0, double right = 0.0)
        : ATTRIB(owner), chamfer_(chamfer), left_(left), right_(right) {}
    bool chamfer() const { return chamfer_; }
    double left() const { return left_; }
    double right() const { return right_; }
    // The piece gets a mark of its own with the same values. The pointer isn't kept here: the
    // piece goes to the ATTRIB constructor as owner.
    void split_owner(ENTITY* piece) override { new ATTRIB_PENDING_BLEND(piece, chamfer_, left_, right_); }
    // The number is drawn on the first call and kept in the static, so later calls return the same
    // one.
    static int pending_blend_type() {
        static const int t = kernel_new_type_number();
        return t;
    }

private:
    bool chamfer_;
    double left_, right_;
};

// Walks the edge's attribute chain and returns the first live mark, or null when there is none.
// The identity test is what makes the cast valid.
ATTRIB_PENDING_BLEND* pending_blend(EDGE* e) {
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (a->identity(1) == ATTRIB_PENDING_BLEND::id() && !a->is_deleted()) return static_cast<ATTRIB_PENDING_BLEND*>(a);
    return nullptr;
}

// Replaces the edge's pending blend by a new one (a chamfer of two ranges or a round of one radius).
void set_pending_blend(EDGE* e, bool chamfer, double left, double right) {
    // The old mark has to go first: pending_blend stops at the first one it finds, so with two on
    // the edge the stale values could win.
    if (ATTRIB_PENDING_BLEND* old = pending_blend(e)) {
        e->remove_attrib(old);
        old->lose();
    }
    new ATTRIB_PENDING_BLEND(e, chamfer, left, right);
}

// One edge's order for make_blends. A round reads only left, as its radius; a chamfer reads both
// ranges.
struct blend_spec {
    EDGE* edge;
    bool chamfer;
    double left, right;
};

// Rounds and chamfers edges of one body in one go.
void make_blends(BODY* body, const std::vector<blend_spec>& specs) {
    // One converter serves the whole function: it maps the kernel edges to their shapes here and
    // is handed to the result builder at the end.
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    std::vector<blend_spec> rounds, chamfers;
    // Rounds and chamfers need different Open Cascade builders, so they are split here and run as
    // two steps, rounds first.
    for (const blend_spec& b : specs) (b.chamfer ? chamfers : rounds).push_back(b);
    TopoDS_Shape cur = s;
    // Gathers the changes of both steps, so that it leads from the starting shape s to the final
    // cur.
    Handle(BRepTools_History) hist = new BRepTools_History;
    TopTools_ListOfShape args;
    args.Append(s);
    ops_occ::guarded([&] {
        if (!rounds.empty()) {
            BRepFilletAPI_MakeFillet mk(cur);
            for (const blend_spec& b : rounds) {
                TopoDS_Shape e = conv.shape_of(b.edge);
                if (e.IsNull()) sys_error(kernel_err::BAD_ARGUMENT, b.edge);
                mk.Add(b.left, TopoDS::Edge(e));
            }
            mk.Build();
            if (!mk.IsDone()) sys_error(kernel_err::API_FAILED, rounds.front().edge);
            // The step's history is taken against its input shape, so this must happen before cur
            // is replaced by the result.
            TopTools_ListOfShape a;
            a.Append(cur);
            hist->Merge(BRepTools_History(a, mk));
            cur = mk.Shape();
        }
        if (!chamfers.empty()) {
            BRepFilletAPI_MakeChamfer mk(cur);
            // Serves two ends: it tells whether an edge is still part of the rounded shape, and it
            // gives a face next to that edge for chamfers with two distances.
            TopTools_IndexedDataMapOfShapeListOfShape ef;
            TopExp::MapShapesAndAncestors(cur, TopAbs_EDGE, TopAbs_FACE, ef);
            for (const blend_spec& b : chamfers) {
                TopoDS_Shape e0 = conv.shape_of(b.edge);
                // After rounds the edge may have been rebuilt: follow the history.
                TopoDS_Shape e = e0;
                // An edge the rounds left alone is still in the map and is used as it is. Only a
                // missing one is looked up in the history; if that gives nothing in the map
                // either, the chamfer is refused below.
                if (!e0.IsNull() && !ef.Contains(e0) && hist->IsSupportedType(e0)) {
                    const TopTools_ListOfShape& m = hist->Modified(e0);
                    if (!m.IsEmpty()) e = m.First();
                }
                if (e.IsNull() || !ef.Contains(e)) sys_error(kernel_err::BAD_ARGUMENT, b.edge);
                const TopoDS_Face& f = TopoDS::Face(ef.FindFromKey(e).First());
                // Ranges of 2.0 and 2.0 take the one-distance form, which needs no face. With 2.0
                // and 3.0 the builder needs f to know where the first distance is measured.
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
    // The result is checked before it is applied, so a failed blend stops before the builder
    // touches the body.
    if (cur.IsNull() || !ops_occ::valid(cur)) sys_error(kernel_err::API_FAILED, body);
    // The B-spline surfaces of the faces the rounds made: rolling-ball blends.
    std::vector<Handle(Geom_BSplineSurface)> blends;
    // This runs after both steps, so the merged history gives the round faces as they stand in the
    // final shape.
    for (const blend_spec& b : rounds) {
        const TopoDS_Shape e = conv.shape_of(b.edge);
        if (e.IsNull() || !hist->IsSupportedType(e)) continue;
        for (TopTools_ListOfShape::Iterator it(hist->Generated(e)); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_FACE) continue;
            // Trimming wrappers are peeled off until the underlying surface shows, as the cast
            // below would miss a wrapped B-spline. Rounds with analytic surfaces, such as
            // cylinders, are not collected.
            Handle(Geom_Surface) g = BRep_Tool::Surface(TopoDS::Face(it.Value()));
            while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(g)) g = t->BasisSurface();
            if (auto bs = Handle(Geom_BSplineSurface)::DownCast(g)) blends.push_back(bs);
        }
    }
    // Must stay alive while the result is applied below, hence a named local declared before the
    // builder.
    spline_kind_scope blend_kind(std::move(blends), rb_blend_spline);
    occ_result_builder rb(conv);
    rb.apply(body, cur, hist);
}

}  // namespace

outcome api_blend_edges(const ENTITY_LIST& edges, double radius, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values.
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
        // A right range of zero or less means a symmetric chamfer: 2.0 and 0.0 become 2.0 and 2.0.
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
        // Only zero setbacks are accepted, and the test comes before any edge is marked. The two
        // unnamed flags are ignored.
        if (start_setback != 0.0 || end_setback != 0.0) sys_error(kernel_err::NOT_SUPPORTED);
        std::vector<EDGE*> es;
        // Called for its checks and to fill es; the body isn't needed, as no geometry changes yet.
        // The whole list is checked before the first edge is marked.
        body_of_edges(edges, es);
        for (EDGE* e : es) set_pending_blend(e, true, left_range, right_range);
    API_END
    return result;
}

outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        if (!(radius > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> es;
        body_of_edges(edges, es);
        // Marking an edge again, even one pending as a chamfer, replaces its earlier mark.
        for (EDGE* e : es) set_pending_blend(e, false, radius, radius);
    API_END
    return result;
}

outcome api_fix_blends(const ENTITY_LIST& edges, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<EDGE*> es;
        BODY* body = body_of_edges(edges, es);
        std::vector<blend_spec> specs;
        for (EDGE* e : es) {
            // Each listed edge must carry a mark. One without stops the call before any blend is
            // made. Rounds and chamfers may be mixed in the list.
            ATTRIB_PENDING_BLEND* a = pending_blend(e);
            if (!a) sys_error(kernel_err::BAD_STATE, e);
            specs.push_back({e, a->chamfer(), a->left(), a->right()});
        }
        // The specs hold copies of the marks' values, so make_blends doesn't read the marks while
        // the body is rebuilt.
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
