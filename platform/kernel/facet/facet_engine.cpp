// The faceter: Open CASCADE's BRepMesh on the converted faces, then our own refinement
// (facet_trimesh) and the announcements to the installed mesh manager (mesh_manager.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/facet/facet_trimesh.h"
#include "kernel/geom/geom_error.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/topology.h"
#include "kernel/facet/facet_premesh.h"
#include "kernel/facet/facet_run.h"

namespace facet_detail {

[[noreturn]] void facet_fail(const std::string& what, ENTITY* e) {
    sys_error(kernel_err::API_FAILED, new error_info(kernel_err::API_FAILED, what.c_str(), e));
}

}  // namespace facet_detail

using namespace facet_detail;

namespace {

// Only gathers faces into the run; the faceting starts with run_guarded. An entity without faces
// leaves the run as it was.
void collect_faces(ENTITY* ent, facet_run& run) {
    if (is_FACE(ent)) {
        run.add_face(static_cast<FACE*>(ent));
        return;
    }
    ENTITY_LIST faces;
    check_outcome(api_get_faces(ent, faces));
    for (ENTITY* f : faces) run.add_face(static_cast<FACE*>(f));
}

// Turns an Open CASCADE exception into a kernel error, the form in which the other failures here
// are reported. The library's message may be null or empty and is added only when there is text.
void run_guarded(facet_run& run) {
    try {
        run.run();
    } catch (const Standard_Failure& e) {
        const char* msg = e.GetMessageString();
        facet_fail(std::string("faceting failed") + ((msg && *msg) ? std::string(": ") + msg : ""));
    }
}

MESH_MANAGER* installed_manager() {
    MESH_MANAGER* mm = nullptr;
    api_get_mesh_manager(mm);
    if (!mm) sys_error(kernel_err::BAD_STATE, new error_info(kernel_err::BAD_STATE, "no mesh manager installed"));
    return mm;
}

}  // namespace

outcome api_facet_entity(ENTITY* ent) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        // A face meshed ahead goes on from the engine's mesh made then.
        if (std::unique_ptr<facet_run> ahead = is_FACE(ent) ? take_premeshed(static_cast<FACE*>(ent)) : nullptr) {
            // The run was made ahead of this call, so it is given the manager installed now,
            // before it starts.
            ahead->set_manager(installed_manager());
            run_guarded(*ahead);
        } else {
            facet_run run(installed_manager());
            collect_faces(ent, run);
            run_guarded(run);
        }
    API_END
    return result;
}

outcome api_facet_entities(ENTITY* owner, ENTITY_LIST* faces) {
    API_BEGIN
        if (!owner && !faces) sys_error(kernel_err::NULL_ENTITY);
        facet_run run(installed_manager());
        if (!faces) {
            // The owner is looked at only when its own faces are collected; with a list it may be
            // null.
            if (owner->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
            collect_faces(owner, run);
        } else {
            for (ENTITY* e : *faces) {
                // The type is tested before the deletion, so a deleted face in the list fails the
                // call.
                if (!is_FACE(e)) continue;
                if (e->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, e);
                run.add_face(static_cast<FACE*>(e));
            }
        }
        run_guarded(run);
    API_END
    return result;
}

// Works in the Open CASCADE curve's own parameters, from low to high, then puts the points back
// into the caller's order and converts the parameters back. Both arrays may be null when nmax is
// 0, which asks for the count alone. A tol that is not a number is refused along with zero and
// negative ones.
outcome api_facet_curve(const curve& crv, double t0, double t1, double tol, int nmax, int& npts, SPAposition pts[],
                        double params[]) {
    // Set before the checks, so that a refused call reports no points.
    npts = 0;
    API_NOP_BEGIN
        if (!(tol > 0.0) || nmax < 0 || (nmax > 0 && (!pts || !params))) sys_error(kernel_err::BAD_ARGUMENT);
        const geom_curve_impl& im = crv.impl();
        if (im.h.IsNull()) sys_error(kernel_err::BAD_ARGUMENT);
        double s0 = im.to_occ(t0), s1 = im.to_occ(t1);
        // The direction is judged after the conversion, since that is the order the library sees.
        // If the conversion leaves values unchanged, t0 = 5 and t1 = 2 give flip and the range 2
        // to 5; the later reversal puts the point at 5 first again.
        const bool flip = s0 > s1;
        if (flip) std::swap(s0, s1);
        std::vector<double> ts;
        std::vector<SPAposition> ps;
        try {
            // An empty range gives a single point, so npts can be 1.
            if (s1 - s0 <= 0.0) {
                ts.push_back(s0);
                ps.push_back(spa_pos(im.h->Value(s0)));
            } else {
                GeomAdaptor_Curve ad(im.h, s0, s1);
                GCPnts_QuasiUniformDeflection q(ad, tol, s0, s1);
                if (!q.IsDone() || q.NbPoints() < 2) facet_fail("the curve could not be faceted");
                // The library counts its points from 1.
                for (int i = 1; i <= q.NbPoints(); ++i) {
                    ts.push_back(q.Parameter(i));
                    ps.push_back(spa_pos(q.Value(i)));
                }
            }
        } catch (const Standard_Failure& e) {
            facet_fail(std::string("curve faceting failed: ") + (e.GetMessageString() ? e.GetMessageString() : ""));
        }
        // Parameters and points are reversed together, so that each pair stays matched.
        if (flip) {
            std::reverse(ts.begin(), ts.end());
            std::reverse(ps.begin(), ps.end());
        }
        // The count is not cut to nmax: with 12 points and nmax 5, npts is 12 and five are
        // written.
        npts = static_cast<int>(ts.size());
        for (int i = 0; i < npts && i < nmax; ++i) {
            pts[i] = ps[i];
            params[i] = im.from_occ(ts[i]);
        }
        // Exact ends.
        if (nmax > 0 && npts > 0) {
            // The way to the library's parameters and back may round, so the caller's own values
            // are put at the ends. The last is written only when all points fitted: with 12 points
            // and nmax 5, params[11] would lie past the array, and params[4] keeps its inner
            // value.
            params[0] = t0;
            if (npts <= nmax) params[npts - 1] = t1;
        }
    API_NOP_END
    return result;
}
