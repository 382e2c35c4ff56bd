// The controls stage of the part job: the part seed, the seeds propagated over the model, held to
// the edges' curvature and graded at the vertices, matched across the four-sided faces, made finer
// where loops or chords would cross and along thin walls and slabs; and the elements the seeds
// are expected to give.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_CurvedSides.h"
#include "pmj/impl/pmj_LoopClearance.h"
#include "pmj/impl/pmj_PartControls.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "pmj/impl/pmj_SlabSides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_caxBodyCheck.h"
#include "app/uti/uti_InterruptedException.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensity.h"
#include "dns/impl/dns_MeshEstimate.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ips/impl/ips_FaceMatch.h"
#include "mut/impl/mut_GeoServices.h"

namespace {

// The longest an edge's elements may be against those of an edge it meets on a face.
constexpr double kEdgeGrading = 3.0;

// Rounds of interval matching, each followed by the loops' clearance check: past them a face
// whose chords still cross is left to the face roads, which name it.
constexpr int kMatchRounds = 3;

}  // namespace

std::string PartJob::ControlsSummary() const { return m->controls ? m->controls->Summary() : std::string(); }

namespace {

// A four-sided face whose opposite sides differ in length more than this is no face for a mapped
// mesh: a sector of a plane between a long arc and one a twentieth of its length, matched, passes
// the short arc's single element to the long one and on along the round beside it, whose chords
// then cut across it.
constexpr double kMappedSideRatio = 4.0;

bool OppositeSidesAlike(const gml_FaceGI& face, double cornerTolerance, double reflexTolerance) {
    gml_CoedgeList** sides = nullptr;
    const int count = mut_GetFaceSides(&face, &sides, cornerTolerance, reflexTolerance);
    bool alike = count == 4;
    for (int s = 0; alike && s < 2; ++s) {
        const double a = sides[s]->Length(), b = sides[s + 2]->Length();
        alike = a > 0.0 && b > 0.0 && std::max(a, b) <= kMappedSideRatio * std::min(a, b);
    }
    mut_DeleteSides(sides, count);
    return alike;
}

}  // namespace

