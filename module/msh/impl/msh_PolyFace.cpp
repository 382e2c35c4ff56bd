#include "msh/impl/msh_PolyFace.h"

#include <vector>

#include "app/gsl/gsl_Graph.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "msh/impl/msh_PolyCurve.h"

namespace {

constexpr int kInitialCapacity = 128;

bool Share(const gml_FaceGI& a, const gml_FaceGI& b) {
    const gml_CoedgeGI* coedge = nullptr;
    return a.CommonEdge(b, coedge);
}

}  // namespace

msh_PolyFace::msh_PolyFace() : gml_FaceList(kInitialCapacity) {}
msh_PolyFace::msh_PolyFace(const msh_PolyFace& other) : gml_FaceList(other) {}
msh_PolyFace::msh_PolyFace(const gml_FaceList& list) : gml_FaceList(list) {}
msh_PolyFace::msh_PolyFace(const gml_FaceGI& face) : gml_FaceList(face) {}
msh_PolyFace::~msh_PolyFace() = default;

bool msh_PolyFace::operator==(const msh_PolyFace& other) const {
    return this == &other || gml_FaceList::operator==(other);
}

msh_PolyFace& msh_PolyFace::operator=(const msh_PolyFace& other) {
    if (*this != other) gml_FaceList::operator=(other);
    return *this;
}

msh_PolyFace& msh_PolyFace::operator=(const gml_FaceGI& face) {
    gml_FaceList::operator=(face);
    return *this;
}

bool msh_PolyFace::CommonEdge(const gml_FaceGI& face) const {
    for (int i = 0; i < NumFaces(); ++i)
        if (Share(face, (*this)[i])) return true;
    return false;
}

bool msh_PolyFace::CommonEdge(const msh_PolyFace& other) const {
    for (int i = 0; i < NumFaces(); ++i)
        if (other.CommonEdge((*this)[i])) return true;
    return false;
}

bool msh_PolyFace::IsBoundaryEdge(const gml_CoedgeGI& coedge) const {
    for (int i = 0; i < NumFaces(); ++i) {
        const gml_CoedgeGI* partner = nullptr;
        if ((*this)[i].CommonEdge(coedge, partner)) return true;
    }
    return false;
}

bool msh_PolyFace::CommonEdges(const msh_PolyCurve* curve) const {
    if (!curve) return true;
    const gml_CoedgeGI** coedges = nullptr;
    const int n = curve->GetCoedgeArray(coedges);
    bool all = true;
    for (int i = 0; i < n && all; ++i) all = coedges[i] && IsBoundaryEdge(*coedges[i]);
    mem_Free(coedges);
    return all;
}

bool msh_PolyFace::ContainsCoedgeFace(const gml_CoedgeGI& coedge) const {
    const gml_FaceGI* face = coedge.GetFacePtr();
    int index = 0;
    return face && Member(*face, index);
}

bool msh_PolyFace::IsInternalEdge(const gml_CoedgeGI& coedge) const {
    int count = ContainsCoedgeFace(coedge) ? 1 : 0;
    // The ring is walked at most once round; a ring that never returns ends at the guard.
    int guard = 0;
    for (const gml_CoedgeGI* c = coedge.NextOnEdge(); c && c != &coedge && guard < 100000; c = c->NextOnEdge(), ++guard) {
        if (ContainsCoedgeFace(*c)) ++count;
        if (count >= 2) return true;
    }
    return false;
}

const gml_FaceGI* msh_PolyFace::GetFaceByVertex(const gml_VertexGI* vertex, unsigned& index) const {
    index = 0;
    if (!vertex) return nullptr;
    for (int i = 0; i < NumFaces(); ++i) {
        const gml_FaceGI& face = (*this)[i];
        for (int loop = 1; loop <= face.LoopCount(); ++loop) {
            const gml_CoedgeGI* first = face.LoopFirstCoedge(loop);
            bool found = false;
            if (first) {
                const gml_CoedgeGI* c = first;
                do {
                    found = c->StartVertex() == vertex;
                    c = c->Next();
                } while (!found && c && c != first);
            } else {
                found = face.LoopVertex(loop) == vertex;
            }
            if (found) {
                index = static_cast<unsigned>(i);
                return &face;
            }
        }
    }
    return nullptr;
}

