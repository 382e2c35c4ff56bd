/*
 * Moves the interior nodes of a triangle mesh whose triangles may be paired into quads, and runs
 * the post-processing once no front is left. A smoothing call collects the ring of nodes around a
 * node, derives a target from it (a plain mean or an angle-based one) and hands that to MoveNode,
 * which projects it, lets the mesher accept or refuse it, and reports the distance. GlobalSmooth
 * repeats this until the moves are small, keeping the rings in m_Rings for one call only, since
 * they hold just as long as the elements do not change. SmoothAndCleanup alternates such smoothing
 * with steps that edit elements. The projection marks carry nodes moved without projection from
 * MoveNode to a later ProjectNodes.
 */
#include "tri/impl/tri_QMorphSmoother.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/gsl/gsl_Vector.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_QMorphQuality.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bounds the ring that AngleBasedSmooth accepts; its fixed arrays are sized from this value, so
// the two must change together.
constexpr int kMaxRing = 32;
constexpr int kMaxAroundElement = 62;

double Dist(const gsl_Point& a, const gsl_Point& b) { return Len(Sub(a, b)); }

// The angle from a to b about the unit axis k, in [0, 2 pi).
double AngleAbout(const V3& a, const V3& b, const V3& k) {
    // Both atan2 arguments carry the same factor, the product of the two lengths, so a and b need
    // not be unit vectors. For a = x, b = -y and k = z the result is -pi/2, which becomes 3 pi/2.
    double angle = std::atan2(Dot(k, Cross(a, b)), Dot(a, b));
    if (angle < 0.0) angle += 2.0 * kPi;
    return angle;
}

// v rotated about the unit axis k by angle.
V3 Rotate(const V3& v, const V3& k, double angle) {
    // Rodrigues' formula. It preserves the length of v only when k has unit length.
    const double c = std::cos(angle), s = std::sin(angle);
    return Add(Add(Scale(v, c), Scale(Cross(k, v), s)), Scale(k, Dot(k, v) * (1.0 - c)));
}

}  // namespace

tri_QMorphSmoother::tri_QMorphSmoother(tri_QMorphMesher* mesher) : m_Mesher(mesher) {}

// The smoother owns both mark lists; either may be null here.
tri_QMorphSmoother::~tri_QMorphSmoother() {
    delete m_CleanupMarks;
    delete m_ProjectionMarks;
}

int tri_QMorphSmoother::Debug() const { return m_Mesher->QMorphDebug(); }

// Returns -1 for an element without info, which the ring walk treats like a lone triangle.
int tri_QMorphSmoother::PartnerSide(int elem) const {
    const tri_QMorphElemInfo* info = m_Mesher->QElemInfo(elem);
    return info ? info->PartnerSide() : -1;
}

int tri_QMorphSmoother::Partner(int elem) const {
    const tri_QMorphElemInfo* info = m_Mesher->QElemInfo(elem);
    return info ? info->Partner() : -1;
}

// Node ids may lie outside the array or name an empty slot, so the id, the node and its info are
// tested in that order.
bool tri_QMorphSmoother::Present(int node) const {
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    return node >= 0 && node < mesh->NodeArrayLength() && mesh->Node(node) && m_Mesher->BackgroundMesh()->NodeInfo(node);
}

bool tri_QMorphSmoother::Fixed(int node) const { return m_Mesher->BackgroundMesh()->FixedNode(node); }

// Does nothing while no mark list exists. Nodes created after the list was sized make it grow,
// with zeros in the gap.
void tri_QMorphSmoother::Mark(int node) {
    if (m_CleanupMarks && node >= 0) {
        if (node >= static_cast<int>(m_CleanupMarks->size())) m_CleanupMarks->resize(node + 1, 0);
        (*m_CleanupMarks)[node] = 1;
    }
}

bool tri_QMorphSmoother::CleanupMarked(int node) const {
    return m_CleanupMarks && node >= 0 && node < static_cast<int>(m_CleanupMarks->size()) && (*m_CleanupMarks)[node];
}

