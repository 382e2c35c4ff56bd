#include "gme/impl/gme_FaceNormalList.h"

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/shp/shp_Topology.h"

gme_FaceNormalList::gme_FaceNormalList() = default;

gme_FaceNormalList::~gme_FaceNormalList() { Clear(); }

void gme_FaceNormalList::Clear() {
    m_Entries.reset();
    m_Count = 0;
    m_ByFace.clear();
    omi_BlockedArray<unsigned int>::Clear();
}

void gme_FaceNormalList::SetFromFaceList(const bme_FEMFaceList& faces) {
    Clear();
    const bme_Mesh* mesh = faces.GetMesh();
    if (!mesh || faces.IsEmpty()) return;
    m_Entries.reset(new Entry[faces.Count()]);
    const bme_ElementData& ed = mesh->GetElementData();
    const bme_NodeData& nd = mesh->GetNodeData();
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        unsigned c = 0, i = 0;
        if (!ed.GetClassAndElemIndex(f.Element(), c, i)) continue;
        const bme_ElementClass* cls = ed.GetClass(c);
        const shp_Topology* shape = cls->GetShape();
        if (!shape || static_cast<int>(f.Face()) >= shape->GetNumFaces()) continue;
        int nodes[shp_Topology::kMaxNodes];
        const int n = shape->FaceConnectivity(cls->GetElemConnectivity(i), static_cast<int>(f.Face()), nodes);
        const int corners = shape->NumFaceCorners(static_cast<int>(f.Face()));
        if (n <= 0 || corners < 3) continue;
        Entry& e = m_Entries[m_Count];
        e.numNodes = n;
        e.nodes.reset(new unsigned[static_cast<std::size_t>(n)]);
        e.normals.reset(new gsl_Vector[static_cast<std::size_t>(n)]);
        gsl_Vector mean(0, 0, 0);
        for (int k = 0; k < corners; ++k) {
            const float* p = nd.Coord(static_cast<unsigned>(nodes[k]));
            const float* a = nd.Coord(static_cast<unsigned>(nodes[(k + 1) % corners]));
            const float* b = nd.Coord(static_cast<unsigned>(nodes[(k + corners - 1) % corners]));
            const gsl_Vector u(a[0] - p[0], a[1] - p[1], a[2] - p[2]);
            const gsl_Vector v(b[0] - p[0], b[1] - p[1], b[2] - p[2]);
            gsl_Vector nrm = u.Cross(v);
            mean += nrm;
            nrm.Normalize();
            e.normals[k] = nrm;
        }
        mean.Normalize();
        for (int k = 0; k < n; ++k) {
            e.nodes[k] = static_cast<unsigned>(nodes[k]);
            if (k >= corners) e.normals[k] = mean;
        }
        Append(static_cast<unsigned>(code));
        m_ByFace.emplace(static_cast<unsigned>(code), m_Count);
        ++m_Count;
    }
}

const gsl_Vector* gme_FaceNormalList::FindNodeNormal(unsigned element, unsigned face, unsigned node) const {
    auto it = m_ByFace.find(element * 8u + face);
    if (it == m_ByFace.end()) return nullptr;
    const Entry& e = m_Entries[it->second];
    for (int k = 0; k < e.numNodes; ++k)
        if (e.nodes[k] == node) return &e.normals[k];
    return nullptr;
}
