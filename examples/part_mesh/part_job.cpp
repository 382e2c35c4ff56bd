// The main job's stages over the library's geometric model, mesh controls, mesher bridges,
// quality measures, model database and recording renderer.
#include "part_job.h"

#include "cell_volumes.h"
#include "face_mesher.h"
#include "free_face_road.h"
#include "part_controls.h"
#include "surface_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "aci/impl/aci_caxModOp.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/atr/atr_String.h"
#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cow/cow_List.h"
#include "app/nex/nex_Exception.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_CoordCont3D.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_Types.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensity.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ips/impl/ips_FaceMatch.h"
#include "vtp/impl/vtp_Face.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "msh/impl/msh_Mesh3D.h"
#include "mut/impl/mut_GeoServices.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tet/impl/tet_SimulogMesher.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "btr/impl/btr_Mesh.h"

namespace {

// The curvature limit of the part seed (largest sag of an element against its edge, relative to
// the element size).
constexpr double kPartSeedSag = 0.1;
// The feature id the virtual topology of the job stands under.
constexpr unsigned kVirtualTopoFeature = 4;

std::string Text(const nex_Exception& e) { return e.AsString().CStr(); }

// --- the surface from the faces' display facets ---------------------------------------------

// How a face is faceted: the display facets with the element size as longest side; coarse
// (planes: no bound on the sides; curved faces: sides bounded by a sag of a tenth of the size, as
// the curvature seeding bounds the seeds', which leaves long thin facets along straight rulings);
// or fine (curved faces: three element sizes as longest side, for faces the refiner cannot fill
// soundly from long thin facets, such as a hole's wall that closes round on itself); or closed
// (a face with no edges, such as a full sphere or torus: the refiner advances its fronts from
// elements already at the size, and such a face has no boundary to start from, so its facets
// are made at half the size and thinned to it, which leaves such elements everywhere).
enum class Facets { kDisplay, kCoarse, kFine, kClosed };

// The facets of one face; the faceter keeps the points of edges it has faceted, so neighbouring
// faces meet at the same edge nodes. Null when the face could not be faceted.
cax_DisplayMesh* FacetsOf(gml_FaceGI* face, double size, bool& planar, Facets how) {
    cax_ENTITY entity = face->CaxRepresentation();
    cax_FACE handle = CaxFaceFromEntity(Acis(&entity));
    int kind = 0;
    cax_Face_GetSurfaceType(&handle, &kind);
    planar = kind == 1;
    cax_ENTITY_LIST one = cax_CreateEntityList(1);
    one.items[0] = Acis(&entity);
    // A virtual face of several faces: the facets of all of them, as one mesh.
    if (const auto* composite = dynamic_cast<const vtp_Face*>(face); composite && composite->ChildCount() > 1) {
        cax_ClearEntityList(&one);
        one = cax_CreateEntityList(composite->ChildCount());
        for (int i = 0; i < composite->ChildCount(); ++i) {
            cax_ENTITY child = composite->Child(i)->CaxRepresentation();
            one.items[i] = Acis(&child);
        }
    }
    cax_DisplayMesh* mesh = nullptr;
    // Planes: type 3 bounds the side by the size, type 5 not at all; curved faces: type 1 bounds
    // the side by the size, type 3 the sag.
    int type = planar ? 3 : 1;
    if (how == Facets::kCoarse) type = planar ? 5 : 3;
    if (how == Facets::kFine && !planar) size *= 3.0;
    if (how == Facets::kClosed) type = 1, size *= 0.5;
    cax_Face_ComputeFacets(&one, &mesh, type, size);
    cax_ClearEntityList(&one);
    if (mesh && mesh->elementCount <= 0) {
        cax_DisplayMesh_Delete(mesh);
        mesh = nullptr;
    }
    return mesh;
}

// The kind of a face's surface, in words.
std::string SurfaceName(const gml_FaceGI& face) {
    switch (face.Type()) {
        case 1: return "plane";
        case 2: {
            gsl_Point centre;
            gsl_Vector axis, major;
            double ratio = 0.0, sine = 0.0, cosine = 0.0;
            if (face.GetConeSurfaceData(centre, axis, major, ratio, sine, cosine) && std::fabs(sine) < 1e-9)
                return "cylinder";
            return "cone";
        }
        case 3: return "sphere";
        case 4: return "torus";
        case 5: return "spline surface";
        default: return "surface";
    }
}

// Joins the triangles of the faces into one surface: nodes at the same point become one node,
// triangles turned the way of the face's normals.
class SurfaceJoiner {
public:
    explicit SurfaceJoiner(SurfaceMesh& out) : m_Out(out) {}

    // Whether a node stands at the point.
    bool Has(const double* p) const {
        return m_Ids.count({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}) > 0;
    }

    int Node(const double* p) {
        const std::array<float, 3> key = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        auto it = m_Ids.emplace(key, m_Out.Nodes()).first;
        if (it->second == m_Out.Nodes()) m_Out.xyz.insert(m_Out.xyz.end(), key.begin(), key.end());
        return it->second;
    }

    // Adds the triangle of the nodes unless merging collapsed it; flipped when its turn is
    // against the normal.
    void Triangle(int face, int a, int b, int c, const double* normal) {
        int v[3] = {a, b, c};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return;
        // The turn: (x1 - x0) x (x2 - x0).
        if (Turn(v[0], v[1], v[0], v[2], normal) < 0) std::swap(v[1], v[2]);
        m_Out.triangles.insert(m_Out.triangles.end(), v, v + 3);
        m_Out.faceOfTriangle.push_back(face);
    }

    // Adds the quad of the nodes (v[0..3]), turned the other way when its turn is against the
    // normal.
    void Quad(int face, const int* v, const double* normal) {
        int q[4] = {v[0], v[1], v[2], v[3]};
        // The turn: the diagonals' (x2 - x0) x (x3 - x1).
        if (Turn(q[0], q[2], q[1], q[3], normal) < 0) std::swap(q[1], q[3]);
        m_Out.quads.insert(m_Out.quads.end(), q, q + 4);
        m_Out.faceOfQuad.push_back(face);
    }

    // The display facets of a face as they are.
    void AddFacets(int face, const cax_DisplayMesh& mesh) {
        for (int t = 0; t < mesh.elementCount; ++t) {
            int v[3];
            double normal[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const int n = mesh.elements[3 * t + k];
                const double p[3] = {mesh.positions[3 * n], mesh.positions[3 * n + 1], mesh.positions[3 * n + 2]};
                for (int c = 0; c < 3; ++c) normal[c] += mesh.normals[3 * n + c];
                v[k] = Node(p);
            }
            Triangle(face, v[0], v[1], v[2], normal);
        }
    }

private:
    SurfaceMesh& m_Out;
    std::map<std::array<float, 3>, int> m_Ids;

