// Target sizes (set inside, smoothed, held to the face's curvature), aspect ratio and packing.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/gsl/gsl_Util.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

// --- sizes

void tri_MeshRefiner::AssignSizesToInteriorNodes(double size, bool noSmoothing) {
    // Fills in just the nodes without a positive size, such as those put on interior edges with
    // -1. Sizes already set are kept and are the values the smoothing starts from.
    for (int n = 0; n <= LastNode(); ++n)
        if (Node(n) && ElemSize(n) <= 0.0) SetElemSize(n, size);
    if (noSmoothing) return;
    Warn("Smoothing target sizes for interior nodes...\n");
    SmoothInteriorSizes();
}

// Sets each interior node to the mean of its neighbours' sizes, weighted by one over the distance.
// Neighbours of size 1 at distance 1 and size 4 at distance 2 give 3 / 1.5 = 2. Nodes that are not
// interior keep their size and so drive the result. New values are used at once within the pass.
void tri_MeshRefiner::SmoothInteriorSizes() {
    std::vector<int> around;
    int pass = 0;
    double worst = 0.0;
    for (pass = 1; pass <= 50; ++pass) {
        worst = 0.0;
        for (int n = 0; n <= LastNode(); ++n) {
            if (!Node(n) || m_Mesh->ParentElem(n) < 0 || !m_Mesh->InteriorFaceOrVertexNode(n)) continue;
            bool closed = false;
            Neighbours(n, around, closed);
            double num = 0.0, den = 0.0;
            for (int j : around) {
                const double d = NodeCoord(n).GetDistance(NodeCoord(j));
                // Coincident nodes would make the weight 1 / d blow up.
                if (d < 1e-10) UnexpectedMeshError(__LINE__);
                num += ElemSize(j) / d;
                den += 1.0 / d;
            }
            const double old = ElemSize(n), now = num / den;
            SetElemSize(n, now);
            if (old > 0.0) worst = std::max(worst, std::fabs(now - old) / old);
        }
        // Done when no size changed by more than half a percent. Without that the loop leaves pass
        // at 51, which the report below relies on.
        if (worst <= 0.005) break;
    }
    if (m_Debug) {
        pnt_debugPrint << std::min(pass, 50) << " iterations applied\n";
        if (pass > 50) pnt_debugPrint << "Warning! Did not converge before " << 50 << " iterations. Max error = " << worst;
    }
}

// Gives one radius that can limit the size all over the face, and false when there is none,
// leaving radius unset. That covers spheres, tori whose tube is the tightest curve, and cones that
// are really circular cylinders.
bool tri_MeshRefiner::ConstantCurvatureRadius(double& radius) const {
    if (!m_Face) return false;
    switch (m_Face->Type()) {
        case 3: {
            gsl_Point centre;
            double r = 0.0;
            if (!m_Face->GetSphereSurfaceData(centre, r) || r == 0.0) return false;
            radius = std::fabs(r);
            return true;
        }
        case 4: {
            gsl_Point centre;
            gsl_Vector axis;
            double major = 0.0, minor = 0.0;
            if (!m_Face->GetTorusSurfaceData(centre, axis, major, minor) || major == 0.0 || minor == 0.0) return false;
            // The inner ring of the torus has radius major - minor. With 5 and 2 it is 3 and the
            // tube's 2 is smaller, but with 3 and 2 it is 1, so minor would be too large a limit.
            if (major <= 2.0 * minor) return false;
            radius = std::fabs(minor);
            return true;
        }
        case 2: {
            gsl_Point centre;
            gsl_Vector axis, major;
            double ratio = 0.0, sine = 0.0, cosine = 0.0;
            if (!m_Face->GetConeSurfaceData(centre, axis, major, ratio, sine, cosine)) return false;
            // A zero sine means the sides do not taper, and a ratio of 1 that the section is a
            // circle.
            if (std::fabs(sine) > gsl_Util::GetTolerance() || ratio != 1.0) return false;
            radius = major.Length();
            return true;
        }
        default:
            return false;
    }
}

// Holds the sizes of interior nodes to the radius of curvature, taken from the surface where it is
// the same everywhere and otherwise estimated from the normals. Sizes are lowered, never raised.
void tri_MeshRefiner::AdjustSizesByCurvature() {
    double radius = 0.0;
    if (ConstantCurvatureRadius(radius)) {
        Warn("Adjust target sizes for interior nodes, to account for constant curvature...\n");
        for (int n = 0; n <= LastNode(); ++n) {
            if (!Node(n) || !m_Mesh->InteriorFaceOrVertexNode(n) || ElemSize(n) <= radius) continue;
            if (m_Debug) pnt_debugPrint << "elem size reduced from " << ElemSize(n) << " to " << radius;
            SetElemSize(n, radius);
        }
        return;
    }
    Warn("Adjust target sizes for interior nodes, ");
    Warn("to account for varying local curvature...\n");
    AdjustSizesByLocalCurvature(0.5);
}