// ------------------------------------------------------------------------------------------
// Node moves

bool tri_QMorphSmoother::OntoPlane(gsl_Point& p) {
    // Returns false and leaves p alone unless the mesher is planar and the face yields a usable
    // plane; callers then fall back on ProjectOntoFace.
    const gml_FaceGI* face = m_Mesher->Face();
    if (!m_Mesher->Planar() || !face) return false;
    // The plane is looked up once for each change of face. A failed lookup is remembered too,
    // through m_HasPlane staying false.
    if (face != m_PlaneFace) {
        m_PlaneFace = face;
        m_HasPlane = false;
        gsl_Point root;
        gsl_Vector normal;
        if (!face->IsMultiFace() && face->Type() == 1 && face->GetPlaneSurfaceData(root, normal)) {
            // A zero, infinite or NaN normal is rejected, because dividing by its length would
            // spoil the stored unit normal and the points projected with it.
            const double l = normal.Length();
            if (l > 0.0 && std::isfinite(l)) {
                m_HasPlane = true;
                m_Root[0] = root.X(), m_Root[1] = root.Y(), m_Root[2] = root.Z();
                m_Normal[0] = normal.StoredX() / l, m_Normal[1] = normal.StoredY() / l, m_Normal[2] = normal.StoredZ() / l;
            }
        }
    }
    if (!m_HasPlane) return false;
    // The normal has unit length, so d is the signed distance from the plane, and subtracting d
    // times the normal gives the foot of the perpendicular.
    const double d = (p.X() - m_Root[0]) * m_Normal[0] + (p.Y() - m_Root[1]) * m_Normal[1] + (p.Z() - m_Root[2]) * m_Normal[2];
    p = gsl_Point(p.X() - d * m_Normal[0], p.Y() - d * m_Normal[1], p.Z() - d * m_Normal[2]);
    return true;
}

// Returns the distance moved, 0 when the node stays (missing, fixed or hardly displaced), and -1
// when the mesher refuses the move. Callers rely on the sign: only a positive result counts as a
// move.
double tri_QMorphSmoother::MoveNode(int node, const gsl_Point& target) {
    if (!Present(node) || Fixed(node)) return 0.0;
    const double size = m_Mesher->ElemSize(node);
    const gsl_Point here = m_Mesher->NodeCoord(node);
    gsl_Point to = target;
    // On a plane the foot costs nothing: every target goes onto it. The refiner's projection
    // keeps a planar face's point where it is, and the angle-based targets, built from the
    // ring's sides and normals, leave the plane a little: pass after pass, unprojected, they
    // walked nodes off their plane by up to a tenth of their size.
    const bool plane = OntoPlane(to);
    double d = Dist(here, to);
    if (d < 0.001 * size) return 0.0;
    bool projected = plane;
    // Off a plane only longer moves are projected at once; shorter ones are left to ProjectNodes.
    // With size 2, a move under 0.002 is dropped, one of 0.05 is made unprojected and marked, and
    // one over 0.1 is projected first.
    if (!plane && d > 0.05 * size) {
        gsl_Point onFace;
        m_Mesher->ProjectOntoFace(&to, &onFace, size, false, &here);
        // Projection can bring the target back almost onto the node, so the minimum distance is
        // tested again.
        if (Dist(onFace, here) < 0.001 * size) return 0.0;
        to = onFace;
        d = Dist(here, to);
        projected = true;
    }
    if (d > 0.0 && !m_Mesher->MoveInteriorNode(node, &to)) {
        if (Debug() > 1) pnt_debugPrint << "Failed to move node " << node << " in the smoother!\n";
        return -1.0;
    }
    // The mark describes the last move only: a projected move clears a mark left by an earlier
    // unprojected one.
    if (m_ProjectionMarks) {
        if (node >= static_cast<int>(m_ProjectionMarks->size())) m_ProjectionMarks->resize(node + 1, 0);
        (*m_ProjectionMarks)[node] = projected ? 0 : 1;
    }
    return d;
}