    // (x[b] - x[a]) x (x[d] - x[c]), dotted with the normal.
    double Turn(int a, int b, int c, int d, const double* normal) const {
        const float *xa = &m_Out.xyz[3 * static_cast<std::size_t>(a)], *xb = &m_Out.xyz[3 * static_cast<std::size_t>(b)];
        const float *xc = &m_Out.xyz[3 * static_cast<std::size_t>(c)], *xd = &m_Out.xyz[3 * static_cast<std::size_t>(d)];
        double u[3], w[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = static_cast<double>(xb[k]) - xa[k];
            w[k] = static_cast<double>(xd[k]) - xc[k];
        }
        return (u[1] * w[2] - u[2] * w[1]) * normal[0] + (u[2] * w[0] - u[0] * w[2]) * normal[1] +
               (u[0] * w[1] - u[1] * w[0]) * normal[2];
    }
};

// --- the surface mesher ----------------------------------------------------------------------

// The way the faceter turned the facets against their normals, taken by majority: 1 along, -1
// against.
int FacetTurn(const cax_DisplayMesh& facets) {
    int along = 0;
    for (int t = 0; t < facets.elementCount; ++t) {
        double x[3][3], normal[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int n = facets.elements[3 * t + k];
            for (int c = 0; c < 3; ++c) {
                x[k][c] = facets.positions[3 * n + c];
                normal[c] += facets.normals[3 * n + c];
            }
        }
        double a[3], b[3];
        for (int c = 0; c < 3; ++c) a[c] = x[1][c] - x[0][c], b[c] = x[2][c] - x[0][c];
        const double dot = (a[1] * b[2] - a[2] * b[1]) * normal[0] + (a[2] * b[0] - a[0] * b[2]) * normal[1] +
                           (a[0] * b[1] - a[1] * b[0]) * normal[2];
        along += dot >= 0 ? 1 : -1;
    }
    return along >= 0 ? 1 : -1;
}

// One face's mesh as the refiner (or the QMorph mesher, a refiner too) left it, with the mesh it
// started from and the way its elements turn against the facets'.
struct FaceResult {
    std::unique_ptr<btr_Mesh> start;
    std::unique_ptr<tri_MeshRefiner> refiner;
    tri_QMorphMesher* qmorph = nullptr;
    int turn = 1;
    bool complete = true;
};

// The longest an edge's elements may be against those of an edge it meets on a face.
constexpr double kEdgeGrading = 3.0;

// A Delaunay-road face whose smallest angle is below this is meshed the fit's way too, and the
// better of the two kept.
constexpr double kDelaunayGoodAngle = 20.0;

// The faces meshed one by one. Triangles: each face's coarse facets (planes: as few as cover
// the face; curved faces: bounded by the sag of the curvature seeding) go to the triangle
// refiner, which puts the boundary nodes at the seeds and fills the inside to the element size
// (FitFaceToSeeds). Quad-dominant: the same on the QMorph mesher, whose fronts then turn the
// triangles into quads, triangles left where a quad does not fit, and whose smoother cleans up.
// Facets only: the display facets at the element size as they are.
class FaceSurfaceMesher : public SurfaceMesher {
public:
    enum Kind { kFacets, kTriangles, kQuadDominant };
    FaceSurfaceMesher(Kind kind, bool fitFirst) : m_Kind(kind), m_FitFirst(fitFirst) {}

    std::string Name() const override {
        switch (m_Kind) {
            case kFacets: return "display facets of the faces (not sized to the seeds)";
            case kTriangles:
                return "free triangles at the element size, boundary nodes at the edge seeds (triangle refiner)";
            case kQuadDominant:
                return "quad-dominant at the element size, boundary nodes at the edge seeds (QMorph mesher)";
        }
        return "";
    }

    SurfaceMesh Mesh(gml_GeometricModel& model, double size) override {
        SurfaceMesh out;
        out.method = Name();
        out.smoothing = m_Kind == kFacets ? "none (the display facets are taken as they are)"
                        : m_Kind == kTriangles
                            ? "Delaunay diagonal swaps and smoothing of the nodes inside each face"
                            : "Delaunay swaps and smoothing of the triangles, then the QMorph smoother and "
                              "topological clean-up of the quads";
        SurfaceJoiner join(out);
        std::vector<int> partial, delaunay, fitted;
        std::vector<std::string> delaunayFailures;
        const int faces = model.NumberOfFaces();
        for (int f = 1; f <= faces; ++f) {
            cmdC_WIP::Get().Milestone(atr_String(m_Kind == kFacets ? "Faceting" : "Meshing"), atr_String("faces"), f,
                                      faces);
            cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
            gml_FaceGI* face = model.GetFace(f);
            if (m_Kind == kFacets) {
                bool planar = false;
                cax_DisplayMesh* mesh = FacetsOf(face, size, planar, Facets::kDisplay);
                if (!mesh) throw JobError("face " + std::to_string(f) + " could not be faceted");
                join.AddFacets(f, *mesh);
                cax_DisplayMesh_Delete(mesh);
                continue;
            }
            // The face's own road first: its free mesh from the boundary in its parameter plane
            // (with --fit, skipped). The fit of its facets is the fallback where that road fails,
            // turns triangles over or comes out worse: from coarse facets, thinned; a face that
            // fails so (triangles cutting across a face that closes round on itself) is meshed
            // again from fine facets, thinned, and at last from fine facets filled before their
            // edge nodes go.
            std::string why, freeWhy;
            FaceResult byDelaunay;
            FaceQuality delaunayQuality;
            if (!m_FitFirst) {
                const State road = MeshByDelaunay(f, face, size, byDelaunay, freeWhy);
                if (road != kFailed) {
                    delaunayQuality = JudgeFace(*byDelaunay.refiner);
                    if (delaunayQuality.turnedOver == 0 && delaunayQuality.smallestAngle >= kDelaunayGoodAngle) {
                        if (road == kPartial) partial.push_back(f);
                        Emit(f, byDelaunay, join);
                        delaunay.push_back(f);
                        continue;
                    }
                    if (delaunayQuality.turnedOver > 0) {
                        byDelaunay = FaceResult();
                        freeWhy = std::to_string(delaunayQuality.turnedOver) + " triangle" +
                                  (delaunayQuality.turnedOver > 1 ? "s" : "") + " turned over";
                    }
                } else {
                    byDelaunay = FaceResult();
                }
                if (!byDelaunay.refiner) delaunayFailures.push_back("face " + std::to_string(f) + ": " + freeWhy);
            }
            // The first attempt that succeeds; on the Delaunay road, where the fit stands in for
            // the triangulation, the best of the attempts by smallest angle unless one is good.
            FaceResult fit;
            double fitAngle = -1.0;
            bool done = false;
            // A face with no boundary (a full sphere or torus) gives the refiner no front to start
            // from: from coarse facets it would keep them, whatever the size.
            const Facets first = face->CoedgeCount() == 0 ? Facets::kClosed : Facets::kCoarse;
            const std::pair<Facets, bool> attempts[] = {{first, false}, {Facets::kFine, false}, {Facets::kFine, true}};
            for (const auto& [how, fillFirst] : attempts) {
                bool planar = false;
                cax_DisplayMesh* mesh = FacetsOf(face, size, planar, how);
                if (!mesh) throw JobError("face " + std::to_string(f) + " could not be faceted");
                FaceResult attempt;
                bool ok = false;
                try {
                    ok = Refine(f, face, std::make_unique<btr_Mesh>(mesh), FacetTurn(*mesh), planar, size, fillFirst,
                                attempt, why) != kFailed;
                } catch (...) {
                    cax_DisplayMesh_Delete(mesh);
                    throw;
                }
                cax_DisplayMesh_Delete(mesh);
                if (ok) {
                    const double angle = byDelaunay.refiner ? JudgeFace(*attempt.refiner).smallestAngle : 0.0;
                    if (!done || angle > fitAngle) {
                        fit = std::move(attempt);
                        fitAngle = angle;
                    }
                    done = true;
                    if (!byDelaunay.refiner || fitAngle >= kDelaunayGoodAngle) break;
                }
                if (how == first && !ok) ++m_Retried;
            }
            if (byDelaunay.refiner) {
                // The free mesh of the face came out with a small angle: the fit replaces it only
                // when better, so that no face is worse than the fit would make it.
                if (!done || fitAngle <= delaunayQuality.smallestAngle) {
                    Emit(f, byDelaunay, join);
                    delaunay.push_back(f);
                    continue;
                }
                char text[96];
                std::snprintf(text, sizeof text, "face %d: smallest angle %.1f deg, the fit's %.1f", f,
                              delaunayQuality.smallestAngle, fitAngle);
                delaunayFailures.push_back(text);
            }
            if (!m_FitFirst) fitted.push_back(f);
            if (done && !fit.complete) partial.push_back(f);
            if (done) Emit(f, fit, join);
            // Both roads refused the face: it ends the surface with both reasons.
            if (!done && !m_FitFirst) why = "from the boundary: " + freeWhy + "; from the facets: " + why;
            if (!done) Fail(f, *face, size, why, out);
        }
        if (m_Kind != kFacets) {
            // Every seed inside every edge is a node of the surface (the end seeds are the
            // vertices, whose nodes stand at the vertex points).
            gml_GeometricModel::CompList edges;
            const int count = model.GetEdgeCoedges(edges);
            std::vector<double> xyz;
            for (int i = 0; i < count; ++i) {
                if (!EdgeSeeds(*static_cast<const gml_CoedgeGI*>(edges[i]), xyz)) continue;
                for (std::size_t k = 3; k + 5 < xyz.size(); k += 3) {
                    ++out.edgeSeeds;
                    if (join.Has(&xyz[k])) ++out.seedNodes;
                }
            }
        }
        if (m_Kind != kFacets && !m_FitFirst) {
            out.delaunayRoad = true;
            out.delaunayFaces = static_cast<int>(delaunay.size());
            out.fittedFaces = fitted;
            out.delaunayFailures = delaunayFailures;
        }
        if (m_Retried) out.method += "; " + std::to_string(m_Retried) + " face" + (m_Retried > 1 ? "s" : "") + " from fine facets";
        if (!partial.empty()) {
            std::string list;
            for (int f : partial) list += (list.empty() ? "" : ", ") + std::to_string(f);
            out.method += "; the fronts gave up early on face" + std::string(partial.size() > 1 ? "s " : " ") + list +
                          " (more triangles there)";
        }
        return out;
    }

private:
    Kind m_Kind;
    bool m_FitFirst;  // the facets' fit alone, without the face's own road