// Averages the unit normals of the elements round a node, with equal weight whatever their area.
// The result is indexed by node slot. A zero vector marks an empty slot or an undefined normal,
// and the caller must skip it.
void tri_MeshRefiner::ComputeNodalNormals(std::vector<gsl_Vector>& normals) const {
    normals.assign(static_cast<std::size_t>(LastNode() + 1), gsl_Vector());
    std::vector<int> fan;
    for (int n = 0; n <= LastNode(); ++n) {
        if (n % 100 == 0) PollInterrupt(__LINE__);
        if (!Node(n) || m_Mesh->ParentElem(n) < 0) continue;
        bool closed = false;
        Fan(n, fan, closed);
        V3 sum{};
        for (int e : fan) sum = Add(sum, FromVector(TriMesh()->UnitNormal(e)));
        if (Len(sum) < 1e-8) {
            if (m_Debug) pnt_debugPrint << "Mesh warning: surface normal undefined at node " << n;
            continue;
        }
        normals[static_cast<std::size_t>(n)] = ToVector(Unit(sum));
    }
}

// Estimates the curvature at a node from how far the normal turns towards its neighbours and keeps
// the tightest value. Normals come from the face if there is one, else from the elements.
void tri_MeshRefiner::AdjustSizesByLocalCurvature(double factor) {
    Warn("Start adjusting target sizes based on curvature...\n");
    std::vector<gsl_Vector> normals;
    if (m_Face) {
        normals.assign(static_cast<std::size_t>(LastNode() + 1), gsl_Vector());
        for (int n = 0; n <= LastNode(); ++n)
            if (Node(n)) normals[static_cast<std::size_t>(n)] = SurfaceNormalAtNode(n).NormalizedCopy();
    } else {
        ComputeNodalNormals(normals);
    }
    std::vector<int> around;
    for (int n = 0; n <= LastNode(); ++n) {
        if (n % 100 == 0) PollInterrupt(__LINE__);
        if (!Node(n) || m_Mesh->ParentElem(n) < 0 || !m_Mesh->InteriorFaceOrVertexNode(n)) continue;
        const V3 ni = FromVector(normals[static_cast<std::size_t>(n)]);
        if (Len(ni) < 1e-8) {
            Warn("Warning: surface normal undefined for an interior face node...\n");
            continue;
        }
        bool closed = false;
        Neighbours(n, around, closed);
        double r = 1e20;
        for (int j : around) {
            const V3 nj = FromVector(normals[static_cast<std::size_t>(j)]);
            if (Len(nj) < 1e-8) continue;
            const double c = 1.0 - Dot(ni, nj);
            // The root is the sine of half the angle between the normals, so on a circle rj is the
            // diameter, and a factor of 0.5 gives the radius. Normals 60 degrees apart at distance
            // 1 have c = 0.5, so rj = 2 and the limit is 1. Nearly equal normals count as flat.
            const double rj = c < 1e-10 ? 1e20 : NodeCoord(n).GetDistance(NodeCoord(j)) / std::sqrt(c / 2.0);
            r = std::min(r, rj);
        }
        if (ElemSize(n) > factor * r) {
            if (m_Debug) pnt_debugPrint << "elem size reduced from " << ElemSize(n) << " to " << factor * r;
            SetElemSize(n, factor * r);
        }
    }
    Warn("finished adjusting target sizes based on curvature.\n");
}

// --- aspect ratio

double tri_MeshRefiner::GetAspectRatio(int elem, int& longestSide, int& shortestSide) const {
    double len[3];
    for (int k = 0; k < 3; ++k) len[k] = TriMesh()->SideLength(elem, k);
    longestSide = shortestSide = 0;
    for (int k = 1; k < 3; ++k) {
        // Strict comparisons keep the lower index on a tie, so with three equal sides longest and
        // shortest are both 0. Callers must allow for that.
        if (len[k] > len[longestSide]) longestSide = k;
        if (len[k] < len[shortestSide]) shortestSide = k;
    }
    // A side this short gives 0 instead of a huge ratio, so SplitHighAspectRatioElements passes
    // such an element over.
    if (len[shortestSide] < 1e-6) return 0.0;
    return len[longestSide] / len[shortestSide];
}

