// Classification of working faces by the shape of their medial axis: the node triangles are
// retyped (flat corners, flat junctions, edge-like junctions) and the face's class is derived
// from its counts of junction, corner and edge-like nodes.
#include <cmath>

#include "app/atr/atr_String.h"

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace {

// Turns the medial axis of a face into one class number, stored in the face's row of
// m_FaceMATable. Corners are judged first by their material angle, T nodes may then become F, and
// junctions come last because their walks look for the F and C nodes settled before. Types are
// written on the triangles themselves, so they outlast the call and a new run starts from what the
// last one left; paired corners and junctions are therefore reset before they are judged again.
constexpr int kFaceMessage = 1;
constexpr int kCoedgeMessage = 2;
constexpr int kVertexMessage = 22;
constexpr int kRingGuard = 1000000;

// Callers rely on this not returning: ClassifyFace goes on to use the table and the axis, and
// CornerAngle the coedge, without a further test.
[[noreturn]] void Fail(int message) { throw mut_MesException(atr_String(as2_MessageText(message)), false); }

// A missing node or triangle reads as dtr_UNKNOWN_TYPE, so WalkReachesF stops at a null node
// before it would use it.
dtr_TriType TypeOf(const max_MedialAxisNode* node) {
    return node && node->Triangle() ? node->Triangle()->type() : dtr_UNKNOWN_TYPE;
}

// The cast is needed because the axis hands out const nodes. The change is made on the triangle
// the node points to, so later readers of that triangle see the new type.
void SetTypeOf(const max_MedialAxisNode* node, dtr_TriType type) {
    if (node && node->Triangle()) const_cast<dtr_DelTri*>(node->Triangle())->SetType(type);
}

// Walks from `x` along `edge` through I nodes (an I node is left by the first of its first two
// radial edges other than the one used to reach it); true when the walk reaches an F node.
// The step bound keeps a ring of I nodes from looping.
bool WalkReachesF(const max_MedialAxisNode* x, max_MedialAxisEdge* edge, int stepBound) {
    const max_MedialAxisNode* from = x;
    for (int step = 0; edge && step <= stepBound; ++step) {
        edge->SetVisited(true);
        const max_MedialAxisNode* n = edge->GetOtherNode(from);
        const dtr_TriType t = TypeOf(n);
        if (t == dtr_F_TYPE) return true;
        if (t != dtr_I_TYPE) return false;
        max_MedialAxisEdge* next = nullptr;
        for (int k = 0; k < 2 && k < n->NumEdges(); ++k) {
            if (n->RadialEdge(static_cast<std::int8_t>(k)) != edge) {
                next = n->RadialEdge(static_cast<std::int8_t>(k));
                break;
            }
        }
        from = n;
        edge = next;
    }
    return false;
}

// Follows `edge` from `x` to the first C node, passing nodes that are neither C, J nor E by
// their first radial edge that does not lead back; null when a J or E node or a dead end comes first.
const max_MedialAxisNode* CornerAlong(const max_MedialAxisNode* x, max_MedialAxisEdge* edge, int stepBound) {
    const max_MedialAxisNode* from = x;
    for (int step = 0; edge && step <= stepBound; ++step) {
        edge->SetVisited(true);
        const max_MedialAxisNode* n = edge->GetOtherNode(from);
        if (!n) return nullptr;
        const dtr_TriType t = TypeOf(n);
        if (t == dtr_C_TYPE) return n;
        // J and E end the walk alike, so it does not matter whether a junction met here was
        // already paired in the same pass. F, FJ, T and CE nodes are walked through.
        if (t == dtr_J_TYPE || t == dtr_E_TYPE) return nullptr;
        max_MedialAxisEdge* next = nullptr;
        for (int k = 0; k < n->NumEdges(); ++k) {
            max_MedialAxisEdge* r = n->RadialEdge(static_cast<std::int8_t>(k));
            // Tests the node reached rather than the edge, so a second edge back to the same node
            // is refused as well.
            if (r && r->GetOtherNode(n) != from) {
                next = r;
                break;
            }
        }
        from = n;
        edge = next;
    }
    return nullptr;
}

}  // namespace

// FJ and CE nodes are in none of the counts. A face whose four corners pair up at two E nodes
// therefore arrives as j = 0, c = 0, e = 2 and gets class 5. Combinations outside the table give
// 8.
int as2_AutoSubdivider2D::ClassFromCounts(int j, int c, int e) {
    if (j < 0 || c < 0 || e < 0) return 8;
    if (j == 0) {
        if (c == 0) return e == 0 ? 1 : e == 1 ? 2 : e == 2 ? 5 : 8;
        if (c == 1) return e == 0 ? 0 : e == 1 ? 4 : 8;
        if (c == 2) return e == 0 ? 2 : 8;
        return 8;
    }
    if (j == 1) {
        if (c == 0) return e == 0 ? 2 : e == 1 ? 3 : e == 2 ? 5 : e == 3 ? 7 : 8;
        if (c == 1) return e == 0 ? 0 : e == 1 ? 4 : e == 2 ? 6 : 8;
        if (c == 2) return e == 0 ? 2 : e == 1 ? 5 : 8;
        // With three corners e no longer matters: (1, 3, 0) and (1, 3, 2) both give 4.
        if (c == 3) return 4;
        return 8;
    }
    if (j == 2 && c == 2 && e == 2) return 7;
    return 8;
}

