/*
 * Runs separate exercises on kernel bodies: seeding and faceting a part, importing a body from a
 * save file, and joining two faces across a softened edge. The seeding and softening steps each
 * build their own geometric model from the body they are given, print what they find and answer
 * with a bool. The import works through a file reader instead and answers with a body handle, null
 * on failure.
 */
#include "model_steps.h"

#include <cstdio>
#include <memory>

#include "acm/impl/acm_caxMeshProps.h"
#include "app/atr/atr_String.h"
#include "app/bme/bme_Mesh.h"
#include "app/cow/cow_List.h"
#include "cax/impl/cax_Enums.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SatFile.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_VirtualDomain.h"
#include "app/nex/nex_TextException.h"
#include "tri/impl/tri_MeshFromFacets.h"

bool RunModelSteps(cax_BODY body, double seedSize) {
    // Feature id 3 stands for the part's own seeding feature; the sag limit of 0.1 refines the
    // seeds of the hole's curved edges.
    if (cax_PartSeedPropFirstCreation(&body, 3, seedSize, 0.1, -1.0, SEED_FREE) != 0) {
        std::printf("part seed refused\n");
        return false;
    }
    // The model is built after the seeds are on the body, since the element counts below are taken
    // from its coedges.
    gml_GeometricModel model(&body, true, true, PRECISE, 2);
    if (!model.OK()) return false;

    atr_String summary;
    cow_List<int> counts;
    model.Info(summary, counts);
    std::printf("geometric model: %s\n", summary.c_str());

    gml_GeometricModel::CompList edges;
    const int edgeCount = model.GetEdgeCoedges(edges);
    int elements = 0;
    for (int i = 0; i < edgeCount; ++i) {
        const dns_EdgeDensity density(static_cast<const gml_CoedgeGI*>(edges[i]));
        // This is a sum over the edges, so the final test asks for an average of at least one
        // element per edge: 12 edges need 12 elements in total, and a single edge without elements
        // could be hidden by a denser one.
        elements += density.NumElem();
    }
    std::printf("seeds: %d edges, %d elements along them (part seed %.1f)\n", edgeCount, elements, seedSize);

    // The facets come first because the mesh record is made from them. The unique_ptr owns that
    // record and frees it on every return.
    model.GenerateFacets(2, false, false);
    std::unique_ptr<bme_Mesh> facets(tri_MeshFromFacets::CreateMesh(&model, 0));
    if (!facets) return false;
    std::printf("facet mesh of the model: %u nodes, %u triangles\n", facets->GetNumNodes(), facets->GetNumElems());
    return edgeCount > 0 && elements >= edgeCount && facets->GetNumElems() > 0;
}

cax_BODY ImportPartFile(const char* path) {
    gml_SatFile file(cow_String(path), cow_String("import"));
    // Reading can fail in two ways, a false result or a nex_TextException, and both give the
    // caller a null body.
    try {
        if (!file.ReadBodies(true)) return cax_BODY{};
    } catch (const nex_TextException& e) {
        std::printf("geometry file refused: %s\n", e.Text().c_str());
        return cax_BODY{};
    }
    cow_List<cow_String> header;
    file.GetHeaderLines(header);
    // Index 0 is the first body in the file. The three-dimensional test goes first, so the planar
    // test runs only when it fails.
    const char* kind = file.IsThreeD(0) ? "three-dimensional" : file.IsPlanar2D(0) ? "planar two-dimensional"
                                                                                 : "other";
    std::printf("geometry file: %d body, %d header lines, first body a %s part, largest gap %.1e\n",
                file.NumBodies(), header.Size(), kind, file.MaxGap());
    bool moved = false;
    return file.GetBody(true, true, 0, moved);
}

bool RunVirtualTopology(cax_BODY body) {
    gml_GeometricModel model(&body, true, true, PRECISE, 2);
    if (!model.OK()) return false;
    // The first straight edge that may be softened (two faces meeting at it) whose two corners
    // keep two edges each once it is gone.
    gml_GeometricModel::CompList edges;
    const int edgeCount = model.GetEdgeCoedges(edges);
    gml_CoedgeGI* soft = nullptr;
    for (int i = 0; i < edgeCount && !soft; ++i) {
        auto* c = static_cast<gml_CoedgeGI*>(edges[i]);
        double angle = 0.0;
        bool angleFound = false;
        const gml_VertexGI* a = c->StartVertex();
        const gml_VertexGI* b = c->EndVertex();
        // A count of 3 at a corner leaves 3 - 1 = 2 edges there once this one is softened, and
        // those two can continue as one virtual edge. Demanding a != b rules out an edge that
        // starts and ends at the same vertex. The validity call stands last, so it is made only
        // for edges that pass the other tests.
        if (a && b && a != b && a->CircuitCount() == 3 && b->CircuitCount() == 3 &&
            vtp_IsCoedgeValidAsSoft(c, true, angle, angleFound))
            soft = c;
    }
    if (!soft) return false;
    // The summary has to be taken now, because the builder changes this same model and the old
    // state could not be printed afterwards.
    atr_String before;
    cow_List<int> counts;
    model.Info(before, counts);

    vtp_VirtualDomain domain(0);
    // The coedge hands out const vertices, while the domain is given modifiable ones.
    auto* a = const_cast<gml_VertexGI*>(soft->StartVertex());
    auto* b = const_cast<gml_VertexGI*>(soft->EndVertex());
    // The edge and both corners are each entered twice, once as soft components and once through
    // the AppendChildSupp calls. The domain must be complete before BuildVirtualComps reads it.
    domain.AppendSoftCoedgeAndPartner(soft);
    domain.AppendComponent(a, cax_VirtTopoSoft);
    domain.AppendComponent(b, cax_VirtTopoSoft);
    domain.AppendChildSuppSoftEdge(soft);
    domain.AppendChildSuppSoftVtx(a);
    domain.AppendChildSuppSoftVtx(b);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, &model, 1);

    int virtualFaces = 0, virtualCoedges = 0;
    // An ordinary face makes the cast null and adds 0; a composite vtp_Face adds 1.
    for (gml_GeometricComponent* c : model.GetComps(FACE_TYPE)) virtualFaces += dynamic_cast<vtp_Face*>(c) != nullptr && c->IsComposite();
    for (gml_GeometricComponent* c : model.GetComps(COEDGE_TYPE))
        virtualCoedges += dynamic_cast<vtp_Coedge*>(c) != nullptr && c->IsComposite();
    atr_String after;
    model.Info(after, counts);
    std::printf("virtual topology: one edge and its two corners softened: %s -> %s; %d virtual face of two faces, %d "
                "virtual coedges of two edges\n",
                before.c_str(), after.c_str(), virtualFaces, virtualCoedges);
    // One softened edge lies between two faces, so exactly one composite face is expected. The
    // number of composite coedges is only required to be above zero.
    return virtualFaces == 1 && virtualCoedges > 0;
}
