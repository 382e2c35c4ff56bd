// Mass properties and areas of entities, through Open CASCADE.
#include "kernel/query/query_api.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/index_threads.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/options.h"
#include "kernel/query/query_occ.h"
#include "kernel/geom/tolerances.h"

using namespace query_occ;

namespace {
// Below this requested accuracy the engine's adaptive integration runs; above it, and with none
// asked for, its fixed Gauss rule. The Gauss rule is exact to rounding on analytic faces bounded
// by exact curves, keeps a turned or restored copy of a part within 1e-9 of it, and takes 1 to
// 12 ms on an imported part; it is not exact on rational spline faces (a spline cylinder, sphere
// or torus comes out 0.04 to 0.9 % off, the engine's figure for its own shape alike). The
// adaptive rule asked for 1e-6 or 1e-9 comes back much further off than asked (2e-5 relative
// for the volume of a turned cylinder, 1e-7 for its centroid) and takes 5 to 35 ms; asked for
// more than the Gauss rule gives on faces bounded by fitted p-curves (a few 1e-8) it does
// better, and asked for 1e-12 it brings rational faces to a few 1e-9: it is kept for such
// requests.
constexpr double kAdaptiveBelow = 1e-10;
}  // namespace

outcome api_body_mass_props(BODY* body, mass_props& props, const mass_props_options* opts, AcisOptions*) {
    API_NOP_BEGIN
        check_live(body);
        const mass_props_options o = opts ? *opts : mass_props_options();
        const double req = o.get_req_rel_accy();
        const double eps = req > 0.0 && req <= kAdaptiveBelow ? req : 0.0;
        // A solid whose shell is open has no volume to give.
        if (o.get_one_sided_sheet_opt() == 0) {
            std::vector<EDGE*> free_edges = open_shell_edges(body);
            if (!free_edges.empty()) sys_error(kernel_err::OPEN_SHELL, body, free_edges.front());
        }
        // The engine's integration cannot be told to stop: an interrupt is heeded before it.
        acis_check_interrupt("mass properties");
        occ_body_converter conv;
        TopoDS_Shape s = conv.to_shape(body, true);
        mass_props r;
        ops_occ::guarded([&] {
            GProp_GProps g;
            double err = 0.0;
            bool any = false;
            for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
                GProp_GProps gs;
                // Without a very tight requested accuracy: Gauss integration.
                if (eps > 0.0) err = std::max(err, std::fabs(BRepGProp::VolumeProperties(ex.Current(), gs, eps)));
                else solid_volume_props(ex.Current(), o.get_threads(), gs);
                g.Add(gs);
                any = true;
            }
            if (o.get_one_sided_sheet_opt() != 0) {
                BRep_Builder bb;
                TopoDS_Compound sheets;
                bb.MakeCompound(sheets);
                bool has = false;
                for (TopExp_Explorer ex(s, TopAbs_FACE, TopAbs_SOLID); ex.More(); ex.Next()) {
                    bb.Add(sheets, ex.Current());
                    has = true;
                }
                if (has) {
                    GProp_GProps gs;
                    if (eps > 0.0) err = std::max(err, std::fabs(BRepGProp::VolumeProperties(sheets, gs, eps)));
                    else BRepGProp::VolumeProperties(sheets, gs);
                    g.Add(gs);
                    any = true;
                }
            }
            r.accy_ = eps > 0.0 ? err : -1.0;
            if (!any || g.Mass() == 0.0) return 0;
            r.volume_ = g.Mass();
            if (o.get_level() >= 1) r.centroid_ = spa_pos(g.CentreOfMass());
            if (o.get_level() >= 2) {
                const gp_Mat m = g.MatrixOfInertia();
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) r.inertia_.set_element(i, j, m.Value(i + 1, j + 1));
            }
            return 0;
        }, kernel_err::API_FAILED, body);
        props = r;
    API_NOP_END
    return result;
}

namespace {

// The shape whose area api_ent_area integrates for the entity (raising its errors).
TopoDS_Shape AreaShape(ENTITY* ent) {
    check_live(ent);
    if (!is_BODY(ent) && !is_LUMP(ent) && !is_SHELL(ent) && !is_FACE(ent) && !is_SUBSHELL(ent))
        sys_error(kernel_err::WRONG_TYPE, ent);
    occ_body_converter conv;
    return world_shape(conv, ent);
}

double AreaAccuracy(double req_rel_accy) { return req_rel_accy > 0.0 ? req_rel_accy : kernel_tol::integration; }

// The engine's integration of the shape's area; its estimate of the relative error back.
double IntegrateArea(const TopoDS_Shape& s, double eps, double& area) {
    GProp_GProps g;
    const double err = BRepGProp::SurfaceProperties(s, g, eps, Standard_True);
    area = g.Mass();
    return err;
}

outcome ConvertForArea(ENTITY* ent, TopoDS_Shape& shape) {
    API_NOP_BEGIN
        shape = AreaShape(ent);
    API_NOP_END
    return result;
}

}  // namespace

outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy, AcisOptions*) {
    API_NOP_BEGIN
        const TopoDS_Shape s = AreaShape(ent);
        const double eps = AreaAccuracy(req_rel_accy);
        double a = 0.0, err = -1.0;
        ops_occ::guarded([&] {
            err = IntegrateArea(s, eps, a);
            return 0;
        }, kernel_err::API_FAILED, ent);
        area = a;
        est_rel_accy = err;
    API_NOP_END
    return result;
}

void api_ent_areas(const std::vector<ENTITY*>& ents, double req_rel_accy, int threads, std::vector<double>& areas,
                   std::vector<double>& est_rel_accy, std::vector<char>& failed) {
    const std::size_t n = ents.size();
    areas.assign(n, 0.0);
    est_rel_accy.assign(n, 0.0);
    failed.assign(n, 0);
    // Each entity converted alone, as api_ent_area converts it, on this thread: the conversion
    // reads and marks the kernel's entities. The integrations read only their own shapes and the
    // engine's geometry, which evaluates through adaptors of each integration's own.
    std::vector<TopoDS_Shape> shapes(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!ConvertForArea(ents[i], shapes[i]).ok()) failed[i] = 1;
    const double eps = AreaAccuracy(req_rel_accy);
    for_each_index_on_threads(n, threads, [&](std::size_t i) {
        if (failed[i]) return;
        try {
            double a = 0.0;
            const double err = IntegrateArea(shapes[i], eps, a);
            areas[i] = a;
            est_rel_accy[i] = err;
        } catch (...) {
            failed[i] = 1;
        }
    });
}