// Without a mark list it projects each present node that is not fixed; with one, only the marked
// nodes, clearing each mark as it goes.
void tri_QMorphSmoother::ProjectNodes() {
    const int last = m_Mesher->TriMesh()->NodeArrayLength();
    for (int n = 0; n < last; ++n) {
        if (m_ProjectionMarks) {
            if (n >= static_cast<int>(m_ProjectionMarks->size()) || !(*m_ProjectionMarks)[n]) continue;
            (*m_ProjectionMarks)[n] = 0;
        }
        if (!Present(n) || Fixed(n)) continue;
        const gsl_Point here = m_Mesher->NodeCoord(n);
        gsl_Point onFace = here;
        if (!OntoPlane(onFace)) m_Mesher->ProjectOntoFace(&here, &onFace, m_Mesher->ElemSize(n), false, &here);
        if (!m_Mesher->MoveInteriorNode(n, &onFace)) {
            if (Debug() > 1) pnt_debugPrint << "Failed to project node " << n << "\n";
            // A refused projection leaves the node off the face, so its mark is restored for the
            // next call.
            if (m_ProjectionMarks) (*m_ProjectionMarks)[n] = 1;
        }
    }
}

// ------------------------------------------------------------------------------------------
// Smoothing methods

bool tri_QMorphSmoother::Ring(int node, std::vector<RingEntry>& ring, int max) const {
    // Collects the neighbours of the node by turning through its triangles from the parent
    // element. Entries flagged diagonal are the opposite corners of quads, the others are joined
    // to the node by an element side. Four quads around a node give eight entries, alternately
    // diagonal and edge, whichever way each quad is split. Fails on an open fan, on missing data
    // and on more than max entries.
    ring.clear();
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const int parent = bgm->ParentElem(node);
    if (parent < 0 || !m_Mesher->QElemInfo(parent)) return false;
    int cur = parent;
    for (;;) {
        const int k = mesh->Element(cur)->GetIndex(node);
        if (k < 0) return false;
        const int f = mesh->NodeId(cur, (k + 1) % 3);
        // Side s of a triangle joins its nodes s and s + 1, and the partner side is the quad's
        // inner diagonal. If that side starts at the node (p == k), f is the far corner of the
        // quad.
        const int p = PartnerSide(cur);
        if (p < 0) {
            ring.push_back({f, false, cur});
        } else if (p == k) {
            ring.push_back({f, true, cur});
        } else if (p == (k + 1) % 3) {
            // The inner diagonal lies opposite the node, so the quad's far corner is not in this
            // triangle: it is the partner's node that is neither f nor g. It goes in before f to
            // keep the entries in turning order.
            const int partner = Partner(cur);
            const int g = mesh->NodeId(cur, (k + 2) % 3);
            int far = -1;
            for (int j = 0; j < 3; ++j) {
                const int x = mesh->NodeId(partner, j);
                if (x != f && x != g) far = x;
            }
            ring.push_back({far, true, cur});
            ring.push_back({f, false, cur});
        } else {
            // The inner diagonal is the side back to g, which the partner triangle accounts for as
            // its diagonal entry, so only f is added.
            ring.push_back({f, false, cur});
        }
        // One step can add two entries, so the ring may briefly exceed max; callers never see such
        // a ring as a success.
        if (static_cast<int>(ring.size()) > max) return false;
        const int nb = bgm->AdjElem(cur, k);
        if (nb < 0) return false;
        if (nb == parent) return true;
        cur = nb;
    }
}

// Finds the triangle on the proper side of the edge between from and n, then sums from there. The
// result is 0 when there is no such triangle.
double tri_QMorphSmoother::WedgeAngle(int n, int from, int to, bool forward) const {
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    int cur = -1, ia = -1;
    const bool found = forward ? bgm->ElementContainingTwoNodes(from, n, cur, ia)
                               : bgm->ElementContainingTwoNodes(n, from, cur, ia);
    return found ? WedgeAngleFrom(n, cur, to, forward) : 0.0;
}

