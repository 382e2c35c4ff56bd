// The part job's check that its surface does not cross itself, and the mend where it does, before
// the tetrahedral bridges (which refuse such a surface) see it: only the crossing faces are meshed
// again, and where an edge's seeds themselves make the crossing, that edge is seeded finer and
// the faces on it meshed again.
#include "pmj/impl/pmj_PartJob.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_EnclosedRegion.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_BBox.h"
#include "app/mem/mem_Alloc.h"
#include "app/uti/uti_InterruptedException.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_CellVolumes.h"
#include "pmj/impl/pmj_SheetCrossings.h"
#include "pmj/impl/pmj_FaceContacts.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_FinerSeeds.h"
#include "pmj/impl/pmj_LoopClearance.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "pmj/impl/pmj_SeedCrossings.h"
#include "tet/impl/tet_CrossingCheck.h"

namespace {

// Two faces touch in the model where a node of the one lies this close to the other, as a share
// of the element size: far below any gap a mesh keeps clear (the surface's nodes are single
// precision), far above the kernel's tolerance.
constexpr double kTouchingGap = 1e-5;

// At most this many surfaces are made again. Each round takes every crossing face one way
// further (the other road, then a half, a quarter and an eighth of the size), so four rounds
// exhaust a face, and an edge seeded again takes a round of its own; but the check names only
// its first crossings, so the crossings of one place show once those before them are mended,
// and a part with many like places (a row of pins in holes) takes rounds for each. The rounds
// mesh only the faces named, so the cap is high: it ends a mend that makes no headway.
constexpr int kMostRounds = 40;

// The model's edges (one coedge each) with their seeds.
struct SeededEdges {
    std::vector<const gml_CoedgeGI*> coedges;
    std::vector<std::vector<double>> seeds;
};

SeededEdges EdgesWithSeeds(gml_GeometricModel& model) {
    SeededEdges out;
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    for (int i = 0; i < count; ++i) {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(edges[i]);
        std::vector<double> xyz;
        if (!EdgeSeeds(*coedge, xyz)) continue;
        out.coedges.push_back(coedge);
        out.seeds.push_back(std::move(xyz));
    }
    return out;
}

}  // namespace

std::string SurfaceFault(const tet_CrossingCheck& check, const std::vector<int>& triangles, const std::vector<int>& faceOf) {
    std::set<int> faces;
    const std::set<int> nodes(check.faultNodes.begin(), check.faultNodes.end());
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t) {
        const bool named = std::binary_search(check.faultTriangles.begin(), check.faultTriangles.end(), static_cast<int>(t)) ||
                           nodes.count(triangles[3 * t]) || nodes.count(triangles[3 * t + 1]) ||
                           nodes.count(triangles[3 * t + 2]);
        if (named) faces.insert(faceOf[t]);
    }
    std::string list;
    for (int f : faces) list += (list.empty() ? "" : ", ") + std::to_string(f);
    return check.why + (faces.empty() ? "" : (faces.size() > 1 ? " at faces " : " at face ") + list);
}

