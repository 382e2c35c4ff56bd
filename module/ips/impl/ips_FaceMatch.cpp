#include "ips/impl/ips_FaceMatch.h"

#include <algorithm>
#include <unordered_map>

#include "app/omi/omi_Singleton.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ips/impl/ips_IntervalMatch.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_MeshOutcome.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource = "ips/impl/ips_FaceMatch";

// The side lists of one face, released on every path.
class FaceSides {
public:
    FaceSides(const gml_FaceGI* face, double cornerTolerance, double reflexTolerance)
        : m_Count(mut_GetFaceSides(face, &m_Sides, cornerTolerance, reflexTolerance)) {}
    ~FaceSides() { mut_DeleteSides(m_Sides, m_Count); }
    FaceSides(const FaceSides&) = delete;
    FaceSides& operator=(const FaceSides&) = delete;
    int Count() const { return m_Count; }
    const gml_CoedgeList& Side(int s) const { return *m_Sides[s]; }

private:
    gml_CoedgeList** m_Sides = nullptr;
    int m_Count;
};

// The faces' sides as plain arrays over one entry per density.
struct Problem {
    std::vector<dns_EdgeDensity*> densities;
    std::vector<ips_MatchEdge> edges;
    std::vector<int> edgeIds;
    std::vector<int> faceIds;
    std::vector<int> sideStart{0};
    std::vector<int> sideEdges;
    // Per face, the densities of its edges (for the conflict marks).
    std::vector<std::vector<dns_EdgeDensity*>> faceDensities;
};

int EdgeIndex(Problem& p, std::unordered_map<dns_EdgeDensity*, int>& index, const gml_CoedgeGI* coedge,
              const ips_CountFloors* floors) {
    dns_EdgeDensity* d = dns_GetDensity(coedge);
    if (!d) mut_ThrowMesException("ips_MatchFaceIntervals: an edge of a mapped face has no edge density", kSource, __LINE__);
    auto [it, added] = index.emplace(d, static_cast<int>(p.densities.size()));
    if (added) {
        p.densities.push_back(d);
        ips_MatchEdge e;
        e.count = d->IntproNumElem();
        e.userCount = d->NumElem();
        e.status = static_cast<int>(d->EDStatus());
        e.systemFixed = d->SystemFixed();
        // A half circle matched down to one element would span its chord across the face.
        e.least = dns_EdgeFloor(*coedge);
        // Nor is a curved edge of the part seed matched down to chords that sag past the seed's
        // limit (its relative sag of the element size), where it starts finer than that: a
        // disc's rim matched to the few elements of a short arc opposite took its chords far
        // off the faces, and the part lost a seventh of its volume.
        if (d->HasCurvatureControl() && d->Controls().GetMaxRelativeSag() > 0.0) {
            const gml_GeometricModel* model = coedge->Model();
            const double size = model ? dns_GetPartSeeds(model).GetApproxElemSz() : 0.0;
            const double sag = d->Controls().GetMaxRelativeSag() * size;
            if (sag > 0.0) e.least = std::max(e.least, std::min(dns_EdgeSagFloor(*coedge, sag), e.count));
        }
        if (floors)
            if (const auto f = floors->find(d); f != floors->end()) e.least = std::max(e.least, f->second);
        p.edges.push_back(e);
        const gml_GeometricModel* model = coedge->Model();
        p.edgeIds.push_back(model ? model->CoedgeToEdge(static_cast<unsigned>(coedge->GetGCIndex())) : it->second);
    }
    return it->second;
}

}  // namespace

void ips_MatchFaceIntervals(const gml_FaceGI* const* faces, int count, std::vector<int>& conflictFaces,
                            double cornerTolerance, double reflexTolerance, const ips_CountFloors* floors) {
    conflictFaces.clear();
    if (count < 0 || (count > 0 && !faces))
        mut_ThrowMesException("ips_MatchFaceIntervals: no faces given", kSource, __LINE__);

    Problem p;
    std::unordered_map<dns_EdgeDensity*, int> index;
    for (int f = 0; f < count; ++f) {
        if (!faces[f]) mut_ThrowMesException("ips_MatchFaceIntervals: a null face", kSource, __LINE__);
        FaceSides sides(faces[f], cornerTolerance, reflexTolerance);
        if (sides.Count() != 4)
            mut_ThrowMesException("ips_MatchFaceIntervals: a mapped face has not four sides", kSource, __LINE__);
        p.faceIds.push_back(faces[f]->GetGCIndex());
        p.faceDensities.emplace_back();
        for (int s = 0; s < 4; ++s) {
            for (const gml_CoedgeListNode* n = sides.Side(s).First(); n; n = n->Next()) {
                const int e = EdgeIndex(p, index, n->Data(), floors);
                p.sideEdges.push_back(e);
                p.faceDensities.back().push_back(p.densities[e]);
            }
            p.sideStart.push_back(static_cast<int>(p.sideEdges.size()));
        }
    }

    ips_MatchInput input;
    input.edgeCount = static_cast<int>(p.edges.size());
    input.edges = p.edges.data();
    input.faceCount = count;
    input.sideStart = p.sideStart.data();
    input.sideEdges = p.sideEdges.data();
    input.faceIds = p.faceIds.data();
    input.edgeIds = p.edgeIds.data();
    ips_IntervalMatch match(input);

    if (match.Solve()) {
        const std::vector<int>& counts = match.Counts();
        for (std::size_t e = 0; e < p.densities.size(); ++e)
            if (counts[e] != p.densities[e]->IntproNumElem()) p.densities[e]->SetIntproNumElem(counts[e]);
        return;
    }

    for (int f : match.ConflictFaces()) {
        conflictFaces.push_back(p.faceIds[f]);
        for (dns_EdgeDensity* d : p.faceDensities[f]) d->SetInConflict(true);
    }
    // A face given twice is named once.
    std::sort(conflictFaces.begin(), conflictFaces.end());
    conflictFaces.erase(std::unique(conflictFaces.begin(), conflictFaces.end()), conflictFaces.end());
    omi_Singleton<mut_MeshOutcome>::Instance().SetSolverFailure();
    mut_ThrowMesException(ips_Model::FailureText(), kSource, __LINE__);
}
