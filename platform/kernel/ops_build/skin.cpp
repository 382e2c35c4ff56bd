// The skinning and lofting interfaces over BRepOffsetAPI_ThruSections (and, along a guide,
// BRepOffsetAPI_MakePipeShell with several sections). Lofts with end tangents, mapping curves or
// more than one guide are fitted by skin_fit, which takes them all.
#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_FindPlane.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/options.h"
#include "kernel/ops_build/build_occ.h"
#include "kernel/ops_build/law.h"
#include "kernel/ops_build/skin_fit.h"
#include "kernel/geom/tolerances.h"

using namespace build_occ;

// The tangent law of one edge of a lofting section (one reference held).
struct edge_law {
    TopoDS_Edge edge;
    // Null for an edge without a law. Copying an edge_law does not touch the count: the one
    // reference belongs to the entry in sli_state::laws, and its destructor gives it back.
    law* direction = nullptr;
};

// End conditions of a skin: the draft angle from the section plane's normal (the surface leaves
// the first section leaning outwards by it and reaches the last one leaning back in), the
// derivative's length, and the normal (zero: the section plane's, turned along the loft).
struct end_condition {
    // In radians, since it goes straight into std::cos and std::sin. Zero leaves the section along
    // its normal.
    double draft = 0.0;
    // Zero gives a zero derivative, which skin_fit treats as no condition, so the surface is free
    // at that end.
    double magnitude = 0.0;
    gp_Vec normal;
};

// What the api_ calls collect and build_shape later reads. It cannot be copied because a second
// copy would give the same law references back twice.
struct sli_state {
    std::vector<TopoDS_Wire> sections;
    // One per section. They scale the law directions only; a section without laws is not affected
    // by its factor.
    std::vector<double> tangent_factors;
    // One entry per mapping curve, each with one point per section in section order.
    std::vector<std::vector<gp_Pnt>> mapping;
    std::vector<TopoDS_Wire> guides;
    std::vector<std::vector<edge_law>> laws;   // lofting: per section, per edge (may be empty)
    // Describes the section wires, which are all closed or all open. A loft that runs back to its
    // first section is the separate get_closed() option.
    bool closed_sections = false;
    bool has_end_conditions = false;
    end_condition start, end;

    sli_state() = default;
    sli_state(const sli_state&) = delete;
    sli_state& operator=(const sli_state&) = delete;
    ~sli_state() {
        for (auto& section : laws)
            for (edge_law& l : section)
                if (l.direction) l.direction->remove();
    }
};

// Null options mean default ones. Given options are copied, so later changes to the caller's
// object have no effect here.
AcisSLInterface::AcisSLInterface(const skin_options* opts)
    : opts_(opts ? *opts : skin_options()), state_(std::make_unique<sli_state>()) {}
// Defined here, after sli_state, because the unique_ptr needs the complete type to delete it.
AcisSLInterface::~AcisSLInterface() = default;
int AcisSLInterface::num_sections() const { return static_cast<int>(state_->sections.size()); }

// --- warnings
namespace {
// One list for all interfaces, not one per object. api_build_body_sli empties it before it starts,
// so afterwards it tells about that build only.
std::vector<err_mess_type> g_warnings;
}
void get_warnings(std::vector<err_mess_type>& warnings) { warnings = g_warnings; }
void clear_warnings() { g_warnings.clear(); }

// A code without a text gives an empty string, so the result is never null.
const char* build_err_text(err_mess_type n) {
    switch (n) {
        case build_err::NOT_PLANAR: return "wire or curve is not planar";
        case build_err::NOT_CLOSED: return "wire is not closed";
        case build_err::COVER_FAILED: return "unable to cover the wire";
        case build_err::NO_INTERSECTION: return "curves do not intersect";
        case build_err::SWEEP_FAILED: return "sweep failed";
        case build_err::SKIN_FAILED: return "skinning failed";
        case build_err::OFFSET_FAILED: return "offset failed";
        case build_err::FILLET_FAILED: return "unable to fillet the curves";
        case build_err::NOT_CONNECTED: return "edges do not form a connected chain";
        case build_err::SKIN_GAPS: return "Lofting G1 discontinuous sections, result will have gaps at vertices";
        case build_err::SKIN_NO_SOLID: return "A solid body could not be made";
        default: return "";
    }
}