// Adds up the triangle angles at n until the edge to the node given by to. A sum can exceed pi,
// which an angle between two vectors cannot show. At a missing neighbour, or after 64 triangles,
// the partial sum is returned.
double tri_QMorphSmoother::WedgeAngleFrom(int n, int cur, int to, bool forward) const {
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    double sum = 0.0;
    for (int steps = 0; steps < 2 * kMaxRing && cur >= 0; ++steps) {
        const int k = mesh->Element(cur)->GetIndex(n);
        if (k < 0) break;
        sum += mesh->ElementAngle(cur, k);
        const int stop = mesh->NodeId(cur, forward ? (k + 1) % 3 : (k + 2) % 3);
        if (stop == to) break;
        cur = bgm->AdjElem(cur, forward ? k : (k + 2) % 3);
    }
    return sum;
}

// Returns null when the ring fails or is longer than max. Use the result before the next call:
// that call may refill the shared m_Ring or, by growing m_Rings, relocate the kept rings.
const std::vector<tri_QMorphSmoother::RingEntry>* tri_QMorphSmoother::RingOf(int node, int max) {
    if (!m_Rings) return Ring(node, m_Ring, max) ? &m_Ring : nullptr;
    // The ring walked once with no bound but the element count's: within max it is the ring a
    // walk bounded by max gives, past it that walk fails.
    if (node >= static_cast<int>(m_Rings->size())) m_Rings->resize(node + 1);
    Kept& kept = (*m_Rings)[node];
    // State 0 means not walked yet, 1 a closed ring and -1 a failed walk, so failures are not
    // walked again either.
    if (kept.state == 0) kept.state = Ring(node, kept.ring, m_Mesher->TriMesh()->ElementArrayLength() + 2) ? 1 : -1;
    return kept.state > 0 && static_cast<int>(kept.ring.size()) <= max ? &kept.ring : nullptr;
}

// The target is the unweighted mean of the ring, far corners of quads included. A node whose fan
// does not close stays where it is.
double tri_QMorphSmoother::LaplacianSmooth(int node) {
    const std::vector<RingEntry>* found = RingOf(node, m_Mesher->TriMesh()->ElementArrayLength() + 2);
    if (!found || found->empty()) return 0.0;
    const std::vector<RingEntry>& ring = *found;
    double x = 0.0, y = 0.0, z = 0.0;
    for (const RingEntry& r : ring) {
        const gsl_Point& p = m_Mesher->NodeCoord(r.node);
        x += p.X();
        y += p.Y();
        z += p.Z();
    }
    const double n = static_cast<double>(ring.size());
    return MoveNode(node, gsl_Point(x / n, y / n, z / n));
}