    // Ends the surface with the face named by its number, its surface type and a point on it
    // (a corner of its display facets), the faces meshed so far kept for the picture.
    [[noreturn]] static void Fail(int f, gml_FaceGI& face, double size, const std::string& why, const SurfaceMesh& done) {
        bool planar = false;
        std::vector<float> corners;
        if (cax_DisplayMesh* facets = FacetsOf(&face, size, planar, Facets::kDisplay)) {
            for (int t = 0; t < facets->elementCount; ++t)
                for (int k = 0; k < 3; ++k) {
                    const float* p = &facets->positions[3 * facets->elements[3 * t + k]];
                    corners.insert(corners.end(), p, p + 3);
                }
            cax_DisplayMesh_Delete(facets);
        }
        std::string where;
        if (corners.size() >= 3) {
            char text[96];
            std::snprintf(text, sizeof text, " at (%.4g, %.4g, %.4g)", corners[0], corners[1], corners[2]);
            where = text;
        }
        throw FaceFailure("face " + std::to_string(f) + " (" + SurfaceName(face) + where + "): " + why, f, done,
                          std::move(corners));
    }

    enum State { kFailed, kPartial, kDone };

    // A face from its boundary (free_face_road.h): the free face mesher's triangles in the
    // face's parameter plane, then for quad-dominant meshes the QMorph mesher on them; kFailed
    // (the reason in why) when the road cannot mesh the face, which then goes the facets' way.
    State MeshByDelaunay(int f, gml_FaceGI* face, double size, FaceResult& out, std::string& why) const {
        (void)f;
        out = FaceResult();
        bool planar = false;
        cax_DisplayMesh* facets = FacetsOf(face, size, planar, Facets::kCoarse);
        if (!facets) {
            why = "the face could not be faceted";
            return kFailed;
        }
        // The facets' middles and their normals turned as the fit's elements turn (FacetTurn):
        // the way the face's elements must turn.
        std::vector<double> at, normals;
        const int facetTurn = FacetTurn(*facets);
        for (int t = 0; t < facets->elementCount; ++t) {
            const float* x[3];
            for (int k = 0; k < 3; ++k) x[k] = &facets->positions[3 * facets->elements[3 * t + k]];
            double a[3], b[3];
            for (int c = 0; c < 3; ++c) {
                a[c] = x[1][c] - x[0][c], b[c] = x[2][c] - x[0][c];
                at.push_back((static_cast<double>(x[0][c]) + x[1][c] + x[2][c]) / 3.0);
            }
            normals.push_back(facetTurn * (a[1] * b[2] - a[2] * b[1]));
            normals.push_back(facetTurn * (a[2] * b[0] - a[0] * b[2]));
            normals.push_back(facetTurn * (a[0] * b[1] - a[1] * b[0]));
        }
        cax_DisplayMesh_Delete(facets);
        FreeFaceMesh free;
        if (!MeshFreeFace(*face, size, kPartSeedSag, free, why)) return kFailed;
        if (m_Kind == kQuadDominant) {
            auto q = std::make_unique<tri_QMorphMesher>();
            out.qmorph = q.get();
            out.refiner = std::move(q);
        } else {
            out.refiner = std::make_unique<tri_MeshRefiner>();
        }
        out.start = std::move(free.mesh);
        tri_MeshRefiner& r = *out.refiner;
        if (!r.Initialize(out.start.get(), planar, face)) {
            why = "the triangle refiner could not start on the face's free mesh";
            out = FaceResult();
            return kFailed;
        }
        // The free mesh's boundary nodes stay where they are (at the seeds); sizes as the free
        // mesher made them: the boundary sides' lengths on the boundary, the element size inside.
        std::vector<double> sum(static_cast<std::size_t>(r.LastNode() + 1), 0.0);
        std::vector<int> sides(sum.size(), 0);
        for (int e = 0; e <= r.LastElement(); ++e) {
            if (!r.Element(e)) continue;
            for (int k = 0; k < 3; ++k) {
                if (r.BackgroundMesh()->AdjElem(e, k) >= 0) continue;
                const int a = r.ElemNode(e, k), b = r.ElemNode(e, (k + 1) % 3);
                const double len = r.NodeCoord(a).GetDistance(r.NodeCoord(b));
                sum[static_cast<std::size_t>(a)] += len, sum[static_cast<std::size_t>(b)] += len;
                ++sides[static_cast<std::size_t>(a)], ++sides[static_cast<std::size_t>(b)];
            }
        }
        for (int n = 0; n <= r.LastNode(); ++n) {
            if (!r.Node(n)) continue;
            const auto i = static_cast<std::size_t>(n);
            if (sides[i] > 0) {
                r.SetNodeType(n, bgm_BOUNDARY_NODE);
                r.SetFixedNode(n, true);
                r.SetElemSize(n, std::min(size, sum[i] / sides[i]));
            } else {
                r.SetElemSize(n, size);
            }
        }
        try {
            // Swaps to Delaunay on the face itself: a triangle the snap of its corners to the
            // seeds left flat along an edge goes, as do triangles the plane's stretch left long
            // on the surface.
            for (int round = 0; round < 3; ++round)
                if (r.MakeAllNodesOptimal(tri_DELAUNAY) == 0) break;
            if (out.qmorph) {
                out.complete = out.qmorph->QMorph(true);
                out.qmorph->SmoothAndCleanup(true);
            }
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_Exception& e) {
            why = std::string(out.qmorph ? "the QMorph mesher" : "the triangle refiner") + " failed on the face's free mesh" + (Text(e).empty() ? std::string() : ": " + Text(e));
            out = FaceResult();
            return kFailed;
        }
        // The triangles all turn one way: the facets' normals' way, by majority.
        out.turn = TurnAgainst(r, at, normals);
        return out.complete ? kDone : kPartial;
    }

