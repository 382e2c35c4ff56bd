// The faceter: Open CASCADE's BRepMesh on the converted faces, then our own refinement
// (facet_trimesh) and the announcements to the installed mesh manager (mesh_manager.h).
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

namespace {

constexpr double kPi = 3.141592653589793;

[[noreturn]] void facet_fail(const std::string& what, ENTITY* e = nullptr) {
    sys_error(kernel_err::API_FAILED, new error_info(kernel_err::API_FAILED, what.c_str(), e));
}

struct face_settings {
    double max_len = 0.0;
    double surface_tol = 0.0;
    double normal_tol = 0.0;   // degrees
    double min_len = 0.0;
};

// The refinement that applies to a face: its own for its surface kind or for all kinds, then the
// same up the owner chain, then the default.
REFINEMENT* face_refinement(FACE* f) {
    const int kind = (f->geometry()) ? f->geometry()->equation().type() : 0;
    for (const ENTITY* e = f; e; e = e->owner()) {
        for (int mode : {kind, static_cast<int>(AF_SURF_ALL)}) {
            if (mode < AF_SURF_ALL || mode > AF_SURF_SPLINE) continue;
            for (ATTRIB* a = find_leaf_attrib(e, ATTRIB_EYE_REFINEMENT::id()); a; a = find_next_leaf_attrib(a)) {
                auto* r = static_cast<ATTRIB_EYE_REFINEMENT*>(a);
                if (r->surf_mode() == mode && r->refinement()) return r->refinement();
            }
            if (mode == AF_SURF_ALL) break;
        }
    }
    REFINEMENT* def = nullptr;
    api_get_default_refinement(def, kind);
    return def;
}

struct run_node {
    int kind = 2;               // 0 vertex, 1 edge, 2 face
    ENTITY* ent = nullptr;      // VERTEX, EDGE or FACE (null: a converter-made vertex or edge)
    SPAposition X;
    double t = 0.0;             // edge nodes: the curve parameter
    int face = -1;              // face nodes: the face record; others: the first face using it
    double U = 0.0, V = 0.0;    // Open CASCADE parameters on that face
    void* id = nullptr;         // the manager's id (global protocol)
    bool planned = false;
    bool has_uv = false;
};

struct edge_use {
    int face;
    TopoDS_Edge E;   // oriented as in the face
    Handle(Poly_PolygonOnTriangulation) poly;
};

struct edge_rec {
    TopoDS_Edge E;
    EDGE* ent = nullptr;
    bool degenerated = false;
    double max_len = 0.0, tol = 0.0, min_len = 0.0;
    std::vector<edge_use> uses;
    bool built = false;
    std::vector<double> refined;   // Open CASCADE parameters, ascending
    std::vector<int> run_ids;      // per refined parameter
};

struct face_rec {
    FACE* face = nullptr;
    TopoDS_Face F;
    face_settings set;
    bool reversed = false;
    facet_trimesh tm;
    std::vector<int> run_of_local;
    std::vector<int> edges;     // edge records in face order (each once)
    const surface* eq = nullptr;
    bool same_handle = false;   // the face's Open CASCADE surface is our equation's handle
    SPAtransf xf;               // the body's transformation (body frame to world)
    bool has_xf = false;
    // Announced triangles turn over when the transformation reflects.
    bool flip() const { return reversed != (has_xf && xf.reflect()); }
    SPAposition world(const SPAposition& X) const { return has_xf ? X * xf : X; }
};

inline double min_pos(double a, double b) {
    if (a <= 0.0) return b;
    if (b <= 0.0) return a;
    return std::min(a, b);
}

class facet_run {
public:
    facet_run(MESH_MANAGER* mm) : mm_(mm) {}

    void add_face(FACE* f) {
        for (const face_rec& r : faces_)
            if (r.face == f) return;
        face_rec r;
        r.face = f;
        faces_.push_back(std::move(r));
    }