namespace {

// The faces of the crossing triangles of each cell's boundary, and the edges (indices into
// `edges`) whose seed segments pass through another face's crossing triangles; false (the reason
// in why) when the check could not run on one. With `touching`, also the first two faces that
// touch each other where their triangles cross (FacesTouchingAtCrossings, within `gap`). With
// `pairs`, the pairs of faces whose crossing triangles' boxes meet (FacePairsAtCrossings).
bool CrossingFaces(gml_GeometricModel& model, const SurfaceMesh& surface, const SeededEdges& edges, std::set<int>& faces,
                   std::set<int>& seedEdges, std::string& why, std::pair<int, int>* touching = nullptr,
                   double gap = 0.0, std::set<std::pair<int, int>>* pairs = nullptr) {
    std::vector<CellSurface> cells;
    if (SolidCellCount(model) > 1) cells = CellSurfaces(model, surface, false);
    std::vector<const SurfaceMesh*> boundaries;
    if (cells.empty()) boundaries.push_back(&surface);
    for (const CellSurface& c : cells) boundaries.push_back(&c.surface);
    for (const SurfaceMesh* b : boundaries) {
        std::vector<int> faceOf;
        const std::vector<int> triangles = b->BoundaryTriangles(&faceOf);
        const std::vector<double> xyz(b->xyz.begin(), b->xyz.end());
        // A sheet's surface is open: the kits' check refuses it before it looks for crossings.
        const bool sheet = SolidCellCount(model) == 0;
        const tet_CrossingCheck check = sheet ? CheckOpenSurfaceCrossings(xyz, triangles) : tet_CheckCrossings(xyz, triangles);
        if (check.outcome == tet_CrossingCheck::kNotChecked) {
            why = SurfaceFault(check, triangles, faceOf);
            return false;
        }
        for (int t : check.triangles)
            if (t >= 0 && static_cast<std::size_t>(t) < faceOf.size()) faces.insert(faceOf[static_cast<std::size_t>(t)]);
        if (check.triangles.empty()) continue;
        for (int e : SeedSegmentsThroughFaces(b->xyz, triangles, faceOf, check.triangles, edges.seeds)) seedEdges.insert(e);
        if (touching && touching->first == 0)
            *touching = FacesTouchingAtCrossings(model, b->xyz, triangles, faceOf, check.triangles, gap);
        if (pairs) FacePairsAtCrossings(xyz, triangles, faceOf, check.triangles, *pairs);
    }
    return true;
}

// Two faces that share no edge and whose own geometry interpenetrates (a lead's end standing
// inside another lead).
bool FacesInterpenetrate(const gml_FaceGI* a, const gml_FaceGI* b) {
    const gml_CoedgeGI* shared = nullptr;
    int clash = 0;
    return a && b && a != b && !a->CommonEdge(*b, shared) && a->Clash(*b, clash) &&
           clash == gml_FaceGI::kClashInterpenetrating;
}

// Where a face no road meshed is looked into, at most kMostFacesLooked of them and kMostFacesNear
// faces about them are, each tried against every face of the model whose box meets its own.
constexpr std::size_t kMostFacesLooked = 8;
constexpr std::size_t kMostFacesNear = 64;

// The kernel's box of every face of the model (index 0 unused).
std::vector<gsl_BBox> FaceBoxes(gml_GeometricModel& model) {
    std::vector<gsl_BBox> boxes(static_cast<std::size_t>(model.NumberOfFaces()) + 1);
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        cax_ENTITY e = model.GetFace(f)->CaxRepresentation();
        cax_BBox box{0, 0, 0, -1, -1, -1};
        if (cax_Face_GetBBox(&e, &box) == 0 && box.maxX >= box.minX)
            boxes[static_cast<std::size_t>(f)] = gsl_BBox(gsl_Point(box.minX, box.minY, box.minZ), gsl_Point(box.maxX, box.maxY, box.maxZ));
    }
    return boxes;
}

// Two faces of the pairs that interpenetrate: the part crosses itself, not its mesh, and no mesh
// of those faces can keep clear. Empty when none do. The pairs are those whose meshes cross each
// other (FacePairsAtCrossings), not every two of the crossing faces: each pair is a clash test of
// the engine's, seconds on two spline windings (the 28 crossing faces of a toroidal choke took
// minutes tried two by two). An interrupt ends the search with what it found, as in
// FacesCrossingAny.
std::pair<int, int> FacesThatCross(gml_GeometricModel& model, const std::set<std::pair<int, int>>& pairs) {
    for (const auto& [a, b] : pairs) {
        if (cmdC_WIP::Get().Interrupted()) return {0, 0};
        if (FacesInterpenetrate(model.GetFace(a), model.GetFace(b))) return {a, b};
    }
    return {0, 0};
}

// A face of the list and another face of the model (the first such pair) that share no edge, whose
// boxes meet and whose own geometry interpenetrates; empty when none do. With `all`, every face of
// every such pair goes into it (the search then runs through the list).
std::pair<int, int> FacesCrossingAny(gml_GeometricModel& model, const std::vector<int>& faces,
                                     const std::vector<gsl_BBox>& boxes, std::set<int>* all = nullptr) {
    std::pair<int, int> first{0, 0};
    for (int f : faces) {
        const gml_FaceGI* a = model.GetFace(f);
        for (int g = 1; a && g <= model.NumberOfFaces(); ++g) {
            if (!boxes[static_cast<std::size_t>(f)].Intersect(boxes[static_cast<std::size_t>(g)])) continue;
            // Each pair is a clash test of the engine's, seconds on two large spline faces: an
            // interrupt ends the search with what it found (the job then ends as interrupted).
            if (cmdC_WIP::Get().Interrupted()) return first;
            if (FacesInterpenetrate(a, model.GetFace(g))) {
                if (first.first == 0) first = {f, g};
                if (!all) return first;
                all->insert(f);
                all->insert(g);
            }
        }
    }
    return first;
}

}  // namespace

