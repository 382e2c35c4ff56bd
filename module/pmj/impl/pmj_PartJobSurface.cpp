// The job's surface mesher (pmj_FaceSurfaceMesher.h): MakeSurfaceMesher, the Mesh loop over the
// faces, the faces meshed in worker processes, the failed faces named, and the boundary triangles
// of a surface mesh.
#include "pmj/impl/pmj_FaceSurfaceMesher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_QuadFace.h"

namespace {

// The faces no road meshed after which the surface gives up.
constexpr int kMostFailedFaces = 10;
// The faces meshed in worker processes come to at least this many a worker: a worker's start
// (a copy of the job's process) costs more than a few small faces.
constexpr int kFewestFacesAWorker = 4;

// The kernel's facetings leave the shapes as they found them while the faces are meshed: each
// face's facets (coarse, fine, again in a mend) come from what the display faceting left alone,
// whichever faces were faceted before it and in whichever process, so that the mesh is the same
// with one worker or many. The setting before goes back after.
class FacetingsLeaveNoMeshes {
public:
    // The old setting is read before it is overwritten, and the constructor does both, so
    // facetings are held back from the moment the object exists until its scope ends.
    FacetingsLeaveNoMeshes() : m_Before(cax_FacetKeepMeshes()) { cax_SetFacetKeepMeshes(0); }
    // A copy would put the setting back when it went out of scope, while the original still relied
    // on it being off.
    FacetingsLeaveNoMeshes(const FacetingsLeaveNoMeshes&) = delete;
    FacetingsLeaveNoMeshes& operator=(const FacetingsLeaveNoMeshes&) = delete;
    // As a destructor this also runs when Mesh leaves by an exception, such as the one Fail throws
    // or an interrupt.
    ~FacetingsLeaveNoMeshes() { cax_SetFacetKeepMeshes(m_Before); }

private:
    int m_Before;
};

}  // namespace

std::string FaceSurfaceMesher::Name() const {
    switch (m_Kind) {
        case kFacets: return "display facets of the faces (not sized to the seeds)";
        case kTriangles:
            return "free triangles at the element size, boundary nodes at the edge seeds (triangle refiner)";
        case kQuadDominant:
            return "quad-dominant at the element size, boundary nodes at the edge seeds (QMorph mesher)";
    }
    return "";
}

