#include "pmj/impl/pmj_FinerSeeds.h"

#include <algorithm>
#include <vector>

#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The model faces (1-based) the coedge's edge bounds.
std::vector<int> FacesOnEdge(gml_GeometricModel& model, const gml_CoedgeGI& coedge) {
    std::map<const gml_FaceGI*, int> number;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) number[model.GetFace(f)] = f;
    std::vector<int> faces;
    const gml_CoedgeGI* c = &coedge;
    for (int guard = 0; c && guard < 1000; ++guard) {
        const auto it = number.find(c->GetFacePtr());
        if (it != number.end() && std::find(faces.begin(), faces.end(), it->second) == faces.end()) faces.push_back(it->second);
        c = c->NextOnEdge();
        if (c == &coedge) break;
    }
    return faces;
}

}  // namespace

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
    for (int f : FacesOnEdge(model, coedge)) faces.insert(f);
    return true;
}