    // 1 when the mesh's triangles (all turned one way) turn as the normals at the nearest of the
    // points do, -1 otherwise.
    static int TurnAgainst(tri_MeshRefiner& r, const std::vector<double>& at, const std::vector<double>& normals) {
        double along = 0.0;
        const std::size_t points = at.size() / 3;
        for (int e = 0; e <= r.LastElement(); ++e) {
            if (!r.Element(e)) continue;
            const gsl_Point &a = r.NodeCoord(r.ElemNode(e, 0)), &b = r.NodeCoord(r.ElemNode(e, 1)),
                            &c = r.NodeCoord(r.ElemNode(e, 2));
            const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
            const double w[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const double m[3] = {(a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3};
            std::size_t best = 0;
            double nearest = 1e300;
            for (std::size_t p = 0; p < points; ++p) {
                double d = 0.0;
                for (int k = 0; k < 3; ++k) d += (at[3 * p + k] - m[k]) * (at[3 * p + k] - m[k]);
                if (d < nearest) nearest = d, best = p;
            }
            if (points == 0) break;
            const double dot = n[0] * normals[3 * best] + n[1] * normals[3 * best + 1] + n[2] * normals[3 * best + 2];
            along += dot > 0.0 ? 1.0 : dot < 0.0 ? -1.0 : 0.0;
        }
        return along >= 0.0 ? 1 : -1;
    }
    int m_Retried = 0;

    // Meshes the face from a start mesh whose elements turn the `turn` way of the facets' into
    // `out`: kPartial when QMorph gave up before the end (what it made stays), kFailed (the reason
    // in why) when the refiner could not fit the start to the seeds. An interrupt goes on.
    State Refine(int f, gml_FaceGI* face, std::unique_ptr<btr_Mesh> mesh, int turn, bool planar, double size,
                 bool fillFirst, FaceResult& out, std::string& why) const {
        (void)f;
        out = FaceResult();
        out.turn = turn;
        if (m_Kind == kQuadDominant) {
            auto q = std::make_unique<tri_QMorphMesher>();
            out.qmorph = q.get();
            out.refiner = std::move(q);
        } else {
            out.refiner = std::make_unique<tri_MeshRefiner>();
        }
        out.start = std::move(mesh);
        if (!out.refiner->Initialize(out.start.get(), planar, face)) {
            why = "the triangle refiner could not start on its facets";
            out = FaceResult();
            return kFailed;
        }
        try {
            if (!FitFaceToSeeds(*out.refiner, *face, size, kPartSeedSag, fillFirst, why)) {
                out = FaceResult();
                return kFailed;
            }
            if (out.qmorph) {
                out.complete = out.qmorph->QMorph(true);
                out.qmorph->SmoothAndCleanup(true);
            }
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_Exception& e) {
            why = std::string("the ") + (out.qmorph ? "QMorph mesher" : "triangle refiner") + " failed" +
                  (Text(e).empty() ? std::string() : ": " + Text(e));
            out = FaceResult();
            return kFailed;
        }
        return out.complete ? kDone : kPartial;
    }

    // The face's nodes into the joiner, then its elements turned the facets' way.
    void Emit(int f, const FaceResult& result, SurfaceJoiner& join) const {
        tri_MeshRefiner* refiner = result.refiner.get();
        tri_QMorphMesher* qmorph = result.qmorph;
        const int turn = result.turn;
        const std::string name = "face " + std::to_string(f) + ": ";
        // The nodes of the face in the joiner, then its elements turned the facets' way.
        std::vector<int> ids(static_cast<std::size_t>(refiner->LastNode() + 1), -1);
        for (int n = 0; n <= refiner->LastNode(); ++n) {
            if (!refiner->Node(n)) continue;
            const gsl_Point& p = refiner->NodeCoord(n);
            const double xyz[3] = {p.X(), p.Y(), p.Z()};
            ids[static_cast<std::size_t>(n)] = join.Node(xyz);
        }
        for (int e = 0; e <= refiner->LastElement(); ++e) {
            if (!refiner->Element(e)) continue;
            int corners[4] = {-1, -1, -1, -1};
            int count = 3;
            if (qmorph) {
                const tri_QMorphElemInfo* info = qmorph->QElemInfo(e);
                if (info && info->Paired()) {
                    if (info->Partner() < e) continue;  // the quad came with its other half
                    count = 4;
                }
                if (!qmorph->ElemConnect(e, corners)) throw JobError(name + "an element of the quad mesh has no corners");
            } else {
                for (int k = 0; k < 3; ++k) corners[k] = refiner->ElemNode(e, k);
            }
            int v[4];
            for (int k = 0; k < count; ++k) v[k] = ids[static_cast<std::size_t>(corners[k])];
            // The turn of the element is the facets': the normal that turn stands for.
            const gsl_Point &p0 = refiner->NodeCoord(corners[0]), &p1 = refiner->NodeCoord(corners[1]),
                            &p2 = refiner->NodeCoord(corners[2]);
            const gsl_Point& pl = refiner->NodeCoord(corners[count - 1]);
            // Triangles: (p1 - p0) x (p2 - p0); quads: diagonal (p2 - p0) x (p3 - p1).
            double u[3], w[3];
            if (count == 3) {
                u[0] = p1.X() - p0.X(), u[1] = p1.Y() - p0.Y(), u[2] = p1.Z() - p0.Z();
                w[0] = p2.X() - p0.X(), w[1] = p2.Y() - p0.Y(), w[2] = p2.Z() - p0.Z();
            } else {
                u[0] = p2.X() - p0.X(), u[1] = p2.Y() - p0.Y(), u[2] = p2.Z() - p0.Z();
                w[0] = pl.X() - p1.X(), w[1] = pl.Y() - p1.Y(), w[2] = pl.Z() - p1.Z();
            }
            double normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            if (turn < 0)
                for (double& c : normal) c = -c;
            if (count == 3) join.Triangle(f, v[0], v[1], v[2], normal);
            else join.Quad(f, v, normal);
        }
    }
};

// --- mesh records -----------------------------------------------------------------------------

// One class of elements of a mesh record: the connectivity, nodes per element and type name.
struct ElementSet {
    const std::vector<int>* cells;
    int nodesPerCell;
    const char* type;
};

// A mesh record of the nodes and the element sets that are not empty, one class each.
// The record copies the arrays it is given: no copies of its own in between (a mesh of a
// million tetrahedra is 16 MB of connectivity a copy).
std::unique_ptr<gme_Mesh> MakeMesh(unsigned tag, const std::vector<float>& xyz, const std::vector<ElementSet>& sets) {
    std::vector<bme_ElementClass*> classes;
    for (const ElementSet& set : sets) {
        if (set.cells->empty()) continue;
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(set.cells->size()) / set.nodesPerCell,
                                                            set.type, set.cells->data(), set.nodesPerCell));
    }
    uti_CoordCont3D container(xyz.data(), static_cast<int>(xyz.size()), 3);
    return std::make_unique<gme_Mesh>(tag, static_cast<unsigned>(xyz.size() / 3), container,
                                      static_cast<unsigned>(classes.size()), classes.data(), bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

std::unique_ptr<gme_Mesh> MakeMesh(unsigned tag, const std::vector<float>& xyz, const std::vector<int>& cells,
                                   int nodesPerCell, const char* type) {
    return MakeMesh(tag, xyz, {{&cells, nodesPerCell, type}});
}

std::unique_ptr<gme_Mesh> MakeSurfaceRecord(const SurfaceMesh& surface) {
    return MakeMesh(1u, surface.xyz, {{&surface.triangles, 3, "S3"}, {&surface.quads, 4, "S4"}});
}

// Shape factor and smallest angle of every element of a mesh record.
void Measure(gme_Mesh& mesh, cow_List<float>& shape, cow_List<float>& small) {
    bme_FEMElemList all(&mesh);
    all.SetAll();
    if (!mesh.GetQuality(MQM_SHAPE_FACTOR, all, shape) || !mesh.GetQuality(MQM_SMALL_ANGLE, all, small))
        throw JobError("the quality measures could not be evaluated");
}

// Scaled Jacobian of a linear tetrahedron of the job's single-precision nodes (the improver's
// measure: negative when inside out).
double ScaledJacobian(const float* p0, const float* p1, const float* p2, const float* p3) {
    double c[4][3];
    const float* p[4] = {p0, p1, p2, p3};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) c[k][i] = p[k][i];
    return tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
}

}  // namespace

std::unique_ptr<SurfaceMesher> MakeSurfaceMesher(bool quadDominant, bool facetsOnly, std::string& why, bool delaunay,
                                                 bool fitFirst) {
    if (quadDominant && facetsOnly) {
        why = "--quad and --facets do not go together: the display facets are triangles";
        return nullptr;
    }
    if (delaunay && (quadDominant || facetsOnly)) {
        why = "--delaunay goes with free triangles only, not with --quad or --facets";
        return nullptr;
    }
    if (fitFirst && (delaunay || facetsOnly)) {
        why = "--fit goes with the sized surface only, not with --delaunay or --facets";
        return nullptr;
    }
    return std::make_unique<FaceSurfaceMesher>(facetsOnly     ? FaceSurfaceMesher::kFacets
                                               : quadDominant ? FaceSurfaceMesher::kQuadDominant
                                                              : FaceSurfaceMesher::kTriangles,
                                               fitFirst);
}

std::vector<int> SurfaceMesh::BoundaryTriangles(std::vector<int>* faceOf) const {
    std::vector<int> out(triangles);
    if (faceOf) *faceOf = faceOfTriangle;
    auto length2 = [&](int a, int b) {
        double d = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double x = static_cast<double>(xyz[3 * static_cast<std::size_t>(a) + c]) - xyz[3 * static_cast<std::size_t>(b) + c];
            d += x * x;
        }
        return d;
    };
    for (int q = 0; q < Quads(); ++q) {
        const int* v = &quads[4 * static_cast<std::size_t>(q)];
        if (length2(v[0], v[2]) <= length2(v[1], v[3]))
            out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        else
            out.insert(out.end(), {v[1], v[2], v[3], v[1], v[3], v[0]});
        if (faceOf) faceOf->insert(faceOf->end(), {faceOfQuad[q], faceOfQuad[q]});
    }
    return out;
}

