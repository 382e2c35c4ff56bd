// Whether a triangle surface is closed, and where it is pinched rather than open.
#include "pmj/impl/pmj_SurfaceSides.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

namespace {

// Each triangle on a side, by the side (low node, high node), and whether it runs low to high.
using TrianglesOnSide = std::vector<std::pair<int, bool>>;
std::map<std::pair<int, int>, TrianglesOnSide> TrianglesBySide(const std::vector<int>& triangles, const std::vector<int>& faceOf) {
    std::map<std::pair<int, int>, TrianglesOnSide> sides;
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const int a = triangles[3 * t + k], b = triangles[3 * t + (k + 1) % 3];
            sides[{std::min(a, b), std::max(a, b)}].push_back({static_cast<int>(t), a < b});
        }
    return sides;
}

// Whether a side that is not of two triangles may be one the surface touches itself along: an
// even count of four or more, of two faces or more. A face may hold two of them, one running it
// each way: there the line the part touches itself along runs through the face (two curved
// faces touching along a line of each), not along an edge. Two of one face running it the same
// way are a face folded onto itself; two on the same three nodes close a pocket of no volume
// between them (a quad face's triangle across a corner lying on its neighbour's).
bool MayBePinched(const std::pair<int, int>& side, const TrianglesOnSide& uses, const std::vector<int>& faceOf,
                  const std::vector<int>& triangles) {
    if (uses.size() < 4 || uses.size() % 2 != 0) return false;
    std::set<int> apexes;  // each triangle's corner off the side
    for (const auto& u : uses)
        for (std::size_t k = 0; k < 3; ++k) {
            const int n = triangles[3 * static_cast<std::size_t>(u.first) + k];
            if (n != side.first && n != side.second) apexes.insert(n);
        }
    if (apexes.size() != uses.size()) return false;
    std::map<int, int> runs;  // face -> its triangles running the side low to high, less the others
    for (const auto& u : uses) runs[faceOf[static_cast<std::size_t>(u.first)]] += u.second ? 1 : -1;
    if (runs.size() < 2) return false;
    for (const auto& [face, run] : runs)
        if (run < -1 || run > 1) return false;
    return true;
}

std::set<int> FacesOfTriangles(const TrianglesOnSide& uses, const std::vector<int>& faceOf) {
    std::set<int> faces;
    for (const auto& u : uses) faces.insert(faceOf[static_cast<std::size_t>(u.first)]);
    return faces;
}

}  // namespace

SurfaceSides CheckSurfaceSides(const std::vector<int>& triangles, const std::vector<int>& faceOf) {
    SurfaceSides out;
    for (const auto& [side, uses] : TrianglesBySide(triangles, faceOf)) {
        if (uses.size() == 2) continue;
        // Pinched: half of them running each way.
        const std::set<int> faces = FacesOfTriangles(uses, faceOf);
        std::size_t along = 0;
        for (const auto& u : uses) along += u.second ? 1 : 0;
        const bool pinched = MayBePinched(side, uses, faceOf, triangles) && 2 * along == uses.size();
        (pinched ? out.pinchedFaces : out.openFaces).insert(faces.begin(), faces.end());
    }
    return out;
}