void as2_AutoSubdivider2D::ClassifyFace(const gml_FaceGI* face, max_MedialAxis* axis, bool narrow, bool flattenT) {
    const int row = m_FaceMATable ? m_FaceMATable->Find(face) : -1;
    // Covers a null table too, since row is then -1; SetClass at the end is reached only with a
    // table and a row.
    if (row < 0 || !axis) Fail(kFaceMessage);
    int faceClass = 1;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    // A triangulation for which IsAllTType holds skips the retyping and keeps class 1, the class
    // that three zero counts also give.
    if (!ddt || !ddt->IsAllTType()) {
        RetypeCorners(face, axis, narrow);
        if (flattenT) MarkTAsF(axis);
        RetypeJunctions(axis);
        // The nodes have been retyped by now, so a face that gets 8 here still carries the new
        // types.
        if (face->LoopCount() > 1 || TouchesItself(face)) {
            faceClass = 8;
        } else {
            int j = 0, c = 0, e = 0;
            for (const max_MedialAxisNode* node : axis->MANodes()) {
                const dtr_TriType t = TypeOf(node);
                // A third junction settles the result: j stays at 3, for which ClassFromCounts
                // gives 8 whatever c and e hold, so their partial counts do no harm.
                if (t == dtr_J_TYPE && ++j > 2) break;
                if (t == dtr_C_TYPE) ++c;
                if (t == dtr_E_TYPE) ++e;
            }
            faceClass = ClassFromCounts(j, c, e);
        }
    }
    m_FaceMATable->SetClass(row, faceClass);
}

void as2_AutoSubdivider2D::ClassifyFaceAgain(const gml_FaceGI* face, bool narrow) {
    ClassifyFace(face, GetMedialAxis(face), narrow, true);
}

void as2_AutoSubdivider2D::ClassifyUnclassifiedFaces(bool narrow) {
    for (int i = 0; i < m_Faces.length(); ++i) {
        const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
        const int row = m_FaceMATable ? m_FaceMATable->Find(face) : -1;
        // Class 8 is also a result of classifying, so such a face is redone on each call. A face
        // without a row is not skipped either: GetMedialAxis runs before ClassifyFace looks for
        // the row, and ClassifyFace throws if there is still none.
        if (row >= 0 && m_FaceMATable->GetClass(row) != 8 && m_FaceMATable->GetClass(row) != 9) continue;
        ClassifyFaceAgain(face, narrow);
    }
}

void as2_AutoSubdivider2D::RetypeCorners(const gml_FaceGI* face, max_MedialAxis* axis, bool narrow) {
    const double bound = narrow ? m_NarrowAngleMin : m_WideAngleMin;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        const dtr_TriType t = TypeOf(node);
        // CE is accepted so that corners paired by an earlier run are measured again. F is not, so
        // a corner once made flat stays flat here, even under another bound.
        if (t != dtr_C_TYPE && t != dtr_CE_TYPE) continue;
        const dtr_DelTri* tri = node->Triangle();
        for (int k = 0; k < 3; ++k) {
            const dtr_DelPoint* v = tri->GetDPoint(k);
            if (v->BdyElementType() != dtr_DPOnVertex) continue;
            // Takes a corner of the triangle other than k: 0 goes with 1, 1 with 2, 2 with 1. The
            // first vertex corner found decides the type, measured in degrees against the bound.
            const dtr_DelPoint* b = tri->GetDPoint(k == 1 ? 2 : 1);
            SetTypeOf(node, CornerAngle(face, v, b) > bound ? dtr_F_TYPE : dtr_C_TYPE);
            break;
        }
        // A corner triangle without a vertex corner keeps its type.
    }
}

void as2_AutoSubdivider2D::MarkTAsF(max_MedialAxis* axis) {
    for (const max_MedialAxisNode* node : axis->MANodes())
        if (TypeOf(node) == dtr_T_TYPE) SetTypeOf(node, dtr_F_TYPE);
}