// --- the job -------------------------------------------------------------------------------------

struct PartJob::Impl {
    cax_BODY body{nullptr};
    // Counted: the controls' feature list holds the model as its part's evaluated geometry too.
    gml_GMHandle model;
    std::unique_ptr<PartControls> controls;
    double volume = 0.0;
    bool fillingOneCell = false;  // MeshVolume on one cell of several
};

PartJob::PartJob(cax_BODY body) : m(std::make_unique<Impl>()) { m->body = body; }

PartJob::~PartJob() = default;

namespace {

// The model's one-line summary and its face, edge and vertex counts.
void CountModel(gml_GeometricModel& model, ModelFacts& facts) {
    atr_String summary;
    cow_List<int> counts;
    model.Info(summary, counts);
    facts.summary = summary.CStr();
    facts.faces = model.NumberOfFaces();
    facts.edges = model.NumberOfEdges();
    facts.vertices = model.GetComps(VERTEX_TYPE).length();
}

}  // namespace

ModelFacts PartJob::BuildModel() {
    ModelFacts facts;
    int valid = 0;
    cax_Body_CheckBody(&m->body, 0, 0, &valid);
    cax_BBox box{0, 0, 0, 0, 0, 0};
    cax_Body_GetBodyBox(&m->body, 0, nullptr, &box);
    facts.partSize = std::sqrt((box.maxX - box.minX) * (box.maxX - box.minX) +
                               (box.maxY - box.minY) * (box.maxY - box.minY) +
                               (box.maxZ - box.minZ) * (box.maxZ - box.minZ));
    cax_Point centroid{0, 0, 0};
    cax_Transform inertia{};
    if (cax_Body_MassProps(&m->body, &centroid, &inertia, &facts.volume, 1e-4) != 0) facts.volume = 0.0;
    m->volume = facts.volume;

    m->model = gml_GMHandle(new gml_GeometricModel(&m->body, valid != 0, valid != 0, PRECISE, 2));
    if (!m->model->OK()) throw JobError("the geometric model of the part could not be built");
    // Persistent ids for every entity, as a session gives them (serial number 0 means "no id":
    // the counters start past it).
    int serials[4] = {0, 0, 0, 0};
    cax_ModOp_GetGlobalCounts(&serials[0], &serials[1], &serials[2], &serials[3]);
    cax_ModOp_SetGlobalCounts(std::max(serials[0], 1), std::max(serials[1], 1), std::max(serials[2], 1),
                              std::max(serials[3], 1));
    m->model->AddAndSynchPersIds(nullptr);
    CountModel(*m->model, facts);
    for (int f = 1; f <= facts.faces; ++f) facts.area += m->model->GetFace(f)->GetArea(1e-4 * facts.partSize);
    gml_GeometricModel::CompList cells;
    facts.cells = m->model->GetSolidCells(cells);
    if (!valid) {
        // The check's problem entities: faces by their number in the model, the rest counted.
        cax_ENTITY_LIST problems{nullptr, 0};
        int listedValid = 0;
        cax_Body_CheckBodyGetList(&m->body, &problems, 0, 0, 0, &listedValid);
        std::string faces;
        int others = 0;
        for (int i = 0; i < problems.count; ++i) {
            int found = 0;
            for (int f = 1; f <= facts.faces && !found; ++f)
                if (m->model->GetFace(f)->CaxRepresentation().entity == problems.items[i]) found = f;
            if (found) faces += (faces.empty() ? "" : ", ") + std::to_string(found);
            else ++others;
        }
        cax_ClearEntityList(&problems);
        std::string named = faces.empty() ? "" : (faces.find(',') == std::string::npos ? "face " : "faces ") + faces;
        if (others && named.empty())
            named = std::to_string(others) + (others == 1 ? " entity, not a face" : " entities, none of them a face");
        else if (others)
            named += " and " + std::to_string(others) + (others == 1 ? " other entity" : " other entities");
        throw JobError("the part is not a valid solid: the kernel's check names " +
                       (named.empty() ? std::string("problems") : named) + " (" + facts.summary + ")");
    }
    if (facts.faces == 0) throw JobError("the part has no faces");
    return facts;
}

DelaunaySplitFacts PartJob::SplitForDelaunay(ModelFacts& facts) {
    DelaunaySplitFacts split = SplitFacesForDelaunay(*m->model);
    if (split.periodic == 0) return split;
    if (!m->model->OK()) throw JobError("the part's model was lost in the split of its faces for the Delaunay road");
    // The pieces get persistent ids as the first entities did.
    m->model->AddAndSynchPersIds(nullptr);
    CountModel(*m->model, facts);
    return split;
}

VirtualFacts PartJob::VirtualTopology(double elementSize, bool build) {
    if (!(elementSize > 0.0)) throw JobError("the part has no extent to take an element size from");
    return ChooseVirtualTopology(*m->model, IgnoreLimits::ForElementSize(elementSize), build, kVirtualTopoFeature);
}

std::string PartJob::ControlsSummary() const { return m->controls ? m->controls->Summary() : std::string(); }

SeedFacts PartJob::ApplyControls(double elementSize, double sizeFraction) {
    SeedFacts facts;
    gml_GeometricModel& model = *m->model;
    cax_BBox box{0, 0, 0, 0, 0, 0};
    cax_Body_GetBodyBox(&m->body, 0, nullptr, &box);
    if (elementSize <= 0.0) {
        const double diagonal = std::sqrt((box.maxX - box.minX) * (box.maxX - box.minX) +
                                          (box.maxY - box.minY) * (box.maxY - box.minY) +
                                          (box.maxZ - box.minZ) * (box.maxZ - box.minZ));
        elementSize = diagonal * sizeFraction;
    }
    if (!(elementSize > 0.0)) throw JobError("the part has no extent to take an element size from");
    facts.elementSize = elementSize;

    // The part seed, curvature-controlled, a feature of the part's feature list that reaches the
    // model's body when the list regenerates.
    m->controls = std::make_unique<PartControls>(m->model.Get());
    const std::string refused = m->controls->SetElementSize(elementSize, kPartSeedSag);
    if (!refused.empty()) throw JobError("the part seed was refused: " + refused);

    gml_GeometricModel::CompList edges;
    facts.edges = model.GetEdgeCoedges(edges);
    for (int i = 0; i < facts.edges; ++i)
        facts.elementsBeforeCurvature += dns_EdgeDensity(static_cast<const gml_CoedgeGI*>(edges[i])).NumElem();

    std::vector<const gml_FaceGI*> faces;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) faces.push_back(model.GetFace(f));
    gml_GeometricModel::CompList cellList;
    const int cellCount = model.GetSolidCells(cellList);
    std::vector<const gml_CellGI*> cells;
    for (int c = 0; c < cellCount; ++c) cells.push_back(static_cast<const gml_CellGI*>(cellList[c]));

    const dns_ElementDensity densities(1);
    try {
        densities.PropagateCurvatureBasedSeeds(faces.data(), static_cast<int>(faces.size()));
        if (!cells.empty()) densities.Propagate(cells.data(), static_cast<int>(cells.size()), true);
        densities.Propagate(faces.data(), static_cast<int>(faces.size()), true);
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        throw JobError("seed propagation failed: " + Text(e));
    }
    if (!densities.AllDensitiesSet(model)) throw JobError("seed propagation left edges without seeds");

    // Curved edges at their curvature's count before the matching starts from the counts.
    densities.HoldCountsToCurvature(model);
    // A straight edge beside them at the coarse size (the seam of a small hole) would leave long
    // thin triangles on the curved face and flat tetrahedra against it that no flip or node move
    // mends: graded to three times its neighbours' elements.
    densities.GradeCountsAtVertices(model, kEdgeGrading);
    // Interval matching over the four-sided faces (those a mapped mesh can take).
    std::vector<const gml_FaceGI*> mapped;
    for (const gml_FaceGI* face : faces)
        if (mut_FaceFourSided(*face, 30.0, 36.0)) mapped.push_back(face);
    facts.mappedFaces = static_cast<int>(mapped.size());
    if (!mapped.empty()) {
        try {
            ips_MatchFaceIntervals(mapped.data(), static_cast<int>(mapped.size()), facts.conflictFaces);
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_Exception& e) {
            facts.matchMessage = Text(e);
        }
    }
    for (int i = 0; i < facts.edges; ++i) {
        const dns_EdgeDensity* d = dns_GetDensity(static_cast<const gml_CoedgeGI*>(edges[i]));
        if (d) facts.elementsAlongEdges += d->IntproNumElem() > 0 ? d->IntproNumElem() : d->NumElem();
    }
    return facts;
}

