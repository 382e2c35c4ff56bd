// Ray tests against entities, through Open CASCADE.
#include "kernel/query/query_api.h"

#include <algorithm>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepIntCurveSurface_Inter.hxx>
#include <Precision.hxx>
#include <gp_Lin.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_occ.h"

using namespace query_occ;

// Turns the entities into face, edge and vertex targets, tests each against the ray and returns
// the hits nearest first. A body is thus reported through its faces, and a target gives at most
// one hit. The hits are added to whatever the list holds, while ray_params is replaced.
outcome api_ray_test_ents(const SPAposition& start, const SPAunit_vector& dir, double radius, int hits_wanted,
                          int n_ents, ENTITY* ents[], ENTITY_LIST& hits, std::vector<double>& ray_params,
                          AcisOptions*) {
    // Filled apart from ray_params, so that the caller's values stay as they were unless the
    // outcome is ok.
    std::vector<double> params_out;
    API_NOP_BEGIN
        if (n_ents < 0 || (n_ents > 0 && !ents) || dir.is_zero() || radius < 0.0) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        std::vector<std::pair<ENTITY*, TopoDS_Shape>> targets;
        for (int i = 0; i < n_ents; ++i) ray_targets(conv, ents[i], targets);
        // The ray as a long segment: past every target.
        SPAbox all(start);
        // The quick box will do, since it only bounds the length of the ray.
        for (auto& t : targets) all |= ops_occ::guarded([&] { return box_of(t.second, false); }, kernel_err::API_FAILED, t.first);
        // The box holds the start too, so no target lies farther from it than the diagonal. The
        // 1.0 keeps the edge from having no length when the box is a point: diagonal 10 and radius
        // 0.5 give 22, both zero give 1.
        const double len = 2.0 * (all.diagonal() + radius) + 1.0;
        const gp_Pnt p0 = occ_pnt(start);
        const gp_Dir d = occ_dir(dir);
        TopoDS_Edge ray = BRepBuilderAPI_MakeEdge(p0, p0.Translated(gp_Vec(d) * len)).Edge();
        std::vector<std::pair<double, ENTITY*>> found;
        for (auto& target : targets) {
            ENTITY* const ent = target.first;
            const TopoDS_Shape& shp = target.second;
            ops_occ::guarded([&] {
                if (shp.ShapeType() == TopAbs_FACE) {
                    BRepIntCurveSurface_Inter in;
                    double best = -1.0;
                    for (in.Init(shp, gp_Lin(p0, d), Precision::Confusion()); in.More(); in.Next()) {
                        const double w = in.W();
                        // The line runs both ways, so w may be negative. A crossing up to radius
                        // behind the start counts as 0: with radius 0.5, crossings at -0.3 and 4
                        // give 0. A negative best means none yet.
                        if (w >= -radius && (best < 0.0 || w < best)) best = std::max(w, 0.0);
                    }
                    if (best >= 0.0) found.emplace_back(best, ent);
                    else {
                        // A grazing ray: within the radius of the face.
                        BRepExtrema_DistShapeShape ds(ray, shp);
                        if (ds.IsDone() && ds.NbSolution() > 0 && ds.Value() <= radius)
                            found.emplace_back(p0.Distance(ds.PointOnShape1(1)), ent);
                    }
                } else {
                    BRepExtrema_DistShapeShape ds(ray, shp);
                    // A line seldom meets a curve or a point exactly, so SPAresabs is the least
                    // reach even at radius zero.
                    if (ds.IsDone() && ds.NbSolution() > 0 && ds.Value() <= std::max(radius, SPAresabs))
                        found.emplace_back(p0.Distance(ds.PointOnShape1(1)), ent);
                }
                return 0;
            }, kernel_err::API_FAILED, ent);
        }
        // Stable, so that hits at equal distance keep the order of the targets.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Cut only after sorting, to keep the nearest; zero or less keeps them all.
        if (hits_wanted > 0 && static_cast<int>(found.size()) > hits_wanted) found.resize(hits_wanted);
        params_out.reserve(found.size());
        for (const auto& hit : found) {
            params_out.push_back(hit.first);
            hits.add(hit.second, false);
        }
    API_NOP_END
    if (result.ok()) ray_params = std::move(params_out);
    return result;
}
