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
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/options.h"
#include "kernel/query/query_occ.h"
#include "kernel/geom/tolerances.h"

using namespace query_occ;

outcome api_body_mass_props(BODY* body, mass_props& props, const mass_props_options* opts, AcisOptions*) {
    API_NOP_BEGIN
        check_live(body);
        const mass_props_options o = opts ? *opts : mass_props_options();
        // A solid whose shell is open has no volume to give.
        if (o.get_one_sided_sheet_opt() == 0) {
            std::vector<EDGE*> free_edges = open_shell_edges(body);
            if (!free_edges.empty()) sys_error(kernel_err::OPEN_SHELL, body, free_edges.front());
        }
        occ_body_converter conv;
        TopoDS_Shape s = conv.to_shape(body, true);
        mass_props r;
        ops_occ::guarded([&] {
            // Gauss integration over the exact surfaces whatever accuracy is asked for: it is exact
            // to rounding on analytic faces and gives the engine's own figure for a shape. The
            // engine's adaptive integration to a requested accuracy misses it by far more than
            // asked (2e-5 relative on a turned cylinder at 1e-6) and is mostly slower.
            GProp_GProps g;
            bool any = false;
            for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
                GProp_GProps gs;
                BRepGProp::VolumeProperties(ex.Current(), gs);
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
                    BRepGProp::VolumeProperties(sheets, gs);
                    g.Add(gs);
                    any = true;
                }
            }
            r.accy_ = -1.0;   // Gauss integration gives no estimate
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

outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy, AcisOptions*) {
    API_NOP_BEGIN
        check_live(ent);
        if (!is_BODY(ent) && !is_LUMP(ent) && !is_SHELL(ent) && !is_FACE(ent) && !is_SUBSHELL(ent))
            sys_error(kernel_err::WRONG_TYPE, ent);
        occ_body_converter conv;
        TopoDS_Shape s = world_shape(conv, ent);
        const double eps = req_rel_accy > 0.0 ? req_rel_accy : kernel_tol::integration;
        double a = 0.0, err = -1.0;
        ops_occ::guarded([&] {
            GProp_GProps g;
            err = BRepGProp::SurfaceProperties(s, g, eps, Standard_True);
            a = g.Mass();
            return 0;
        }, kernel_err::API_FAILED, ent);
        area = a;
        est_rel_accy = err;
    API_NOP_END
    return result;
}