// Each edge-connected neighbour N proposes a place for the node: the direction from N to the node
// is turned towards balanced angles at N, and a point is taken along it. The target is the
// weighted mean of these proposals.
double tri_QMorphSmoother::AngleBasedSmooth(int node) {
    // Every node of a face is smoothed many times: the buffers stay, and a ring holds at most
    // kMaxRing + 1 entries.
    const std::vector<RingEntry>* found = RingOf(node, kMaxRing);
    if (!found) return 0.0;
    const std::vector<RingEntry>& ring = *found;
    const int size = static_cast<int>(ring.size());
    std::array<int, kMaxRing + 1> edge;  // ring positions of the edge-connected entries
    int m = 0;
    for (int i = 0; i < size; ++i)
        if (!ring[i].diagonal) edge[m++] = i;
    m_Mesher->QMorphAssert(m >= 2, "tri/impl/tri_QMorphSmoother");
    V3 zsum{};
    for (int j = 0; j < m; ++j) zsum = Add(zsum, Sub(m_Mesher->NodeCoord(ring[edge[j]].node), gsl_Point(0, 0, 0)));
    const V3 centroid = Scale(zsum, 1.0 / m);
    const gsl_Point z(centroid.x, centroid.y, centroid.z);
    // With two neighbours phi below would be 0 and beta would divide by it, so the node simply
    // goes to the mean of its edge-connected neighbours; so it does with more than 24.
    if (m == 2 || m > 24) return MoveNode(node, z);

    // The corner angle of a regular polygon with m corners: pi/3 for three neighbours, pi/2 for
    // four.
    const double phi = (1.0 - 2.0 / m) * kPi;
    const gsl_Point& P = m_Mesher->NodeCoord(node);
    std::array<gsl_Point, kMaxRing + 1> cand;
    std::array<double, kMaxRing + 1> ts, alpha, beta;
    for (int j = 0; j < m; ++j) {
        const int i = edge[j];
        // before and after are the direct ring neighbours, possibly far corners of quads; Np and
        // Npp are the nearest edge-connected ones. They coincide where the element on that side is
        // a triangle.
        const int before = ring[(i + size - 1) % size].node, after = ring[(i + 1) % size].node;
        const bool beforeEdge = !ring[(i + size - 1) % size].diagonal, afterEdge = !ring[(i + 1) % size].diagonal;
        const int n = ring[i].node;
        const gsl_Point& N = m_Mesher->NodeCoord(n);
        const gsl_Point& Np = m_Mesher->NodeCoord(ring[edge[(j + m - 1) % m]].node);
        const gsl_Point& Npp = m_Mesher->NodeCoord(ring[edge[(j + 1) % m]].node);
        const V3 toPrev = Sub(Np, N), toNext = Sub(Npp, N);
        const double lp = Len(toPrev), lpp = Len(toNext);
        const V3 up = Unit(toPrev), upp = Unit(toNext);
        const V3 vp = beforeEdge ? up : Unit(Sub(m_Mesher->NodeCoord(before), N));
        const V3 vpp = afterEdge ? upp : Unit(Sub(m_Mesher->NodeCoord(after), N));
        // The elements with the sides node -> n and n -> node: the walk's element of the entry
        // and the next one round node (the mesh is manifold where the ring closed).
        const int ahead = ring[i].elem;
        const int behind = m_Mesher->BackgroundMesh()->AdjElem(ahead, m_Mesher->TriMesh()->Element(ahead)->GetIndex(node));
        // C and D are the element angles at N on the two sides of the edge to the node, summed
        // over triangles so that reflex corners keep their true size.
        double C = WedgeAngleFrom(n, ahead, before, true);
        double D = WedgeAngleFrom(n, behind, after, false);
        V3 e = Unit(Sub(P, N));
        V3 t1 = Cross(vp, e), t2 = Cross(e, vpp);
        // Beyond pi the cross product points the other way; flipping it makes both terms agree on
        // the turning axis k.
        if (C > kPi) t1 = Scale(t1, -1.0);
        if (D > kPi) t2 = Scale(t2, -1.0);
        const V3 k = Unit(Add(t1, t2));
        double F = C, H = D;
        if (!beforeEdge) {
            F = AngleAbout(up, e, k);
            // An angle that is both reflex and larger than the element angle is really a small
            // turn backwards: 350 degrees is read as -10.
            if (F > kPi && F > C) F -= 2.0 * kPi;
        }
        if (!afterEdge) {
            H = AngleAbout(e, upp, k);
            if (H > kPi && H > D) H -= 2.0 * kPi;
        }
        // J blends two bisectors: that of the element angles C and D, and that of the angles F and
        // H to the edge-connected neighbours. With C = 100, D = 80, F = 50 and H = 40 degrees, J
        // is 0.5 and theta is -2.5 - 5 = -7.5, leaving C = 92.5 and D = 87.5. Between two
        // triangles J is 1 and theta fully balances C and D.
        const double J = C + D == 0.0 ? 1.0 : std::min(1.0, std::fabs(H + F) / (C + D));
        double theta = (H - F) / 2.0 * (1.0 - J) + (D - C) / 2.0 * J;
        // Limits the turn to the sector between the directions to Np and Npp.
        theta = std::max(-F, std::min(H, theta));
        e = Rotate(e, k, theta);
        C += theta;
        F += theta;
        D -= theta;
        H -= theta;
        double t = Dot(Sub(z, N), e);
        // The centroid may project close to N or behind it; the lower bound keeps the proposal in
        // front of N by a tenth of its shorter neighbouring side.
        t = std::max(t, 0.1 * std::min(lp, lpp));
        ts[j] = t;
        cand[j] = Moved(N, Scale(e, t));
        // 0.318 is about 1/pi, so a quad corner of 90 degrees, like a triangle, gives alpha near
        // 1. A quad corner of 120 degrees gives about 1.33.
        const double Q = beforeEdge ? kPi : 2.0 * C, R = afterEdge ? kPi : 2.0 * D;
        alpha[j] = 0.318 * std::max(Q, R);
        beta[j] = (F + H) / phi;
    }
    double L = 0.0;
    for (int j = 0; j < m; ++j) L += ts[j];
    L /= m;
    double wsum = 0.0;
    V3 acc{};
    for (int j = 0; j < m; ++j) {
        // Deviations of alpha and beta from 1 raise the weight in both directions, so neighbours
        // with poor angles pull harder: alpha 1.33 contributes a cube of about 2.36, beta 0.5 a
        // term of 1.5 cubed = 3.375. G favours proposals closer to their neighbour than the
        // average L.
        const double a = alpha[j] >= 1.0 ? alpha[j] : 2.0 - alpha[j];
        const double G = ts[j] == 0.0 ? 1.0 : L / ts[j];
        const double b = beta[j] >= 1.0 ? std::pow(beta[j], 4) : std::pow(2.0 - beta[j], 3);
        const double w = G * a * a * a + b;
        wsum += w;
        acc = Add(acc, Scale(Sub(cand[j], gsl_Point(0, 0, 0)), w));
    }
    m_Mesher->QMorphAssert(wsum > 0.0, "tri/impl/tri_QMorphSmoother");
    const V3 target = Scale(acc, 1.0 / wsum);
    return MoveNode(node, gsl_Point(target.x, target.y, target.z));
}