namespace {

// Closed means that the wire's two ends are the same vertex. Two separate vertices at one point
// still count as open, and so does a wire without end vertices.
bool wire_closed(const TopoDS_Wire& w) {
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(w, v1, v2);
    return !v1.IsNull() && v1.IsSame(v2);
}

// Sets the sections only after every check has passed, so a refused set leaves the state as it
// was. It also resets the tangent factors to 1, so a caller with its own factors must store them
// afterwards.
void set_sections(AcisSLInterface* obj, std::vector<TopoDS_Wire> wires) {
    if (wires.size() < 2) sys_error(kernel_err::BAD_ARGUMENT);
    const bool closed = wire_closed(wires.front());
    for (const TopoDS_Wire& w : wires)
        if (wire_closed(w) != closed) sys_error(build_err::SKIN_FAILED);
    obj->state().sections = std::move(wires);
    obj->state().closed_sections = closed;
    // The count comes from the stored sections because wires has been moved from by now.
    obj->state().tangent_factors.assign(obj->state().sections.size(), 1.0);
}

void check_obj(AcisSLInterface* obj) {
    if (!obj) sys_error(kernel_err::NULL_ENTITY);
}

// The range is zero-based and includes both ends: with three sections 0 to 2 is accepted and 1 to
// 3 is refused. The pair 0, 0 passes before any other check.
void check_range(AcisSLInterface* obj, int start, int end) {
    const int n = obj->num_sections();
    if (start == 0 && end == 0) return;
    if (start < 0 || end < start || end >= n) sys_error(kernel_err::BAD_ARGUMENT);
}

// Centre of the curve weighted by length, not of the area it encloses: a half circle of radius 1
// has it about 0.64 from the circle's centre.
gp_Pnt centre_of(const TopoDS_Wire& w) {
    GProp_GProps p;
    BRepGProp::LinearProperties(w, p);
    return p.CentreOfMass();
}

// The direction a section's law gives at a point of the given edge (in the section's wire
// order): the law at the edge parameter of the point, held inside the law's domain.
gp_Vec law_direction(const edge_law& l, const gp_Pnt& p) {
    double f = 0, t = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(l.edge, f, t);
    // The middle of the edge is used when there is no 3D curve or the projection finds no
    // perpendicular foot within the edge's range.
    double x = 0.5 * (f + t);
    if (!c.IsNull()) {
        GeomAPI_ProjectPointOnCurve pr(p, c, f, t);
        if (pr.NbPoints() > 0) x = pr.LowerDistanceParameter();
    }
    // A domain_law raises an error outside its interval, and rounding in the projection can put x
    // just beyond an end. The cast sees the domain only when the domain_law is the outermost law.
    if (const auto* d = dynamic_cast<const domain_law*>(l.direction)) {
        const SPAinterval& dom = d->domain();
        x = std::clamp(x, dom.start_pt(), dom.end_pt());
    }
    // The vector is not normalized: its length, times the section's tangent factor, becomes the
    // length of the surface derivative.
    const SPAvector v = l.direction->evaluateV(x);
    return gp_Vec(v.x(), v.y(), v.z());
}

// Plane normal of a closed or open section through its centre of mass (zero when it is straight).
gp_Vec section_normal(const TopoDS_Wire& w) {
    // The wire has to be planar within 1e-3 only. The side the normal points to is arbitrary, so
    // end_field turns it; a zero result sends end_field to the line between the section centres.
    BRepBuilderAPI_FindPlane fp(w, 1e-3);
    if (!fp.Found()) return gp_Vec(0, 0, 0);
    return gp_Vec(fp.Plane()->Pln().Axis().Direction());
}

// Turns the collected state into the input of skin_fit::build. The tangent functions in the result
// hold law pointers without references of their own, so the request must not outlive the
// interface.
skin_fit::request fit_request(AcisSLInterface* obj, bool solid) {
    sli_state& st = obj->state();
    const skin_options& o = obj->options();
    skin_fit::request req;
    req.sections = st.sections;
    req.closed = st.closed_sections;
    req.mapping = st.mapping;
    req.guides = st.guides;
    req.solid = solid;
    req.align = o.get_align() || o.get_no_twist();
    const std::size_t n = st.sections.size();
    // Entries start as empty functions, and skin_fit leaves the surface free at a section whose
    // function is empty.
    req.tangents.resize(n);
    // Lofting: each section's laws, times its tangent factor.
    for (std::size_t k = 0; k < n && k < st.laws.size(); ++k) {
        // The laws were stored in the order of the caller's list, which need not be the wire's
        // order, while the tangent function looks them up by position along the wire.
        std::vector<edge_law> in_order;   // the laws in the order of the section wire's edges
        for (BRepTools_WireExplorer we(st.sections[k]); we.More(); we.Next()) {
            edge_law found;
            // IsSame ignores orientation, so an edge that runs backwards in the wire still finds
            // its law. If an edge was listed twice, its last law wins.
            for (const edge_law& l : st.laws[k])
                if (l.direction && l.edge.IsSame(we.Current())) found = l;
            // Edges without a law are added too, with a null direction, since leaving them out
            // would shift the positions of those after them.
            in_order.push_back(found);
        }
        bool any = false;
        for (const edge_law& l : in_order) any = any || l.direction;
        if (!any) continue;
        const double factor = k < st.tangent_factors.size() ? st.tangent_factors[k] : 1.0;
        // The list and factor are captured by value because both are gone when the loop moves on,
        // long before skin_fit calls the function.
        req.tangents[k] = [in_order, factor](const gp_Pnt& p, const gp_Vec&, int edge) {
            const std::size_t e = static_cast<std::size_t>(edge);
            // A zero vector means no tangent at this point. A negative edge number becomes a huge
            // unsigned value and is caught by the same size test.
            if (e >= in_order.size() || !in_order[e].direction) return gp_Vec(0, 0, 0);
            return law_direction(in_order[e], p) * factor;
        };
    }
    // Skinning: the end conditions.
    if (st.has_end_conditions && n >= 2) {
        // From the first section's centre to the last one's. It decides which way the normals
        // point and replaces a normal that cannot be found.
        const gp_Vec along(centre_of(st.sections.front()), centre_of(st.sections.back()));
        auto end_field = [&](const end_condition& ec, const TopoDS_Wire& w, double lean) -> skin_fit::tangent_field {
            // A caller's normal comes first, then the section plane's, then the line between the
            // centres. If that line has no length either, the end gets an empty function and stays
            // free.
            gp_Vec normal = ec.normal.Magnitude() > 0.0 ? ec.normal : section_normal(w);
            if (normal.Magnitude() <= 0.0) normal = along;
            if (normal.Magnitude() <= 0.0) return {};
            normal.Normalize();
            // Both ends use a normal pointing along the loft, so the sign and length of a given
            // one do not matter. With sections at z = 0 and z = 10, a normal of (0, 0, -2) becomes
            // (0, 0, 1).
            if (normal.Dot(along) < 0.0) normal.Reverse();
            // The lean is +1 at the start and -1 at the end. With a draft of 30 degrees and a
            // magnitude of 2, the start derivative is about 1.73 along the normal plus 1 outwards;
            // at the end it is 1.73 along the normal and 1 inwards.
            const double c = std::cos(ec.draft), s = std::sin(ec.draft) * lean, m = ec.magnitude;
            return [normal, c, s, m](const gp_Pnt&, const gp_Vec& radial, int) { return (normal * c + radial * s) * m; };
        };
        req.tangents.front() = end_field(st.start, st.sections.front(), 1.0);
        req.tangents.back() = end_field(st.end, st.sections.back(), -1.0);
    }
    return req;
}

// Picks one of three builders from what the state holds. The test for skin_fit comes first because
// the other two branches would ignore laws, end conditions, mapping curves and further guides.
TopoDS_Shape build_shape(AcisSLInterface* obj) {
    sli_state& st = obj->state();
    const skin_options& o = obj->options();
    const bool want_solid = o.get_solid() != FALSE;
    // Open sections cannot enclose a volume, so a solid asked for from them becomes a sheet with a
    // warning instead of an error.
    const bool solid = want_solid && st.closed_sections;
    if (want_solid && !st.closed_sections) g_warnings.push_back(build_err::SKIN_NO_SOLID);
    // A non-zero count of this option is itself the warning code that is added, whatever the
    // sections look like.
    if (option_header* raise = find_option("skin_raise_warning"); raise && raise->count() != 0)
        g_warnings.push_back(raise->count());
    TopoDS_Shape shape;
    bool any_law = false;
    for (const auto& section : st.laws)
        for (const edge_law& l : section) any_law = any_law || l.direction;
    if (any_law || st.has_end_conditions || !st.mapping.empty() || st.guides.size() > 1) {
        // The fit runs from the first section to the last and has no step back to the first, so a
        // closed loft is refused here.
        if (o.get_closed()) sys_error(kernel_err::NOT_SUPPORTED);
        shape = skin_fit::build(fit_request(obj, solid));
    } else if (!st.guides.empty()) {
        // Along the guide: the sections are placed where they meet it.
        BRepOffsetAPI_MakePipeShell ps(st.guides.front());
        // False selects the corrected Frenet frame, which does not flip where the guide's
        // curvature changes side.
        ps.SetMode(Standard_False);
        // With both flags off a section is neither moved to touch the guide nor turned
        // perpendicular to it, but stays where the caller put it.
        for (const TopoDS_Wire& w : st.sections) ps.Add(w, Standard_False, Standard_False);
        ps.Build();
        if (!ps.IsDone()) sys_error(build_err::SKIN_FAILED);
        // Must follow Build, since it closes the swept shell with end faces. It returns false when
        // that shell cannot be closed.
        if (solid && !ps.MakeSolid()) sys_error(build_err::SKIN_FAILED);
        shape = ps.Shape();
    } else {
        // The second argument turns ruled surfaces off, so one smooth surface runs through the
        // sections instead of straight strips between neighbours.
        BRepOffsetAPI_ThruSections ts(solid ? Standard_True : Standard_False, Standard_False, kernel_tol::linear);
        // When on, the builder matches the wires' directions, starting points and edge counts to
        // avoid twist. When off, the wires are joined as they come.
        ts.CheckCompatibility(o.get_align() || o.get_no_twist() ? Standard_True : Standard_False);
        for (const TopoDS_Wire& w : st.sections) ts.AddWire(w);
        // A closed loft repeats its first section at the end: A, B, C is built as A, B, C, A.
        if (o.get_closed() && !st.sections.empty()) ts.AddWire(st.sections.front());
        ts.Build();
        if (!ts.IsDone()) sys_error(build_err::SKIN_FAILED);
        shape = ts.Shape();
    }
    check_valid(shape, build_err::SKIN_FAILED);
    return shape;
}

}  // namespace