    void run() {
        if (faces_.empty()) return;
        convert();
        mesh();
        for (int fi = 0; fi < static_cast<int>(faces_.size()); ++fi) load_face(fi);
        for (edge_rec& e : edges_) build_edge(e);
        for (int fi = 0; fi < static_cast<int>(faces_.size()); ++fi) {
            acis_check_interrupt("faceting");
            finish_face(fi);
        }
        if (mm_->need_global_indexed_polygons())
            announce_global();
        else
            announce_per_face();
    }

private:
    void convert() {
        // Whole bodies, so that the faces come out sewn (shared edges one sub-shape); in the
        // body's own frame: the body's transformation is applied to what is announced.
        // (A single face is converted alone: its own edges are shared within it.)
        std::unordered_map<const ENTITY*, TopoDS_Face> body_faces;
        std::vector<BODY*> done;
        for (face_rec& r : faces_) {
            if (faces_.size() == 1) break;
            BODY* b = get_owning_body(r.face);
            if (!b || std::find(done.begin(), done.end(), b) != done.end()) continue;
            done.push_back(b);
            const TopoDS_Shape bs = conv_.to_shape(b, false);
            for (TopExp_Explorer ex(bs, TopAbs_FACE); ex.More(); ex.Next()) {
                ENTITY* e = conv_.entity_of(ex.Current());
                if (is_FACE(e) && !body_faces.count(e)) body_faces.emplace(e, TopoDS::Face(ex.Current()));
            }
        }
        for (face_rec& r : faces_) {
            auto it = body_faces.find(r.face);
            r.F = (it != body_faces.end()) ? it->second : conv_.to_face(r.face, false);
            if (r.F.IsNull()) facet_fail("face could not be converted", r.face);
            r.reversed = r.F.Orientation() == TopAbs_REVERSED;
            BODY* b = get_owning_body(r.face);
            if (b && b->transform() && !b->transform()->transform().identity()) {
                r.xf = b->transform()->transform();
                r.has_xf = true;
            }
            REFINEMENT* ref = face_refinement(r.face);
            Bnd_Box box;
            BRepBndLib::Add(r.F, box);
            const double diag = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
            // Tolerances are in world units; the mesh is made in the body's frame.
            const double scale = r.has_xf ? r.xf.scaling() : 1.0;
            r.set.max_len = ref ? ref->get_max_edge_length() / scale : 0.0;
            r.set.surface_tol = ref ? ref->get_surface_tol() / scale : -1.0;
            r.set.normal_tol = ref ? ref->get_normal_tol() : 15.0;
            const int lines = ref ? ref->get_max_grid_lines() : 0;
            r.set.min_len = (lines > 0) ? diag / lines : 0.0;
            // Keep refinement finite even without a grid-line limit.
            r.set.min_len = std::max(r.set.min_len, diag * 1e-6);
            diag_ = std::max(diag_, diag);
            if (r.face->geometry()) {
                r.eq = &r.face->geometry()->equation();
                TopLoc_Location l;
                Handle(Geom_Surface) h = BRep_Tool::Surface(r.F, l);
                r.same_handle = !h.IsNull() && h.get() == occ_surface(*r.eq).get();
            }
        }
    }

    void mesh() {
        BRep_Builder bb;
        TopoDS_Compound comp;
        bb.MakeCompound(comp);
        double defl = 0.0, ang = 0.0;
        for (const face_rec& r : faces_) {
            bb.Add(comp, r.F);
            defl = min_pos(defl, r.set.surface_tol);
            ang = min_pos(ang, r.set.normal_tol);
        }
        IMeshTools_Parameters p;
        p.Deflection = defl > 0.0 ? defl : std::max(diag_ * 0.01, 1e-6);
        p.Angle = ang > 0.0 ? std::min(ang, 90.0) * kPi / 180.0 : 0.5;
        p.Relative = Standard_False;
        p.InParallel = Standard_False;
        BRepMesh_IncrementalMesh m(comp, p);
        if (!m.IsDone()) facet_fail("the mesher failed");
    }

