// The main job's stages over the library's geometric model, mesh controls, mesher bridges,
// quality measures, model database and recording renderer: here the model, the split of faces for
// the Delaunay road, the virtual topology and the pictures; the controls (pmj_PartJobControls.cpp),
// the surface and volume meshes (pmj_PartJobVolume.cpp), the surface mesher
// (pmj_PartJobSurface.cpp), the quality (pmj_PartJobQuality.cpp) and the store
// (pmj_PartJobStore.cpp) have sources of their own.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_BodyFaults.h"
#include "pmj/impl/pmj_PartJobImpl.h"
#include "pmj/impl/pmj_SurfacePicture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_NarrowFaces.h"
#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Util.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// A face is narrower than the kernel's point tolerance up to this many times it: sides that
// close stand within reach of one seed, which no surface road can mesh across.
constexpr double kNarrowWidthTolerances = 10.0;

// The feature id the virtual topology of the job stands under.
constexpr unsigned kVirtualTopoFeature = 4;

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
    for (double area : gml_FaceGI::GetAreas(faces, 1e-4)) facts.area += area;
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
