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

// The entities to soften, as the chooser gives them.
struct Choice {
    std::vector<const gml_CoedgeGI*> edges;
    std::vector<const gml_GeometricComponent*> vertices;
};

// The domain of the choice: the soft vertices and edges with the components that survive them
// as children of virtual ones.
void FillDomain(const Choice& choice, vtp_VirtualDomain& domain) {
    for (const gml_CoedgeGI* c : choice.edges) domain.AppendSoftCoedgeAndPartner(c);
    for (const gml_GeometricComponent* v : choice.vertices) domain.AppendComponent(v, cax_VirtTopoSoft);
    for (const gml_CoedgeGI* c : choice.edges) domain.AppendChildSuppSoftEdge(c);
    for (const gml_GeometricComponent* v : choice.vertices)
        if (const auto* vertex = dynamic_cast<const gml_VertexGI*>(v)) domain.AppendChildSuppSoftVtx(vertex);
}

// The library's reason, its first line (the text ends in a hint for an interactive user).
std::string Reason(const nex_Exception& e) {
    std::string why = e.AsString().CStr();
    if (const std::size_t end = why.find('\n'); end != std::string::npos) why.resize(end);
    return why;
}

// The faces that merge: the domain's groups of child faces joined across soft edges, as the
// component builder will find them (analysed on a copy: the builder analyses its own). False,
// with the library's reason, when the domain makes no virtual topology.
bool AnalysedFaceGroups(const vtp_VirtualDomain& domain, std::vector<std::vector<int>>& groups, std::string& why) {
    groups.clear();
    try {
        vtp_VirtualDomain analysed(domain);
        analysed.Analyse();
        for (const vtp_VirtualDomain::CompList& group : analysed.FaceGroups()) {
            std::vector<int> faces;
            for (const gml_GeometricComponent* f : group) faces.push_back(f->GetGCIndex());
            std::sort(faces.begin(), faces.end());
            if (faces.size() > 1) groups.push_back(faces);
        }
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        why = Reason(e);
        groups.clear();
        return false;
    }
    return true;
}

// Whether the choice makes a valid virtual topology; `why` the library's reason when not.
bool Analyses(const Choice& choice, std::string& why) {
    if (choice.edges.empty() && choice.vertices.empty()) return true;
    vtp_VirtualDomain domain(0);
    try {
        FillDomain(choice, domain);
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        why = Reason(e);
        return false;
    }
    std::vector<std::vector<int>> groups;
    return AnalysedFaceGroups(domain, groups, why);
}

// Adds to `kept` the candidates that analyse with it, halving a block that does not: the few
// entities that break a choice are found in a number of analyses that grows with their count
// times the logarithm of the choice's size.
template <class T>
void KeepWhatAnalyses(Choice& kept, std::vector<T> Choice::*list, const std::vector<T>& candidates) {
    if (candidates.empty()) return;
    Choice trial = kept;
    (trial.*list).insert((trial.*list).end(), candidates.begin(), candidates.end());
    std::string why;
    if (Analyses(trial, why)) {
        kept = std::move(trial);
        return;
    }
    if (candidates.size() == 1) return;
    const auto half = candidates.begin() + static_cast<std::ptrdiff_t>(candidates.size() / 2);
    KeepWhatAnalyses(kept, list, std::vector<T>(candidates.begin(), half));
    KeepWhatAnalyses(kept, list, std::vector<T>(half, candidates.end()));
}

// The largest part of the chooser's pick found to make a valid virtual topology: the whole pick
// when it does; else its edges first (a merge of faces across them), then the vertices that
// still analyse with them. A vertex whose softening would leave a closed run of edges with no
// vertex at all (the library's "edge without vertices"), or an edge that cannot be taken with
// the others, stays as it is. `why` tells the library's reason when something was left out.
Choice KeepValidChoice(const std::vector<const gml_CoedgeGI*>& edges,
                       const std::vector<const gml_GeometricComponent*>& vertices, std::string& why) {
    Choice all{edges, vertices};
    if (Analyses(all, why)) return all;
    Choice kept;
    KeepWhatAnalyses(kept, &Choice::edges, edges);
    KeepWhatAnalyses(kept, &Choice::vertices, vertices);
    return kept;
}

}  // namespace

VirtualFacts ChooseVirtualTopology(gml_GeometricModel& part, const IgnoreLimits& limits, bool build,
                                   unsigned featureId) {
    VirtualFacts facts;
    facts.chosen = true;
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

    std::vector<const gml_CoedgeGI*> softEdges;
    std::vector<const gml_GeometricComponent*> softVertices;
    for (int i = 0; i < soft.length(); ++i) {
        if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(soft.at(i)))
            softEdges.push_back(c);
        else
            softVertices.push_back(soft.at(i));
    }
    Choice choice = KeepValidChoice(softEdges, softVertices, facts.unmerged);
    for (const gml_CoedgeGI* c : softEdges) {
        const int edge = model.CoedgeToEdge(static_cast<unsigned>(c->GetGCIndex()));
        const bool kept = std::find(choice.edges.begin(), choice.edges.end(), c) != choice.edges.end();
        (kept ? facts.edges : facts.unmergedEdges).push_back(edge);
    }
    for (const gml_GeometricComponent* v : softVertices) {
        const bool kept = std::find(choice.vertices.begin(), choice.vertices.end(), v) != choice.vertices.end();
        (kept ? facts.vertices : facts.unmergedVertices).push_back(v->GetGCIndex());
    }
    for (std::vector<int>* list : {&facts.edges, &facts.vertices}) std::sort(list->begin(), list->end());
    for (std::vector<int>* list : {&facts.unmergedEdges, &facts.unmergedVertices}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    if (facts.unmergedEdges.empty() && facts.unmergedVertices.empty()) facts.unmerged.clear();
    if (choice.edges.empty() && choice.vertices.empty()) return facts;
    vtp_VirtualDomain domain(0);
    FillDomain(choice, domain);
    std::string why;
    if (!AnalysedFaceGroups(domain, facts.faceGroups, why))
        throw JobError("the chosen entities make no virtual topology: " + why);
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

std::string UnmergedNote(const VirtualFacts& facts) {
    if (facts.unmergedEdges.empty() && facts.unmergedVertices.empty()) return {};
    auto list = [](const char* kind, const std::vector<int>& numbers) {
        std::string text;
        for (int n : numbers) text += (text.empty() ? std::string(kind) + " " : ", ") + std::to_string(n);
        return text;
    };
    std::string named = list("edges", facts.unmergedEdges);
    const std::string vertices = list("vertices", facts.unmergedVertices);
    named += (named.empty() || vertices.empty() ? "" : " and ") + vertices;
    return "virtual topology: " + named + " left unmerged, their softening making no virtual topology with the rest" +
           (facts.unmerged.empty() ? std::string() : " (" + facts.unmerged + ")");
}