// Finds the strip of slender elements that runs through elem across their long sides and prints
// how they would pair up. The mesh is not changed, and the result is 0 on all paths. Elements in a
// strip are marked in visited, so a later call does not start from them again.
int tri_MeshRefiner::SplitHighAspectRatioElements(int elem, double maxRatio, omi_BlkBitVect& visited) {
    if (visited.Test(elem)) return 0;
    visited.Set(elem);
    int longest = 0, shortest = 0;
    const double ratio = GetAspectRatio(elem, longest, shortest);
    // The indices add up to 3, so longest 0 and shortest 2 leave 1. With equal sides that sum
    // fails, and the next index is taken.
    int middle = 3 - longest - shortest;
    if (longest == shortest) middle = (longest + 1) % 3;
    if (ratio <= maxRatio || ConstrainedElemEdge(elem, longest) || ConstrainedElemEdge(elem, middle)) return 0;

    struct Entry {
        int elem;
        int pair;
    };
    // Grows the strip from elem out through `side`; false when it meets the boundary without an
    // end element. closed is set when the walk comes back to elem.
    auto grow = [&](int side, std::vector<Entry>& out, bool& closed) {
        int prev = elem, cur = m_Mesh->AdjElem(elem, side);
        for (int steps = 0; steps <= LastElement() + 1; ++steps) {
            if (cur < 0) return false;
            if (cur == elem) {
                closed = true;
                return true;
            }
            if (visited.Test(cur)) return true;
            int lo = 0, sh = 0;
            if (GetAspectRatio(cur, lo, sh) <= maxRatio) return true;
            const int entry = m_Mesh->ElementSide(cur, prev);
            // Coming in over the short side means that the strip does not continue through this
            // element, so it ends before it.
            if (entry == sh) return true;
            int mid = 3 - lo - sh;
            if (lo == sh) mid = (lo + 1) % 3;
            // Leaves by the long side it did not enter by, so the walk does not turn back.
            const int exit = entry == lo ? mid : lo;
            if (ConstrainedElemEdge(cur, exit)) return true;
            visited.Set(cur);
            out.push_back({cur, entry == lo && exit == mid ? 1 : 0});
            prev = cur;
            cur = m_Mesh->AdjElem(cur, exit);
        }
        return false;
    };
    std::vector<Entry> ahead, behind;
    bool closed = false;
    const bool endAhead = grow(longest, ahead, closed);
    bool endBehind = true;
    // A closed walk has already gathered the whole ring, and a second one would find nothing new.
    if (!closed) endBehind = grow(middle, behind, closed);
    if (!closed && (!endAhead || !endBehind)) return 0;
    std::vector<Entry> strip;
    // Turned round, the second walk leads up to elem, so the strip runs from one end to the other.
    for (auto it = behind.rbegin(); it != behind.rend(); ++it) strip.push_back(*it);
    strip.push_back({elem, 0});
    strip.insert(strip.end(), ahead.begin(), ahead.end());
    // Entries marked as pairs go with their predecessor; neighbouring unpaired entries pair up.
    std::vector<std::array<int, 2>> lines;
    for (std::size_t i = 0; i < strip.size(); ++i) {
        // Marks 0, 1, 0 give a pair of the first two and leave the third alone. The extra step
        // skips the partner just used.
        if (i + 1 < strip.size() && (strip[i + 1].pair || !strip[i].pair)) {
            lines.push_back({strip[i].elem, strip[i + 1].elem});
            ++i;
        } else {
            lines.push_back({strip[i].elem, -1});
        }
    }
    pnt_debugPrint << "** Would split " << strip.size() << " tris:\n";
    for (const auto& line : lines) {
        pnt_debugPrint << "    " << line[0] << (line[0] == elem ? "*" : "");
        if (line[1] >= 0) pnt_debugPrint << ", " << line[1] << (line[1] == elem ? "*" : "");
        pnt_debugPrint << "\n";
    }
    pnt_debugPrint << "\n";
    return 0;
}

// --- packing

void tri_MeshRefiner::ComputeMappingsForMeshPacking(int* nodeMap, int* elemMap) const {
    // Numbers the used slots in order and gives empty ones -1: used, empty, used becomes 0, -1, 1.
    // The arrays need LastElement() + 1 and LastNode() + 1 entries. A count that differs from the
    // mesh's own total is treated as an error.
    int count = 0;
    for (int i = 0; i <= LastElement(); ++i) elemMap[i] = Element(i) ? count++ : -1;
    if (count != NumElements()) UnexpectedMeshError(__LINE__);
    count = 0;
    for (int i = 0; i <= LastNode(); ++i) nodeMap[i] = Node(i) ? count++ : -1;
    if (count != NumNodes()) UnexpectedMeshError(__LINE__);
}
