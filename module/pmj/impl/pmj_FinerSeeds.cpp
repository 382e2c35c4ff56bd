#include "pmj/impl/pmj_FinerSeeds.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The count of "N triangles stray ..." whose "stray" stands at `at`; 0 when none is written.
long StrayCount(const std::string& reason, std::size_t at) {
    const std::size_t word = reason.rfind(" triangle", at);
    if (word == std::string::npos || word == 0) return 0;
    const std::size_t space = reason.rfind(' ', word - 1);
    return std::strtol(reason.c_str() + (space == std::string::npos ? 0 : space + 1), nullptr, 10);
}

}  // namespace

bool SeedsTooFarApartFor(const std::string& reason) {
    if (reason.find("cut across the face") != std::string::npos) return true;
    // A point of the triangulation left between two seeds of an edge that cannot go: the chord
    // between those seeds would pass beyond the seeds across the face (a corner between two
    // curves nearly tangent, where the face is thinner than the chords' sag).
    if (reason.find(" of the triangulation on the face's edges could not be deleted") != std::string::npos) return true;
    static const std::string stray = "stray from the face's surface";
    static const std::string fine = " of its fine triangulation did)";
    for (std::size_t at = reason.find(stray); at != std::string::npos; at = reason.find(stray, at + 1)) {
        // "N triangles stray from the face's surface (M of its fine triangulation did)"
        const std::size_t open = at + stray.size();
        const std::size_t close = reason.find(fine, open);
        if (reason.compare(open, 2, " (") != 0 || close == std::string::npos ||
            reason.find_first_not_of("0123456789", open + 2) != close)
            return true;
        const long started = std::strtol(reason.c_str() + open + 2, nullptr, 10);
        if (started < StrayCount(reason, at)) return true;
    }
    return false;
}

std::map<const gml_FaceGI*, int> FaceNumbers(gml_GeometricModel& model) {
    std::map<const gml_FaceGI*, int> number;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) number[model.GetFace(f)] = f;
    return number;
}

std::vector<int> FacesAlongEdge(const std::map<const gml_FaceGI*, int>& number, const gml_CoedgeGI& coedge) {
    std::vector<int> faces;
    const gml_CoedgeGI* c = &coedge;
    for (int guard = 0; c && guard < 1000; ++guard) {
        const auto it = number.find(c->GetFacePtr());
        if (it != number.end()) faces.push_back(it->second);
        c = c->NextOnEdge();
        if (c == &coedge) break;
    }
    return faces;
}

void DoubleElements(dns_EdgeDensity& density) {
    const int elements = std::max(1, density.IntproNumElem() > 0 ? density.IntproNumElem() : density.NumElem());
    density.SetIntproNumElem(2 * elements);
}

bool FinerSeeds::Finer(gml_GeometricModel& model, const gml_CoedgeGI& coedge, std::set<int>& faces) {
    dns_EdgeDensity* density = dns_GetDensity(&coedge);
    if (!density) return false;
    int& times = m_Times[density];
    if (times >= kMostTimes) return false;
    DoubleElements(*density);
    ++times;
    ++m_Count;
    for (int f : FacesAlongEdge(FaceNumbers(model), coedge)) faces.insert(f);
    return true;
}

int FinerSeeds::FinerFace(gml_GeometricModel& model, int face, std::set<int>& faces) {
    if (face < 1 || face > model.NumberOfFaces()) return 0;
    int count = 0, made = 0;
    gml_CoedgeGI** coedges = model.GetFace(face)->UniqueCoedges(count);
    for (int i = 0; i < count; ++i) made += Finer(model, *coedges[i], faces) ? 1 : 0;
    if (coedges) mem_Free(coedges);
    return made;
}
