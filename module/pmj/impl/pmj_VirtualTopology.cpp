// The virtual-topology stage over the library's automatic builder, virtual domain and component
// builder.
#include "pmj/impl/pmj_VirtualTopology.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "app/nex/nex_Exception.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "pmj/impl/pmj_PartJob.h"
#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_VirtualDomain.h"

IgnoreLimits IgnoreLimits::ForElementSize(double h) {
    IgnoreLimits l;
    // The seeds give every edge at least one element, so an edge shorter than half the size makes
    // elements of less than half the size; so does a face smaller than a square of half the size.
    l.shortEdge = 0.5 * h;
    l.smallFace = 0.25 * h * h;
    l.sliverRatio = 10.0;
    l.cornerAngle = 15.0;
    // A crease of 30 degrees or more is a feature of the part the mesh must keep.
    l.featureAngle = 30.0;
    return l;
}

namespace {

std::string Summary(const gml_GeometricModel& model) {
    atr_String text;
    cow_List<int> counts;
    model.Info(text, counts);
    return text.CStr();
}

// Virtual components of the kind with more than one child.
int CountComposite(const gml_GeometricModel& model, gml_CompType kind) {
    int n = 0;
    for (const gml_GeometricComponent* c : model.GetComps(kind)) n += c && c->IsComposite();
    return n;
}

}  // namespace

VirtualFacts ChooseVirtualTopology(gml_GeometricModel& part, const IgnoreLimits& limits, bool build,
                                   unsigned featureId) {
    VirtualFacts facts;
    // The build goes into the part's own model (its body takes the virtual-topology marks): the
    // seeds, the face meshers, the tetrahedra and the stored model then see the virtual faces
    // and edges.
    const gml_GeometricModel& model = part;
    facts.limits = limits;
    facts.shortestEdge = std::numeric_limits<double>::infinity();
    gml_GeometricModel::CompList edges;
    const int edgeCount = model.GetEdgeCoedges(edges);
    for (int i = 0; i < edgeCount; ++i)
        facts.shortestEdge = std::min(facts.shortestEdge, static_cast<const gml_CoedgeGI*>(edges[i])->EdgeLength());
    facts.smallestFace = std::numeric_limits<double>::infinity();
    for (int f = 1; f <= model.NumberOfFaces(); ++f)
        facts.smallestFace = std::min(facts.smallestFace, model.GetFace(f)->GetFacetsArea());
    if (edgeCount == 0) facts.shortestEdge = 0.0;
    if (model.NumberOfFaces() == 0) facts.smallestFace = 0.0;

    // Every pass on. Small blends are not protected: a fillet the element size cannot resolve is
    // merged like any other small or thin face, across its tangent edges, so no crease of the
    // part goes (the blend limits, the last two values, then go unused).
    vtp_AutoVirtualTopoBuilder chooser(&model, 1, true, true, true, true, true, false, limits.shortEdge,
                                       limits.smallFace, limits.sliverRatio, limits.cornerAngle, limits.featureAngle,
                                       limits.featureAngle, limits.shortEdge);
    chooser.IdentifyEntitiesToSoften();
    vtp_AutoVirtualTopoBuilder::CompList soft;
    chooser.GetSoftGCs(soft);
    if (soft.length() == 0) return facts;

    // The domain of the choice: the soft vertices and edges with the components that survive
    // them as children of virtual ones.
    vtp_VirtualDomain domain(0);
    for (int i = 0; i < soft.length(); ++i) {
        if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(soft.at(i))) {
            facts.edges.push_back(model.CoedgeToEdge(static_cast<unsigned>(c->GetGCIndex())));
            domain.AppendSoftCoedgeAndPartner(c);
        } else {
            facts.vertices.push_back(soft.at(i)->GetGCIndex());
            domain.AppendComponent(soft.at(i), cax_VirtTopoSoft);
        }
    }
    for (int i = 0; i < soft.length(); ++i) {
        if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(soft.at(i)))
            domain.AppendChildSuppSoftEdge(c);
        else if (const auto* v = dynamic_cast<const gml_VertexGI*>(soft.at(i)))
            domain.AppendChildSuppSoftVtx(v);
    }
    std::sort(facts.edges.begin(), facts.edges.end());

    // The faces that merge: the domain's groups of child faces joined across soft edges, as the
    // component builder will find them (analysed on a copy: the builder analyses its own).
    try {
        vtp_VirtualDomain analysed(domain);
        analysed.Analyse();
        for (const vtp_VirtualDomain::CompList& group : analysed.FaceGroups()) {
            std::vector<int> faces;
            for (const gml_GeometricComponent* f : group) faces.push_back(f->GetGCIndex());
            std::sort(faces.begin(), faces.end());
            if (faces.size() > 1) facts.faceGroups.push_back(faces);
        }
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        throw JobError(std::string("the chosen entities make no virtual topology: ") + e.AsString().CStr());
    }
    std::sort(facts.faceGroups.begin(), facts.faceGroups.end());
    if (!build) return facts;

    facts.before = Summary(model);
    try {
        vtp_ComponentBuilder builder;
        builder.BuildVirtualComps(domain, &part, featureId);
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        throw JobError(std::string("the virtual components could not be built: ") + e.AsString().CStr());
    }
    facts.built = true;
    facts.after = Summary(model);
    facts.mergedFaces = CountComposite(model, FACE_TYPE);
    gml_GeometricModel::CompList after;
    const int afterEdges = model.GetEdgeCoedges(after);
    for (int i = 0; i < afterEdges; ++i) facts.mergedEdges += after[i]->IsComposite();
    return facts;
}
