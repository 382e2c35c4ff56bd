// tri_QMorphMesher's queries: quad valency and angles round the front, quad checks, and the
// connectivity of the packed result.

#include "tri/impl/tri_QMorphMesher.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_QMorphSmoother.h"

namespace {
// Answers questions about the mesh with partner triangles taken as one quad, changing neither mesh
// nor fronts. Most angles are sums of triangle angles, so a corner on a quad's diagonal takes a
// share from both triangles; OpenAngle works from node positions instead. MaxQuadAngle builds on
// QuadAngles, and the second ElemConnect on the first. Some queries assert that the element is
// paired and so throw, while others answer a bad element with false or 0.
constexpr double kPi = 3.14159265358979323846;
}  // namespace

int tri_QMorphMesher::QuadValency(int node) const {
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    // -1 means there is no valency to give: the triangles do not close round the node, or one of
    // them is not part of a quad.
    if (!closed) return -1;
    std::set<int> quads;
    for (int e : fan) {
        const tri_QMorphElemInfo* info = QElemInfo(e);
        if (!info || !info->Paired()) return -1;
        // Both triangles of a quad may be in the fan, so a quad is entered under its lower slot: a
        // fan of 5, 8 and 11, with 5 and 8 partners and 11 paired with 20, gives {5, 11} and
        // valency 2.
        quads.insert(std::min(e, info->Partner()));
    }
    return static_cast<int>(quads.size());
}

double tri_QMorphMesher::SectorAngle(int a, int b, int c, bool reverse) const {
    if (reverse) std::swap(a, c);
    // From the element in which b -> a runs, turning across the side into b until the element
    // whose side into b comes from c.
    int start, k;
    if (!m_Mesh->ElementContainingTwoNodes(b, a, start, k)) UnexpectedMeshError(__LINE__);
    const btr_Mesh* mesh = TriMesh();
    double sum = 0.0;
    int cur = start;
    for (int steps = 0; steps <= LastElement() + 1; ++steps) {
        const int i = Pos(b, cur);
        sum += mesh->ElementAngle(cur, i);
        // With b at i, side i + 2 runs into b. If it comes from c the sector is complete,
        // otherwise the turn goes on across it. Meeting the mesh boundary or the start again means
        // c was not found this way round, which is an error.
        if (ElemNode(cur, (i + 2) % 3) == c) return sum;
        cur = m_Mesh->AdjElem(cur, (i + 2) % 3);
        if (cur < 0 || cur == start) break;
    }
    UnexpectedMeshError(__LINE__);
}

double tri_QMorphMesher::OpenAngle(int a, int b, int c, int d) const {
    const gsl_Point& pb = NodeCoord(b);
    const gsl_Vector u(NodeCoord(a).X() - pb.X(), NodeCoord(a).Y() - pb.Y(), NodeCoord(a).Z() - pb.Z());
    const gsl_Vector v(NodeCoord(c).X() - pb.X(), NodeCoord(c).Y() - pb.Y(), NodeCoord(c).Z() - pb.Z());
    const double lu = u.Length(), lv = v.Length();
    double angle = 0.0;
    if (lu > 0.0 && lv > 0.0) angle = std::acos(std::clamp(u.Dot(v) / (lu * lv), -1.0, 1.0));
    // The acos lies between 0 and pi, so a reflex angle needs the side test with d: pi/2 becomes 3
    // pi/2 when d is outside. A negative d skips the test.
    if (d >= 0 && m_Mesh->TestPointAgainstElementSide(a, b, c, d) == bgm_TriMesh::OUTSIDE) angle = 2.0 * kPi - angle;
    return angle;
}

double tri_QMorphMesher::QuadCornerAngle(int elem, int corner) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    QMorphAssert(info && info->Paired());
    const btr_Mesh* mesh = TriMesh();
    double angle = 0.0;
    for (int e : {elem, info->Partner()}) {
        const int k = Element(e)->GetIndex(corner);
        if (k >= 0) angle += mesh->ElementAngle(e, k);
    }
    return angle;
}

