// The main job's stages over the library's geometric model, mesh controls, mesher bridges,
// quality measures, model database and recording renderer: here the model, the controls, the
// surface and volume meshes and the pictures; the surface mesher (part_job_surface.cpp), the
// quality (part_job_quality.cpp) and the store (part_job_store.cpp) have sources of their own.
#include "pmj/impl/pmj_PartJob.h"
#include "pmj/impl/pmj_QuadFace.h"

#include "pmj/impl/pmj_AssociatedMesh.h"
#include "pmj/impl/pmj_BodyFaults.h"
#include "pmj/impl/pmj_CellVolumes.h"
#include "pmj/impl/pmj_CurvedSides.h"
#include "pmj/impl/pmj_FacesOnEachOther.h"
#include "pmj/impl/pmj_FilledSurface.h"
#include "pmj/impl/pmj_LoopClearance.h"
#include "pmj/impl/pmj_MeshRecords.h"
#include "pmj/impl/pmj_NodeWeld.h"
#include "pmj/impl/pmj_PartControls.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "pmj/impl/pmj_SheetSides.h"
#include "pmj/impl/pmj_SurfacePicture.h"
#include "pmj/impl/pmj_SlabSides.h"
#include "pmj/impl/pmj_SurfaceSides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_NarrowFaces.h"
#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Util.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensity.h"
#include "dns/impl/dns_MeshEstimate.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ips/impl/ips_FaceMatch.h"
#include "vtp/impl/vtp_Face.h"
#include "msh/impl/msh_Mesh3D.h"
#include "mut/impl/mut_GeoServices.h"
#include "tet/impl/tet_CrossingCheck.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tet/impl/tet_Mesher.h"
#include "tet/impl/tet_SimulogMesher.h"

namespace {

// A face is narrower than the kernel's point tolerance up to this many times it: sides that
// close stand within reach of one seed, which no surface road can mesh across.
constexpr double kNarrowWidthTolerances = 10.0;

// The feature id the virtual topology of the job stands under.
constexpr unsigned kVirtualTopoFeature = 4;

// The longest an edge's elements may be against those of an edge it meets on a face.
constexpr double kEdgeGrading = 3.0;

// Rounds of interval matching, each followed by the loops' clearance check: past them a face
// whose chords still cross is left to the face roads, which name it.
constexpr int kMatchRounds = 3;

}  // namespace

// --- the job -------------------------------------------------------------------------------------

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

double ExtentAcross(const ModelFacts& model) {
    return model.sheet && model.thinnest < kFlatSheet * model.partSize ? model.middle : model.thinnest;
}

double DefaultElementSize(const ModelFacts& model) {
    const double tenth = 0.1 * model.partSize;
    const double across = ExtentAcross(model);
    return across > 0 ? std::min(tenth, 0.5 * across) : tenth;
}

namespace {

// The body's extent and volume (none for a sheet: the mass properties would take its open faces
// as closing on the origin). A volume known for the body as it stands (measured the same way) is
// taken as it is.
void MeasureBody(cax_BODY body, ModelFacts& facts, const double* knownVolume = nullptr) {
    cax_BBox box{0, 0, 0, 0, 0, 0};
    cax_Body_GetBodyBox(&body, 0, nullptr, &box);
    facts.partSize = std::sqrt((box.maxX - box.minX) * (box.maxX - box.minX) +
                               (box.maxY - box.minY) * (box.maxY - box.minY) +
                               (box.maxZ - box.minZ) * (box.maxZ - box.minZ));
    double extents[3] = {box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ};
    std::sort(extents, extents + 3);
    facts.thinnest = extents[0];
    facts.middle = extents[1];
    facts.sheet = aci_IsSheetBody(body.body);
    facts.volume = 0.0;
    if (facts.sheet) return;
    if (knownVolume) {
        facts.volume = *knownVolume;
        return;
    }
    cax_Point centroid{0, 0, 0};
    cax_Transform inertia{};
    if (cax_Body_MassProps(&body, &centroid, &inertia, &facts.volume, 1e-4) != 0) facts.volume = 0.0;
}

// The model's counts, face area and solid cells.
void CountModelFacts(gml_GeometricModel& model, ModelFacts& facts) {
    CountModel(model, facts);
    std::vector<const gml_FaceGI*> faces;
    for (int f = 1; f <= facts.faces; ++f) faces.push_back(model.GetFace(f));
    for (double area : gml_FaceGI::GetAreas(faces, 1e-4 * facts.partSize)) facts.area += area;
    gml_GeometricModel::CompList cells;
    facts.cells = model.GetSolidCells(cells);
}

}  // namespace

