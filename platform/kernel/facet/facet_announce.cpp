// The faceting run: each face's mesh refined and its nodes and triangles announced to the
// mesh manager, per face or with global indices (see facet_run.h).
#include "kernel/facet/facet_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
#include "kernel/geom/tolerances.h"

namespace facet_detail {

// Ties the boundary nodes of the face's mesh to the run nodes of its edges, inserts the edge
// points the mesh lacks, refines the mesh and gives each node still untied a run node of its own.
// The order matters: splitting needs the local numbers of the original boundary nodes, and new
// face nodes can be numbered only once refinement has added its last one. Both announce functions
// rely on the result, where run_of_local holds a valid run node for every local node.
void facet_run::finish_face(int fi) {
    face_rec& r = faces_[fi];
    std::unordered_map<std::uint64_t, std::vector<int>> splits;
    for (int ei : r.edges) {
        edge_rec& e = edges_[ei];
        for (const edge_use& u : e.uses) {
            if (u.face != fi) continue;
            const int n = u.poly->NbNodes();
            const use_curve c2d = pcurve_of_use(r, u);
            if (e.degenerated && !c2d.IsNull()) {
                // The parameter that runs along a degenerate edge is free at its point.
                double f2 = 0.0, l2 = 0.0;
                BRep_Tool::Range(u.E, r.F, f2, l2);
                gp_Pnt2d p0;
                gp_Vec2d d;
                // The direction of the p-curve at mid-range tells which parameter varies: 1 stands
                // for u, 2 for v. A p-curve running along u at a pole, with derivative (1, 0),
                // gives 1.
                c2d.c->D1(0.5 * (f2 + l2), p0, d);
                const int free_par = std::fabs(d.X()) >= std::fabs(d.Y()) ? 1 : 2;
                for (int j = 1; j <= n; ++j) r.tm.nodes[u.poly->Node(j) - 1].free_par = free_par;
            }
            int prev_local = -1, prev_r = -1;
            for (int j = 1; j <= n; ++j) {
                const int local = u.poly->Node(j) - 1;
                // The node's parameter is taken back to the edge's own parameter and matched to
                // the closest refined point. On a degenerate edge every node gets the first run
                // node, which is what later lets the triangles there be recognised as collapsed.
                const int rj = e.degenerated ? 0 : nearest(e.refined, c2d.at.inverse(u.poly->Parameter(j)));
                r.run_of_local[local] = e.run_ids[rj];
                // Neighbouring polygon nodes should be neighbours among the refined points too. A
                // jump from index 2 to 5 means that points 3 and 4 are missing in this mesh; from
                // 5 to 2 they are inserted as 4, then 3.
                if (prev_local >= 0 && !e.degenerated && std::abs(rj - prev_r) > 1 && !c2d.IsNull()) {
                    std::vector<int> ins;
                    const int step = rj > prev_r ? 1 : -1;
                    for (int k = prev_r + step; k != rj; k += step) {
                        const gp_Pnt2d uv = c2d.value(e.refined[k]);
                        // Parameters come from this face's p-curve, but the position is the run
                        // node's, so every face on the edge gets the identical point. The push on
                        // the next line keeps run_of_local parallel to tm.nodes.
                        const int ln = r.tm.add_node(uv.X(), uv.Y(), nodes_[e.run_ids[k]].X);
                        r.run_of_local.push_back(e.run_ids[k]);
                        ins.push_back(ln);
                    }
                    // Packs a directed side into 64 bits, first node in the upper half. A triangle
                    // may run along the side either way, so both directions are stored, the second
                    // with its points reversed.
                    auto key = [](int a, int b) {
                        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                               static_cast<std::uint32_t>(b);
                    };
                    splits[key(prev_local, local)] = ins;
                    std::reverse(ins.begin(), ins.end());
                    splits[key(local, prev_local)] = std::move(ins);
                }
                prev_local = local;
                prev_r = rj;
            }
        }
    }
    if (!splits.empty()) {
        // The key built here must have the same layout as the one used for storing. A null result
        // means that the side has no points to insert.
        facet_split_boundary(r.tm, [&splits](int a, int b) -> const std::vector<int>* {
            auto it = splits.find((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                                  static_cast<std::uint32_t>(b));
            return it == splits.end() ? nullptr : &it->second;
        });
    }
    facet_refine_settings s;
    s.max_edge_length = r.set.max_len;
    s.surface_tol = r.set.surface_tol;
    s.min_edge_length = r.smallest_split();
    // A flat face cannot deviate from its facets, so the check is skipped for planes. A face
    // without eq keeps the check.
    s.check_deviation = !(r.eq && r.eq->type() == plane_type);
    // Evaluation only: the face's parameter bounds (from its p-curves) are not needed.
    BRepAdaptor_Surface S(r.F, Standard_False);
    try {
        facet_refine(r.tm, s, [&S](double u, double v) { return spa_pos(S.Value(u, v)); });
    } catch (const facet_limit_error& x) {
        facet_fail(x.what(), r.face);
    }
    // Nodes added by the refinement start as -1, which marks them as not yet tied; the loop below
    // makes run nodes for them.
    r.run_of_local.resize(r.tm.nodes.size(), -1);
    // Face nodes, and triangles that collapsed onto one node (poles) dropped.
    for (std::size_t i = 0; i < r.tm.nodes.size(); ++i) {
        if (r.run_of_local[i] >= 0) continue;
        run_node rn;
        rn.kind = 2;
        rn.ent = r.face;
        rn.X = r.tm.nodes[i].X;
        rn.face = fi;
        rn.U = r.tm.nodes[i].u;
        rn.V = r.tm.nodes[i].v;
        rn.has_uv = true;
        nodes_.push_back(rn);
        r.run_of_local[i] = static_cast<int>(nodes_.size()) - 1;
    }
    auto& tris = r.tm.tris;
    tris.erase(std::remove_if(tris.begin(), tris.end(),
                              [&r](const std::array<int, 3>& t) {
                                  // Run nodes are compared, not local ones: two local nodes on a
                                  // degenerate edge have different numbers and parameters but are
                                  // the same point.
                                  const int a = r.run_of_local[t[0]], b = r.run_of_local[t[1]],
                                            c = r.run_of_local[t[2]];
                                  return a == b || b == c || a == c;
                              }),
               tris.end());
    // Nodes on the boundary take the parameters of their first local node on their face.
    for (std::size_t i = 0; i < r.tm.nodes.size(); ++i) {
        run_node& rn = nodes_[r.run_of_local[i]];
        if (rn.face == fi && !rn.has_uv) {
            rn.U = r.tm.nodes[i].u;
            rn.V = r.tm.nodes[i].v;
            rn.has_uv = true;
        }
    }
}

// Converts surface parameters to those of eq. Without eq they pass unchanged, and with the same
// handle a direct conversion is enough. Otherwise the parameters are found from the position, with
// the previous result for this face handed along as a starting value; last_uv is therefore updated
// on each such call even though r is const.
SPApar_pos facet_run::our_uv(const face_rec& r, double U, double V, const SPAposition& X) const {
    if (!r.eq) return SPApar_pos(U, V);
    if (r.same_handle) return r.eq->impl().from_occ(U, V);
    r.last_uv = r.eq->param(X, r.has_last_uv ? &r.last_uv : nullptr);
    r.has_last_uv = true;
    return r.last_uv;
}

// The position is stored in the coordinates of the node's face, so that face's world() is applied,
// or the current face's if the node has none. The casts depend on kind and ent agreeing: 0 goes
// with a VERTEX, 1 with an EDGE.
void* facet_run::announce_node(int inode, int fi, run_node& n) {
    face_rec& r = faces_[fi];
    const SPAposition W = faces_[n.face >= 0 ? n.face : fi].world(n.X);
    if (n.kind == 0 && n.ent) return mm_->announce_global_node(inode, static_cast<VERTEX*>(n.ent), W);
    if (n.kind == 1 && n.ent) return mm_->announce_global_node(inode, static_cast<EDGE*>(n.ent), W, n.t);
    // Face nodes (also vertices and seams that only the converter made).
    const face_rec& home = (n.kind == 2 && n.face >= 0) ? faces_[n.face] : r;
    return mm_->announce_global_node(inode, home.face, W, our_uv(home, n.U, n.V, n.X));
}

// Announces each run node once for the whole run, under the first face that meets it; later faces
// refer to the stored id. Planning is a separate pass because the totals may have to be announced
// before the first face is output. finish_face() must have been run on every face, since a -1 left
// in run_of_local would index outside nodes_.
void facet_run::announce_global() {
    // Plan: per face the nodes new in it, vertices first, then edge nodes, then face nodes.
    std::vector<std::vector<int>> plan(faces_.size());
    long long npoly = 0;
    std::size_t nnode = 0;
    for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
        face_rec& r = faces_[fi];
        // The planned flag is shared by all faces and also covers a closed edge, whose first and
        // last run node may be the same. If two faces share an edge of 5 nodes, the first face
        // plans all 5 and the second none of them.
        auto take = [&](int id) {
            if (!nodes_[id].planned) {
                nodes_[id].planned = true;
                plan[fi].push_back(id);
            }
        };
        for (int ei : r.edges) {
            const edge_rec& e = edges_[ei];
            take(e.run_ids.front());
            take(e.run_ids.back());
        }
        for (int ei : r.edges) {
            const edge_rec& e = edges_[ei];
            // Written as k + 1 < size() so that nothing is subtracted from an unsigned size.
            for (std::size_t k = 1; k + 1 < e.run_ids.size(); ++k) take(e.run_ids[k]);
        }
        for (int id : r.run_of_local) take(id);
        nnode += plan[fi].size();
        npoly += static_cast<long long>(r.tm.tris.size());
    }
    const bool precount = mm_->need_precount_of_global_indexed_polygons();
    if (precount) mm_->announce_counts(static_cast<int>(npoly), static_cast<int>(nnode), static_cast<int>(3 * npoly));
    int inode = 0;
    for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
        face_rec& r = faces_[fi];
        mm_->begin_global_mesh_output(r.face);
        const int fp = static_cast<int>(r.tm.tris.size());
        // Only nodes new in this face are counted, so its triangles may refer to more nodes than
        // announced here.
        if (!precount) mm_->announce_counts(fp, static_cast<int>(plan[fi].size()), 3 * fp);
        // inode runs on across faces, while the polygon number ip below starts again at 0 in each.
        for (int id : plan[fi]) nodes_[id].id = announce_node(inode++, static_cast<int>(fi), nodes_[id]);
        int ip = 0;
        for (const auto& t : r.tm.tris) {
            // Swapping the last two corners reverses the winding: 4, 7, 9 becomes 4, 9, 7.
            const int c[3] = {t[0], r.flip() ? t[2] : t[1], r.flip() ? t[1] : t[2]};
            mm_->start_indexed_polygon(ip, 3, -2);
            for (int i = 0; i < 3; ++i) mm_->announce_indexed_polynode(ip, i, nodes_[r.run_of_local[c[i]]].id);
            mm_->end_indexed_polygon(ip);
            ++ip;
        }
        mm_->save_global_mesh_output(r.face);
    }
}