outcome api_create_si(int num_wires, BODY* wires[], AcisSkinningInterface*& obj, skin_options* opts,
                      AcisOptions* ao) {
    (void)ao;
    obj = nullptr;
    // Declared outside the bracket so that an error raised within it still leaves the pointer to
    // delete. The caller's obj stays null unless everything succeeded.
    AcisSkinningInterface* made = nullptr;
    API_NOP_BEGIN
        if (num_wires < 2 || !wires) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        std::vector<TopoDS_Wire> ws;
        for (int i = 0; i < num_wires; ++i) {
            check_live(wires[i]);
            std::vector<WIRE*> bw;
            wires_of_body(wires[i], bw);
            // A section is one wire, so a body with none or with several is refused.
            if (bw.size() != 1) sys_error(kernel_err::WRONG_TYPE, wires[i]);
            ws.push_back(wire_of(conv, wires[i]));
        }
        made = new AcisSkinningInterface(opts);
        set_sections(made, ws);
    API_NOP_END
    if (result.ok()) obj = made;
    else delete made;
    return result;
}

outcome api_create_si(int num_wires, BODY* wires[], AcisSkinningInterface*& obj, skin_options* opts,
                      double draft_start, double draft_end, double mag_start, double mag_end,
                      const SPAvector& normal_start, const SPAvector& normal_end, AcisOptions* ao) {
    // The values are checked before anything is created. The isfinite tests are needed beside the
    // sign tests because a NaN compares false with 0 and would get through.
    if (mag_start < 0.0 || mag_end < 0.0 || !std::isfinite(mag_start) || !std::isfinite(mag_end) ||
        !std::isfinite(draft_start) || !std::isfinite(draft_end)) {
        obj = nullptr;
        return outcome(kernel_err::BAD_ARGUMENT);
    }
    outcome r = api_create_si(num_wires, wires, obj, opts, ao);
    if (r.ok()) {
        sli_state& st = obj->state();
        // Set even when both magnitudes are zero, so an interface made this way is always built by
        // skin_fit and cannot be combined with the closed option.
        st.has_end_conditions = true;
        st.start = {draft_start, mag_start, gp_Vec(normal_start.x(), normal_start.y(), normal_start.z())};
        st.end = {draft_end, mag_end, gp_Vec(normal_end.x(), normal_end.y(), normal_end.z())};
    }
    return r;
}