    void load_face(int fi) {
        face_rec& r = faces_[fi];
        TopLoc_Location loc;
        Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(r.F, loc);
        if (T.IsNull() || !T->HasUVNodes()) facet_fail("a face could not be faceted", r.face);
        const gp_Trsf tr = loc.Transformation();
        const bool moved = !loc.IsIdentity();
        r.tm.nodes.reserve(T->NbNodes());
        for (int i = 1; i <= T->NbNodes(); ++i) {
            gp_Pnt P = T->Node(i);
            if (moved) P.Transform(tr);
            const gp_Pnt2d uv = T->UVNode(i);
            r.tm.add_node(uv.X(), uv.Y(), spa_pos(P));
        }
        r.tm.tris.reserve(T->NbTriangles());
        for (int i = 1; i <= T->NbTriangles(); ++i) {
            int a, b, c;
            T->Triangle(i).Get(a, b, c);
            r.tm.tris.push_back({a - 1, b - 1, c - 1});
        }
        r.run_of_local.assign(r.tm.nodes.size(), -1);
        for (TopExp_Explorer ex(r.F, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge E = TopoDS::Edge(ex.Current());
            int idx = emap_.FindIndex(E);
            if (idx == 0) {
                idx = emap_.Add(E);
                edge_rec rec;
                rec.E = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
                rec.ent = edge_entity(E);
                rec.degenerated = BRep_Tool::Degenerated(E);
                edges_.push_back(std::move(rec));
            }
            edge_rec& rec = edges_[idx - 1];
            if (std::find(r.edges.begin(), r.edges.end(), idx - 1) == r.edges.end()) r.edges.push_back(idx - 1);
            TopLoc_Location pl;
            Handle(Poly_PolygonOnTriangulation) poly = BRep_Tool::PolygonOnTriangulation(E, T, loc);
            if (poly.IsNull() || poly->NbNodes() < 2) facet_fail("an edge of a face has no facets", r.face);
            rec.uses.push_back(edge_use{fi, E, poly});
            rec.max_len = min_pos(rec.max_len, r.set.max_len);
            rec.tol = min_pos(rec.tol, r.set.surface_tol);
            rec.min_len = min_pos(rec.min_len, r.set.min_len);
        }
    }

    // The edge entity of an edge sub-shape: from the converter's map, else the edge between the
    // entities of its vertices that passes through its middle.
    EDGE* edge_entity(const TopoDS_Edge& E) {
        ENTITY* ent = conv_.entity_of(E);
        if (is_EDGE(ent)) return static_cast<EDGE*>(ent);
        if (BRep_Tool::Degenerated(E)) return nullptr;
        TopoDS_Vertex V1, V2;
        TopExp::Vertices(E, V1, V2);
        ENTITY* v1 = V1.IsNull() ? nullptr : conv_.entity_of(V1);
        ENTITY* v2 = V2.IsNull() ? nullptr : conv_.entity_of(V2);
        if (!is_VERTEX(v1) || !is_VERTEX(v2)) return nullptr;
        BRepAdaptor_Curve C(E);
        const SPAposition mid = spa_pos(C.Value(0.5 * (C.FirstParameter() + C.LastParameter())));
        ENTITY_LIST around;
        api_q_edges_around_vertex(static_cast<VERTEX*>(v1), &around);
        EDGE* best = nullptr;
        double best_d = std::max(BRep_Tool::Tolerance(E), 1e-6) * 10.0;
        for (ENTITY* x : around) {
            EDGE* ed = static_cast<EDGE*>(x);
            if (!ed->geometry()) continue;
            const bool ends = (ed->start() == v1 && ed->end() == v2) || (ed->start() == v2 && ed->end() == v1);
            if (!ends) continue;
            // A candidate whose curve cannot be evaluated near the middle is not the edge
            // through it; any other failure (memory, a kernel error) ends the faceting.
            try {
                const curve& c = ed->geometry()->equation();
                const double d = (c.eval_position(c.param(mid)) - mid).len();
                if (d < best_d) {
                    best_d = d;
                    best = ed;
                }
            } catch (const geom_error&) {
            }
        }
        return best;
    }

    int vertex_node(const TopoDS_Vertex& V, int face) {
        int idx = vmap_.FindIndex(V);
        if (idx == 0) {
            idx = vmap_.Add(V);
            run_node n;
            ENTITY* ent = conv_.entity_of(V);
            n.kind = 0;
            n.ent = is_VERTEX(ent) ? ent : nullptr;
            n.X = spa_pos(BRep_Tool::Pnt(V));
            n.face = face;
            nodes_.push_back(n);
            vnode_.push_back(static_cast<int>(nodes_.size()) - 1);
        }
        return vnode_[idx - 1];
    }

    double edge_param(const edge_rec& e, double s, const SPAposition& X) const {
        if (!e.ent || !e.ent->geometry()) return s;
        const curve& c = e.ent->geometry()->equation();
        TopLoc_Location l;
        double f, la;
        Handle(Geom_Curve) h = BRep_Tool::Curve(e.E, l, f, la);
        if (!h.IsNull() && h.get() == occ_curve(c).get()) return c.impl().from_occ(s);
        return c.param(X);
    }

    void build_edge(edge_rec& e) {
        const edge_use& first = e.uses.front();
        const Handle(Poly_PolygonOnTriangulation)& poly = first.poly;
        const int n = poly->NbNodes();
        std::vector<double> base(n);
        if (!poly->HasParameters()) facet_fail("edge facets without parameters", e.ent);
        for (int j = 1; j <= n; ++j) base[j - 1] = poly->Parameter(j);
        if (base.front() > base.back()) std::reverse(base.begin(), base.end());
        TopoDS_Vertex V1, V2;
        TopExp::Vertices(e.E, V1, V2);
        if (e.degenerated) {
            e.refined = base;
            const int v = vertex_node(V1, first.face);
            e.run_ids.assign(base.size(), v);
            e.built = true;
            return;
        }
        BRepAdaptor_Curve C(e.E);
        auto eval = [&C](double s) { return spa_pos(C.Value(s)); };
        try {
            e.refined = facet_refine_params(base, e.max_len, e.tol, e.min_len, eval);
        } catch (const facet_limit_error& x) {
            facet_fail(x.what(), e.ent);
        }
        e.run_ids.resize(e.refined.size());
        e.run_ids.front() = vertex_node(V1, first.face);
        e.run_ids.back() = vertex_node(V2.IsNull() ? V1 : V2, first.face);
        for (std::size_t k = 1; k + 1 < e.refined.size(); ++k) {
            run_node rn;
            rn.X = eval(e.refined[k]);
            if (e.ent) {
                rn.kind = 1;
                rn.ent = e.ent;
                rn.t = edge_param(e, e.refined[k], rn.X);
            } else {
                rn.kind = 2;   // a seam the converter added: a node of the face
            }
            rn.face = first.face;
            nodes_.push_back(rn);
            e.run_ids[k] = static_cast<int>(nodes_.size()) - 1;
        }
        e.built = true;
    }

    // Index of parameter s in the ascending list (nearest).
    static int nearest(const std::vector<double>& v, double s) {
        auto it = std::lower_bound(v.begin(), v.end(), s);
        if (it == v.end()) return static_cast<int>(v.size()) - 1;
        if (it == v.begin()) return 0;
        return (s - *(it - 1) <= *it - s) ? static_cast<int>(it - v.begin()) - 1 : static_cast<int>(it - v.begin());
    }

    // The parameter curve that runs along the polygon of an edge use. A seam edge has two, one
    // per side of the seam, and the polygon on the triangulation and the curve the edge's
    // orientation selects need not be on the same side: the one that passes through the
    // polygon's own nodes is taken. (Boundary nodes put on the wrong side make triangles that
    // span the whole period, which no refinement can mend.)
    static Handle(Geom2d_Curve) pcurve_of_use(const face_rec& r, const edge_use& u) {
        double f2 = 0.0, l2 = 0.0;
        Handle(Geom2d_Curve) c2d = BRep_Tool::CurveOnSurface(u.E, r.F, f2, l2);
        if (c2d.IsNull() || !BRep_Tool::IsClosed(u.E, r.F) || !u.poly->HasParameters()) return c2d;
        const Handle(Geom2d_Curve) other =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(u.E.Reversed()), r.F, f2, l2);
        if (other.IsNull() || other == c2d) return c2d;
        auto miss = [&](const Handle(Geom2d_Curve)& c) {
            double d = 0.0;
            for (int j : {1, u.poly->NbNodes()}) {
                const auto& nd = r.tm.nodes[u.poly->Node(j) - 1];
                d += c->Value(u.poly->Parameter(j)).Distance(gp_Pnt2d(nd.u, nd.v));
            }
            return d;
        };
        return miss(other) < miss(c2d) ? other : c2d;
    }