std::set<int> DropTwinFaces(std::vector<int>& triangles, std::vector<int>& faceOfTriangle, std::vector<int>& quads,
                            std::vector<int>& faceOfQuad, const std::function<bool(int, int)>& together) {
    // Each face's nodes, and its boundary: the sides its own elements run once, each with the
    // way it runs them.
    struct Face {
        std::set<int> nodes;
        std::map<std::pair<int, int>, int> runs;  // side -> +1 low to high, -1 back, 0 both
    };
    std::map<int, Face> faces;
    auto gather = [&](const std::vector<int>& elements, const std::vector<int>& faceOf, std::size_t n) {
        for (std::size_t e = 0; e < faceOf.size() && n * e + n <= elements.size(); ++e) {
            Face& face = faces[faceOf[e]];
            for (std::size_t k = 0; k < n; ++k) {
                const int a = elements[n * e + k], b = elements[n * e + (k + 1) % n];
                face.nodes.insert(a);
                const auto [at, fresh] = face.runs.emplace(std::make_pair(std::min(a, b), std::max(a, b)), a < b ? 1 : -1);
                if (!fresh) at->second = 0;
            }
        }
    };
    gather(triangles, faceOfTriangle, 3);
    gather(quads, faceOfQuad, 4);
    // The boundary of each, by side; a face whose elements run a side more than twice is left.
    std::map<std::set<int>, std::vector<std::pair<int, std::map<std::pair<int, int>, int>>>> byNodes;
    for (auto& [f, face] : faces) {
        std::map<std::pair<int, int>, int> boundary;
        for (const auto& [side, run] : face.runs)
            if (run != 0) boundary.emplace(side, run);
        byNodes[face.nodes].push_back({f, std::move(boundary)});
    }
    std::set<int> dropped;
    for (const auto& [nodes, list] : byNodes)
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size() && !dropped.count(list[i].first); ++j) {
                const auto &[fa, ba] = list[i];
                const auto &[fb, bb] = list[j];
                if (dropped.count(fb) || ba.empty() || ba.size() != bb.size() || !together(fa, fb)) continue;
                bool opposed = true;
                for (auto x = ba.begin(), y = bb.begin(); opposed && x != ba.end(); ++x, ++y)
                    opposed = x->first == y->first && x->second == -y->second;
                if (opposed) dropped.insert({fa, fb});
            }
    if (dropped.empty()) return dropped;
    auto keep = [&](std::vector<int>& elements, std::vector<int>& faceOf, std::size_t n) {
        std::size_t kept = 0;
        for (std::size_t e = 0; e < faceOf.size(); ++e) {
            if (dropped.count(faceOf[e])) continue;
            for (std::size_t k = 0; k < n; ++k) elements[n * kept + k] = elements[n * e + k];
            faceOf[kept++] = faceOf[e];
        }
        elements.resize(n * kept);
        faceOf.resize(kept);
    };
    keep(triangles, faceOfTriangle, 3);
    keep(quads, faceOfQuad, 4);
    return dropped;
}