gml_GMHandle BuildPartModel(cax_BODY body, ModelFacts& facts) {
    // Before the model takes the body: its faces and edges are then counted as merged.
    aci_NarrowFaceMerge narrow;
    if (cax_Body_MergeNarrowFaces(&body, kNarrowWidthTolerances * cax_Util_Get_LinTol(), &narrow) == 0) {
        facts.narrowMerged = narrow.strips + narrow.spots;
        facts.narrowKept = narrow.kept;
        facts.shortEdgesMerged = narrow.edges;
    }
    // The merges' own check of the body as it stands answers for it: the whole body's check
    // costs as much as a conversion of it.
    int valid = narrow.checkedValid;
    if (valid < 0) cax_Body_CheckBody(&body, 0, 0, &valid);
    const bool sheet = aci_IsSheetBody(body.body);
    // The merges measured the body's volume as it stands after them (as MeasureBody does, by the
    // fixed rule), unless a heal changes it below.
    const bool merged = narrow.strips + narrow.spots + narrow.kept + narrow.edges + narrow.edgesKept > 0 && valid;
    // Only a body the check finds faulty is healed: a valid one meshes as it was read.
    if (!valid) valid = HealFaultyBody(body, facts.notes, sheet) ? 1 : 0;
    MeasureBody(body, facts, merged ? &narrow.volumeAfter : nullptr);

    gml_GMHandle model(new gml_GeometricModel(&body, valid != 0, valid != 0, PRECISE, 2));
    if (!model->OK()) throw JobError("the geometric model of the part could not be built");
    // Persistent ids for every entity, as a session gives them (serial number 0 means "no id":
    // the counters start past it).
    int serials[4] = {0, 0, 0, 0};
    cax_ModOp_GetGlobalCounts(&serials[0], &serials[1], &serials[2], &serials[3]);
    cax_ModOp_SetGlobalCounts(std::max(serials[0], 1), std::max(serials[1], 1), std::max(serials[2], 1),
                              std::max(serials[3], 1));
    model->AddAndSynchPersIds(nullptr);
    CountModelFacts(*model, facts);
    if (!valid) AcceptSoundFaults(body, *model, facts.summary, facts.notes, sheet);
    if (facts.faces == 0) throw JobError("the part has no faces");
    return model;
}

ModelFacts PartJob::BuildModel() {
    ModelFacts facts;
    if (m->hostModel) {
        // The host built the model (and its persistent ids) and checked its body.
        MeasureBody(m->body, facts);
        CountModelFacts(*m->model, facts);
        if (facts.faces == 0) throw JobError("the part has no faces");
    } else {
        m->model = BuildPartModel(m->body, facts);
    }
    m->volume = facts.volume;
    m->sheet = facts.sheet;
    return facts;
}

namespace {

// The smallest size asked for, or by default a tenth of the element size.
double SmallestSizeAt(double elementSize, double smallestSize) {
    return smallestSize > 0.0 ? smallestSize : kSmallestSizeFraction * elementSize;
}

}  // namespace

namespace {

// The body's solid faces, in the kernel's order.
std::vector<cax_ENTITY> SolidFaces(cax_BODY body) {
    cax_ENTITY_LIST list{nullptr, 0};
    std::vector<cax_ENTITY> out;
    if (cax_Body_GetSolidFaces(&body, &list) == 0)
        for (int i = 0; i < list.count; ++i) out.push_back(cax_ENTITY{list.items[i]});
    cax_ClearEntityList(&list);
    return out;
}

}  // namespace