SurfaceMesh PartJob::MeshSurface(SurfaceMesher& mesher, double elementSize) {
    SurfaceMesh surface = mesher.Mesh(*m->model, elementSize);
    if (surface.Triangles() + surface.Quads() == 0) throw JobError("the surface mesh has no elements");
    // Several cells: each cell's boundary closed on its own (a face two cells share is used by both).
    if (SolidCellCount(*m->model) > 1) {
        CellSurfaces(*m->model, surface);
        return surface;
    }
    // A closed surface: every side of the boundary the tetrahedra will see (the quads split) is
    // shared by exactly two triangles.
    std::vector<int> faceOf;
    const std::vector<int> boundary = surface.BoundaryTriangles(&faceOf);
    std::map<std::pair<int, int>, std::vector<int>> sides;
    for (std::size_t t = 0; t < faceOf.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const int a = boundary[3 * t + k], b = boundary[3 * t + (k + 1) % 3];
            sides[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(t));
        }
    std::map<int, int> openFaces;
    for (const auto& [side, triangles] : sides)
        if (triangles.size() != 2)
            for (int t : triangles) ++openFaces[faceOf[static_cast<std::size_t>(t)]];
    if (!openFaces.empty()) {
        std::string names;
        for (const auto& [face, n] : openFaces) names += (names.empty() ? "" : ", ") + std::to_string(face);
        throw JobError("the surface mesh is not closed: element sides of face" +
                       std::string(openFaces.size() > 1 ? "s " : " ") + names +
                       " are not shared by exactly two elements");
    }
    return surface;
}

