/*
 * Computes normals at the nodes of listed element faces and finds them again by element, face and
 * node. Filling walks the face list once, turns a face into its node indices, derives corner
 * normals from the boundary segments and stores them in an entry. Lookup jumps to the element's
 * first entry and scans forward from there. This depends on the faces of one element following one
 * another in the list.
 */
#include "gme/impl/gme_FaceNormalList.h"

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Util.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_ElemTopology.h"

gme_FaceNormalList::gme_FaceNormalList() = default;

gme_FaceNormalList::~gme_FaceNormalList() { Clear(); }

void gme_FaceNormalList::Clear() {
    m_Entries.reset();
    m_Count = 0;
    omi_BlockedArray<unsigned int>::Clear();
}

namespace {
// The shape a face is evaluated with: a solid's face as the shell of its node count.
const shp_Topology* FaceShape(const shp_Topology* elemShape, int n) {
    if (elemShape->DimensionKind() != 3) return elemShape;
    // Names exist for 3, 4, 6 and 8 nodes; another count gives null, and the caller then leaves
    // the face without normals.
    const char* name = n == 3 ? "S3" : n == 4 ? "S4R" : n == 6 ? "STRI65" : n == 8 ? "S8R" : nullptr;
    return name ? shp_ShapeDictionary::Instance().GetShape(name) : nullptr;
}

struct Seg {
    gsl_Vector dir;  // unit
    double length;
};

Seg MakeSeg(const bme_NodeData& nodes, int from, int to) {
    float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    nodes.GetNodalCoord(static_cast<unsigned>(from), a);
    nodes.GetNodalCoord(static_cast<unsigned>(to), b);
    Seg s{gsl_Vector(double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]), 0.0};
    s.length = s.dir.Length();
    s.dir.Normalize();
    return s;
}
}  // namespace

bool gme_FaceNormalList::ComputeFaceNormals(const shp_Topology* faceShape, const bme_NodeData& nodes,
                                            const int* faceNodes, int n, int d, gsl_Vector* out) {
    if (d < 3 || (n != d && n != 2 * d)) return false;
    for (int k = 0; k < n; ++k) out[k] = gsl_Vector(0, 0, 0);
    const gsl_Vector centre = gme_ComputeElem2DCentroidNormal(faceShape, nodes, faceNodes);
    // The ring counts as collapsed when every corner repeats a neighbour: nodes 4, 4, 9, 9 do,
    // while 4, 4, 9, 7 do not, because 9 differs from the nodes on both sides.
    bool ringCollapsed = true;
    for (int u = 0; u < d; ++u)
        if (faceNodes[u] != faceNodes[(u + 1) % d] && faceNodes[u] != faceNodes[(u + d - 1) % d]) ringCollapsed = false;
    if (ringCollapsed || (faceShape && gme_ElementIsInverted(faceShape, nodes, faceNodes))) {
        for (int u = 0; u < d; ++u) out[u] = centre;
        return true;
    }
    const double t = gsl_Util::GetTolerance();
    auto cornerNormal = [&](const Seg& in, const Seg& outSeg) {
        if (in.length < t || outSeg.length < t) return centre;
        gsl_Vector c = in.dir.Cross(outSeg.dir);
        c.Normalize();
        return c;
    };
    if (n == d) {
        Seg s[4];
        for (int u = 0; u < d; ++u) s[u] = MakeSeg(nodes, faceNodes[u], faceNodes[(u + 1) % d]);
        if (d == 3)
            for (int u = 0; u < 3; ++u)
                if (s[u].length < t) return true;  // all three stay zero
        // Corner u lies between the segment arriving from its predecessor and the one leaving it.
        // On a unit square run counter-clockwise, corner 0 has (0, -1, 0) and (1, 0, 0), whose
        // cross product is (0, 0, 1); the opposite node order flips the normal.
        for (int u = 0; u < d; ++u) out[u] = cornerNormal(s[(u + d - 1) % d], s[u]);
        return true;
    }
    Seg toMid[4], fromMid[4];  // corner u -> mid d + u, mid d + u -> corner u + 1
    for (int u = 0; u < d; ++u) {
        toMid[u] = MakeSeg(nodes, faceNodes[u], faceNodes[d + u]);
        fromMid[u] = MakeSeg(nodes, faceNodes[d + u], faceNodes[(u + 1) % d]);
    }
    for (int u = 0; u < d; ++u) out[u] = cornerNormal(fromMid[(u + d - 1) % d], toMid[u]);
    for (int u = 0; u < d; ++u) {
        const gsl_Vector& a = out[u];
        const gsl_Vector& b = out[(u + 1) % d];
        const bool aOk = a.Length() >= t, bOk = b.Length() >= t;
        // A corner normal below the tolerance is left out of the sum: one usable neighbour then
        // serves alone, and with none the centre normal is taken as it is.
        gsl_Vector m = aOk && bOk ? a + b : aOk ? a : bOk ? b : centre;
        if (aOk || bOk) m.Normalize();
        out[d + u] = m;
    }
    return true;
}

