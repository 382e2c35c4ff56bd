// The store stage of the part job: the model, the meshes, the part seed and the mesh regions
// written to the model database and, with readBack, read again and compared.
#include "pmj/impl/pmj_PartJob.h"

#include "pmj/impl/pmj_AssociatedMesh.h"
#include "pmj/impl/pmj_MeshRegions.h"
#include "pmj/impl/pmj_MeshRecords.h"
#include "pmj/impl/pmj_PartJobImpl.h"

#include <filesystem>
#include <optional>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"
#include "app/cow/cow_List.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Face.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "msh/impl/msh_Mesh3D.h"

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

void PartJob::SetStagedDatabase(bool staged) { m->stagedDatabase = staged; }

StoreFacts PartJob::Store(const std::string& path, const SurfaceMesh* surface, const VolumeMesh* volume,
                          bool readBack) {
    StoreFacts facts;
    facts.path = path;
    // A sheet's associated mesh is its surface elements on its faces, edges and vertices alone.
    static const VolumeMesh kNoVolume;
    if (surface && !volume && m->sheet && readBack) volume = &kNoVolume;
    const bool volumeRecord = volume && volume != &kNoVolume;
    std::unique_ptr<gme_Mesh> surfaceMesh;
    std::vector<bas_Mdb::RootWrite> roots;
    const gml_GeometricModel& model = *m->model;
    roots.push_back({"part", [&model](const cls_WriteVisitor& v) { model.DBWrite(v); }});
    if (m->controls) {
        const PartControls& controls = *m->controls;
        roots.push_back({"part controls", [&controls](const cls_WriteVisitor& v) { controls.DBWrite(v); }});
    }
    std::unique_ptr<PartMeshRegions> meshRegions;
    m->meshRegions.reset();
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
    if (volumeRecord)
        roots.push_back({"volume mesh", [volume](const cls_WriteVisitor& v) {
                             MakeMesh(2u, volume->xyz, volume->tets, 4, "C3D4")->DBWrite(v);
                         }});
    // The associated mesh is built when its root is written, after the volume's record has been
    // stored and let go: the save holds one of the two at a time. Its inverse connectivity (as
    // large as the tetrahedra), built to describe it, goes before it is written.
    // The surface's share of it may have been built while the tetrahedra were made.
    std::unique_ptr<msh_Mesh3D> associated;
    std::unique_ptr<Impl::AssociationAhead> ahead;
    if (surface && volume) {
        ahead = std::move(m->associationAhead);
        if (ahead && !ahead->Of(model, *surface)) ahead.reset();
    }
    if (surface && volume)
        roots.push_back({"associated mesh", [&](const cls_WriteVisitor& v) {
                             int fromSeeds = 0;
                             associated = BuildAssociatedMesh(model, *surface, *volume, &fromSeeds,
                                                              ahead ? ahead->association.get() : nullptr);
                             ahead.reset();
                             facts.associated = true;
                             facts.association = DescribeAssociation(*associated, surface->Nodes());
                             facts.association.edgesFromSeeds = fromSeeds;
                             associated->InvalidateMeshData();
                             associated->DBWrite(v);
                         }});
    try {
        (m->stagedDatabase ? bas_Mdb::CreateStaged(path) : bas_Mdb::Create(path))->Save(roots);
        std::error_code ec;
        facts.bytes = static_cast<long long>(std::filesystem::file_size(path, ec));
        if (!readBack) return facts;
        std::shared_ptr<bas_Mdb> mdb = m->stagedDatabase ? bas_Mdb::OpenStaged(path) : bas_Mdb::Open(path);
        const bool virtualComps =
            model.GetVirtualCompIntegrator() && model.GetVirtualCompIntegrator()->HasVirtualComps();
        std::unique_ptr<gml_GeometricModel> part;
        {
            // The check compares topology and ids: the read part's display facets would only
            // be made to be thrown away (virtual faces are built on them, so those keep them).
            std::optional<gml_GeometricModel::ReadWithoutFacets> bare;
            if (!virtualComps) bare.emplace();
            part.reset(mdb->LoadRoot<gml_GeometricModel>("part"));
        }
        if (!part || !part->OK()) {
            facts.difference = "the part did not come back";
            return facts;
        }
        // Virtual faces and edges come back from the marks the stored body keeps on its entities.
        if (virtualComps) {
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
            m->meshRegions = std::move(meshRegions);
        }
        if (volumeRecord) {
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
            // On the part read above: a second read would facet every face again.
            facts.seeds = m->controls->CheckReadBack(*mdb, "part controls", std::move(part));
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