VolumeMesh PartJob::MeshVolume(const SurfaceMesh& surface, const std::string& which) {
    gml_GeometricModel::CompList cells;
    if (m->model->GetSolidCells(cells) == 0)
        throw JobError("the part has no closed cell to fill with tetrahedra");
    // Several cells: each filled on its own boundary (cell_volumes.h).
    if (cells.length() > 1 && !m->fillingOneCell) {
        const std::vector<CellSurface> parts = CellSurfaces(*m->model, surface);
        m->fillingOneCell = true;
        try {
            VolumeMesh out = MeshEachCell(parts, surface, [&](const SurfaceMesh& s) { return MeshVolume(s, which); });
            m->fillingOneCell = false;
            return out;
        } catch (...) {
            m->fillingOneCell = false;
            throw;
        }
    }
    // Quads go to the mesher split along their shorter diagonal: the tetrahedra's faces on the
    // boundary are those halves, so the volume conforms to the surface.
    std::vector<int> faceOf;
    std::unique_ptr<gme_Mesh> boundary = MakeMesh(1u, surface.xyz, surface.BoundaryTriangles(&faceOf), 3, "S3");
    // The bridges to try in turn: the one asked for, or both (GHS3D first) when none was.
    std::vector<std::string> order;
    if (which == "ghs" || which == "tgrid") order = {which};
    else order = {"ghs", "tgrid"};
    std::unique_ptr<tet_Mesher> mesher;
    VolumeMesh out;
    std::string failed;
    std::set<int> failedFaces;  // the faces of the boundary triangles a mesher named
    for (const std::string& name : order) {
        if (name == "ghs") mesher = std::make_unique<tet_SimulogMesher>();
        else mesher = std::make_unique<tet_FluentMesher>();
        out.mesher = name == "ghs" ? "GHS3D bridge" : "TGrid bridge";
        if (mesher->Generate(boundary.get(), true)) break;
        if (cmdC_WIP::Get().Interrupted()) uti_InterruptedException(2).Throw(__FILE__, __LINE__);
        failed += (failed.empty() ? "" : ", ") + out.mesher;
        int* triangles = nullptr;
        const int count = mesher->GetFailedBoundaryElements(triangles);
        for (int i = 0; i < count; ++i)
            if (triangles[i] >= 0 && triangles[i] < static_cast<int>(faceOf.size()))
                failedFaces.insert(faceOf[static_cast<std::size_t>(triangles[i])]);
        if (triangles) mem_Free(triangles);
        mesher.reset();
    }
    if (!mesher) {
        std::string faces;
        for (int f : failedFaces) faces += (faces.empty() ? "" : ", ") + std::to_string(f);
        throw JobError("tetrahedral meshing of cell 1 failed (" + failed + ")" +
                       (faces.empty() ? std::string()
                                      : std::string("; the surface fails at face") + (failedFaces.size() > 1 ? "s " : " ") +
                                            faces));
    }
    if (!failed.empty()) out.mesher += " (after the " + failed + " failed)";
    const int nodes = mesher->NumNodes(), tets = mesher->NumElems();
    if (nodes <= 0 || tets <= 0) throw JobError("tetrahedral meshing of cell 1 gave no elements");
    // The job holds one copy of the tetrahedra: the mesher's own arrays and the reading aids go
    // before the improver runs. The improver's few new tetrahedra fit the room kept here: grown
    // by doubling, the array would hold twice the mesh to the end of the job.
    boundary.reset();
    {
        std::vector<float> x(nodes), y(nodes), z(nodes);
        out.tets.reserve(4 * (static_cast<std::size_t>(tets) + static_cast<std::size_t>(tets) / 32 + 1024));
        out.tets.resize(4 * static_cast<std::size_t>(tets));
        std::vector<int*> rows(tets);
        for (int i = 0; i < tets; ++i) rows[i] = &out.tets[4 * static_cast<std::size_t>(i)];
        if (!mesher->GetNodeCoords(x.data(), y.data(), z.data()) || !mesher->GetConnectivity(rows.data()))
            throw JobError("the tetrahedra could not be read from the mesher");
        mesher.reset();
        out.xyz.reserve(3 * (static_cast<std::size_t>(nodes) + 1024));
        out.xyz.resize(3 * static_cast<std::size_t>(nodes));
        for (int i = 0; i < nodes; ++i) {
            out.xyz[3 * i] = x[i];
            out.xyz[3 * i + 1] = y[i];
            out.xyz[3 * i + 2] = z[i];
        }
    }
    // The mesher's own optimisation leaves a few poor tetrahedra; the improver flips them away,
    // moves their interior nodes, or splits their inner edges at new interior nodes (added after
    // the mesher's). The bridges give the surface's nodes first in its order, which stay put.
    const int fixed = surface.Nodes();
    if (nodes >= fixed && std::equal(surface.xyz.begin(), surface.xyz.end(), out.xyz.begin())) {
        const tet_MeshImprover::Report r = tet_MeshImprover().Improve(out.xyz, out.tets, fixed);
        out.improvedNodes = r.movedNodes;
        out.improverFlips = r.Flips();
        out.improverSplits = r.splits;
        out.worstBeforeImproving = r.worstBefore;
    }
    // More new tetrahedra than the room kept: the array is brought back to the mesh's size.
    if (out.tets.capacity() > out.tets.size() + out.tets.size() / 16 + 4096) out.tets.shrink_to_fit();
    if (out.xyz.capacity() > out.xyz.size() + out.xyz.size() / 16 + 4096) out.xyz.shrink_to_fit();
    for (int t = 0; t < out.Tets(); ++t) {
        const float* p[4];
        for (int k = 0; k < 4; ++k) p[k] = &out.xyz[3 * static_cast<std::size_t>(out.tets[4 * t + k])];
        double u[3], v[3], w[3];
        for (int c = 0; c < 3; ++c) {
            u[c] = p[1][c] - p[0][c];
            v[c] = p[2][c] - p[0][c];
            w[c] = p[3][c] - p[0][c];
        }
        out.volume += (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                       u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
    }
    return out;
}

QualityFacts PartJob::Evaluate(const SurfaceMesh& surface, const VolumeMesh* volume) {
    QualityFacts q;
    // The five of lowest shape factor so far (not every element: a record with a name for each
    // of a million tetrahedra took more memory than the mesh).
    std::vector<WorstElement> all;
    auto keepWorst = [&all](WorstElement e) {
        if (all.size() < 5) {
            all.push_back(std::move(e));
            return;
        }
        auto best = std::max_element(all.begin(), all.end(),
                                     [](const WorstElement& a, const WorstElement& b) { return a.shape < b.shape; });
        if (e.shape < best->shape) *best = std::move(e);
    };
    // The shape factor ranks triangles and tetrahedra; it has no meaning for quads, which the
    // angular deviation ranks instead.
    auto take = [&](gme_Mesh& mesh, TypeQuality& t, const char* type, const std::vector<int>* faceOf) {
        cow_List<float> shape, small;
        Measure(mesh, shape, small);
        t.type = type;
        t.count = shape.Size();
        const bool quads = std::string(type) == "S4";
        for (int i = 0; i < shape.Size(); ++i) {
            const float f = shape[i];
            ++t.shapeBins[std::min(4, std::max(0, static_cast<int>(f * 5.0f)))];
            ++t.angleBins[std::min(4, std::max(0, static_cast<int>(small[i] / 10.0f)))];
            t.worstShape = std::min(t.worstShape, f);
            t.smallestAngle = std::min(t.smallestAngle, small[i]);
            if (!quads) keepWorst({type, i + 1, faceOf ? (*faceOf)[i] : 0, f, small[i]});
        }
        omu_Varray<int> failures, warnings;
        bool unsupported = false;
        mesh.GetSolverQualityChecks(failures, warnings, unsupported, false, false);
        q.solverFailures += failures.length();
    };
    if (surface.Triangles() > 0) {
        std::unique_ptr<gme_Mesh> mesh = MakeMesh(1u, surface.xyz, surface.triangles, 3, "S3");
        take(*mesh, q.triangles, "S3", &surface.faceOfTriangle);
    }
    if (surface.Quads() > 0) {
        std::unique_ptr<gme_Mesh> mesh = MakeMesh(1u, surface.xyz, surface.quads, 4, "S4");
        take(*mesh, q.quads, "S4", &surface.faceOfQuad);
        bme_FEMElemList every(mesh.get());
        every.SetAll();
        cow_List<float> deviation, large, aspect;
        if (!mesh->GetQuality(MQM_ANGULAR_DEVIATION, every, deviation) || !mesh->GetQuality(MQM_LARGE_ANGLE, every, large) ||
            !mesh->GetQuality(MQM_ASPECT_RATIO, every, aspect))
            throw JobError("the quad quality measures could not be evaluated");
        QuadQuality& k = q.quadShape;
        std::vector<WorstElement> quads;
        for (int i = 0; i < deviation.Size(); ++i) {
            const float d = deviation[i];
            ++k.deviationBins[d < 10 ? 0 : d < 20 ? 1 : d < 30 ? 2 : d < 45 ? 3 : 4];
            k.largestDeviation = std::max(k.largestDeviation, d);
            k.largestAngle = std::max(k.largestAngle, large[i]);
            k.largestAspectRatio = std::max(k.largestAspectRatio, aspect[i]);
            quads.push_back({"S4", i + 1, surface.faceOfQuad[static_cast<std::size_t>(i)], d, 0.0f});
        }
        // A corner turned against the quad's normal (the cross product of its diagonals) makes
        // the quad folded or not convex: inverted for analysis.
        for (int i = 0; i < surface.Quads(); ++i) {
            const float* p[4];
            for (int c = 0; c < 4; ++c) p[c] = &surface.xyz[3 * static_cast<std::size_t>(surface.quads[4 * i + c])];
            double d1[3], d2[3];
            for (int c = 0; c < 3; ++c) d1[c] = p[2][c] - p[0][c], d2[c] = p[3][c] - p[1][c];
            const double normal[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
            bool folded = false;
            for (int c = 0; c < 4 && !folded; ++c) {
                const float *a = p[(c + 3) % 4], *b = p[c], *e = p[(c + 1) % 4];
                double u[3], w[3];
                for (int x = 0; x < 3; ++x) u[x] = b[x] - a[x], w[x] = e[x] - b[x];
                const double turn[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
                folded = turn[0] * normal[0] + turn[1] * normal[1] + turn[2] * normal[2] <= 0.0;
            }
            if (folded) ++q.invertedQuads;
        }
        q.inverted += q.invertedQuads;
        const std::size_t n = std::min<std::size_t>(3, quads.size());
        std::partial_sort(quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(n), quads.end(),
                          [](const WorstElement& a, const WorstElement& b) { return a.shape > b.shape; });
        quads.resize(n);
        k.worst = quads;
    }
    if (volume) {
        std::unique_ptr<gme_Mesh> mesh = MakeMesh(2u, volume->xyz, volume->tets, 4, "C3D4");
        take(*mesh, q.tets, "C3D4", nullptr);
        double sum = 0.0;
        for (int t = 0; t < volume->Tets(); ++t) {
            const int* c = &volume->tets[4 * static_cast<std::size_t>(t)];
            const double j = ScaledJacobian(&volume->xyz[3 * static_cast<std::size_t>(c[0])],
                                            &volume->xyz[3 * static_cast<std::size_t>(c[1])],
                                            &volume->xyz[3 * static_cast<std::size_t>(c[2])],
                                            &volume->xyz[3 * static_cast<std::size_t>(c[3])]);
            q.minScaledJacobian = std::min(q.minScaledJacobian, j);
            sum += j;
            if (j <= 0.0) ++q.inverted;
            q.below02 += j < 0.2;
            q.below01 += j < 0.1;
            ++q.jacobianBins[std::min(4, std::max(0, static_cast<int>(j * 5.0)))];
        }
        q.meanScaledJacobian = volume->Tets() ? sum / volume->Tets() : 0.0;
    }
    std::partial_sort(all.begin(), all.begin() + std::min<std::size_t>(5, all.size()), all.end(),
                      [](const WorstElement& a, const WorstElement& b) { return a.shape < b.shape; });
    all.resize(std::min<std::size_t>(5, all.size()));
    q.worst = all;
    return q;
}

namespace {

bool SameMesh(const bme_Mesh& a, const bme_Mesh& b, std::string& why) {
    if (a.GetNumNodes() != b.GetNumNodes() || a.GetNumElems() != b.GetNumElems()) {
        why = "node or element counts differ";
        return false;
    }
    const float* pa = a.GetNodeData().GetCoordArray();
    const float* pb = b.GetNodeData().GetCoordArray();
    if (!std::equal(pa, pa + 3 * static_cast<std::size_t>(a.GetNumNodes()), pb)) {
        why = "node positions differ";
        return false;
    }
    const bme_ElementData& ea = a.GetElementData();
    const bme_ElementData& eb = b.GetElementData();
    if (ea.GetNumClasses() != eb.GetNumClasses()) {
        why = "element classes differ";
        return false;
    }
    for (unsigned c = 0; c < ea.GetNumClasses(); ++c) {
        const bme_ElementClass* ca = ea.GetClass(c);
        const bme_ElementClass* cb = eb.GetClass(c);
        if (ca->GetNumElems() != cb->GetNumElems() || ca->NumNodesPerElem() != cb->NumNodesPerElem()) {
            why = "element classes differ";
            return false;
        }
        for (unsigned i = 0; i < ca->GetNumElems(); ++i)
            if (!std::equal(ca->GetElemConnectivity(i), ca->GetElemConnectivity(i) + ca->NumNodesPerElem(),
                            cb->GetElemConnectivity(i))) {
                why = "element connectivity differs";
                return false;
            }
    }
    return true;
}

// A mesh record read back against the arrays it was made of: one class of cells.
bool SameMesh(const std::vector<float>& xyz, const std::vector<int>& cells, int nodesPerCell, const bme_Mesh& b,
              std::string& why) {
    const std::size_t nodes = xyz.size() / 3, count = cells.size() / static_cast<std::size_t>(nodesPerCell);
    const bme_ElementData& eb = b.GetElementData();
    if (b.GetNumNodes() != nodes || b.GetNumElems() != count || eb.GetNumClasses() != (count ? 1u : 0u)) {
        why = "node or element counts differ";
        return false;
    }
    const float* pb = b.GetNodeData().GetCoordArray();
    if (!std::equal(xyz.begin(), xyz.end(), pb)) {
        why = "node positions differ";
        return false;
    }
    if (count == 0) return true;
    const bme_ElementClass* cb = eb.GetClass(0);
    if (cb->GetNumElems() != count || cb->NumNodesPerElem() != static_cast<unsigned>(nodesPerCell)) {
        why = "element classes differ";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!std::equal(cells.begin() + static_cast<std::ptrdiff_t>(i * nodesPerCell),
                        cells.begin() + static_cast<std::ptrdiff_t>((i + 1) * nodesPerCell),
                        cb->GetElemConnectivity(static_cast<unsigned>(i)))) {
            why = "element connectivity differs";
            return false;
        }
    return true;
}

}  // namespace

StoreFacts PartJob::Store(const std::string& path, const SurfaceMesh* surface, const VolumeMesh* volume,
                          bool readBack) {
    StoreFacts facts;
    facts.path = path;
    std::unique_ptr<gme_Mesh> surfaceMesh;
    std::vector<bas_Mdb::RootWrite> roots;
    const gml_GeometricModel& model = *m->model;
    roots.push_back({"part", [&model](const cls_WriteVisitor& v) { model.DBWrite(v); }});
    if (m->controls) {
        const PartControls& controls = *m->controls;
        roots.push_back({"part controls", [&controls](const cls_WriteVisitor& v) { controls.DBWrite(v); }});
    }
    std::unique_ptr<PartMeshRegions> meshRegions;
    if (surface) {
        surfaceMesh = MakeSurfaceRecord(*surface);
        const gme_Mesh& s = *surfaceMesh;
        roots.push_back({"surface mesh", [&s](const cls_WriteVisitor& v) { s.DBWrite(v); }});
        // Regions on the final surface mesh, saved beside it.
        if (readBack) {
            cow_List<float> shape, small;
            Measure(*surfaceMesh, shape, small);
            meshRegions = std::make_unique<PartMeshRegions>(*surfaceMesh, *surface,
                                                            std::vector<float>(shape.begin(), shape.end()));
            for (const PartMeshRegions::Root& root : meshRegions->Roots()) {
                const rgnF_MeshSet* region = root.region;
                roots.push_back({root.name, [region](const cls_WriteVisitor& v) { region->DBWrite(v); }});
            }
        }
    }
    // The volume's record lives only while it is written: the save holds its arrays, and the
    // read-back is compared with the job's own (the record is made of them unchanged).
    if (volume)
        roots.push_back({"volume mesh", [volume](const cls_WriteVisitor& v) {
                             MakeMesh(2u, volume->xyz, volume->tets, 4, "C3D4")->DBWrite(v);
                         }});
    // The associated mesh is built when its root is written, after the volume's record has been
    // stored and let go: the save holds one of the two at a time. Its inverse connectivity (as
    // large as the tetrahedra), built to describe it, goes before it is written.
    std::unique_ptr<msh_Mesh3D> associated;
    if (surface && volume)
        roots.push_back({"associated mesh", [&](const cls_WriteVisitor& v) {
                             int fromSeeds = 0;
                             associated = BuildAssociatedMesh(model, *surface, *volume, &fromSeeds);
                             facts.associated = true;
                             facts.association = DescribeAssociation(*associated, surface->Nodes());
                             facts.association.edgesFromSeeds = fromSeeds;
                             associated->InvalidateMeshData();
                             associated->DBWrite(v);
                         }});
    try {
        bas_Mdb::Create(path)->Save(roots);
        std::error_code ec;
        facts.bytes = static_cast<long long>(std::filesystem::file_size(path, ec));
        if (!readBack) return facts;
        std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(path);
        std::unique_ptr<gml_GeometricModel> part(mdb->LoadRoot<gml_GeometricModel>("part"));
        if (!part || !part->OK()) {
            facts.difference = "the part did not come back";
            return facts;
        }
        // Virtual faces and edges come back from the marks the stored body keeps on its entities.
        if (model.GetVirtualCompIntegrator() && model.GetVirtualCompIntegrator()->HasVirtualComps()) {
            vtp_ComponentBuilder().BuildVirtualComps(part.get());
        }
        if (part->NumberOfFaces() != model.NumberOfFaces() || part->NumberOfEdges() != model.NumberOfEdges() ||
            part->GetComps(VERTEX_TYPE).length() != model.GetComps(VERTEX_TYPE).length() ||
            part->GetComps(COEDGE_TYPE).length() != model.GetComps(COEDGE_TYPE).length()) {
            facts.difference = "the part's topology counts differ";
            return facts;
        }
        // Every face, coedge and vertex is found again by the persistent id it was written with.
        for (gml_CompType kind : {FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE})
            for (int i = 1; i <= model.GetComps(kind).length(); ++i)
                if (!part->ComponentByPersId(model.GetComponent(kind, i)->GetPersId(), kind, false)) {
                    facts.difference = std::string(kind == FACE_TYPE ? "face " : kind == COEDGE_TYPE ? "coedge " : "vertex ") +
                                       std::to_string(i) + " is not found by its persistent id";
                    return facts;
                }
        if (surfaceMesh) {
            std::unique_ptr<gme_Mesh> back(mdb->LoadRoot<gme_Mesh>("surface mesh"));
            std::string why;
            if (!back || !SameMesh(*surfaceMesh, *back, why)) {
                facts.difference = "the surface mesh" + (back ? ": " + why : std::string(" did not come back"));
                return facts;
            }
        }
        if (meshRegions) {
            facts.meshRegions = meshRegions->Check(*mdb);
            if (!facts.meshRegions.same) {
                facts.difference = "the mesh regions: " + facts.meshRegions.difference;
                return facts;
            }
            facts.meshRegionsChecked = true;
        }
        if (volume) {
            std::unique_ptr<gme_Mesh> back(mdb->LoadRoot<gme_Mesh>("volume mesh"));
            std::string why;
            if (!back || !SameMesh(volume->xyz, volume->tets, 4, *back, why)) {
                facts.difference = "the volume mesh" + (back ? ": " + why : std::string(" did not come back"));
                return facts;
            }
        }
        if (associated) {
            std::unique_ptr<msh_Mesh3D> back(mdb->LoadRoot<msh_Mesh3D>("associated mesh"));
            std::string why;
            if (!back || !SameMesh(*associated, *back, why) || !SameAssociation(*associated, *back, why)) {
                facts.difference = "the associated mesh" + (back ? ": " + why : std::string(" did not come back"));
                return facts;
            }
        }
        // The part seed read back with its feature list and regenerated on the read part.
        if (m->controls) {
            facts.seededEdges = m->controls->SeededEdges();
            facts.seeds = m->controls->CheckReadBack(*mdb, "part controls");
            if (!facts.seeds.empty()) {
                facts.difference = "the part seed: " + facts.seeds;
                return facts;
            }
            facts.seedsChecked = true;
        }
        facts.equal = true;
    } catch (const std::exception& e) {
        throw JobError("the model database " + path + " failed: " + e.what());
    }
    return facts;
}

GeometryPictureFacts PartJob::DrawGeometry(const std::string& path) { return ::DrawGeometry(*m->model, path); }

void PartJob::Draw(const SurfaceMesh& surface, const std::string& path, const std::vector<std::string>& legend,
                   const FaceFailure* failed) {
    DrawSurface(surface, path, legend, failed);
}