CrossingFacts PartJob::MendCrossings(SurfaceMesher& mesher, SurfaceMesh& surface, double elementSize,
                                     const std::string& volumeMesher) {
    CrossingFacts facts;
    m->early.reset();
    m->ownCrossing = {0, 0};
    m->ownTouching = false;
    m->crossingFaces.clear();
    if (!volumeMesher.empty()) {
        // The bridges run the same check beside their meshing and take their tetrahedra only
        // when it finds nothing: on a surface that does not cross (most parts) that check is
        // the surface check, and the tetrahedra come with it instead of after a check of its
        // own. Only the bridge tried first is asked; its failure, whatever the cause, leaves
        // the check and the mend below as they were (the volume stage then tries the bridges
        // again on the surface they leave).
        const std::string first = volumeMesher == "auto" ? std::string("ghs") : volumeMesher;
        auto early = std::make_unique<Impl::EarlyVolume>();
        try {
            early->volume = MeshVolume(surface, first, elementSize);
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const JobError&) {
            early.reset();
        } catch (const nex_Exception&) {
            early.reset();
        }
        // The surface is to be mended (or checked again): what was built of it ahead goes.
        if (!early) m->associationAhead.reset();
        if (early) {
            early->xyz = surface.xyz;
            early->triangles = surface.BoundaryTriangles();
            early->mesher = volumeMesher;
            early->elementSize = elementSize;
            m->early = std::move(early);
            facts.checked = true;
            facts.withTetrahedra = true;
            return facts;
        }
    }
    std::set<int> first;
    std::map<int, int> named;  // by face: the times it was meshed another way
    // The coedge's edge at twice its elements (see FinerSeeds), the faces on it into `faces`.
    auto finer = [&](const gml_CoedgeGI& coedge, std::set<int>& faces) {
        const bool done = m->finerSeeds.Finer(*m->model, coedge, faces);
        if (done) ++facts.reseededEdges;
        return done;
    };
    // An edge seeded finer on one side of a plane face narrower than its chords sag (a thin
    // wall's end) would have its chords cross the face's other loop: the edges so crossing on
    // the faces of those seeded finer go finer too, their faces into `faces`.
    auto clear = [&](std::set<int>& faces) {
        for (bool more = !faces.empty(); more;) {
            more = false;
            for (int f : std::set<int>(faces))
                for (const gml_CoedgeGI* coedge : CrossingLoopEdges(*m->model->GetFace(f)))
                    more = finer(*coedge, faces) || more;
        }
    };
    for (int round = 0;; ++round) {
        std::set<int> faces, seedEdges;
        std::string why;
        const SeededEdges edges = EdgesWithSeeds(*m->model);
        // Faces still crossing once meshed again are asked whether they touch in the model
        // (the first meshing may cross only for its sizes).
        std::pair<int, int> touching{0, 0};
        std::set<std::pair<int, int>> pairs;
        if (!CrossingFaces(*m->model, surface, edges, faces, seedEdges, why, round > 0 ? &touching : nullptr,
                           kTouchingGap * elementSize, round == 0 ? &pairs : nullptr)) {
            facts.why = why;
            return facts;
        }
        facts.checked = true;
        if (round == 0) {
            first = faces;
            facts.faces.assign(faces.begin(), faces.end());
        }
        if (faces.empty()) return facts;
        if (round == 0) {
            const auto [a, b] = FacesThatCross(*m->model, pairs);
            // A sheet's own faces that cross (two skins through each other) are its geometry: shell
            // elements follow them through each other, and no solid is to be rebuilt of them.
            if (a > 0 && m->sheet) {
                facts.sheetOwnCrossing = {a, b};
                return facts;
            }
            if (a > 0) m->ownCrossing = {a, b};
            if (a > 0) m->crossingFaces.assign(faces.begin(), faces.end());
            if (a > 0)
                throw JobError("the surface crosses itself at " + FaceList(faces) + ": the part's own faces " + std::to_string(a) +
                               " and " + std::to_string(b) + " cross each other, which no mesh of them can keep clear of");
        }
        if (touching.first > 0 && m->sheet) {
            facts.sheetOwnCrossing = touching;
            return facts;
        }
        if (touching.first > 0) {
            // As for faces that cross: the solid is rebuilt as the region its faces enclose, and
            // the face touched is split along the line where they touch, so that they meet along
            // an edge of both (only here: a part whose mesh keeps clear of such a line meshes as
            // it is).
            m->ownCrossing = touching;
            m->ownTouching = true;
            throw JobError("the surface crosses itself at " + FaceList(faces) + ": the part's own faces " +
                           std::to_string(touching.first) + " and " + std::to_string(touching.second) +
                           " touch each other away from any edge they share, which no mesh of them can keep clear of");
        }
        // The crossing made by the seeds themselves: meshing the faces again on them would
        // cross again, so those edges go to twice their elements and the faces on them are
        // meshed again on their roads, before the other crossing faces go another way (their
        // crossings may be those same segments').
        std::set<int> reseeded;
        if (round < kMostRounds)
            for (int e : seedEdges) finer(*edges.coedges[static_cast<std::size_t>(e)], reseeded);
        clear(reseeded);
        bool again = false;
        if (reseeded.empty()) {
            // A face meshed another way before and crossing still is next meshed at a smaller
            // size inside; its edges go finer with it, or the chords along them (two faces a
            // gap apart narrower than their sag) keep crossing.
            std::set<int> neighbours;
            for (int f : faces) {
                if (named[f]++ == 0 || round >= kMostRounds) continue;
                int count = 0;
                gml_CoedgeGI** coedges = m->model->GetFace(f)->UniqueCoedges(count);
                for (int i = 0; i < count; ++i) finer(*coedges[i], neighbours);
                if (coedges) mem_Free(coedges);
            }
            clear(neighbours);
            for (int f : faces) neighbours.erase(f);
            if (!neighbours.empty()) mesher.Reseeded(std::vector<int>(neighbours.begin(), neighbours.end()));
            again = mesher.MeshAgain(std::vector<int>(faces.begin(), faces.end()));
        } else {
            mesher.Reseeded(std::vector<int>(reseeded.begin(), reseeded.end()));
        }
        if (round >= kMostRounds || (reseeded.empty() && !again))
            throw JobError("the surface crosses itself at " + FaceList(faces) +
                           (round == 0 ? std::string(", and the surface mesher has no other way to mesh them")
                                       : "; meshed again " + std::to_string(round) + " time" + (round > 1 ? "s" : "") +
                                             " from " + FaceList(first) + ", it still does"));
        // A face the other road fails goes on its own road at half the size.
        for (int tries = 0;; ++tries) {
            try {
                surface = MeshSurface(mesher, elementSize);
                break;
            } catch (const FaceFailure& e) {
                std::vector<int> refused;
                for (const FaceRoadFailure& f : e.Failures()) refused.push_back(f.face);
                if (tries >= kMostRounds) throw;
                if (mesher.MeshAgain(refused)) continue;
                // No other way left for them: a face refused for what its seeds made (as at the
                // first making, MeshSurfaceOnFinerSeeds) has its edges seeded finer.
                std::set<int> reseededNow;
                for (const FaceRoadFailure& f : e.Failures())
                    if (SeedsTooFarApartFor(f.reason))
                        facts.reseededEdges += m->finerSeeds.FinerFace(*m->model, f.face, reseededNow);
                if (reseededNow.empty()) throw;
                clear(reseededNow);
                mesher.Reseeded(std::vector<int>(reseededNow.begin(), reseededNow.end()));
            }
        }
        ++facts.rounds;
    }
}