void as2_AutoSubdivider2D::RetypeJunctions(max_MedialAxis* axis) {
    const int bound = axis->NumMANodes();
    axis->SetMAEdgesVisited(false);
    for (const max_MedialAxisNode* x : axis->MANodes()) {
        const dtr_TriType t = TypeOf(x);
        // FJ and E are results of an earlier run; letting them in gives each the chance to become
        // J again before the pairing below.
        if (t != dtr_J_TYPE && t != dtr_FJ_TYPE && t != dtr_E_TYPE) continue;
        bool flat = false;
        for (int k = 0; k < x->NumEdges(); ++k) {
            max_MedialAxisEdge* r = x->RadialEdge(static_cast<std::int8_t>(k));
            if (!r) continue;
            const max_MedialAxisNode* other = r->GetOtherNode(x);
            if (TypeOf(other) == dtr_F_TYPE) {
                r->SetVisited(true);
                flat = true;
                break;
            }
            if (TypeOf(other) == dtr_I_TYPE && WalkReachesF(x, r, bound)) flat = true;
        }
        SetTypeOf(x, flat ? dtr_FJ_TYPE : dtr_J_TYPE);
    }
    // The walks only set these marks and do not read them. Those of the next pass are left set on
    // return, so a search that reads Visited has to clear them first, as BestCutAlongCoedge does.
    axis->SetMAEdgesVisited(false);
    for (const max_MedialAxisNode* x : axis->MANodes()) {
        const dtr_TriType t = TypeOf(x);
        if (t != dtr_J_TYPE && t != dtr_E_TYPE) continue;
        const max_MedialAxisNode* corners[2] = {nullptr, nullptr};
        int found = 0;
        for (int k = 0; k < x->NumEdges(); ++k) {
            // A corner that an earlier junction turned into CE is no longer a C node, so a later
            // junction cannot claim it; here the order of the nodes can matter.
            const max_MedialAxisNode* c = CornerAlong(x, x->RadialEdge(static_cast<std::int8_t>(k)), bound);
            if (!c) continue;
            // Only two corners are stored but the count goes on, so a node that reaches three
            // stays J instead of pairing the first two.
            if (found < 2) corners[found] = c;
            ++found;
        }
        if (found == 2) {
            SetTypeOf(x, dtr_E_TYPE);
            SetTypeOf(corners[0], dtr_CE_TYPE);
            SetTypeOf(corners[1], dtr_CE_TYPE);
        } else {
            SetTypeOf(x, dtr_J_TYPE);
        }
    }
}

// Looks round the other coedges of each edge for one on this same face, as at a seam. The ring may
// end in null or come back to its start; the guard ends it otherwise.
bool as2_AutoSubdivider2D::TouchesItself(const gml_FaceGI* face) const {
    for (int loop = 1; loop <= face->LoopCount(); ++loop) {
        const int n = face->LoopCoedgeCount(loop);
        const gml_CoedgeGI* c = face->LoopFirstCoedge(loop);
        for (int k = 0; k < n && c; ++k, c = c->Next()) {
            const gml_CoedgeGI* p = c->NextOnEdge();
            for (int guard = 0; p && p != c && guard < kRingGuard; ++guard, p = p->NextOnEdge())
                if (p->GetFacePtr() == face) return true;
        }
    }
    return false;
}

// Point b serves only to find the coedge that leaves the vertex at v, from which the angle is
// measured. If b lies on a coedge starting at the vertex, that coedge is used; if its coedge ends
// there, the next one is. Throws when v is not on a vertex or no such coedge is found.
double as2_AutoSubdivider2D::CornerAngle(const gml_FaceGI* face, const dtr_DelPoint* v,
                                         const dtr_DelPoint* b) const {
    if (!v || v->BdyElementType() != dtr_DPOnVertex || !v->BdyElementOwner()) Fail(kVertexMessage);
    const auto* vertex = static_cast<const gml_VertexGI*>(v->BdyElementOwner());
    const gml_CoedgeGI* out = nullptr;
    if (b && b->BdyElementType() == dtr_DPOnEdge && b->BdyElementOwner()) {
        const auto* c = static_cast<const gml_CoedgeGI*>(b->BdyElementOwner());
        if (c->StartVertex() == vertex) out = c;
        else if (c->EndVertex() == vertex) out = c->Next();
    } else if (b && b->BdyElementType() == dtr_DPOnVertex && b->BdyElementOwner()) {
        // The neighbour is itself a vertex: the coedge of the face joining the two vertices.
        const auto* w = static_cast<const gml_VertexGI*>(b->BdyElementOwner());
        for (int loop = 1; loop <= face->LoopCount() && !out; ++loop) {
            const gml_CoedgeGI* c = face->LoopFirstCoedge(loop);
            for (int k = 0; k < face->LoopCoedgeCount(loop) && c && !out; ++k, c = c->Next()) {
                if (c->StartVertex() == vertex && c->EndVertex() == w) out = c;
                else if (c->StartVertex() == w && c->EndVertex() == vertex) out = c->Next();
            }
        }
    }
    if (!out) Fail(kCoedgeMessage);
    return gml_GetMaterialAngle(*vertex, *out, *face) * 180.0 / M_PI;
}