outcome api_create_li(int num_sections, Loft_Connected_Coedge_List sections[], AcisLoftingInterface*& obj,
                      skin_options* opts, AcisOptions* ao) {
    (void)ao;
    obj = nullptr;
    AcisLoftingInterface* made = nullptr;
    API_NOP_BEGIN
        if (num_sections < 2 || !sections) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        std::vector<TopoDS_Wire> ws;
        std::vector<double> factors;
        made = new AcisLoftingInterface(opts);
        // Held by the interface at once, so that a refused section gives every reference back.
        std::vector<std::vector<edge_law>>& laws = made->state().laws;
        // One list per section, even an empty one, so that the index into laws is the section
        // number.
        laws.resize(static_cast<std::size_t>(num_sections));
        for (int i = 0; i < num_sections; ++i) {
            const Loft_Connected_Coedge_List& s = sections[i];
            if (s.n_list < 1 || !s.coedge_list) sys_error(kernel_err::BAD_ARGUMENT);
            std::vector<EDGE*> edges;
            for (int k = 0; k < s.n_list; ++k) {
                check_live(s.coedge_list[k]);
                edges.push_back(s.coedge_list[k]->edge());
            }
            ws.push_back(wire_of_edges(conv, edges));
            factors.push_back(s.tangent_factor);
            if (!s.law_list) continue;
            for (int k = 0; k < s.n_list; ++k) {
                law* l = s.law_list[k];
                if (!l) continue;
                // Checked before the reference is taken, so a refused law keeps the count it came
                // with.
                if (l->return_size() != 3) sys_error(kernel_err::BAD_ARGUMENT);
                // The interface takes its own reference; the caller keeps the one it had and still
                // has to give it back.
                l->add();
                // The edge comes from the converter that also built the section wire, because
                // fit_request later finds the law by comparing this edge with the wire's edges.
                laws[static_cast<std::size_t>(i)].push_back({conv.to_edge(edges[static_cast<std::size_t>(k)]), l});
            }
        }
        set_sections(made, ws);
        // Has to come after set_sections, which sets every factor to 1.
        made->state().tangent_factors = factors;
    API_NOP_END
    if (result.ok()) obj = made;
    else delete made;
    return result;
}