// With check set, a move that does not improve the quality of the elements around the node is
// taken back.
double tri_QMorphSmoother::SmoothNode(int node, bool check) {
    if (!Present(node) || Fixed(node)) return 0.0;
    gsl_Point kept;
    tri_QMorphQuality q0(m_Mesher);
    if (check) {
        kept = m_Mesher->NodeCoord(node);
        q0.SetFromNode(node);
    }
    double r = m_Method == LAPLACIAN ? LaplacianSmooth(node) : AngleBasedSmooth(node);
    if (check && r > 0.0) {
        tri_QMorphQuality q1(m_Mesher);
        q1.SetFromNode(node);
        if (!q1.BetterThan(q0)) {
            MoveNode(node, kept);
            // The return goes through MoveNode, with its own threshold and projection, so the
            // result is measured from where the node really ends up.
            r = Dist(kept, m_Mesher->NodeCoord(node));
        }
    }
    return r;
}

// Gathers the interior nodes around each corner of the element, or of its quad, and then smooths
// them in that order. A node near several corners is listed, and smoothed, once for each time it
// is met. Collecting stops at kMaxAroundElement entries.
void tri_QMorphSmoother::SmoothAroundElement(int elem, bool check) {
    if (elem < 0 || !m_Mesher->QElemInfo(elem)) return;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    struct Corner {
        int node, elem;
    };
    std::vector<Corner> corners;
    for (int k = 0; k < 3; ++k) corners.push_back({mesh->NodeId(elem, k), elem});
    const int partner = Partner(elem);
    if (partner >= 0) {
        const int s = PartnerSide(elem);
        const int a = mesh->NodeId(elem, s), b = mesh->NodeId(elem, (s + 1) % 3);
        for (int j = 0; j < 3; ++j) {
            const int x = mesh->NodeId(partner, j);
            if (x != a && x != b) corners.push_back({x, partner});
        }
    }
    std::vector<int> nodes;
    const int limit = mesh->ElementArrayLength() + 1;
    for (const Corner& c : corners) {
        int start = c.elem;
        // The fan of a node that is not interior may be open. Turning back to its first triangle
        // lets the forward walk below cover the whole fan; a closed fan ends this loop on
        // returning to its start.
        if (bgm->NodeType(c.node) != bgm_INTERIOR_NODE) {
            for (int steps = 0; steps <= limit; ++steps) {
                const int nb = bgm->AdjElem(start, (mesh->Element(start)->GetIndex(c.node) + 2) % 3);
                if (nb < 0 || nb == c.elem) break;
                start = nb;
            }
        }
        int cur = start;
        for (int steps = 0; steps <= limit && static_cast<int>(nodes.size()) < kMaxAroundElement; ++steps) {
            const int k = mesh->Element(cur)->GetIndex(c.node);
            if (k < 0) break;
            const int p = PartnerSide(cur);
            // The quad's far corner lies in the partner triangle, outside this corner's fan, so it
            // has to be fetched from there.
            if (p == (k + 1) % 3) {
                const int other = Partner(cur);
                const int f = mesh->NodeId(cur, (k + 1) % 3), g = mesh->NodeId(cur, (k + 2) % 3);
                for (int j = 0; j < 3; ++j) {
                    const int x = mesh->NodeId(other, j);
                    if (x != f && x != g && bgm->NodeType(x) == bgm_INTERIOR_NODE) nodes.push_back(x);
                }
            }
            const int f = mesh->NodeId(cur, (k + 1) % 3);
            if (static_cast<int>(nodes.size()) < kMaxAroundElement && bgm->NodeType(f) == bgm_INTERIOR_NODE)
                nodes.push_back(f);
            const int nb = bgm->AdjElem(cur, k);
            if (nb < 0 || nb == start) break;
            cur = nb;
        }
        if (static_cast<int>(nodes.size()) >= kMaxAroundElement) break;
    }
    for (int n : nodes) SmoothNode(n, check);
}