// Each call moves a named face one step along its rounds in m_Again, where 0 means never mended.
// The result is true when at least one face got a round it had not had; false tells the caller
// that another Mesh would have nothing new to try. Display facets have no roads, so they refuse at
// once.
bool FaceSurfaceMesher::MeshAgain(const std::vector<int>& faces) {
    if (m_Kind == kFacets) return false;
    bool any = false;
    m_Mending = true;
    for (int f : faces) {
        // Without this the next Mesh would replay the old mesh of the face instead of making a new
        // one.
        m_Kept.Forget(f);
        int& round = m_Again[f];
        if (round == 0) {
            // m_Free has an entry only for a face whose road was recorded. Where the other road is
            // still worth trying the face gets round 1 and reaches 2 on a later call; otherwise it
            // skips 1 and starts at 2.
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

// Unlike MeshAgain this leaves the rounds in m_Again as they are: the named faces are meshed anew
// because their seeds changed, not because a road has to be given up.
void FaceSurfaceMesher::Reseeded(const std::vector<int>& faces) {
    m_Mending = true;
    for (int f : faces) m_Kept.Forget(f);
}

// Each face comes from one of three sources, tried in order: the mesh kept from the call before,
// the result of a worker process, or meshing here. All go through one SurfaceJoiner into the same
// output, in face order, whichever process made them. Display facets take a shorter way through
// the same loop. A face that fails does not stop the loop at once; Fail throws for all of them
// after it.
SurfaceMesh FaceSurfaceMesher::Mesh(gml_GeometricModel& model, double elementSize) {
    // Only a mend (MeshAgain, Reseeded) at the same size keeps the faces it does not name.
    const FacetingsLeaveNoMeshes leaveNone;
    // The mend flag serves one call only: it is read here and cleared below, so a plain Mesh call
    // that follows starts from nothing. A changed element size also drops everything kept, since
    // those faces were meshed for the old size.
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
    // A face number of -1 marks a line of text about faces that were not tried, not a face.
    std::vector<std::pair<int, std::string>> failed;  // faces no road meshed, with the reasons
    const int faces = model.NumberOfFaces();
    // The display facets of all faces in one run, so that neighbouring faces share their edge
    // nodes; where that run fails, each face is faceted alone.
    std::vector<std::vector<std::pair<int, int>>> together;
    cax_DisplayMesh* all = m_Kind == kFacets ? FacetsOfModel(model, elementSize, together) : nullptr;
    // The owner frees the shared facets on every way out of the function, including a throw from
    // the loop. A null pointer, for the sized kinds or a failed run, is not passed to the deleter.
    const std::unique_ptr<cax_DisplayMesh, void (*)(cax_DisplayMesh*)> allOwned(all, [](cax_DisplayMesh* m) { cax_DisplayMesh_Delete(m); });
    // Every face's roads start from its coarse facets: the engine's meshes of them all made
    // ahead, on the kernel's facet threads.
    const PremeshedFacets ahead;
    if (m_Kind != kFacets) {
        std::vector<std::pair<gml_FaceGI*, double>> fresh;
        for (int f = 1; f <= faces; ++f)
            if (!keep || !m_Kept.Has(f)) fresh.push_back({model.GetFace(f), FaceSize(f, elementSize)});
        // This comes before FacesInWorkers because the workers are copies of this process and so
        // start with the facets already made. Faces that will be replayed are left out, as they
        // need none.
        PremeshFacetsOf(fresh, Facets::kCoarse);
    }
    const WorkerRun byWorkers = m_Kind == kFacets ? WorkerRun() : FacesInWorkers(model, elementSize, keep);
    for (int f = 1; f <= faces; ++f) {
        cmdC_WIP::Get().Milestone(atr_String(m_Kind == kFacets ? "Faceting" : "Meshing"), atr_String("faces"), f,
                                  faces);
        cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
        gml_FaceGI* face = model.GetFace(f);
        FaceRoadNotes notes;
        // A replayed face runs no road, so its notes are entered in the lists again; otherwise the
        // report at the end would speak only of the faces meshed in this call.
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
            // Faces count from 1 and the vector from 0. One face may own several ranges of
            // elements in the shared facets, and each is joined under the same face number.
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
        // The results are indexed by face number, with slot 0 unused. An empty run fails the size
        // test and an empty slot the second one; in both cases the face is meshed here, so a face
        // the workers did not deliver is not lost.
        const bool done = byWorkers.results.size() > static_cast<std::size_t>(f) && byWorkers.results[static_cast<std::size_t>(f)]
                              ? TakeFace(f, face, elementSize, *byWorkers.results[static_cast<std::size_t>(f)], join, out, lists, why)
                              : MeshOwnFace(f, face, elementSize, join, lists, why);
        if (!done) failed.push_back({f, why});
        // A model that fails face after face (a broken import) is not tried to its end: each
        // failed face costs every road.
        if (static_cast<int>(failed.size()) >= kMostFailedFaces && f < faces) {
            // With the tenth failure on face 12 of 40 the text reads "faces 13 to 40 were not
            // tried". After the last face there is nothing to add, hence the test of f against
            // faces.
            failed.push_back({-1, "faces " + std::to_string(f + 1) + " to " + std::to_string(faces) + " were not tried"});
            break;
        }
    }
    // This stands before Fail, which throws: the faces that did mesh are handed to m_Kept first,
    // so that a mend of the failed ones need not repeat them.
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
            // The loop skips the first and the last seed. With four seeds xyz holds 12 numbers and
            // k takes 3 and 6; with two seeds it holds 6 and the loop does not run. Where
            // edgeSeeds and seedNodes come out equal, every inner seed became a node.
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
        // Faces 3 and 7 failing for reason A and face 5 for reason B give "faces 3, 7 (A), face 5
        // (B)". A linear search keeps the order of first appearance, which a map sorted by reason
        // would not.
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

// Besides the text it hands back the face's display facets in corners, nine floats a triangle, for
// drawing. If the face cannot even be faceted, corners stays empty and the text leaves out the
// position.
std::string FaceSurfaceMesher::Describe(int f, gml_FaceGI& face, double size, const std::string& why,
                                        std::vector<float>& corners) {
    bool planar = false;
    corners.clear();
    if (cax_DisplayMesh* facets = FacetsOf(&face, size, planar, Facets::kDisplay)) {
        for (int t = 0; t < facets->elementCount; ++t)
            for (int k = 0; k < 3; ++k) {
                // The elements hold node numbers, so each is multiplied by 3 to reach its x, y and
                // z. The points are copied out because the facets are deleted below.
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

// It does not return: it gathers the text, the records and the drawn triangles and throws them.
// The list must not be empty and must begin with a real face; the -1 entry meets this because it
// is added only after real failures.
void FaceSurfaceMesher::Fail(gml_GeometricModel& model, const std::vector<std::pair<int, std::string>>& failed,
                             double size, const SurfaceMesh& done) {
    std::vector<float> first, corners;
    std::vector<FaceRoadFailure> records;
    std::string text = Describe(failed.front().first, *model.GetFace(failed.front().first), size, failed.front().second, first);
    // The entry for the untried faces is left out of the records, since there is no face -1 to
    // look up in the model.
    for (const auto& [f, why] : failed)
        if (f >= 0) records.push_back({f, SurfaceName(*model.GetFace(f)), why});
    // Counts the real faces after the first. Ten failures and the entry for the untried ones give
    // "9 more faces", though ten more pieces of text follow.
    const auto more = std::count_if(failed.begin() + 1, failed.end(), [](const auto& x) { return x.first >= 0; });
    if (more > 0) text += "; " + std::to_string(more) + " more face" + (more > 1 ? "s" : "") + " could not be meshed:";
    if (failed.size() > 1) {
        for (std::size_t i = 1; i < failed.size(); ++i)
            text += (i > 1 ? "; " : " ") + (failed[i].first < 0 ? failed[i].second
                                            : Describe(failed[i].first, *model.GetFace(failed[i].first), size,
                                                       failed[i].second, corners));
    }
    // The surface made so far and the first face's triangles travel with the exception, so the
    // catcher can show what was meshed and where it stopped.
    throw FaceFailure(text, std::move(records), done, std::move(first));
}

// Returns the packed results by face number, or an empty run when workers are not worth starting,
// in which case Mesh does every face itself. Nothing is joined here: that is left to TakeFace, so
// that the nodes enter the surface in face order.
WorkerRun FaceSurfaceMesher::FacesInWorkers(gml_GeometricModel& model, double elementSize, bool keep) {
    const int faces = model.NumberOfFaces();
    std::vector<int> list;
    for (int f = 1; f <= faces; ++f)
        if (!keep || !m_Kept.Has(f)) list.push_back(f);
    // The integer division sets the least share: with 8 threads, 8 faces give 2 workers, 7 give 1,
    // and a single worker gains nothing over this process.
    const int workers = std::min(cax_FacetThreads(), static_cast<int>(list.size()) / kFewestFacesAWorker);
    if (workers < 2) return WorkerRun();
    // This runs in the worker's copy of the process, so whatever MeshOwnFace changes in the
    // members there is lost with it. Everything the job needs has to go into the bytes, in exactly
    // the order TakeFace reads them.
    auto work = [&](int i) {
        const int f = list[static_cast<std::size_t>(i)];
        SurfaceMesh own;
        SurfaceJoiner join(own);
        FaceLists lists;
        std::string why;
        // The worker inherits the count and may mesh several faces, so only the increase over this
        // one face is sent. Sending the total would count earlier retries again.
        const int retried = m_Retried;
        const bool done = MeshOwnFace(f, model.GetFace(f), elementSize, join, lists, why);
        WorkerBytes b;
        b.Int(done);
        b.Text(why);
        b.Int(m_Retried - retried);
        const auto road = m_Free.find(f);
        // Three values travel: -1 for no road recorded, 0 for false and 1 for true.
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
    // The run ends early on an interrupt; checking again here lets the interrupt take its usual
    // course in the job's own process.
    if (run.interrupted) cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
    WorkerRun byFace;
    byFace.workers = run.workers;
    byFace.results.resize(static_cast<std::size_t>(faces) + 1);
    // The workers count along the list, the caller by face. With the list {2, 5} result 0 goes to
    // slot 2 and result 1 to slot 5, while the slots of kept faces stay empty.
    for (std::size_t i = 0; i < list.size(); ++i) byFace.results[static_cast<std::size_t>(list[i])] = std::move(run.results[i]);
    return byFace;
}

// Reads the bytes into locals first and touches the members, the lists and the surface only once
// they have passed the checks. So the fallback to MeshOwnFace starts clean, with nothing of the
// face counted or joined twice.
bool FaceSurfaceMesher::TakeFace(int f, gml_FaceGI* face, double elementSize, const std::string& bytes,
                                 SurfaceJoiner& join, SurfaceMesh& out, FaceLists& lists, std::string& why) {
    WorkerReader r(bytes);
    const bool done = r.Int() != 0;
    std::string reason = r.Text();
    const int retried = static_cast<int>(r.Int());
    const int road = static_cast<int>(r.Int());
    const std::vector<int> partial = r.Array<int>(), delaunay = r.Array<int>(), fitted = r.Array<int>();
    // The count is held between 0 and 1048576 because the vector is sized before the reader's
    // state is tested; a damaged count could otherwise ask for a huge allocation.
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
    // The node numbers are the face's own, starting at 0. One outside the range would make the
    // join read past xyz.
    const bool inside = std::all_of(tris.begin(), tris.end(), [&](int n) { return n >= 0 && n < nodes; }) &&
                        std::all_of(quads.begin(), quads.end(), [&](int n) { return n >= 0 && n < nodes; });
    if (!r.Ok() || !inside || xyz.size() % 3 || tris.size() % 3 || quads.size() % 4)
        return MeshOwnFace(f, face, elementSize, join, lists, why);
    m_Retried += retried;
    // MeshAgain picks the next round from this entry, so the worker's road has to be recorded as
    // if the face had been meshed here. With -1 the map is left unchanged.
    if (road >= 0) m_Free[f] = road == 1;
    lists.partial.insert(lists.partial.end(), partial.begin(), partial.end());
    lists.delaunay.insert(lists.delaunay.end(), delaunay.begin(), delaunay.end());
    lists.fitted.insert(lists.fitted.end(), fitted.begin(), fitted.end());
    lists.delaunayFailures.insert(lists.delaunayFailures.end(), refusals.begin(), refusals.end());
    // The lists are merged for a failed face too, as its refusals belong in the report.
    lists.triangles.insert(lists.triangles.end(), triangles.begin(), triangles.end());
    KeptFaces::Join(f, xyz, tris, quads, join, out);
    why = std::move(reason);
    return done;
}

// Returns null and sets why when the options contradict each other. Fitting first goes with free
// triangles or quads, delaunay with free triangles alone, and facetsOnly with none of the others.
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

// The length of the diagonal of the box around all nodes: sides of 3, 4 and 12 give 13. The first
// node sets both corners, so the starting zeros do not pull the box to the origin; they count only
// for an empty mesh, which gives 0.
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

// The surface's own triangles come first with their numbers unchanged, then two for each quad.
// With 10 triangles, quad 1 becomes triangles 12 and 13. If faceOf is given it is overwritten and
// runs parallel to the result.
std::vector<int> SurfaceMesh::BoundaryTriangles(std::vector<int>* faceOf) const {
    std::vector<int> out(triangles);
    if (faceOf) *faceOf = faceOfTriangle;
    // Evaluate measures the quads' half angles on the splits of this same call, so both must go on
    // using it for those angles to describe the triangles returned here.
    const std::vector<char> along02 = QuadSplits(xyz, triangles, faceOfTriangle, quads, faceOfQuad);
    for (int q = 0; q < Quads(); ++q) {
        const int* v = &quads[4 * static_cast<std::size_t>(q)];
        // Both ways go round the quad in its own node order, so the halves face the same side as
        // the quad whichever diagonal is taken.
        if (along02[static_cast<std::size_t>(q)])
            out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        else
            out.insert(out.end(), {v[1], v[2], v[3], v[1], v[3], v[0]});
        if (faceOf) faceOf->insert(faceOf->end(), {faceOfQuad[q], faceOfQuad[q]});
    }
    return out;
}