DelaunaySplitFacts PartJob::SplitForDelaunay(ModelFacts& facts, double elementSize, double smallestSize) {
    // The body as it is now, for a rebuild to start from should the split faces cross.
    auto before = std::make_unique<Impl::UnsplitBody>();
    if (!m->hostModel && cax_Body_Copy(&m->body, 0, 0, 0, &before->body) == 0 && before->body.body) {
        for (const cax_ENTITY& f : SolidFaces(m->body)) before->faces.push_back(f.entity);
        before->copyFaces = SolidFaces(before->body);
        if (before->copyFaces.size() != before->faces.size()) cax_Modeling_Delete(&before->body);
    }
    DelaunaySplitFacts split = SplitFacesForDelaunay(*m->model, SmallestSizeAt(elementSize, smallestSize));
    m->seamPieces = split.pieces;
    m->unsplit.reset();
    if (split.periodic == 0) return split;
    if (before->body.body) {
        for (const void* f : before->faces)
            if (split.pieces.count(f)) before->split.insert(f);
        m->unsplit = std::move(before);
    }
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

namespace {

// Two faces of one solid lying on each other leave the surface (DropTwinFaces), with the nodes
// inside them: no element stands on those, and the tetrahedra must not take them as points.
void DropFacesOnEachOther(gml_GeometricModel& model, SurfaceMesh& surface) {
    const std::map<int, std::set<int>> cells = CellsOfFaces(model);
    auto together = [&](int a, int b) {
        const auto x = cells.find(a), y = cells.find(b);
        return x != cells.end() && y != cells.end() && x->second == y->second;
    };
    const std::set<int> dropped =
        DropTwinFaces(surface.triangles, surface.faceOfTriangle, surface.quads, surface.faceOfQuad, together);
    if (!dropped.empty()) {
        std::string list;
        for (int f : dropped) list += (list.empty() ? "" : ", ") + std::to_string(f);
        surface.method += "; faces " + list + " lie on each other, their solid on both sides: left out";
        KeepUsedNodes(surface.xyz, surface.triangles, surface.quads);
    }
}

// Where the faces' meshes meet: nodes a millionth of the part's size apart are one (a rounding of
// the model's vertices, far below any element), then faces lying on each other go.
void JoinFaceMeshes(gml_GeometricModel& model, SurfaceMesh& surface) {
    const double size = surface.Diagonal();
    if (WeldNearNodes(surface.xyz, 1e-6 * size, surface.triangles, surface.faceOfTriangle, surface.quads,
                      surface.faceOfQuad) > 0)
        KeepUsedNodes(surface.xyz, surface.triangles, surface.quads);
    DropFacesOnEachOther(model, surface);
}

}  // namespace

SurfaceMesh PartJob::MeshSurface(SurfaceMesher& mesher, double elementSize) {
    SurfaceMesh surface = mesher.Mesh(*m->model, elementSize);
    JoinFaceMeshes(*m->model, surface);
    if (surface.Triangles() + surface.Quads() == 0) throw JobError("the surface mesh has no elements");
    if (!m->sheet) {
        if (const int parted = PartFacesOnEachOther(*m->model, surface); parted > 0)
            surface.method += "; " + std::to_string(parted) + (parted > 1 ? " sides" : " side") +
                              " inside two faces at once split onto the face that parts from the other";
    }
    if (m->sheet) {
        CheckSheetMesh(*m->model, surface);
        return surface;
    }
    // Several cells: each cell's boundary closed on its own (a face two cells share is used by both).
    if (SolidCellCount(*m->model) > 1) {
        CellSurfaces(*m->model, surface, false);
        return surface;
    }
    // A closed surface: every side of the boundary the tetrahedra will see (the quads split) is
    // shared by exactly two triangles, or, where the part touches itself along a line, by four
    // of four faces (the tetrahedral bridges pair them round the line).
    std::vector<int> faceOf;
    SurfaceSides sides = CheckSurfaceSides(surface.BoundaryTriangles(&faceOf), faceOf);
    // A quad-dominant face whose triangle across a corner of its neighbour lies in the
    // neighbour's plane (a tube cut by a plane that touches it) and is the neighbour's element
    // there too: the two close a pocket of no volume. Meshed as triangles, the face keeps a node
    // inside that corner; the other faces stay as they are.
    if (!sides.openFaces.empty() && surface.Quads() > 0) {
        std::vector<int> pockets;
        for (int f : FacesOfPocketTriangles(surface.xyz, surface.triangles, surface.faceOfTriangle, surface.quads,
                                            surface.faceOfQuad))
            if (mesher.FaceQuads(f, true)) pockets.push_back(f);
        if (!pockets.empty()) {
            for (int f : pockets) mesher.SetFaceShape(f, 1);
            mesher.Reseeded(pockets);
            surface = mesher.Mesh(*m->model, elementSize);
            JoinFaceMeshes(*m->model, surface);
            sides = CheckSurfaceSides(surface.BoundaryTriangles(&faceOf), faceOf);
        }
    }
    // Faces still open go another way (the other road, then finer inside) until the surface
    // closes or no way is left for them; the other faces keep their elements.
    while (!sides.openFaces.empty() &&
           mesher.MeshAgain(std::vector<int>(sides.openFaces.begin(), sides.openFaces.end()))) {
        surface = mesher.Mesh(*m->model, elementSize);
        JoinFaceMeshes(*m->model, surface);
        PartFacesOnEachOther(*m->model, surface);
        sides = CheckSurfaceSides(surface.BoundaryTriangles(&faceOf), faceOf);
    }
    auto names = [](const std::set<int>& faces) {
        std::string list;
        for (int face : faces) list += (list.empty() ? "" : ", ") + std::to_string(face);
        return std::string(faces.size() > 1 ? "faces " : "face ") + list;
    };
    if (!sides.openFaces.empty())
        throw JobError("the surface mesh is not closed: element sides of " + names(sides.openFaces) +
                       " are not shared by exactly two elements");
    // Each face's elements take the turn of its facets; where those stand the wrong side out,
    // the face runs its sides the same way as its neighbours, and the bridges refuse the
    // surface. The shell's faces agree across their edges: such a face is turned over.
    const std::set<int> against =
        FacesTurnedAgainstTheirNeighbours(surface.BoundaryTriangles(&faceOf), faceOf, surface.xyz);
    if (!against.empty()) {
        for (std::size_t t = 0; t < surface.faceOfTriangle.size(); ++t)
            if (against.count(surface.faceOfTriangle[t])) std::swap(surface.triangles[3 * t + 1], surface.triangles[3 * t + 2]);
        for (std::size_t q = 0; q < surface.faceOfQuad.size(); ++q)
            if (against.count(surface.faceOfQuad[q])) std::swap(surface.quads[4 * q + 1], surface.quads[4 * q + 3]);
        surface.method += "; " + names(against) + " turned over to agree with " +
                          (against.size() > 1 ? "their" : "its") + " neighbours";
    }
    return surface;
}

// A face no road meshes may be refused for its edges' seeds alone: a fillet narrower than the
// spacing along it, its triangles spanning it from edge to edge, whose surface turns through a
// quarter turn or more across it, has the triangles' normals too far from the surface's at
// their corners wherever the seeds along it are far apart against its width, and no road may
// put a node inside it or on its edges. Its edges go to twice their elements, the faces on them
// meshed again (the others kept), up to FinerSeeds' cap; a face that still fails is reported
// with the reasons of the seeds it had, as a part whose faces all mesh keeps the seeds it had.
// Only the surface's first making goes so: the crossing mend meshes the faces it names another
// way first when one fails.
SurfaceMesh PartJob::MeshSurfaceOnFinerSeeds(SurfaceMesher& mesher, double elementSize) {
    std::unique_ptr<FaceFailure> first;
    for (;;) {
        try {
            return MeshSurface(mesher, elementSize);
        } catch (const FaceFailure& e) {
            if (!first) first = std::make_unique<FaceFailure>(e);
            std::set<int> faces;
            bool finer = false;
            for (const FaceRoadFailure& f : e.Failures()) {
                if (SeedsTooFarApartFor(f.reason)) finer = m->finerSeeds.FinerFace(*m->model, f.face, faces) > 0 || finer;
            }
            if (!finer) throw FaceFailure(*first);
            mesher.Reseeded(std::vector<int>(faces.begin(), faces.end()));
        }
    }
}

VolumeMesh PartJob::MeshVolume(const SurfaceMesh& surface, const std::string& which, double elementSize) {
    // The tetrahedra the surface check made of this same surface (MendCrossings).
    if (m->early) {
        const std::unique_ptr<Impl::EarlyVolume> early = std::move(m->early);
        if (early->mesher == which && early->elementSize == elementSize && early->xyz == surface.xyz &&
            early->triangles == surface.BoundaryTriangles())
            return std::move(early->volume);
    }
    // While the bridge's worker makes the tetrahedra this process would only wait: the store's
    // share of the associated mesh that waits on the surface alone is built then (on a machine
    // of two cores it costs no time of its own). Once for the whole surface, not each cell's.
    std::optional<tet_WhileMeshing> meanwhile;
    if (!m->fillingOneCell) {
        m->associationAhead.reset();
        meanwhile.emplace([this, &surface] { AssociateAhead(surface); });
    }
    gml_GeometricModel::CompList cells;
    if (m->model->GetSolidCells(cells) == 0)
        throw JobError("the part has no closed cell to fill with tetrahedra");
    // Several cells: each filled on its own boundary (cell_volumes.h).
    if (cells.length() > 1 && !m->fillingOneCell) {
        const std::vector<CellSurface> parts = CellSurfaces(*m->model, surface);
        m->fillingOneCell = true;
        try {
            VolumeMesh out = MeshEachCell(parts, surface, [&](const SurfaceMesh& s) { return MeshVolume(s, which, elementSize); });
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
    const std::vector<int> triangles = surface.BoundaryTriangles(&faceOf);
    std::unique_ptr<gme_Mesh> boundary = MakeMesh(1u, surface.xyz, triangles, 3, "S3");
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
        mesher->SetElementSize(elementSize);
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
        // Bridges that name no triangle refused the surface as a whole: the kits' own check
        // says what is wrong with it, and where.
        if (faces.empty()) {
            const tet_CrossingCheck check = tet_CheckCrossings(std::vector<double>(surface.xyz.begin(), surface.xyz.end()), triangles);
            const std::string fault = check.outcome == tet_CrossingCheck::kNotChecked ? SurfaceFault(check, triangles, faceOf) : "";
            if (!fault.empty()) throw JobError("tetrahedral meshing of cell 1 failed (" + failed + "): " + fault);
        }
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
    // The tetrahedra's volume is the surface's only when they fill it and nothing else: a
    // bridge that filled a hollow the surface leaves out, or left a region empty, would store a
    // mesh whose counts and volumes do not agree with the part's.
    const SurfaceFill filled = CheckSurfaceFilled(surface.xyz, triangles, faceOf, out.xyz, out.tets);
    if (!filled.Filled()) throw JobError(filled.Describe());
    return out;
}

void PartJob::AssociateAhead(const SurfaceMesh& surface) {
    auto ahead = std::make_unique<Impl::AssociationAhead>();
    ahead->association = AssociateSurface(*m->model, surface);
    ahead->model = m->model.Get();
    ahead->xyz = surface.xyz;
    ahead->triangles = surface.triangles;
    ahead->faceOfTriangle = surface.faceOfTriangle;
    ahead->quads = surface.quads;
    ahead->faceOfQuad = surface.faceOfQuad;
    m->associationAhead = std::move(ahead);
}

GeometryPictureFacts PartJob::DrawGeometry(const std::string& path) {
    // A second drawing (of a rebuilt solid) goes to the same file: the first is whole before.
    if (m->pictureWrite) m->pictureWrite->Finish();
    return ::DrawGeometry(*m->model, path, &m->pictureWrite);
}

void PartJob::Draw(const SurfaceMesh& surface, const std::string& path, const std::vector<std::string>& legend,
                   const FaceFailure* failed) {
    if (m->pictureWrite) m->pictureWrite->Finish();
    DrawSurface(surface, path, legend, failed);
}