bool msh_PolyFace::IsCorner(const gml_FaceGI& face, const gml_VertexGI*& vertex) const {
    const gml_CoedgeGI* first = face.LoopFirstCoedge(1);
    if (!first) return false;
    const gml_CoedgeGI* c = first;
    do {
        const gml_CoedgeGI* previous = c->Previous();
        if (previous && !c->CommonCurve(*previous)) {
            const gml_VertexGI* v = c->StartVertex();
            bool elsewhere = false;
            for (int i = 0; i < NumFaces() && !elsewhere; ++i) {
                const gml_FaceGI& other = (*this)[i];
                elsewhere = &other != &face && gml_IsVertexInFace(&other, v);
            }
            if (v && !elsewhere) {
                vertex = v;
                return true;
            }
        }
        c = c->Next();
    } while (c && c != first);
    return false;
}

bool msh_PolyFace::IsConnected(std::vector<std::unique_ptr<msh_PolyFace>>& parts, int& count) const {
    const int n = NumFaces();
    count = 0;
    parts.clear();
    parts.resize(static_cast<std::size_t>(n));
    if (n == 1) return true;
    if (n == 2) {
        if (Share((*this)[0], (*this)[1])) return true;
        parts[0] = std::make_unique<msh_PolyFace>((*this)[0]);
        parts[1] = std::make_unique<msh_PolyFace>((*this)[1]);
        count = 2;
        return false;
    }
    std::vector<unsigned char> table(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    std::vector<const unsigned char*> rows(static_cast<std::size_t>(n));
    const auto at = [&](int i, int j) -> unsigned char& { return table[static_cast<std::size_t>(i * n + j)]; };
    for (int i = 0; i < n; ++i) {
        at(i, i) = 1;
        rows[static_cast<std::size_t>(i)] = &at(i, 0);
        for (int j = 0; j < i; ++j) at(i, j) = at(j, i) = Share((*this)[j], (*this)[i]) ? 1 : 0;
    }
    std::vector<int> component(static_cast<std::size_t>(n > 0 ? n : 1), 0);
    gsl_DepthFirstSearch(rows.data(), n, component.data(), count);
    if (count < 2) return true;
    for (int j = 0; j < n; ++j) {
        auto& part = parts[static_cast<std::size_t>(component[static_cast<std::size_t>(j)])];
        if (part)
            part->Append((*this)[j]);
        else
            part = std::make_unique<msh_PolyFace>((*this)[j]);
    }
    return false;
}

msh_PolyCurve* msh_PolyFace::CurveThroughCoedge(const gml_CoedgeGI& coedge) const {
    auto* curve = new msh_PolyCurve(coedge);
    const gml_VertexGI* start = coedge.StartVertex();
    const gml_VertexGI* end = coedge.EndVertex();
    if (start == end) return curve;
    int n = 0;
    const gml_CoedgeGI** all = GetCoedges(n);
    std::vector<const gml_CoedgeGI*> candidates;
    for (int i = 0; i < n; ++i)
        if (all[i] && !all[i]->SameEdge(&coedge) && all[i]->CommonCurve(coedge)) candidates.push_back(all[i]);
    mem_Free(all);
    const gml_CoedgeGI* first = &coedge;
    const gml_CoedgeGI* last = &coedge;
    bool changed = true;
    while (changed && !candidates.empty()) {
        changed = false;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const gml_CoedgeGI* k = candidates[i];
            if (k->SameEdge(first) || k->SameEdge(last)) continue;
            const gml_VertexGI* ks = k->StartVertex();
            const gml_VertexGI* ke = k->EndVertex();
            if (ks == start || ke == end) {
                // Runs the other way round the chain: it cannot continue it.
            } else if (ks == end) {
                *curve += *k;
                end = ke;
                last = k;
            } else if (ke == start) {
                *curve += *k;   // joins in front of the chain
                start = ks;
                first = k;
            } else {
                continue;
            }
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            break;
        }
    }
    return curve;
}