    void finish_face(int fi) {
        face_rec& r = faces_[fi];
        std::unordered_map<std::uint64_t, std::vector<int>> splits;
        for (int ei : r.edges) {
            edge_rec& e = edges_[ei];
            for (const edge_use& u : e.uses) {
                if (u.face != fi) continue;
                const int n = u.poly->NbNodes();
                const Handle(Geom2d_Curve) c2d = pcurve_of_use(r, u);
                if (e.degenerated && !c2d.IsNull()) {
                    // The parameter that runs along a degenerate edge is free at its point.
                    double f2 = 0.0, l2 = 0.0;
                    BRep_Tool::Range(u.E, r.F, f2, l2);
                    gp_Pnt2d p0;
                    gp_Vec2d d;
                    c2d->D1(0.5 * (f2 + l2), p0, d);
                    const int free_par = std::fabs(d.X()) >= std::fabs(d.Y()) ? 1 : 2;
                    for (int j = 1; j <= n; ++j) r.tm.nodes[u.poly->Node(j) - 1].free_par = free_par;
                }
                int prev_local = -1, prev_r = -1;
                for (int j = 1; j <= n; ++j) {
                    const int local = u.poly->Node(j) - 1;
                    const int rj = e.degenerated ? 0 : nearest(e.refined, u.poly->Parameter(j));
                    r.run_of_local[local] = e.run_ids[rj];
                    if (prev_local >= 0 && !e.degenerated && std::abs(rj - prev_r) > 1 && !c2d.IsNull()) {
                        std::vector<int> ins;
                        const int step = rj > prev_r ? 1 : -1;
                        for (int k = prev_r + step; k != rj; k += step) {
                            const gp_Pnt2d uv = c2d->Value(e.refined[k]);
                            const int ln = r.tm.add_node(uv.X(), uv.Y(), nodes_[e.run_ids[k]].X);
                            r.run_of_local.push_back(e.run_ids[k]);
                            ins.push_back(ln);
                        }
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
            facet_split_boundary(r.tm, [&splits](int a, int b) -> const std::vector<int>* {
                auto it = splits.find((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                                      static_cast<std::uint32_t>(b));
                return it == splits.end() ? nullptr : &it->second;
            });
        }
        facet_refine_settings s;
        s.max_edge_length = r.set.max_len;
        s.surface_tol = r.set.surface_tol;
        s.min_edge_length = r.set.min_len;
        s.check_deviation = !(r.eq && r.eq->type() == plane_type);
        BRepAdaptor_Surface S(r.F);
        try {
            facet_refine(r.tm, s, [&S](double u, double v) { return spa_pos(S.Value(u, v)); });
        } catch (const facet_limit_error& x) {
            facet_fail(x.what(), r.face);
        }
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

    SPApar_pos our_uv(const face_rec& r, double U, double V, const SPAposition& X) const {
        if (!r.eq) return SPApar_pos(U, V);
        if (r.same_handle) return r.eq->impl().from_occ(U, V);
        return r.eq->param(X);
    }

    void* announce_node(int inode, int fi, run_node& n) {
        face_rec& r = faces_[fi];
        const SPAposition W = faces_[n.face >= 0 ? n.face : fi].world(n.X);
        if (n.kind == 0 && n.ent) return mm_->announce_global_node(inode, static_cast<VERTEX*>(n.ent), W);
        if (n.kind == 1 && n.ent) return mm_->announce_global_node(inode, static_cast<EDGE*>(n.ent), W, n.t);
        // Face nodes (also vertices and seams that only the converter made).
        const face_rec& home = (n.kind == 2 && n.face >= 0) ? faces_[n.face] : r;
        return mm_->announce_global_node(inode, home.face, W, our_uv(home, n.U, n.V, n.X));
    }

    void announce_global() {
        // Plan: per face the nodes new in it, vertices first, then edge nodes, then face nodes.
        std::vector<std::vector<int>> plan(faces_.size());
        long long npoly = 0;
        std::size_t nnode = 0;
        for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
            face_rec& r = faces_[fi];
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
            if (!precount) mm_->announce_counts(fp, static_cast<int>(plan[fi].size()), 3 * fp);
            for (int id : plan[fi]) nodes_[id].id = announce_node(inode++, static_cast<int>(fi), nodes_[id]);
            int ip = 0;
            for (const auto& t : r.tm.tris) {
                const int c[3] = {t[0], r.flip() ? t[2] : t[1], r.flip() ? t[1] : t[2]};
                mm_->start_indexed_polygon(ip, 3, -2);
                for (int i = 0; i < 3; ++i) mm_->announce_indexed_polynode(ip, i, nodes_[r.run_of_local[c[i]]].id);
                mm_->end_indexed_polygon(ip);
                ++ip;
            }
            mm_->save_global_mesh_output(r.face);
        }
    }

    void announce_per_face() {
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
                if (!used[i]) continue;
                if (dup) {
                    out_of_local[i] = static_cast<int>(locals.size());
                    locals.push_back(static_cast<int>(i));
                } else {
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
                if (N.Magnitude() > 1e-12) {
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
                    un[o] = normal[o].len() > 0.0 ? SPAunit_vector(normal[o]) : SPAunit_vector(0, 0, 0);
                    if (r.has_xf && normal[o].len() > 0.0) un[o] = un[o] * r.xf;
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

    MESH_MANAGER* mm_;
    occ_body_converter conv_;
    std::vector<face_rec> faces_;
    std::vector<edge_rec> edges_;
    std::vector<run_node> nodes_;
    std::vector<int> vnode_;
    TopTools_IndexedMapOfShape emap_, vmap_;
    double diag_ = 0.0;
};

void collect_faces(ENTITY* ent, facet_run& run) {
    if (is_FACE(ent)) {
        run.add_face(static_cast<FACE*>(ent));
        return;
    }
    ENTITY_LIST faces;
    check_outcome(api_get_faces(ent, faces));
    for (ENTITY* f : faces) run.add_face(static_cast<FACE*>(f));
}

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
        facet_run run(installed_manager());
        collect_faces(ent, run);
        run_guarded(run);
    API_END
    return result;
}

outcome api_facet_entities(ENTITY* owner, ENTITY_LIST* faces) {
    API_BEGIN
        if (!owner && !faces) sys_error(kernel_err::NULL_ENTITY);
        facet_run run(installed_manager());
        if (!faces) {
            if (owner->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
            collect_faces(owner, run);
        } else {
            for (ENTITY* e : *faces) {
                if (!is_FACE(e)) continue;
                if (e->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, e);
                run.add_face(static_cast<FACE*>(e));
            }
        }
        run_guarded(run);
    API_END
    return result;
}

outcome api_facet_curve(const curve& crv, double t0, double t1, double tol, int nmax, int& npts, SPAposition pts[],
                        double params[]) {
    npts = 0;
    API_NOP_BEGIN
        if (!(tol > 0.0) || nmax < 0 || (nmax > 0 && (!pts || !params))) sys_error(kernel_err::BAD_ARGUMENT);
        const geom_curve_impl& im = crv.impl();
        if (im.h.IsNull()) sys_error(kernel_err::BAD_ARGUMENT);
        double s0 = im.to_occ(t0), s1 = im.to_occ(t1);
        const bool flip = s0 > s1;
        if (flip) std::swap(s0, s1);
        std::vector<double> ts;
        std::vector<SPAposition> ps;
        try {
            if (s1 - s0 <= 0.0) {
                ts.push_back(s0);
                ps.push_back(spa_pos(im.h->Value(s0)));
            } else {
                GeomAdaptor_Curve ad(im.h, s0, s1);
                GCPnts_QuasiUniformDeflection q(ad, tol, s0, s1);
                if (!q.IsDone() || q.NbPoints() < 2) facet_fail("the curve could not be faceted");
                for (int i = 1; i <= q.NbPoints(); ++i) {
                    ts.push_back(q.Parameter(i));
                    ps.push_back(spa_pos(q.Value(i)));
                }
            }
        } catch (const Standard_Failure& e) {
            facet_fail(std::string("curve faceting failed: ") + (e.GetMessageString() ? e.GetMessageString() : ""));
        }
        if (flip) {
            std::reverse(ts.begin(), ts.end());
            std::reverse(ps.begin(), ps.end());
        }
        npts = static_cast<int>(ts.size());
        for (int i = 0; i < npts && i < nmax; ++i) {
            pts[i] = ps[i];
            params[i] = im.from_occ(ts[i]);
        }
        // Exact ends.
        if (nmax > 0 && npts > 0) {
            params[0] = t0;
            if (npts <= nmax) params[npts - 1] = t1;
        }
    API_NOP_END
    return result;
}