// The tolerance is relative to the local element size: at 0.05, a node of size 2 is settled once
// it moves by no more than 0.1. Nodes are updated in place, so later nodes of a pass see the new
// positions.
void tri_QMorphSmoother::GlobalSmooth(int type, double tolerance, int passes) {
    if (type != LAPLACIAN && type != ANGLE_BASED) return;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const int last = mesh->NodeArrayLength();
    int first = 0;
    while (first < last && (!Present(first) || bgm->NodeType(first) != bgm_INTERIOR_NODE)) ++first;
    if (first == last && passes > 0) return;  // no interior node: the first pass would end it
    // A node's move reads the places of the nodes within two sides of it and nothing else that
    // changes here (the ring and its wedges, the far corners of its quads, the sides across its
    // fan that a move must not fold; no move changes the elements). So a node none of those
    // moved since it last stayed put stays put again: only nodes within two sides of a move are
    // smoothed again, in the same order, and the passes give the nodes the places a smoothing
    // of every node in every pass gives them.
    std::vector<int> start(static_cast<size_t>(last) + 1, 0), around;
    // Builds neighbour lists in one array: the neighbours of n occupy around[start[n]] up to
    // around[start[n + 1]]. Each triangle gives a node two entries, so an interior node with six
    // triangles has twelve, each neighbour twice; the repeats only set a flag again.
    for (int e = 0; e < mesh->ElementArrayLength(); ++e)
        if (mesh->Element(e))
            for (int k = 0; k < 3; ++k) start[mesh->NodeId(e, k) + 1] += 2;
    for (int n = 0; n < last; ++n) start[n + 1] += start[n];
    around.resize(start[last]);
    {
        // A separate write position for each node, so that start keeps the list bounds.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int e = 0; e < mesh->ElementArrayLength(); ++e) {
            if (!mesh->Element(e)) continue;
            for (int k = 0; k < 3; ++k) {
                const int n = mesh->NodeId(e, k);
                around[fill[n]++] = mesh->NodeId(e, (k + 1) % 3);
                around[fill[n]++] = mesh->NodeId(e, (k + 2) % 3);
            }
        }
    }
    // Nor do the rings change: each is walked once for all the passes.
    std::vector<Kept> rings;
    m_Rings = &rings;
    // m_Rings points to a local vector, so it must be reset on each way out, exceptions included.
    // Being declared after rings, this guard is destroyed first.
    struct Forget {
        std::vector<Kept>*& rings;
        ~Forget() { rings = nullptr; }
    } forget{m_Rings};
    std::vector<unsigned char> stale(last, 1);
    auto moved = [&](int n) {
        stale[n] = 1;
        for (int i = start[n]; i < start[n + 1]; ++i)
            for (int j = start[around[i]]; j < start[around[i] + 1]; ++j) stale[around[j]] = 1;
    };
    for (int pass = 0; pass < passes; ++pass) {
        bool any = false, converged = true;
        for (int n = first; n < last; ++n) {
            if (!Present(n) || bgm->NodeType(n) != bgm_INTERIOR_NODE) continue;
            any = true;
            if (!stale[n]) continue;
            // Cleared before the smoothing, because a successful move sets the flag again for the
            // node itself.
            stale[n] = 0;
            const double d = type == LAPLACIAN ? LaplacianSmooth(n) : AngleBasedSmooth(n);
            if (d > 0.0) moved(n);
            // A refused move returns -1 and so neither wakes the neighbours nor delays
            // convergence.
            if (d > tolerance * m_Mesher->ElemSize(n)) converged = false;
        }
        if (converged || !any) return;
    }
    if (Debug() > 0)
        pnt_debugPrint << "Warning: Global smoothing failed to converge after " << passes << " iterations.\n";
}