outcome api_add_mapping_curve_sli(AcisSLInterface* obj, int num_points, const SPAposition points[], AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        if (num_points != obj->num_sections() || !points) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<gp_Pnt> pts;
        for (int i = 0; i < num_points; ++i) {
            // Each point must lie on its section.
            const gp_Pnt p = occ_pnt(points[i]);
            // Vertices are tried before edges because the projection finds only perpendicular feet
            // and can miss a point at the end of a curve.
            bool on = false;
            for (TopExp_Explorer ex(obj->state().sections[i], TopAbs_VERTEX); ex.More() && !on; ex.Next())
                on = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).Distance(p) < kernel_tol::linear;
            for (TopExp_Explorer ex(obj->state().sections[i], TopAbs_EDGE); ex.More() && !on; ex.Next()) {
                double f, l;
                Handle(Geom_Curve) h = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
                if (h.IsNull()) continue;
                GeomAPI_ProjectPointOnCurve pr(p, h, f, l);
                on = pr.NbPoints() > 0 && pr.LowerDistance() < kernel_tol::linear;
            }
            if (!on) sys_error(kernel_err::BAD_ARGUMENT);
            pts.push_back(p);
        }
        // Stored once every point has been accepted, so a refused curve leaves nothing behind.
        // From here on the body is built by skin_fit.
        obj->state().mapping.push_back(pts);
    API_NOP_END
    return result;
}

outcome api_align_wires_sli(AcisSLInterface* obj, int start, int end, AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        check_range(obj, start, end);
        // Direction matching is done when the loft is built (compatibility of the sections).
    API_NOP_END
    return result;
}

outcome api_minimize_twist_wires_sli(AcisSLInterface* obj, int start, int end, AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        check_range(obj, start, end);
    API_NOP_END
    return result;
}

outcome api_breakup_wires_sli(AcisSLInterface* obj, int start, int end, AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        check_range(obj, start, end);
    API_NOP_END
    return result;
}