double TetrahedronVolume(const float* a, const float* b, const float* c) {
    return (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
            double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
            double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6.0;
}

FaceTurns TurnFacesOutward(const std::vector<int>& triangles, const std::vector<int>& faceOf,
                           const std::vector<float>& xyz) {
    FaceTurns out;
    const std::map<std::pair<int, int>, TrianglesOnSide> sides = TrianglesBySide(triangles, faceOf);
    // A side of two triangles joins them; one of four or more of two faces or more (MayBePinched)
    // is where the cell touches itself along a line; any other is open.
    std::vector<const TrianglesOnSide*> pinched;
    for (const auto& [side, uses] : sides) {
        if (uses.size() == 2) continue;
        const std::set<int> faces = FacesOfTriangles(uses, faceOf);
        if (MayBePinched(side, uses, faceOf, triangles)) pinched.push_back(&uses);
        else out.open.insert(faces.begin(), faces.end());
    }
    if (!out.open.empty()) return out;
    // A face whose own triangles disagree, or a pair of faces that cannot agree, leaves the
    // cell without an outside. The pairs of faces meeting along a side are gathered once (per
    // side, with whether both run it the same way), then walked.
    std::map<int, std::vector<std::pair<int, bool>>> across;   // face -> (other face, same way)
    std::set<int>& bad = out.bad;
    for (const auto& [side, uses] : sides) {
        if (uses.size() != 2) continue;
        const int fa = faceOf[static_cast<std::size_t>(uses[0].first)];
        const int fb = faceOf[static_cast<std::size_t>(uses[1].first)];
        const bool same = uses[0].second == uses[1].second;
        if (fa == fb) {
            if (same) bad.insert(fa);
            continue;
        }
        across[fa].push_back({fb, same});
        across[fb].push_back({fa, same});
    }
    std::map<int, int>& turn = out.turn;
    std::map<int, int>& piece = out.piece;
    for (int start : std::set<int>(faceOf.begin(), faceOf.end())) {
        if (turn.count(start)) continue;
        turn[start] = 1;
        piece[start] = start;
        std::deque<int> queue = {start};
        while (!queue.empty()) {
            const int f = queue.front();
            queue.pop_front();
            for (const auto& [other, same] : across[f]) {
                const int want = same ? -turn[f] : turn[f];
                const auto known = turn.find(other);
                if (known == turn.end()) {
                    turn[other] = want;
                    piece[other] = start;
                    queue.push_back(other);
                } else if (known->second != want) {
                    bad.insert(other);
                }
            }
        }
    }
    // Pieces that meet only where the cell touches itself share no side that could turn one
    // against the other: each is a corner of the cell's material closed on its own, turned
    // so that it encloses a positive volume.
    if (!pinched.empty()) {
        std::set<int> corners;
        for (const auto* uses : pinched)
            for (const auto& u : *uses) corners.insert(piece[faceOf[static_cast<std::size_t>(u.first)]]);
        std::map<int, double> enclosed;
        for (std::size_t t = 0; t < faceOf.size(); ++t) {
            const int p = piece[faceOf[t]];
            if (!corners.count(p)) continue;
            const float* v[3];
            for (int k = 0; k < 3; ++k) v[k] = &xyz[3 * static_cast<std::size_t>(triangles[3 * t + k])];
            enclosed[p] += turn[faceOf[t]] * TetrahedronVolume(v[0], v[1], v[2]);
        }
        for (auto& [f, t] : turn)
            if (corners.count(piece[f]) && enclosed[piece[f]] < 0) t = -t;
        // Turned, half the triangles on each such side run along it each way.
        for (const auto* uses : pinched) {
            std::size_t up = 0;
            for (const auto& u : *uses) up += (u.second == (turn[faceOf[static_cast<std::size_t>(u.first)]] > 0)) ? 1 : 0;
            if (2 * up != uses->size())
                for (const auto& u : *uses) bad.insert(faceOf[static_cast<std::size_t>(u.first)]);
        }
    }
    return out;
}

std::set<int> FacesTurnedAgainstTheirNeighbours(const std::vector<int>& triangles, const std::vector<int>& faceOf,
                                                const std::vector<float>& xyz) {
    const FaceTurns turns = TurnFacesOutward(triangles, faceOf, xyz);
    if (!turns.open.empty() || !turns.bad.empty()) return {};
    // Each piece's faces as they stand and as they would be turned over: the enclosed volume
    // of one piece alone says which way is out; of several (a cavity's wall, turned in, among
    // them) each piece keeps the way most of its area runs.
    std::map<int, double> volume, area;  // by face, as its triangles run
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t) {
        const float* v[3];
        for (int k = 0; k < 3; ++k) v[k] = &xyz[3 * static_cast<std::size_t>(triangles[3 * t + k])];
        volume[faceOf[t]] += TetrahedronVolume(v[0], v[1], v[2]);
        double u[3], w[3];
        for (int k = 0; k < 3; ++k) u[k] = double(v[1][k]) - v[0][k], w[k] = double(v[2][k]) - v[0][k];
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        area[faceOf[t]] += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    std::set<int> pieces;
    for (const auto& [f, p] : turns.piece) pieces.insert(p);
    std::map<int, double> lean;  // piece -> positive when its faces are right as turned
    for (const auto& [f, t] : turns.turn) {
        const int p = turns.piece.at(f);
        lean[p] += pieces.size() == 1 ? t * volume[f] : t * area[f];
    }
    std::set<int> against;
    for (const auto& [f, t] : turns.turn)
        if ((lean[turns.piece.at(f)] < 0 ? -t : t) < 0) against.insert(f);
    return against;
}