// Does nothing while fronts remain. The steps that edit elements come between smoothing runs, and
// each GlobalSmooth call walks its rings anew.
void tri_QMorphSmoother::SmoothAndCleanup() {
    if (m_Mesher->NumFronts() > 0) return;
    // The marks live only during the post-processing, also when an interrupt ends it early.
    struct FreeMarks {
        tri_QMorphSmoother* s;
        ~FreeMarks() {
            delete s->m_CleanupMarks;
            s->m_CleanupMarks = nullptr;
            delete s->m_ProjectionMarks;
            s->m_ProjectionMarks = nullptr;
        }
    } freeMarks{this};
    const size_t slots = static_cast<size_t>(m_Mesher->TriMesh()->NodeArrayLength());
    // With no mark list, the first ProjectNodes call handles all movable nodes. The list is
    // created only afterwards, so from then on it records just the moves that still need
    // projecting.
    delete m_ProjectionMarks;
    m_ProjectionMarks = nullptr;
    ProjectNodes();
    m_ProjectionMarks = new std::vector<unsigned char>(slots, 0);

    delete m_CleanupMarks;
    m_CleanupMarks = nullptr;
    CleanupPasses(5);

    m_Mesher->QMorphInterruptCheck(true);
    if (BoundaryPairEdit()) CleanupPasses(2);

    m_Mesher->QMorphInterruptCheck(true);
    GlobalSmooth(ANGLE_BASED, 0.05, 30);

    const bool triangles = m_Mesher->TrianglesAllowed();
    if (triangles) {
        m_Mesher->QMorphInterruptCheck(true);
        DissolveBadElements(NEEDS_WORK);
        PairTriangles(false);
        m_Mesher->QMorphInterruptCheck(true);
        RepairTriangles(3);
        m_Mesher->QMorphInterruptCheck(true);
        CleanupPasses(3);
        m_Mesher->QMorphInterruptCheck(true);
        GlobalSmooth(ANGLE_BASED, 0.05, 5);
        m_Mesher->QMorphInterruptCheck(true);
        // Evaluation stops at the first call that returns true: the later ones run only if those
        // before them returned false. The short smoothing follows when one of them returned true.
        if (DissolveBadElements(NOT_ACCEPTABLE) || PairTriangles(true) || CleanupPasses(1))
            GlobalSmooth(ANGLE_BASED, 0.05, 3);
    }
    m_Mesher->QMorphInterruptCheck(true);
    // Projects only the nodes whose last move was left unprojected. This can change corner angles,
    // so the last check for unacceptable elements comes after it.
    ProjectNodes();
    if (triangles) DissolveBadElements(NOT_ACCEPTABLE);
}