SeedFacts PartJob::ApplyControls(double elementSize, double sizeFraction, double smallestSize, bool ownSeed) {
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
    // The smallest size bounds the curvature seeds and, in the surface mesher, the sizes inside
    // the faces: by default a tenth of the element size, the curvature seeds' own default.
    facts.smallestSize = SmallestSizeAt(elementSize, smallestSize);
    if (!(facts.smallestSize < elementSize)) {
        char text[160];
        std::snprintf(text, sizeof text, "the smallest size %.6g is not below the element size %.6g",
                      facts.smallestSize, elementSize);
        throw JobError(text);
    }

    // The part seed, curvature-controlled, a feature of the part's feature list that reaches the
    // model's body when the list regenerates.
    // On a host's model the last run's edge densities (propagated, matched, made finer where the
    // surface crossed itself, or left half done by an interrupt) are still on its edges: they go,
    // and the seeds are derived again from the controls alone.
    if (m->hostModel) {
        std::vector<const gml_FaceGI*> all;
        for (int f = 1; f <= model.NumberOfFaces(); ++f) all.push_back(model.GetFace(f));
        dns_ElementDensity(1).ClearSeeds(all.data(), static_cast<int>(all.size()));
    }
    m->finerSeeds = FinerSeeds();
    // The host's own global seed stands as it was set: the model's edges took it when the host's
    // list regenerated.
    if (ownSeed) {
        m->controls = std::make_unique<PartControls>(m->model.Get());
        const std::string refused =
            m->controls->SetElementSize(elementSize, kPartSeedSag, facts.smallestSize / elementSize);
        if (!refused.empty()) throw JobError("the part seed was refused: " + refused);
    } else if (!(BodySeedSize() > 0.0)) {
        throw JobError("the part has no global seed to mesh with");
    }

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
    // A small circle (a pin's end) or a half circle at the coarse size takes one or two elements
    // and bounds no face, or cuts across the face it bounds.
    densities.FloorEdgesToTheirTurn(model);
    // A straight edge beside them at the coarse size (the seam of a small hole) would leave long
    // thin triangles on the curved face and flat tetrahedra against it that no flip or node move
    // mends: graded to three times its neighbours' elements, down to a third of the smallest
    // size (an edge shorter than that, a sliver's end, grades no further; at the smallest size
    // itself the quad-dominant road leaves triangles of no area on the pin sockets' short edges).
    densities.GradeCountsAtVertices(model, kEdgeGrading, facts.smallestSize / kEdgeGrading);
    // A planar face whose loops lie closer than their chords sag (a shoulder barely proud of a
    // pin) would have its boundary cross itself: its curved edges go finer first, and the
    // matching passes their counts on, keeping them as floors.
    ips_CountFloors floors;
    SeparateCrossingLoops(model, &floors);
    // Interval matching over the four-sided faces (those a mapped mesh can take). The pieces of
    // a face split along its seams are four-sided by their seam edges alone: matched, a piece
    // would pass the count of one end's circle to the other's, where the part itself has no
    // mapped face (on i14o the end circle's half raised a half circle that meets a line
    // tangentially from 4 elements to 7, and the triangle in that corner fell from 22.5 to 12.9
    // degrees).
    std::vector<const gml_FaceGI*> mapped;
    for (const gml_FaceGI* face : faces)
        if (!m->seamPieces.count(face->CaxRepresentation().entity) && mut_FaceFourSided(*face, 30.0, 36.0) &&
            OppositeSidesAlike(*face, 30.0, 36.0))
            mapped.push_back(face);
    facts.mappedFaces = static_cast<int>(mapped.size());
    // The counts the matching passes on may leave other loops' chords crossing (a thin wall's
    // end face, whose inner and outer corners each bound a mapped face coarser at its far side):
    // those edges go finer and the matching runs again, the counts raised kept as its floors.
    for (int round = 0; !mapped.empty() && round < kMatchRounds; ++round) {
        try {
            ips_MatchFaceIntervals(mapped.data(), static_cast<int>(mapped.size()), facts.conflictFaces, 30.0, 36.0,
                                   &floors);
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_Exception& e) {
            facts.matchMessage = Text(e);
            break;
        }
        if (SeparateCrossingLoops(model, &floors) == 0) break;
    }
    // After the matching, which may take a curved edge of a mapped strip down to one element
    // (a side of several edges matched by its count, not where its seeds fall): a strip narrower
    // than its chords sag takes finer seeds, though its sides no longer match.
    SeparateSaggingChords(model);
    // Curved sides of walls thin against the size take chords finer than the size (their sag a
    // share of the wall): measured now, so that the counts expected include them.
    // The faces across their gaps grade from the walls' sides, and count so too.
    // A sheet has no wall between its faces: what the walls' chords guard (the volume the elements
    // enclose, tetrahedra across a gap) is not its mesh's.
    if (!m->sheet) facts.thinWalls = FindThinWalls(model, elementSize, facts.smallestSize, kPartSeedSag, &facts.wallGaps);
    // Their curved edges too, to a share of the gap: seeded at the part's sag, the chords of a
    // pin's circle in a hole a thirtieth of the size wider cut across the gap, and the surface
    // crosses itself.
    std::map<int, ChordLimit> wallSags;
    for (const auto& [f, wall] : facts.thinWalls)
        if (wall.openingSpread >= kEdgeGapSpread)
            wallSags[f] = {std::max(wall.sag * elementSize, kEdgeGapShare * wall.gap), wall.side};
    HoldWallChordsToSag(model, wallSags);
    // The edges of thin slabs' faces grade to the sides the slabs ask, as the faces do inside.
    GradeEdgesToSlabs(model, facts.wallGaps.slabs, elementSize, &facts.wallGaps.gradedEdges);
    for (int i = 0; i < facts.edges; ++i) {
        const dns_EdgeDensity* d = dns_GetDensity(static_cast<const gml_CoedgeGI*>(edges[i]));
        if (d) facts.elementsAlongEdges += d->IntproNumElem() > 0 ? d->IntproNumElem() : d->NumElem();
    }
    // Curved faces bent tightly against the size take their insides at the roads' side there.
    std::vector<dns_FaceSide> finer = FinerFaces(facts.thinWalls, facts.wallGaps);
    std::set<int> walls;
    for (const auto& wall : facts.thinWalls) walls.insert(wall.first);
    // The faces' areas, each taken once for both.
    const std::vector<double> areas = dns_FaceAreas(model, elementSize);
    const std::vector<dns_FaceSide> curved =
        CurvedFaceSides(model, elementSize, kPartSeedSag, facts.smallestSize, areas, walls);
    finer.insert(finer.end(), curved.begin(), curved.end());
    const dns_MeshEstimate expected = dns_EstimateMesh(model, m->volume, elementSize, facts.smallestSize, finer, &areas);
    facts.triangles = expected.triangles;
    facts.tetrahedra = m->sheet ? 0.0 : expected.tetrahedra;
    return facts;
}