double tri_QMorphMesher::MaxQuadAngle(int elem) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    QMorphAssert(info && info->Paired());
    double out[4];
    QuadAngles(elem, info->Partner(), out);
    return *std::max_element(out, out + 4);
}

void tri_QMorphMesher::QuadAngles(int elemA, int elemB, double out[4]) const {
    const btr_Mesh* mesh = TriMesh();
    const int s = m_Mesh->ElementSide(elemA, elemB);
    QMorphAssert(s >= 0);
    const int u = ElemNode(elemA, s), v = ElemNode(elemA, (s + 1) % 3);
    auto angle = [&](int e, int n) { return mesh->ElementAngle(e, Pos(n, e)); };
    const int apexB = ElemNode(elemB, (m_Mesh->ElementSide(elemB, elemA) + 2) % 3);
    // The order goes round the quad: v, the apex of elemA, u, the apex of elemB, as ElemConnect
    // writes the corners for elemA.
    out[0] = angle(elemA, v) + angle(elemB, v);
    out[1] = mesh->ElementAngle(elemA, (s + 2) % 3);
    out[2] = angle(elemA, u) + angle(elemB, u);
    out[3] = angle(elemB, apexB);
}

double tri_QMorphMesher::FrontSideLength(int elem, int side) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info || !Element(elem) || side < 0 || side > 2) return 0.0;
    if (tri_QMorphFrontEdge* edge = info->FrontEdge(side)) return edge->Length();
    return NodeCoord(ElemNode(elem, side)).GetDistance(NodeCoord(ElemNode(elem, (side + 1) % 3)));
}

bool tri_QMorphMesher::CheckQuadElement(int elem) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info) return false;
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        const tri_QMorphFrontEdge* edge = info->FrontEdge(k);
        const int nb = info->AdjElem(k);
        if (!edge || nb < 0) continue;
        const tri_QMorphElemInfo* other = QElemInfo(nb);
        const int back = other ? m_Mesh->ElementSide(nb, elem) : -1;
        // The two triangles on a side must hold the same front edge object. The check goes on
        // after a mismatch, so that later ones are printed too.
        if (!other || back < 0 || other->FrontEdge(back) != edge) {
            pnt_debugPrint << "Mismatched front edges on side " << k << std::endl;
            ok = false;
        }
    }
    if (info->Paired()) {
        const tri_QMorphElemInfo* partner = QElemInfo(info->Partner());
        if (!partner || !partner->Paired()) {
            pnt_debugPrint << "Purported brother is not a quad!" << std::endl;
            ok = false;
        } else if (partner->Partner() != elem) {
            pnt_debugPrint << "Brother element's brother does not match this!" << std::endl;
            ok = false;
        }
    }
    return ok;
}

// --- packed result

bool tri_QMorphMesher::ElemConnect(int elem, int* corners) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info || !Element(elem)) return false;
    if (!info->Paired()) {
        for (int k = 0; k < 3; ++k) corners[k] = ElemNode(elem, k);
        return true;
    }
    const int d = info->PartnerSide();
    const int partner = info->Partner();
    const tri_QMorphElemInfo* other = QElemInfo(partner);
    QMorphAssert(partner != elem && other && other->Partner() == elem);
    // Nodes 7, 8, 9 with partner side 1 and a partner apex 4 give 9, 7, 8, 4. Asked for the
    // partner, the same cycle starts two places on: 8, 4, 9, 7.
    corners[0] = ElemNode(elem, (d + 1) % 3);
    corners[1] = ElemNode(elem, (d + 2) % 3);
    corners[2] = ElemNode(elem, d);
    corners[3] = ElemNode(partner, (other->PartnerSide() + 2) % 3);
    return true;
}

bool tri_QMorphMesher::ElemConnect(int elem, int* corners, int node, int& position) const {
    position = 4;
    if (!ElemConnect(elem, corners)) return false;
    // A lone triangle leaves corners[3] unwritten, so the search must stop at 3; position stays 4
    // when the node is not found.
    const int written = QElemInfo(elem)->Paired() ? 4 : 3;
    for (int k = 0; k < written; ++k)
        if (corners[k] == node) {
            position = k;
            return true;
        }
    return false;
}