bool PartJob::OwnFacesCross() const { return m->ownCrossing.first > 0; }

bool PartJob::FailedFacesCross(const std::vector<int>& failed) {
    if (!m->model || failed.empty()) return false;
    // The crossing need not be the failed face's own: a face is not asked about faces it shares
    // an edge with (a lead's bend against its own straights), and the straights that cross stand
    // beside it. So every face whose box meets a failed face's is asked.
    gml_GeometricModel& model = *m->model;
    const std::vector<gsl_BBox> boxes = FaceBoxes(model);
    std::vector<int> near;
    for (std::size_t i = 0; i < failed.size() && i < kMostFacesLooked; ++i) {
        const int f = failed[i];
        if (f < 1 || f > model.NumberOfFaces()) continue;
        for (int g = 1; g <= model.NumberOfFaces() && near.size() < kMostFacesNear; ++g)
            if ((g == f || boxes[static_cast<std::size_t>(f)].Intersect(boxes[static_cast<std::size_t>(g)])) &&
                std::find(near.begin(), near.end(), g) == near.end())
                near.push_back(g);
    }
    // Every pair found crossing, not the faces about the failed ones: those can hold a face that
    // crosses nothing but meets the boxes of many others, costly for the rebuild to ask about.
    std::set<int> crossing;
    m->ownCrossing = FacesCrossingAny(model, near, boxes, &crossing);
    m->ownTouching = false;
    m->crossingFaces.assign(crossing.begin(), crossing.end());
    return OwnFacesCross();
}

