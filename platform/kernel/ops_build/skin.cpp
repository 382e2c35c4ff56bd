// The skinning and lofting interfaces over BRepOffsetAPI_ThruSections (and, along a guide,
// BRepOffsetAPI_MakePipeShell with several sections).
#include <cmath>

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
#include "kernel/geom/tolerances.h"

using namespace build_occ;

struct sli_state {
    std::vector<TopoDS_Wire> sections;
    std::vector<double> tangent_factors;
    std::vector<std::vector<gp_Pnt>> mapping;
    std::vector<TopoDS_Wire> guides;
    bool closed_sections = false;
    bool has_end_conditions = false;
};

AcisSLInterface::AcisSLInterface(const skin_options* opts)
    : opts_(opts ? *opts : skin_options()), state_(std::make_unique<sli_state>()) {}
AcisSLInterface::~AcisSLInterface() = default;
int AcisSLInterface::num_sections() const { return static_cast<int>(state_->sections.size()); }

// --- warnings
namespace {
std::vector<err_mess_type> g_warnings;
}
void get_warnings(std::vector<err_mess_type>& warnings) { warnings = g_warnings; }
void clear_warnings() { g_warnings.clear(); }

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

bool wire_closed(const TopoDS_Wire& w) {
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(w, v1, v2);
    return !v1.IsNull() && v1.IsSame(v2);
}

void set_sections(AcisSLInterface* obj, std::vector<TopoDS_Wire> wires) {
    if (wires.size() < 2) sys_error(kernel_err::BAD_ARGUMENT);
    const bool closed = wire_closed(wires.front());
    for (const TopoDS_Wire& w : wires)
        if (wire_closed(w) != closed) sys_error(build_err::SKIN_FAILED);
    obj->state().sections = std::move(wires);
    obj->state().closed_sections = closed;
    obj->state().tangent_factors.assign(obj->state().sections.size(), 1.0);
}

void check_obj(AcisSLInterface* obj) {
    if (!obj) sys_error(kernel_err::NULL_ENTITY);
}

void check_range(AcisSLInterface* obj, int start, int end) {
    const int n = obj->num_sections();
    if (start == 0 && end == 0) return;
    if (start < 0 || end < start || end >= n) sys_error(kernel_err::BAD_ARGUMENT);
}

gp_Pnt centre_of(const TopoDS_Wire& w) {
    GProp_GProps p;
    BRepGProp::LinearProperties(w, p);
    return p.CentreOfMass();
}

TopoDS_Shape build_shape(AcisSLInterface* obj) {
    sli_state& st = obj->state();
    const skin_options& o = obj->options();
    const bool want_solid = o.get_solid() != FALSE;
    const bool solid = want_solid && st.closed_sections;
    if (want_solid && !st.closed_sections) g_warnings.push_back(build_err::SKIN_NO_SOLID);
    if (option_header* raise = find_option("skin_raise_warning"); raise && raise->count() != 0)
        g_warnings.push_back(raise->count());
    TopoDS_Shape shape;
    if (!st.guides.empty()) {
        if (st.guides.size() > 1) sys_error(kernel_err::NOT_SUPPORTED);
        // Along the guide: the sections are placed where they meet it.
        BRepOffsetAPI_MakePipeShell ps(st.guides.front());
        ps.SetMode(Standard_False);
        for (const TopoDS_Wire& w : st.sections) ps.Add(w, Standard_False, Standard_False);
        ps.Build();
        if (!ps.IsDone()) sys_error(build_err::SKIN_FAILED);
        if (solid && !ps.MakeSolid()) sys_error(build_err::SKIN_FAILED);
        shape = ps.Shape();
    } else {
        BRepOffsetAPI_ThruSections ts(solid ? Standard_True : Standard_False, Standard_False, kernel_tol::linear);
        ts.CheckCompatibility(o.get_align() || o.get_no_twist() ? Standard_True : Standard_False);
        for (const TopoDS_Wire& w : st.sections) ts.AddWire(w);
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
    AcisSkinningInterface* made = nullptr;
    API_NOP_BEGIN
        if (num_wires < 2 || !wires) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        std::vector<TopoDS_Wire> ws;
        for (int i = 0; i < num_wires; ++i) {
            check_live(wires[i]);
            std::vector<WIRE*> bw;
            wires_of_body(wires[i], bw);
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
    (void)draft_start;
    (void)draft_end;
    (void)normal_start;
    (void)normal_end;
    if (mag_start < 0.0 || mag_end < 0.0) {
        obj = nullptr;
        return outcome(kernel_err::BAD_ARGUMENT);
    }
    outcome r = api_create_si(num_wires, wires, obj, opts, ao);
    if (r.ok()) obj->state().has_end_conditions = true;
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
        }
        made = new AcisLoftingInterface(opts);
        set_sections(made, ws);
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

outcome api_estimate_tangent_factor_scale_li(AcisLoftingInterface* obj, double& scale, AcisOptions*) {
    double s = 0.0;
    API_NOP_BEGIN
        check_obj(obj);
        const auto& secs = obj->state().sections;
        double sum = 0.0;
        for (std::size_t i = 1; i < secs.size(); ++i) sum += centre_of(secs[i - 1]).Distance(centre_of(secs[i]));
        s = sum / static_cast<double>(secs.size() - 1);
        if (s <= 0.0) sys_error(kernel_err::DEGENERATE);
    API_NOP_END
    if (result.ok()) scale = s;
    return result;
}

outcome api_set_tangent_factors_li(AcisLoftingInterface* obj, const double factors[], AcisOptions*) {
    API_NOP_BEGIN
        check_obj(obj);
        if (!factors) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<double> f(factors, factors + obj->num_sections());
        for (double v : f)
            if (!(v >= 0.0) || !std::isfinite(v)) sys_error(kernel_err::BAD_ARGUMENT);
        obj->state().tangent_factors = f;
    API_NOP_END
    return result;
}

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
                    if (verts[i][k].Distance(verts[i - 1][k]) < kernel_tol::angle) continue;
                    made.add(occ_make_edge(BRepBuilderAPI_MakeEdge(verts[i - 1][k], verts[i][k]).Edge()));
                }
            }
        });
    API_END
    if (result.ok()) edges.add(made);
    return result;
}

outcome api_delete_sli(AcisSLInterface*& obj, AcisOptions*) {
    if (!obj) return outcome(kernel_err::NULL_ENTITY);
    delete obj;
    obj = nullptr;
    return outcome(0);
}