// Outputs each face on its own, with node numbers starting at 0, so a point on a shared edge is
// announced again by every face. locals leads from an output number to a local node and
// out_of_local back; normals, parameters and ids are all indexed by output number. If the manager
// wants no indexed polygons, it gets only the counts between begin and end.
void facet_run::announce_per_face() {
    const bool dup = mm_->need_duplicate_indexed_nodes_on_surface_seams();
    const bool indexed = mm_->need_indexed_polygons();
    for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
        face_rec& r = faces_[fi];
        BRepAdaptor_Surface S(r.F);
        const std::size_t nl = r.tm.nodes.size();
        // The face's nodes: one per local node (seam sides apart) or one per run node.
        std::vector<int> out_of_local(nl, -1);
        std::vector<int> locals;   // local representative of each output node
        std::unordered_map<int, int> out_of_run;
        std::vector<char> used(nl, 0);
        for (const auto& t : r.tm.tris)
            for (int k : t) used[k] = 1;
        for (std::size_t i = 0; i < nl; ++i) {
            // Nodes left without a triangle, such as those of dropped ones, get no number. With
            // locals 0, 2 and 3 in use, the outputs are 0, 1 and 2.
            if (!used[i]) continue;
            if (dup) {
                out_of_local[i] = static_cast<int>(locals.size());
                locals.push_back(static_cast<int>(i));
            } else {
                // Local nodes of the same run node are merged: if locals 4 and 9 both belong to
                // run node 12, they share one output, and local 4 supplies its parameters and
                // normal.
                auto it = out_of_run.find(r.run_of_local[i]);
                if (it == out_of_run.end()) {
                    it = out_of_run.emplace(r.run_of_local[i], static_cast<int>(locals.size())).first;
                    locals.push_back(static_cast<int>(i));
                }
                out_of_local[i] = it->second;
            }
        }
        // Normals: the surface's (the face's sense applied); where it has none, the facets'.
        std::vector<SPAvector> normal(locals.size());
        std::vector<char> has(locals.size(), 0);
        for (std::size_t o = 0; o < locals.size(); ++o) {
            const auto& nd = r.tm.nodes[locals[o]];
            gp_Pnt P;
            gp_Vec du, dv;
            S.D1(nd.u, nd.v, P, du, dv);
            gp_Vec N = du.Crossed(dv);
            // The cross product vanishes where the parametrisation is singular, as at the pole of
            // a sphere. Such a node keeps has at 0 and collects facet normals instead.
            if (N.Magnitude() > kernel_tol::rounding) {
                N.Normalize();
                if (r.reversed) N.Reverse();
                normal[o] = spa_vec(N);
                has[o] = 1;
            }
        }
        for (const auto& t : r.tm.tris) {
            const SPAposition& a = r.tm.nodes[t[0]].X;
            const SPAposition& b = r.tm.nodes[t[1]].X;
            const SPAposition& c = r.tm.nodes[t[2]].X;
            // The product is left unnormalised, so its length is twice the triangle's area and
            // larger facets weigh more in the sum. The corners are in mesh order here, without
            // flip(), hence the separate turn for a reversed face.
            SPAvector n = (b - a) * (c - a);
            if (r.reversed) n = -n;
            for (int k : t) {
                const int o = out_of_local[k];
                if (!has[o]) normal[o] = normal[o] + n;
            }
        }
        mm_->begin_mesh_output(r.face, nullptr, nullptr);
        const int np = static_cast<int>(r.tm.tris.size());
        mm_->announce_counts(np, static_cast<int>(locals.size()), 3 * np);
        if (indexed) {
            std::vector<void*> ids(locals.size());
            std::vector<SPAunit_vector> un(locals.size());
            std::vector<SPApar_pos> uvs(locals.size());
            for (std::size_t o = 0; o < locals.size(); ++o) {
                const auto& nd = r.tm.nodes[locals[o]];
                // A zero sum cannot be normalised, so the zero vector is passed on and not
                // transformed.
                un[o] = normal[o].len() > 0.0 ? SPAunit_vector(normal[o]) : SPAunit_vector(0, 0, 0);
                if (r.has_xf && normal[o].len() > 0.0) un[o] = un[o] * r.xf;
                // Computed once per output node and kept, because the polygons below need the same
                // values again.
                uvs[o] = our_uv(r, nd.u, nd.v, nd.X);
                ids[o] = mm_->announce_indexed_node(static_cast<int>(o), uvs[o], r.world(nd.X), un[o]);
            }
            int ip = 0;
            for (const auto& t : r.tm.tris) {
                const int c[3] = {t[0], r.flip() ? t[2] : t[1], r.flip() ? t[1] : t[2]};
                mm_->start_indexed_polygon(ip, 3, -2);
                for (int i = 0; i < 3; ++i) {
                    const int o = out_of_local[c[i]];
                    const run_node& rn = nodes_[r.run_of_local[c[i]]];
                    // A corner is reported on its vertex or edge where the run node has one,
                    // otherwise on the face. Only edge nodes carry a curve parameter; the others
                    // pass 0.
                    ENTITY* on = rn.ent ? rn.ent : r.face;
                    const double t_par = rn.kind == 1 ? rn.t : 0.0;
                    mm_->announce_indexed_polynode(on, ip, i, ids[o], t_par, uvs[o], r.world(r.tm.nodes[c[i]].X), un[o]);
                }
                mm_->end_indexed_polygon(ip);
                ++ip;
            }
        }
        mm_->end_mesh_output(r.face, nullptr, nullptr);
    }
}

}  // namespace facet_detail