SolidRebuildFacts PartJob::RebuildCrossingSolid() {
    SolidRebuildFacts facts;
    facts.tried = OwnFacesCross();
    if (!facts.tried) {
        facts.why = "no faces of the part's own were found crossing";
        return facts;
    }
    if (m->hostModel) {
        facts.why = "the model is the host's, whose faces the job does not change";
        return facts;
    }
    // A solid that touches itself is split where it does once, whatever rebuilds came before.
    const bool touching = m->ownTouching;
    if (touching ? m->touchingRebuilt : (m->solidRebuilds >= 2 || (m->solidRebuilds == 1 && !m->lastRebuildNarrowed))) {
        facts.why = touching ? "the solid was split where it touches itself once already" : "the solid was rebuilt once already";
        return facts;
    }
    // First only crossings with the faces found crossing are looked for: asking every pair of
    // the part's faces costs far more than the crossings on a part of a thousand faces. Should
    // the rebuilt solid still cross elsewhere, the next rebuild asks every face.
    std::vector<cax_ENTITY> near;
    if (m->solidRebuilds == 0)
        for (int f : m->crossingFaces)
            if (m->model && f >= 1 && f <= m->model->NumberOfFaces()) near.push_back(m->model->GetFace(f)->CaxRepresentation());
    // Faces cut along their seams for the Delaunay road: the rebuild starts from the body as it
    // was before (the stages cut the rebuilt one again), its faces near the crossing those the
    // faces found crossing were, or were pieces of (every face the split cut, for a new piece).
    cax_BODY source = m->body;
    if (m->unsplit && m->unsplit->body.body) {
        const Impl::UnsplitBody& u = *m->unsplit;
        std::set<std::size_t> at;
        bool piece = false;
        for (const cax_ENTITY& f : near) {
            const auto it = std::find(u.faces.begin(), u.faces.end(), static_cast<const void*>(f.entity));
            if (it != u.faces.end()) at.insert(static_cast<std::size_t>(it - u.faces.begin()));
            else piece = true;
        }
        if (piece)
            for (std::size_t i = 0; i < u.faces.size(); ++i)
                if (u.split.count(u.faces[i])) at.insert(i);
        near.clear();
        for (std::size_t i : at) near.push_back(u.copyFaces[i]);
        source = u.body;
    }
    cax_BODY region{nullptr};
    aci_EnclosedRegion r;
    int made = cax_Body_EnclosedRegion(&source, &region, &r, near.data(), static_cast<int>(near.size()), touching ? 1 : 0);
    // Faces that cross only as their pieces do: the body as cut is rebuilt instead.
    if ((made != 0 || !region.body) && source.body != m->body.body) {
        source = m->body;
        near.clear();
        if (m->solidRebuilds == 0)
            for (int f : m->crossingFaces)
                if (m->model && f >= 1 && f <= m->model->NumberOfFaces()) near.push_back(m->model->GetFace(f)->CaxRepresentation());
        made = cax_Body_EnclosedRegion(&source, &region, &r, near.data(), static_cast<int>(near.size()), touching ? 1 : 0);
    }
    if (made != 0 || !region.body) {
        facts.why = r.lumps > 0 && r.rebuilt == 0 ? std::string("the engine found no solid's faces crossing")
                                                  : "the engine could not make one valid solid of the region (" + r.why + ")";
        return facts;
    }
    // The model (and the controls over it) go, and with the model the body as it was.
    m->early.reset();
    m->associationAhead.reset();
    m->controls.reset();
    m->model = gml_GMHandle();
    m->body = region;
    m->unsplit.reset();
    ++m->solidRebuilds;
    m->lastRebuildNarrowed = !near.empty();
    m->touchingRebuilt = m->touchingRebuilt || touching;
    m->ownCrossing = {0, 0};
    m->ownTouching = false;
    m->crossingFaces.clear();

    facts.done = true;
    facts.solid = r.first;
    facts.solids = r.rebuilt;
    facts.volumeBefore = r.volumeBefore;
    facts.volumeAfter = r.volumeAfter;
    facts.touching = r.touching;
    return facts;
}
