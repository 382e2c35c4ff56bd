// The job's surface mesher: the faces meshed one by one, each on its own road first, the fit of
// its facets to the seeds as the fallback, and the boundary triangles of a surface mesh.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_DisplayFacets.h"
#include "pmj/impl/pmj_FaceWorkers.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_FreeFaceRoad.h"
#include "pmj/impl/pmj_KeptFaces.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "pmj/impl/pmj_QuadFace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "acm/impl/acm_Face.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Face.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_SizeLimit.h"
#include "btr/impl/btr_Mesh.h"

namespace {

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

// A face's facets of one kind (FacetsOf), made when first asked and kept while the face is on
// its roads; null when the kernel cannot facet the face so. The refiner copies the facets it
// starts from, so every road and fit that starts from them shares one faceting.
class FaceFacets {
public:
    FaceFacets(gml_FaceGI* face, double size, Facets how) : m_Face(face), m_Size(size), m_How(how) {}
    FaceFacets(const FaceFacets&) = delete;
    FaceFacets& operator=(const FaceFacets&) = delete;
    ~FaceFacets() {
        if (m_Mesh) cax_DisplayMesh_Delete(m_Mesh);
    }
    // The facets, and in planar whether the kernel's face is a plane.
    cax_DisplayMesh* Mesh(bool& planar) {
        if (!m_Made) m_Mesh = FacetsOf(m_Face, m_Size, m_Planar, m_How), m_Made = true;
        planar = m_Planar;
        return m_Mesh;
    }

private:
    gml_FaceGI* m_Face;
    double m_Size;
    Facets m_How;
    bool m_Made = false, m_Planar = false;
    cax_DisplayMesh* m_Mesh = nullptr;
};

// A face's facets of each kind its roads and fits start from, made when first asked and kept for
// every try of the face at one size (as quads, then as triangles, at the part's sag limit): they
// depend on the face and the size alone.
struct FaceStarts {
    FaceStarts(gml_FaceGI* face, double size)
        : coarse(face, size, Facets::kCoarse), fine(face, size, Facets::kFine), closed(face, size, Facets::kClosed) {}
    FaceFacets coarse, fine, closed;
};

// One face's mesh as the refiner (or the QMorph mesher, a refiner too) left it, with the mesh it
// started from and the way its elements turn against the facets'.
struct FaceResult {
    std::unique_ptr<btr_Mesh> start;
    std::unique_ptr<tri_MeshRefiner> refiner;
    tri_QMorphMesher* qmorph = nullptr;
    int turn = 1;
    bool complete = true;
    bool remeshed = false;  // from the fine triangulation, on the surface
    // The smallest angle before the needle mend moved nodes (degrees); negative when it did not.
    double unmendedAngle = -1.0;

    // Quad-dominant: the QMorph fronts turn the face's triangles into quads, and its smoother
    // cleans up (nothing for triangles). False, the reason in why, when the quads do not keep the
    // triangles' boundary or one is folded: the face is then meshed as triangles. So too on a
    // thin wall's face (thinWall: held to its wall's sag limit) when the quads keep fewer than
    // half the inside nodes that limit gave its triangles: a boundary of few sides closes into
    // as few quads, whose chords then cut into the wall (a cylinder face of four sides and 16
    // inside nodes became one quad, as it was without the limit).
    bool MakeQuads(std::string& why, bool thinWall) {
        if (!qmorph) return true;
        std::vector<std::array<int, 4>> elements;
        FaceElements(*refiner, nullptr, elements);
        const auto before = FreeSides(FaceNodes(*refiner), elements);
        // Each boundary loop has as many nodes as sides.
        const int rim = static_cast<int>(before.size()), inside = refiner->NumNodes() - rim;
        complete = qmorph->QMorph(true);
        qmorph->SmoothAndCleanup(true);
        if (!FaceElements(*refiner, qmorph, elements)) {
            why = "an element of the quad mesh has no corners";
            return false;
        }
        why = QuadFaceFault(FaceNodes(*refiner), elements, before);
        if (why.empty() && thinWall && 2 * (refiner->NumNodes() - rim) < inside)
            why = "the quads keep fewer than half the inside nodes of the thin wall's triangles";
        return why.empty();
    }
};

// The faces of a surface by how they were meshed, for its summary.
struct FaceLists {
    std::vector<int> partial, delaunay, fitted;
    std::vector<FaceRoadFailure> delaunayFailures;
    std::vector<std::pair<int, std::string>> triangles;  // quad-dominant faces meshed as triangles, with why
};

// A Delaunay-road face whose smallest angle is below this is meshed the fit's way too, and the
// better of the two kept. A plane is held to more: the fit's rounds of smoothing and swaps from
// its few coarse facets often end above the free mesh's angles next to a plane's boundary (37-41
// degrees against 29-35 on the shared parts' planes), and the part's smallest angle and its
// tetrahedra feel the worst face.
constexpr double kDelaunayGoodAngle = 20.0;
// The faces no road meshed after which the surface gives up.
constexpr int kMostFailedFaces = 10;
// The faces meshed in worker processes come to at least this many a worker: a worker's start
// (a copy of the job's process) costs more than a few small faces.
constexpr int kFewestFacesAWorker = 4;
constexpr double kDelaunayGoodPlaneAngle = 35.0;
// The nodes a fit standing in for a face's own mesh may always make.
constexpr int kFewestFitNodes = 2000;

// The faces meshed one by one. Triangles: each face's coarse facets (planes: as few as cover
// the face; curved faces: bounded by the sag of the curvature seeding) go to the triangle
// refiner, which puts the boundary nodes at the seeds and fills the inside to the element size
// (FitFaceToSeeds). Quad-dominant: the same on the QMorph mesher, whose fronts then turn the
// triangles into quads, triangles left where a quad does not fit, and whose smoother cleans up.
// Facets only: the display facets at the element size as they are.
class FaceSurfaceMesher : public SurfaceMesher {
public:
    enum Kind { kFacets, kTriangles, kQuadDominant };
    FaceSurfaceMesher(Kind kind, bool fitFirst, bool seamPieces)
        : m_Kind(kind), m_FitFirst(fitFirst), m_SeamPieces(seamPieces) {}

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

