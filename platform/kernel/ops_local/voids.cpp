// Voids enclosed by a face inside a body.
#include "kernel/ops_local/local_api.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"

// Gathers the faces reachable from the given face across shared edges, builds them into a closed
// shell and turns the space inside that shell into material. The engine orients the shell with its
// finite region inside, and comparing each face with that tells whether its normal points out of
// the region. The requested side is tested against this first, so a refusal comes before any
// sidedness is changed. Then sides and containment are rewritten, and with make_lump the faces may
// move to a new lump.
outcome api_enclose_void(FACE* face, REVBIT side, logical make_lump, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        BODY* body = get_owning_body(face);
        if (!body) sys_error(kernel_err::BAD_ARGUMENT, face);
        // The faces connected to this one through shared edges.
        std::vector<FACE*> set = {face};
        // The set keeps a face from being queued twice, while the vector grows as it is walked, so
        // it is walked by index.
        std::unordered_set<FACE*> in = {face};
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
            // MakeShell leaves the closed flag unset, so it is computed here from the edges before
            // the solid is made.
            sh.Closed(BRep_Tool::IsClosed(sh));
            if (!sh.Closed()) sys_error(kernel_err::BAD_TOPOLOGY, face);
            BRepBuilderAPI_MakeSolid ms(sh);
            if (!ms.IsDone()) sys_error(kernel_err::API_FAILED, face);
            TopoDS_Solid so = ms.Solid();
            BRepLib::OrientClosedSolid(so);
            for (TopExp_Explorer ex(so, TopAbs_FACE); ex.More(); ex.Next()) {
                ENTITY* e = conv.entity_of(ex.Current());
                if (!e || !is_FACE(e)) continue;
                const TopoDS_Shape ours = conv.shape_of(e);
                // Equal orientations mean the converted face already points out of the enclosed
                // region; a difference means the engine had to turn it.
                points_out[static_cast<FACE*>(e)] = ours.Orientation() == ex.Current().Orientation();
            }
        });
        // FORWARD: the region the face's normal points away from must be the enclosed one.
        const bool face_out = points_out.count(face) ? points_out[face] : true;
        const bool region_behind = side == FORWARD;
        if (face_out != region_behind) sys_error(kernel_err::BAD_ARGUMENT, face);   // the unbounded side
        for (FACE* f : set) {
            const bool out = points_out.count(f) ? points_out[f] : true;
            // A sheet face with nothing on either side becomes the region's single-sided boundary,
            // so its normal must point out. A single-sided face pointing into the region already
            // has material outside, and now has it on both sides.
            if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE) {
                if (!out) topo_edit::reverse_face_entity(f);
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
            if (home && in_home > set.size()) {
                SHELL* ns = new SHELL();
                FACE* last = nullptr;
                for (FACE* f : set) {
                    // Each face leaves its old list before set_next rewrites its link; otherwise
                    // the faces after it in the old shell would be cut off.
                    topo_edit::unhook_face(f);
                    f->set_shell(ns);
                    if (last) last->set_next(f);
                    else ns->set_face(f);
                    last = f;
                }
                LUMP* nl = new LUMP(ns);
                ns->set_lump(nl);
                nl->set_body(body);
                // The old first lump is linked behind the new one before the body's head pointer
                // is replaced.
                nl->set_next(body->lump());
                body->set_lump(nl);
                topo_edit::drop_empty_containers(body);
            }
        }
    API_END
    return result;
}