// The mean distance between the centres of neighbouring sections: centres at z = 0, 4 and 10 give
// (4 + 6) / 2 = 5. On failure the caller's scale is left alone.
outcome api_estimate_tangent_factor_scale_li(AcisLoftingInterface* obj, double& scale, AcisOptions*) {
    double s = 0.0;
    API_NOP_BEGIN
        check_obj(obj);
        const auto& secs = obj->state().sections;
        double sum = 0.0;
        for (std::size_t i = 1; i < secs.size(); ++i) sum += centre_of(secs[i - 1]).Distance(centre_of(secs[i]));
        // The divisor is at least 1 because set_sections refuses fewer than two sections.
        s = sum / static_cast<double>(secs.size() - 1);
        if (s <= 0.0) sys_error(kernel_err::DEGENERATE);
    API_NOP_END
    if (result.ok()) scale = s;
    return result;
}

// The array must hold one value per section. The old factors stay in force unless all new ones
// pass.
outcome api_set_tangent_factors_li(AcisLoftingInterface* obj, const double factors[], AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        if (!factors) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<double> f(factors, factors + obj->num_sections());
        // Written as a negated comparison so that NaN is refused too. Zero is allowed and switches
        // the section's laws off, as skin_fit ignores zero tangents.
        for (double v : f)
            if (!(v >= 0.0) || !std::isfinite(v)) sys_error(kernel_err::BAD_ARGUMENT);
        obj->state().tangent_factors = f;
    API_NOP_END
    return result;
}

// Whether the guide touches the sections is not tested here. A second guide moves the build to
// skin_fit, which fails unless each guide meets every section in order from first to last.
outcome api_add_guide_curve_si(AcisSkinningInterface* obj, EDGE* guide, AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        check_live(guide);
        occ_body_converter conv;
        TopoDS_Wire w = wire_of(conv, guide);
        obj->state().guides.push_back(w);
    API_NOP_END
    return result;
}

outcome api_build_body_sli(AcisSLInterface* obj, BODY*& body, AcisOptions*) {
    body = nullptr;
    BODY* made = nullptr;
    // Done before the object is checked, so even a call with a null object leaves no warnings of
    // an earlier build.
    clear_warnings();
    API_BEGIN
        check_obj(obj);
        TopoDS_Shape shape = guarded(build_err::SKIN_FAILED, [&] { return build_shape(obj); });
        made = occ_body_from_shape(shape);
    API_END
    if (result.ok()) body = made;
    return result;
}

outcome api_build_edges_sli(AcisSLInterface* obj, ENTITY_LIST& edges, AcisOptions*) {
    // Edges are gathered here first and handed over only on success. The caller's list is added
    // to, not emptied.
    ENTITY_LIST made;
    API_BEGIN
        check_obj(obj);
        const auto& secs = obj->state().sections;
        guarded(build_err::SKIN_FAILED, [&] {
            std::vector<std::vector<gp_Pnt>> verts;
            for (const TopoDS_Wire& w : secs) {
                std::vector<gp_Pnt> vs;
                for (BRepTools_WireExplorer we(w); we.More(); we.Next()) {
                    made.add(occ_make_edge(we.Current()));
                    vs.push_back(BRep_Tool::Pnt(we.CurrentVertex()));
                }
                // The explorer gives the vertex at which each edge starts. That is all of them for
                // a closed wire, but an open wire of 3 edges has 4, so its last one is added here.
                if (!wire_closed(w)) {
                    TopoDS_Vertex v1, v2;
                    TopExp::Vertices(w, v1, v2);
                    vs.push_back(BRep_Tool::Pnt(v2));
                }
                verts.push_back(vs);
            }
            // Joining edges between the sections' corresponding vertices (equal counts only).
            for (std::size_t i = 1; i < verts.size(); ++i) {
                if (verts[i].size() != verts[i - 1].size()) continue;
                for (std::size_t k = 0; k < verts[i].size(); ++k) {
                    // Corners that coincide get no edge, since none can be made from a point to
                    // itself.
                    if (verts[i][k].Distance(verts[i - 1][k]) < kernel_tol::angle) continue;
                    made.add(occ_make_edge(BRepBuilderAPI_MakeEdge(verts[i - 1][k], verts[i][k]).Edge()));
                }
            }
        });
    API_END
    if (result.ok()) edges.add(made);
    return result;
}

// Also gives back the law references through the state's destructor. The caller's pointer is set
// to null, so a second call with it reports NULL_ENTITY instead of deleting twice.
outcome api_delete_sli(AcisSLInterface*& obj, AcisOptions*) {
    if (!obj) return outcome(kernel_err::NULL_ENTITY);
    delete obj;
    obj = nullptr;
    return outcome(0);
}
