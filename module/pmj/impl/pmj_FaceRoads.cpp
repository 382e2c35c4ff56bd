// One face on the surface mesher's roads (pmj_FaceSurfaceMesher.h): its own road first, the fit
// of its facets where that fails or comes out worse, the better of the two kept; and the retries
// of a face no road meshed, as triangles and at the part's sag limit.
#include "pmj/impl/pmj_FaceSurfaceMesher.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "gml/impl/gml_FaceGI.h"
#include "pmj/impl/pmj_FaceAngles.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace {

// The nodes a fit standing in for a face's own mesh may always make.
constexpr int kFewestFitNodes = 2000;

}  // namespace

bool FaceSurfaceMesher::MeshOwnFace(int f, gml_FaceGI* face, double elementSize, SurfaceJoiner& join, FaceLists& lists,
                                    std::string& why) {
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

bool FaceSurfaceMesher::MeshFace(int f, gml_FaceGI* face, double size, bool fitFirst, bool quads, FaceStarts& starts,
                                 SurfaceJoiner& join, FaceLists& lists, std::string& why) {
    m_Quads = quads;
    m_FaceSize = size;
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