    // The faces named here go another way on the next Mesh: first the other road (the fit for a
    // face the boundary road meshed; the boundary road for a fitted face of the facet road),
    // then their own road at half the size inside, then at a quarter and an eighth (the seeds
    // stay). False when every face named has been through all of them already (or the display
    // facets are taken as they are).
    bool MeshAgain(const std::vector<int>& faces) override {
        if (m_Kind == kFacets) return false;
        bool any = false;
        m_Mending = true;
        for (int f : faces) {
            m_Kept.Forget(f);
            int& round = m_Again[f];
            if (round == 0) {
                const auto road = m_Free.find(f);
                // A face the fit took on the default road: the boundary road already failed it.
                const bool other = road != m_Free.end() && (road->second || m_FitFirst);
                round = other ? 1 : 2;
                any = true;
            } else if (round < kFinestRound) {
                ++round;
                any = true;
            }
        }
        return any;
    }

    void Reseeded(const std::vector<int>& faces) override {
        m_Mending = true;
        for (int f : faces) m_Kept.Forget(f);
    }

    SurfaceMesh Mesh(gml_GeometricModel& model, double elementSize) override {
        // Only a mend (MeshAgain, Reseeded) at the same size keeps the faces it does not name.
        const bool keep = m_Mending && elementSize == m_KeptSize && m_Kind != kFacets;
        if (!keep) m_Kept.Clear();
        m_Mending = false;
        m_KeptSize = elementSize;
        std::set<int> replayed;
        SurfaceMesh out;
        out.method = Name();
        out.smoothing = m_Kind == kFacets ? "none (the display facets are taken as they are)"
                        : m_Kind == kTriangles
                            ? "Delaunay diagonal swaps and smoothing of the nodes inside each face"
                            : "Delaunay swaps and smoothing of the triangles, then the QMorph smoother and "
                              "topological clean-up of the quads";
        SurfaceJoiner join(out);
        FaceLists lists;
        std::vector<int>&partial = lists.partial, &delaunay = lists.delaunay, &fitted = lists.fitted;
        std::vector<FaceRoadFailure>& delaunayFailures = lists.delaunayFailures;
        std::vector<std::pair<int, std::string>> failed;  // faces no road meshed, with the reasons
        const int faces = model.NumberOfFaces();
        // The display facets of all faces in one run, so that neighbouring faces share their edge
        // nodes; where that run fails, each face is faceted alone.
        std::vector<std::vector<std::pair<int, int>>> together;
        cax_DisplayMesh* all = m_Kind == kFacets ? FacetsOfModel(model, elementSize, together) : nullptr;
        const std::unique_ptr<cax_DisplayMesh, void (*)(cax_DisplayMesh*)> allOwned(all, [](cax_DisplayMesh* m) { cax_DisplayMesh_Delete(m); });
        // Every face's roads start from its coarse facets: the engine's meshes of them all made
        // ahead, on the kernel's facet threads.
        const PremeshedFacets ahead;
        if (m_Kind != kFacets) {
            std::vector<std::pair<gml_FaceGI*, double>> fresh;
            for (int f = 1; f <= faces; ++f)
                if (!keep || !m_Kept.Has(f)) fresh.push_back({model.GetFace(f), FaceSize(f, elementSize)});
            PremeshFacetsOf(fresh, Facets::kCoarse);
        }
        const WorkerRun byWorkers = m_Kind == kFacets ? WorkerRun() : FacesInWorkers(model, elementSize, keep);
        for (int f = 1; f <= faces; ++f) {
            cmdC_WIP::Get().Milestone(atr_String(m_Kind == kFacets ? "Faceting" : "Meshing"), atr_String("faces"), f,
                                      faces);
            cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
            gml_FaceGI* face = model.GetFace(f);
            FaceRoadNotes notes;
            if (keep && m_Kept.Replay(f, join, out, notes)) {
                if (notes.delaunay) delaunay.push_back(f);
                if (notes.fitted) fitted.push_back(f);
                if (notes.partial) partial.push_back(f);
                delaunayFailures.insert(delaunayFailures.end(), notes.refusals.begin(), notes.refusals.end());
                replayed.insert(f);
                continue;
            }
            const double size = FaceSize(f, elementSize);
            if (m_Kind == kFacets && all) {
                for (const auto& [first, end] : together[static_cast<std::size_t>(f - 1)]) join.AddFacets(f, *all, first, end);
                continue;
            }
            if (m_Kind == kFacets) {
                bool planar = false;
                cax_DisplayMesh* mesh = FacetsOf(face, size, planar, Facets::kDisplay);
                if (!mesh) throw JobError("face " + std::to_string(f) + " could not be faceted");
                join.AddFacets(f, *mesh);
                cax_DisplayMesh_Delete(mesh);
                continue;
            }
            std::string why;
            const bool done = byWorkers.results.size() > static_cast<std::size_t>(f) && byWorkers.results[static_cast<std::size_t>(f)]
                                  ? TakeFace(f, face, elementSize, *byWorkers.results[static_cast<std::size_t>(f)], join, out, lists, why)
                                  : MeshOwnFace(f, face, elementSize, join, lists, why);
            if (!done) failed.push_back({f, why});
            // A model that fails face after face (a broken import) is not tried to its end: each
            // failed face costs every road.
            if (static_cast<int>(failed.size()) >= kMostFailedFaces && f < faces) {
                failed.push_back({-1, "faces " + std::to_string(f + 1) + " to " + std::to_string(faces) + " were not tried"});
                break;
            }
        }
        if (m_Kind != kFacets) m_Kept.KeepMeshed(out, replayed, {partial, delaunay, fitted, delaunayFailures});
        // Every face the roads refused is named, the first one drawn.
        if (!failed.empty()) Fail(model, failed, elementSize, out);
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
        if (!lists.triangles.empty()) {
            // The faces by the reason their quads failed, in the order of their first face.
            std::vector<std::pair<std::string, std::vector<int>>> byReason;
            for (const auto& [f, why] : lists.triangles) {
                auto at = std::find_if(byReason.begin(), byReason.end(), [&](const auto& r) { return r.first == why; });
                if (at == byReason.end()) byReason.push_back({why, {f}});
                else at->second.push_back(f);
            }
            std::string list;
            for (const auto& [why, fs] : byReason) {
                std::string group;
                for (int f : fs) group += (group.empty() ? "" : ", ") + std::to_string(f);
                list += (list.empty() ? "" : ", ") + std::string(fs.size() > 1 ? "faces " : "face ") + group + " (" + why + ")";
            }
            out.method += "; as triangles, the quads failing there: " + list;
        }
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
    double m_Sag = kPartSeedSag;  // the face on its roads: its sag limit (a thin wall's or the part's)
    bool m_LooseSag = false;      // the face again at the part's sag limit, its wall's refused
    // The face's sides across thin walls' gaps (none at the part's sag limit, nor as quads).
    std::unique_ptr<tri_SizeLimit> m_Limit;
    bool m_FitFirst;  // the facets' fit alone, without the face's own road
    bool m_SeamPieces;  // the Delaunay road: faces closed round their surface split along seams
    std::map<int, bool> m_Free;  // by face: the boundary road meshed it last (else the fit)
    // By face: 1 the other road next, 2 and on its own at the size halved round - 1 times.
    std::map<int, int> m_Again;
    static constexpr int kFinestRound = 4;
    // The size a face is meshed at: the element size, halved on the later rounds of a mend.
    double FaceSize(int f, double elementSize) const {
        const auto again = m_Again.find(f);
        const int round = again == m_Again.end() ? 0 : again->second;
        return round >= 2 ? std::ldexp(elementSize, 1 - round) : elementSize;
    }
    KeptFaces m_Kept;          // the faces' meshes of the last surface, for a mend
    bool m_Mending = false;    // MeshAgain or Reseeded since the last surface
    double m_KeptSize = 0.0;   // the element size of the faces kept


    // The face named by its number, its surface type and a point on it (a corner of its display
    // facets), with the reason; the corners of its facets in `corners`.
    static std::string Describe(int f, gml_FaceGI& face, double size, const std::string& why, std::vector<float>& corners) {
        bool planar = false;
        corners.clear();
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
        return "face " + std::to_string(f) + " (" + SurfaceName(face) + where + "): " + why;
    }

    // Ends the surface with every face no road meshed, each with its surface type and reasons,
    // the first one's facets kept for the picture with the faces meshed.
    [[noreturn]] static void Fail(gml_GeometricModel& model, const std::vector<std::pair<int, std::string>>& failed,
                                  double size, const SurfaceMesh& done) {
        std::vector<float> first, corners;
        std::vector<FaceRoadFailure> records;
        std::string text = Describe(failed.front().first, *model.GetFace(failed.front().first), size, failed.front().second, first);
        for (const auto& [f, why] : failed)
            if (f >= 0) records.push_back({f, SurfaceName(*model.GetFace(f)), why});
        const auto more = std::count_if(failed.begin() + 1, failed.end(), [](const auto& x) { return x.first >= 0; });
        if (more > 0) text += "; " + std::to_string(more) + " more face" + (more > 1 ? "s" : "") + " could not be meshed:";
        if (failed.size() > 1) {
            for (std::size_t i = 1; i < failed.size(); ++i)
                text += (i > 1 ? "; " : " ") + (failed[i].first < 0 ? failed[i].second
                                                : Describe(failed[i].first, *model.GetFace(failed[i].first), size,
                                                           failed[i].second, corners));
        }
        throw FaceFailure(text, std::move(records), done, std::move(first));
    }

    // The faces not kept, each on its roads (MeshOwnFace) in worker processes on the kernel's facet
    // threads' count, when there are enough of them: by face, what a worker made of it. The loop
    // of Mesh then takes each face's result in the face's order, as it would have made it, and
    // meshes a face no worker sent back itself.
    WorkerRun FacesInWorkers(gml_GeometricModel& model, double elementSize, bool keep) {
        const int faces = model.NumberOfFaces();
        std::vector<int> list;
        for (int f = 1; f <= faces; ++f)
            if (!keep || !m_Kept.Has(f)) list.push_back(f);
        const int workers = std::min(cax_FacetThreads(), static_cast<int>(list.size()) / kFewestFacesAWorker);
        if (workers < 2) return WorkerRun();
        auto work = [&](int i) {
            const int f = list[static_cast<std::size_t>(i)];
            SurfaceMesh own;
            SurfaceJoiner join(own);
            FaceLists lists;
            std::string why;
            const int retried = m_Retried;
            const bool done = MeshOwnFace(f, model.GetFace(f), elementSize, join, lists, why);
            WorkerBytes b;
            b.Int(done);
            b.Text(why);
            b.Int(m_Retried - retried);
            const auto road = m_Free.find(f);
            b.Int(road == m_Free.end() ? -1 : road->second);
            b.Array(lists.partial), b.Array(lists.delaunay), b.Array(lists.fitted);
            b.Int(static_cast<std::int64_t>(lists.delaunayFailures.size()));
            for (const FaceRoadFailure& r : lists.delaunayFailures) b.Int(r.face), b.Text(r.surface), b.Text(r.reason);
            b.Int(static_cast<std::int64_t>(lists.triangles.size()));
            for (const auto& [face, reason] : lists.triangles) b.Int(face), b.Text(reason);
            b.Array(own.xyz), b.Array(own.triangles), b.Array(own.quads);
            return WorkerOutcome{std::move(b.bytes), !done};
        };
        const int count = static_cast<int>(list.size());
        WorkerRun run = RunInWorkers(
            workers, count, work, kMostFailedFaces,
            [&](int done) { cmdC_WIP::Get().Milestone(atr_String("Meshing"), atr_String("faces"), done, count); },
            [] { return cmdC_WIP::Get().Interrupted(); });
        if (run.interrupted) cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
        WorkerRun byFace;
        byFace.workers = run.workers;
        byFace.results.resize(static_cast<std::size_t>(faces) + 1);
        for (std::size_t i = 0; i < list.size(); ++i) byFace.results[static_cast<std::size_t>(list[i])] = std::move(run.results[i]);
        return byFace;
    }

    // What a worker made of face f (FacesInWorkers) into the surface and the lists, as MeshOwnFace
    // would have put it there. A result that cannot be read has the face meshed here.
    bool TakeFace(int f, gml_FaceGI* face, double elementSize, const std::string& bytes, SurfaceJoiner& join,
                  SurfaceMesh& out, FaceLists& lists, std::string& why) {
        WorkerReader r(bytes);
        const bool done = r.Int() != 0;
        std::string reason = r.Text();
        const int retried = static_cast<int>(r.Int());
        const int road = static_cast<int>(r.Int());
        const std::vector<int> partial = r.Array<int>(), delaunay = r.Array<int>(), fitted = r.Array<int>();
        std::vector<FaceRoadFailure> refusals(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(r.Int(), 1 << 20))));
        for (FaceRoadFailure& x : refusals) {
            x.face = static_cast<int>(r.Int());
            x.surface = r.Text();
            x.reason = r.Text();
        }
        std::vector<std::pair<int, std::string>> triangles(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(r.Int(), 1 << 20))));
        for (auto& [face, text] : triangles) face = static_cast<int>(r.Int()), text = r.Text();
        const std::vector<float> xyz = r.Array<float>();
        const std::vector<int> tris = r.Array<int>(), quads = r.Array<int>();
        const int nodes = static_cast<int>(xyz.size() / 3);
        const bool inside = std::all_of(tris.begin(), tris.end(), [&](int n) { return n >= 0 && n < nodes; }) &&
                            std::all_of(quads.begin(), quads.end(), [&](int n) { return n >= 0 && n < nodes; });
        if (!r.Ok() || !inside || xyz.size() % 3 || tris.size() % 3 || quads.size() % 4)
            return MeshOwnFace(f, face, elementSize, join, lists, why);
        m_Retried += retried;
        if (road >= 0) m_Free[f] = road == 1;
        lists.partial.insert(lists.partial.end(), partial.begin(), partial.end());
        lists.delaunay.insert(lists.delaunay.end(), delaunay.begin(), delaunay.end());
        lists.fitted.insert(lists.fitted.end(), fitted.begin(), fitted.end());
        lists.delaunayFailures.insert(lists.delaunayFailures.end(), refusals.begin(), refusals.end());
        lists.triangles.insert(lists.triangles.end(), triangles.begin(), triangles.end());
        KeptFaces::Join(f, xyz, tris, quads, join, out);
        why = std::move(reason);
        return done;
    }

    // Face f on its roads (the retries as triangles and at the part's sag limit among them): true
    // when its mesh went into the joiner, else the reasons in why.
    bool MeshOwnFace(int f, gml_FaceGI* face, double elementSize, SurfaceJoiner& join, FaceLists& lists, std::string& why) {
        std::vector<int>&partial = lists.partial, &delaunay = lists.delaunay, &fitted = lists.fitted;
        std::vector<FaceRoadFailure>& delaunayFailures = lists.delaunayFailures;
        const auto again = m_Again.find(f);
        const int round = again == m_Again.end() ? 0 : again->second;
        const double size = FaceSize(f, elementSize);
        const auto road = m_Free.find(f);
        const bool fitFirst = round == 1 && road != m_Free.end() ? road->second : m_FitFirst;
        // The face's own road first: its free mesh from the boundary in its parameter plane
        // (with --fit, skipped). The fit of its facets is the fallback where that road fails,
        // turns triangles over or comes out worse: from coarse facets, thinned; a face that
        // fails so (triangles cutting across a face that closes round on itself) is meshed
        // again from fine facets, thinned, and at last from fine facets filled before their
        // edge nodes go.
        const std::array<std::size_t, 4> sizes = {partial.size(), delaunay.size(), fitted.size(), delaunayFailures.size()};
        // A thin slab's face goes as triangles graded to its thickness, and so does a face on
        // the edges it graded: the quads keep their face's own sizes, and beside graded edges
        // came out flat across the slab, or with triangles of no angle in their corners.
        const bool quads = FaceQuads(f, m_Kind == kQuadDominant && !OnGradedEdges(f) && !BoundsSlab(f));
        // A face the QMorph mesher cannot do (it fails, leaves the boundary or folds a quad)
        // is meshed as triangles rather than failing the part; it is listed as the
        // triangles' roads meshed it. A thin wall's face no road meshes at its wall's sag
        // limit (the finer sizes leave a road no room: a torus's triangles cut across its
        // face) goes again at the part's own limit, as before, rather than not at all; so
        // does a face across a wall's gap that no road meshes at the sides the wall bounds.
        FaceStarts starts(face, size);
        auto retry = [&](bool asQuads, const char* how) {
            partial.resize(sizes[0]), delaunay.resize(sizes[1]), fitted.resize(sizes[2]);
            delaunayFailures.resize(sizes[3]);
            std::string reason;
            const bool meshed = MeshFace(f, face, size, fitFirst, asQuads, starts, join, lists, reason);
            if (meshed && quads && !asQuads) lists.triangles.push_back({f, why});
            if (!meshed) why += std::string("; ") + how + reason;
            return meshed;
        };
        bool done = MeshFace(f, face, size, fitFirst, quads, starts, join, lists, why);
        const bool thin = WallSag(f, kPartSeedSag) < kPartSeedSag || WallGapPoints(f);
        if (!done && quads) done = retry(false, "as triangles: ");
        if (!done && thin) {
            m_LooseSag = true;
            if (quads) done = retry(true, "at the part's sag limit: ");
            if (!done) done = retry(false, quads ? "as triangles at the part's sag limit: " : "at the part's sag limit: ");
            m_LooseSag = false;
        }
        return done;
    }

    // kOutdone: a fit left unrefined, as it could not beat the mesh it stands against.
    enum State { kFailed, kPartial, kDone, kOutdone };

    // One face on the roads of the mesher (triangles only when `quads` is false): true when its
    // mesh went into the joiner, else the reasons in why.
    bool MeshFace(int f, gml_FaceGI* face, double size, bool fitFirst, bool quads, FaceStarts& starts,
                  SurfaceJoiner& join, FaceLists& lists, std::string& why) {
        m_Quads = quads;
        std::vector<int>&partial = lists.partial, &delaunay = lists.delaunay, &fitted = lists.fitted;
        std::vector<FaceRoadFailure>& delaunayFailures = lists.delaunayFailures;
        std::string freeWhy;
        FaceResult byDelaunay;
        FaceQuality delaunayQuality;
        // The nodes of the face's own mesh where it is a thin slab's, graded to its thickness.
        int graded = 0;
        // The face's coarse facets, made once for both roads (and every try of the face): the
        // face's own road turns its triangles by them, and the fit starts from them.
        FaceFacets& coarse = starts.coarse;
        m_Sag = m_LooseSag ? kPartSeedSag : WallSag(f, kPartSeedSag);
        // A face meshed quad-dominant keeps its own sizes: the QMorph mesher pairs the graded
        // triangles into quads whose tetrahedra came out worse than the ungraded ones.
        const std::vector<WallPoint>* gap = m_LooseSag || quads ? nullptr : WallGapPoints(f);
        m_Limit = gap ? std::make_unique<tri_SizeLimit>(GapLimit(*gap, size)) : nullptr;
        const double good = face->Type() == 1 ? kDelaunayGoodPlaneAngle : kDelaunayGoodAngle;
        if (!fitFirst) {
            State state = MeshByDelaunay(f, face, size, coarse, byDelaunay, freeWhy);
            if (state != kFailed) {
                delaunayQuality = JudgeFace(*byDelaunay.refiner);
                // The fit is weighed against the face's own mesh as its road made it: the needle
                // mend betters the mesh the face keeps, but moves no face off the fit (on a crank
                // arm a mended plane beat its fit by a degree, and its tetrahedra were the
                // poorer for it).
                if (byDelaunay.unmendedAngle >= 0.0)
                    delaunayQuality.smallestAngle = std::min(delaunayQuality.smallestAngle, byDelaunay.unmendedAngle);
                // The swaps to Delaunay on the surface can join a needle's folded pair across it
                // (at a cusp of a body of revolution, where the needle's triangles are as thin as
                // it is) and turn them over: the free mesh as it came, unswapped, then stands
                // when none of its triangles is turned.
                if (delaunayQuality.turnedOver > 0) {
                    FaceResult unswapped;
                    std::string unswappedWhy;
                    const State again = MeshByDelaunay(f, face, size, coarse, unswapped, unswappedWhy, false);
                    if (again != kFailed) {
                        const FaceQuality quality = JudgeFace(*unswapped.refiner);
                        if (quality.turnedOver == 0) {
                            byDelaunay = std::move(unswapped);
                            delaunayQuality = quality;
                            state = again;
                        }
                    }
                }
                // A face remeshed on its surface always meets the fit, the better kept: on
                // the shared parts the fit's faces give the better tetrahedra at like angles.
                // Not a virtual face of several faces: the fit sizes its facets by one surface's
                // bend at most, so its triangles chord across the bends between the faces (a
                // round merged into its neighbours loses its volume), and smallest angles
                // cannot tell that.
                // A thin slab's face graded to its thickness meets the fit too (below), but
                // keeps its own mesh over a fit of fewer nodes: the fit, at the size, has the
                // larger angles and the flat tetrahedra the grading is there to spare.
                graded = m_Limit && BoundsSlab(f) && !byDelaunay.remeshed ? byDelaunay.refiner->NumNodes() : 0;
                const bool kept = face->IsMultiFace() || (delaunayQuality.smallestAngle >= good && !byDelaunay.remeshed);
                if (delaunayQuality.turnedOver == 0 && kept) {
                    if (state == kPartial) partial.push_back(f);
                    m_Free[f] = true;
                    Emit(f, byDelaunay, join);
                    delaunay.push_back(f);
                    return true;
                }
                if (delaunayQuality.turnedOver > 0) {
                    byDelaunay = FaceResult();
                    freeWhy = std::to_string(delaunayQuality.turnedOver) + " triangle" +
                              (delaunayQuality.turnedOver > 1 ? "s" : "") + " turned over";
                }
            } else {
                byDelaunay = FaceResult();
            }
            if (!byDelaunay.refiner) delaunayFailures.push_back({f, SurfaceName(*face), freeWhy});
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
        // A fit that stands in for the face's own mesh replaces it only when better: one that
        // grows past four times its nodes is not, and stops there.
        // The estimate's bound (FitMostNodes) is the face's, the same for every attempt. It is
        // never below kFitFewestMostNodes: a bound by the own mesh no higher is the one that
        // holds, without the face's area measured for the estimate (the most faces' case).
        const int byOwn = byDelaunay.refiner ? std::max(kFewestFitNodes, 4 * byDelaunay.refiner->NumNodes()) : 0;
        m_FitMostNodes = !byDelaunay.refiner          ? FitMostNodes(*face, size)
                         : byOwn <= kFitFewestMostNodes ? byOwn
                                                        : std::min(FitMostNodes(*face, size), byOwn);
        // The fine facets serve both attempts from them, plain and filled first.
        FaceFacets &fine = starts.fine, &closed = starts.closed;
        for (const auto& [how, fillFirst] : attempts) {
            bool planar = false;
            FaceFacets& facets = how == Facets::kCoarse ? coarse : how == Facets::kFine ? fine : closed;
            cax_DisplayMesh* mesh = facets.Mesh(planar);
            // A face the kernel cannot facet so (a piece of a face split along its seam at
            // times) has no fit that way: its own road's mesh, or the next faceting, stands.
            if (!mesh) {
                why = "the face could not be faceted";
                continue;
            }
            // Past the first attempt, a fit that cannot beat the best mesh so far by smallest
            // angle changes nothing and is not refined (a plane's corners bound every
            // triangulation of it): neither the face's own mesh nor the fit kept so far can then
            // lose to it. Not once the best is good (a fit at a good angle ends the attempts,
            // whatever the own mesh), nor quad-dominant (its fit is judged after the quads).
            // The first attempt always runs: its failures are counted.
            // Fine facets the same as the coarse ones the first attempt fitted make that fit
            // again, the same mesh or the same failure, which cannot replace it (a later fit
            // replaces an earlier one only when better): it is not made twice.
            if (how == Facets::kFine && !fillFirst && first == Facets::kCoarse) {
                bool plane = false;
                const cax_DisplayMesh* start = coarse.Mesh(plane);
                if (start && SameFacets(*mesh, *start)) continue;
            }
            const double best = done ? std::max(fitAngle, delaunayQuality.smallestAngle) : delaunayQuality.smallestAngle;
            const double outdo = byDelaunay.refiner && !m_Quads && how != first && best < good ? best : -1.0;
            FaceResult attempt;
            const State end = Refine(face, *mesh, planar, size, fillFirst, attempt, why, outdo);
            if (end == kOutdone) continue;
            const bool ok = end != kFailed;
            if (ok) {
                const double angle = byDelaunay.refiner ? SmallestAngle(*attempt.refiner) : 0.0;
                if (!done || angle > fitAngle) {
                    fit = std::move(attempt);
                    fitAngle = angle;
                }
                done = true;
                if (!byDelaunay.refiner || fitAngle >= good) break;
            }
            // A large plane its own road meshed keeps that mesh unless the fit from its coarse
            // facets beats it: the fine facets' fit of a plane of many holes grows faster than
            // their number (over a minute on a row of a hundred and sixty pins) for a degree or
            // two. Smaller planes still try it (their tetrahedra on a terminal block's walls are
            // the better for it).
            if (byDelaunay.refiner && face->Type() == 1 && how == first &&
                byDelaunay.refiner->NumNodes() > kFewestFitNodes)
                break;
            if (how == first && !ok) ++m_Retried;
        }
        if (byDelaunay.refiner) {
            // The free mesh of the face came out with a small angle: the fit replaces it only
            // when better, so that no face is worse than the fit would make it.
            // Nor a slab's graded mesh by a fit coarser than it (on a display's glass, whose
            // faces a step beside them had made finer than the slab asks, the fit has the
            // more nodes and the larger angles).
            if (!done || fitAngle <= delaunayQuality.smallestAngle || fit.refiner->NumNodes() < graded) {
                m_Free[f] = true;
                Emit(f, byDelaunay, join);
                delaunay.push_back(f);
                return true;
            }
            char text[96];
            std::snprintf(text, sizeof text, "smallest angle %.1f deg, the fit's %.1f", delaunayQuality.smallestAngle,
                          fitAngle);
            delaunayFailures.push_back({f, SurfaceName(*face), text});
        }
        if (!m_FitFirst) fitted.push_back(f);
        if (done && !fit.complete) partial.push_back(f);
        if (done) m_Free[f] = false;
        // The fit kept, its needles round inner nodes go as the own road's do; only now, so
        // that the fit meets the own mesh as each was made (a fit bettered by half a degree took
        // a terminal block's face from its own mesh, with half as many poor tetrahedra again).
        if (done && !m_Quads && fit.refiner && SmallestAngle(*fit.refiner) < kSharpAngle &&
            fit.refiner->MendNeedles(kSharpAngle) > 0)
            fit.refiner->MakeAllNodesOptimal(tri_DELAUNAY);
        if (done) Emit(f, fit, join);
        // Both roads refused the face: it ends the surface with both reasons.
        if (!done && !fitFirst) why = "from the boundary: " + freeWhy + "; from the facets: " + why;
        return done;
    }

    // A face from its boundary (free_face_road.h): the free face mesher's triangles in the
    // face's parameter plane, then for quad-dominant meshes the QMorph mesher on them; kFailed
    // (the reason in why) when the road cannot mesh the face, which then goes the facets' way.
    State MeshByDelaunay(int f, gml_FaceGI* face, double size, FaceFacets& coarse, FaceResult& out, std::string& why,
                         bool swaps = true) const {
        (void)f;
        out = FaceResult();
        bool planar = face->Type() == 1;
        // The facets' middles and their normals turned as the fit's elements turn (FacetTurn):
        // the way the face's elements must turn. A face the kernel cannot facet takes the
        // face's own normals at its triangles instead (below).
        std::vector<double> at, normals;
        if (const cax_DisplayMesh* facets = coarse.Mesh(planar)) {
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
        }
        FreeFaceMesh free;
        // On the Delaunay road the thin pieces of faces split along their seams are strips whose
        // fine road's long thin triangles spoil the tetrahedra inside them: the front is tried on
        // any the fine road leaves below the road's good angle. Elsewhere only below 5 degrees:
        // there the fine road's few faces keep their meshes, which gave the better tetrahedra.
        const double frontBelow = m_SeamPieces ? kDelaunayGoodAngle : 5.0;
        if (!MeshFreeFace(*face, size, m_Sag, free, why, SmallestSize(), m_Limit.get(), frontBelow)) return kFailed;
        const bool remeshed = free.remeshed;
        NewRefiner(out);
        out.start = std::move(free.mesh);
        out.remeshed = remeshed;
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
            // The free mesher's parameters of the node, so that its normals and feet on the
            // face are read without a search over the whole surface.
            if (i < free.params.size())
                r.KnowParameters(n, free.params[i][0], free.params[i][1], i < free.boundary.size() && !free.boundary[i]);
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
            for (int round = 0; swaps && round < 3; ++round)
                if (r.MakeAllNodesOptimal(tri_DELAUNAY) == 0) break;
            // A needle the swaps cannot take (an inner node left on the line of a boundary
            // side) goes by moving its node, and the swaps then take what the moves leave. Not
            // before the QMorph mesher: it pairs the triangles as they came, and the moved
            // nodes' pairs gave quads of sharper halves on the shared parts.
            if (swaps && !m_Quads) {
                const double unmended = SmallestAngle(r);
                if (unmended < kSharpAngle && r.MendNeedles(kSharpAngle) > 0) {
                    r.MakeAllNodesOptimal(tri_DELAUNAY);
                    out.unmendedAngle = unmended;
                }
            }
            // On the Delaunay road, a swap on a narrow piece of a face split along its seam (a
            // half cylinder of two elements round) can join its two sides by a chord through the
            // part, which the piece on the other side then uses too: the free mesh is kept as it
            // came, unswapped. (On the other roads no face is such a piece; keeping their swapped
            // meshes keeps their surfaces as they were.)
            if (swaps && m_SeamPieces && StrayElements(r) > 0) {
                out = FaceResult();
                return MeshByDelaunay(f, face, size, coarse, out, why, false);
            }
            if (!out.MakeQuads(why, m_Sag < kPartSeedSag)) {
                out = FaceResult();
                return kFailed;
            }
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_Exception& e) {
            why = std::string(out.qmorph ? "the QMorph mesher" : "the triangle refiner") + " failed on the face's free mesh" + (Text(e).empty() ? std::string() : ": " + Text(e));
            out = FaceResult();
            return kFailed;
        }
        // The triangles all turn one way: the facets' normals' way, by majority.
        if (at.empty()) FaceNormalsAt(*face, r, at, normals);
        if (at.empty()) {
            why = "the face could not be faceted and has no normal at its triangles";
            out = FaceResult();
            return kFailed;
        }
        out.turn = TurnAgainst(r, at, normals);
        return out.complete ? kDone : kPartial;
    }

    // The face's normals (turned outward with the face's sense, as the facets' are) at the
    // middles of up to a few hundred of the mesh's triangles, where the face has one.
    static void FaceNormalsAt(const gml_FaceGI& face, tri_MeshRefiner& r, std::vector<double>& at,
                              std::vector<double>& normals) {
        const int every = std::max(1, (r.LastElement() + 1) / 256);
        for (int e = 0; e <= r.LastElement(); e += every) {
            if (!r.Element(e)) continue;
            const gsl_Point &a = r.NodeCoord(r.ElemNode(e, 0)), &b = r.NodeCoord(r.ElemNode(e, 1)),
                            &c = r.NodeCoord(r.ElemNode(e, 2));
            const gsl_Point m((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
            gsl_Vector n;
            if (!face.EvaluateNormal(n, m)) continue;
            at.insert(at.end(), {m.X(), m.Y(), m.Z()});
            normals.insert(normals.end(), {n.StoredX(), n.StoredY(), n.StoredZ()});
        }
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
    int m_FitMostNodes = 0;  // the most nodes the fit of the face in hand may make
    bool m_Quads = false;  // the face in hand meshed quad-dominant

    // The refiner of the face's result: the QMorph mesher (a refiner too) for quad-dominant meshes.
    void NewRefiner(FaceResult& out) const {
        if (m_Quads) {
            auto q = std::make_unique<tri_QMorphMesher>();
            out.qmorph = q.get();
            out.refiner = std::move(q);
        } else {
            out.refiner = std::make_unique<tri_MeshRefiner>();
        }
        out.refiner->SetSmallestSize(SmallestSize());
    }

    // Meshes the face from its facets (its elements turned the facets' way) into `out`: kPartial
    // when QMorph gave up before the end (what it made stays), kFailed (the reason in why) when
    // the refiner could not fit the start to the seeds, kOutdone when the fit could not come out
    // above `outdo` by smallest angle (FitFaceToSeeds). An interrupt goes on.
    // A fit that left a chain's end off its vertex (FitFaceToSeeds) is made again with the
    // chains ending at the nodes nearest their vertices, and that one stands where it succeeds.
    State Refine(gml_FaceGI* face, const cax_DisplayMesh& facets, bool planar, double size, bool fillFirst,
                 FaceResult& out, std::string& why, double outdo) const {
        bool endOff = false;
        const State first = RefineFrom(face, facets, planar, size, fillFirst, out, why, outdo, false, &endOff);
        if (!endOff || first == kOutdone) return first;
        FaceResult again;
        std::string whyAgain;
        const State second = RefineFrom(face, facets, planar, size, fillFirst, again, whyAgain, outdo, true, nullptr);
        if (second != kDone && second != kPartial) return first;
        out = std::move(again);
        why = whyAgain;
        return second;
    }

    State RefineFrom(gml_FaceGI* face, const cax_DisplayMesh& facets, bool planar, double size, bool fillFirst,
                     FaceResult& out, std::string& why, double outdo, bool nearestEnds, bool* endOff) const {
        out = FaceResult();
        out.turn = FacetTurn(facets);
        NewRefiner(out);
        out.start = std::make_unique<btr_Mesh>(&facets);
        if (!out.refiner->Initialize(out.start.get(), planar, face)) {
            why = "the triangle refiner could not start on its facets";
            out = FaceResult();
            return kFailed;
        }
        try {
            const FitEnd end = FitFaceToSeeds(*out.refiner, *face, size, m_Sag, fillFirst, why, m_FitMostNodes, outdo,
                                              SmallestSize(), nearestEnds, endOff);
            if (end != FitEnd::kFitted) {
                out = FaceResult();
                return end == FitEnd::kOutdone ? kOutdone : kFailed;
            }
            if (!out.MakeQuads(why, m_Sag < kPartSeedSag)) {
                out = FaceResult();
                return kFailed;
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
        std::vector<std::array<int, 4>> elements;
        if (!FaceElements(*refiner, qmorph, elements)) throw JobError(name + "an element of the quad mesh has no corners");
        for (const std::array<int, 4>& corners : elements) {
            const int count = corners[3] < 0 ? 3 : 4;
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
                                               fitFirst, delaunay);
}

double SurfaceMesh::Diagonal() const {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (std::size_t n = 0; 3 * n + 2 < xyz.size(); ++n)
        for (int k = 0; k < 3; ++k) {
            const float x = xyz[3 * n + k];
            lo[k] = n == 0 ? x : std::min(lo[k], x);
            hi[k] = n == 0 ? x : std::max(hi[k], x);
        }
    return std::sqrt(double(hi[0] - lo[0]) * (hi[0] - lo[0]) + double(hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     double(hi[2] - lo[2]) * (hi[2] - lo[2]));
}

std::vector<int> SurfaceMesh::BoundaryTriangles(std::vector<int>* faceOf) const {
    std::vector<int> out(triangles);
    if (faceOf) *faceOf = faceOfTriangle;
    const std::vector<char> along02 = QuadSplits(xyz, triangles, faceOfTriangle, quads, faceOfQuad);
    for (int q = 0; q < Quads(); ++q) {
        const int* v = &quads[4 * static_cast<std::size_t>(q)];
        if (along02[static_cast<std::size_t>(q)])
            out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        else
            out.insert(out.end(), {v[1], v[2], v[3], v[1], v[3], v[0]});
        if (faceOf) faceOf->insert(faceOf->end(), {faceOfQuad[q], faceOfQuad[q]});
    }
    return out;
}