void gme_FaceNormalList::SetFromFaceList(const bme_FEMFaceList& faces) {
    Clear();
    const bme_Mesh* mesh = faces.GetMesh();
    if (!mesh || faces.IsEmpty()) return;
    const bme_ElementData& ed = mesh->GetElementData();
    const bme_NodeData& nd = mesh->GetNodeData();
    m_Entries.reset(new FaceNormalEntry[faces.Count() + 1]);
    SetSize(static_cast<int>(ed.GetNumElems()));
    std::uint32_t prevElem = 0xFFFFFFFFu;
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        const bme_ElementClass* cls = nullptr;
        int nodes[shp_Topology::kMaxNodes];
        const int n = gme_GetElemFaceNodes(ed, f, nodes, &cls);
        if (n <= 0) continue;
        const shp_Topology* shape = cls->GetShape();
        // The entry is counted before its normals are known, so a face that drops out below keeps
        // its key with numNodes 0, and GetEntry still finds it.
        const unsigned k = ++m_Count;
        FaceNormalEntry& e = m_Entries[k];
        e.faceKey = MakeFaceKey(f.Element(), f.Face());
        // Only the first face of a run sets the index. Faces 0 and 2 of element 5 and face 1 of
        // element 7 become entries 1, 2 and 3, with 1 stored for element 5 and 3 for element 7.
        if (f.Element() != prevElem) {
            (*this)[static_cast<int>(f.Element())] = k;
            prevElem = f.Element();
        }
        const int d = shape->NumFaceCorners(static_cast<int>(f.Face()));
        if (n != d && n != 2 * d) continue;
        const shp_Topology* faceShape = FaceShape(shape, n);
        if (shape->DimensionKind() == 3 && !faceShape) continue;
        std::unique_ptr<gsl_Vector[]> normals(new gsl_Vector[static_cast<std::size_t>(n)]);
        if (!ComputeFaceNormals(faceShape, nd, nodes, n, d, normals.get())) continue;
        e.normals = std::move(normals);
        e.nodes.reset(new unsigned[static_cast<std::size_t>(n)]);
        for (int j = 0; j < n; ++j) e.nodes[j] = static_cast<unsigned>(nodes[j]);
        e.numNodes = static_cast<unsigned>(n);
    }
}

const gme_FaceNormalList::FaceNormalEntry* gme_FaceNormalList::GetEntry(unsigned element, unsigned face) const {
    if (static_cast<int>(element) >= Size() || static_cast<int>(element) < 0) return nullptr;
    const unsigned first = (*this)[static_cast<int>(element)];
    if (first == 0) return nullptr;
    for (unsigned k = first; k <= m_Count; ++k) {
        const FaceNormalEntry& e = m_Entries[k];
        if (KeyElement(e.faceKey) != element) break;
        if (KeyFace(e.faceKey) == face) return &e;
    }
    return nullptr;
}

const gsl_Vector* gme_FaceNormalList::FaceNormalAt(unsigned element, unsigned face, unsigned node) const {
    const FaceNormalEntry* e = GetEntry(element, face);
    if (!e) return nullptr;
    // The returned pointer refers into the entry and dies when the list is filled again. If a
    // degenerate face names a node twice, the first position answers.
    for (unsigned k = 0; k < e->numNodes; ++k)
        if (e->nodes[k] == node) return &e->normals[k];
    return nullptr;
}
