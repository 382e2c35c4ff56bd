/*
 * Works out, for the nodes of a face set, how far and in which direction to move each one so that
 * the adjoining faces shift evenly. InitializeOffsetNormals gives each node a slot, gathers the
 * normals of the listed faces there and hands them to OffsetFromNormals; a second pass then
 * derives the vectors of mid-side nodes from their two corners. Look-up and scaling work on the
 * array this fills, so it has to run first. Scaling changes the stored vectors in place and
 * accumulates until the next initialisation.
 */
#include "gme/impl/gme_NormalOffsetEvaluator.h"

#include <cmath>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Util.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_FaceNormalList.h"

// The face list is kept by pointer and read again in InitializeOffsetNormals, so it must live
// until then. A null list gives a null mesh, and initialising then yields no nodes.
gme_NormalOffsetEvaluator::gme_NormalOffsetEvaluator(const bme_FEMFaceList* faces, bool normalize)
    : m_mesh(faces ? faces->GetMesh() : nullptr), m_faces(faces), m_normalize(normalize) {}

// Defined here because the header only forward-declares types held by unique_ptr, whose deletion
// needs the complete type.
gme_NormalOffsetEvaluator::~gme_NormalOffsetEvaluator() = default;

namespace {
// Scales v so that its component along g is 1 (unchanged when that component vanishes).
gsl_Vector ScaleTo(const gsl_Vector& v, const gsl_Vector& g) {
    const double d = v.Dot(g);
    return std::fabs(d) > 1e-10 ? v * (1.0 / d) : v;
}
}  // namespace

gsl_Vector gme_NormalOffsetEvaluator::OffsetFromNormals(const gsl_Vector* normals, unsigned count) {
    if (count == 0) return gsl_Vector(0, 0, 0);
    if (count == 1) return normals[0].NormalizedCopy();
    // Nearly parallel normals count as one plane: a cosine within 0.005 of 1 is an angle of up to
    // about 5.7 degrees. Each normal is compared with the first one kept of a group, so the input
    // order decides which stands for it.
    std::vector<gsl_Vector> distinct;
    for (unsigned i = 0; i < count; ++i) {
        const gsl_Vector g = normals[i].NormalizedCopy();
        bool same = false;
        for (const gsl_Vector& d : distinct)
            if (gsl_RealEqual(g.Dot(d), 1.0, 0.005)) same = true;
        if (!same) distinct.push_back(g);
    }
    // Three planes fix a point, so a larger set is cut to the normals with the largest absolute x,
    // y and z component. Each pick is erased before the next axis, which keeps one normal from
    // being chosen twice.
    if (distinct.size() > 3) {
        std::vector<gsl_Vector> chosen;
        for (int axis = 0; axis < 3; ++axis) {
            std::size_t best = 0;
            double bestVal = -1.0;
            for (std::size_t i = 0; i < distinct.size(); ++i) {
                const double v = std::fabs(axis == 0 ? distinct[i].StoredX()
                                                     : axis == 1 ? distinct[i].StoredY() : distinct[i].StoredZ());
                if (v > bestVal) {
                    bestVal = v;
                    best = i;
                }
            }
            chosen.push_back(distinct[best]);
            distinct.erase(distinct.begin() + static_cast<long>(best));
        }
        distinct = chosen;
    }
    if (distinct.size() == 1) return distinct[0];
    if (distinct.size() == 2) {
        // The normalised sum of two unit vectors has the same component along both, so scaling
        // against one serves the other too. Normals (1,0,0) and (0,1,0) give (0.707,0.707,0), then
        // (1,1,0).
        gsl_Vector v = distinct[0] + distinct[1];
        v.Normalize();
        return ScaleTo(v, distinct[1]);
    }
    const gsl_Vector& a = distinct[0];
    const gsl_Vector& b = distinct[1];
    const gsl_Vector& c = distinct[2];
    // The triple product nears 0 as the three normals approach a common plane, where dividing by
    // it would give a huge offset; below 0.1 the averaged direction further down is used instead.
    const double det = a.Dot(b.Cross(c));
    if (std::fabs(det) >= 0.1) {
        // v . g_i = 1: v = (b x c + c x a + a x b) / det.
        const gsl_Vector v = (b.Cross(c) + c.Cross(a) + a.Cross(b)) * (1.0 / det);
        return v;
    }
    // The average runs over the normals as passed in, repeats included, so a direction shared by
    // several faces weighs more. Dividing by the absolute component keeps the averaged direction
    // from being reversed.
    gsl_Vector v(0, 0, 0);
    for (unsigned i = 0; i < count; ++i) v += normals[i];
    v.Normalize();
    const double f = normals[0].Dot(v);
    return std::fabs(f) > 1e-10 ? v * (1.0 / std::fabs(f)) : v;
}

void gme_NormalOffsetEvaluator::InitializeOffsetNormals() {
    // The old results are dropped before the early return, so without a mesh or faces
    // GetNodeOffsetNormal answers null.
    m_numNodes = 0;
    m_offsetNormals.reset();
    m_slotOfNode.clear();
    if (!m_mesh || !m_faces) return;
    m_nodes = std::make_unique<bme_FEMNodeList>(m_mesh);
    m_nodes->SetFromFaceList(*m_faces);
    m_numNodes = m_nodes->Count();
    m_slotOfNode.assign(m_mesh->GetNumNodes(), -1);
    int slot = 0;
    for (int n = m_nodes->First(); n >= 0; n = m_nodes->Next(n)) m_slotOfNode[static_cast<std::size_t>(n)] = slot++;
    m_faceNormals = std::make_unique<gme_FaceNormalList>();
    m_faceNormals->SetFromFaceList(*m_faces);
    m_offsetNormals.reset(new gsl_Vector[m_numNodes + 1]);

    const double tol = gsl_Util::GetTolerance();
    const bme_FEMConnect* conn = m_mesh->CreateInverseConnectivity();
    const bme_ElementData& ed = m_mesh->GetElementData();
    std::vector<gsl_Vector> collected;
    for (int n = m_nodes->First(); n >= 0; n = m_nodes->Next(n)) {
        collected.clear();
        unsigned count = 0;
        const std::uint32_t* words = conn->NodeElems(static_cast<unsigned>(n), count);
        for (unsigned w = 0; w < count; ++w) {
            const unsigned elem = bme_FEMConnect::WordElement(words[w]);
            const int local = static_cast<int>(bme_FEMConnect::WordLocalNode(words[w]));
            const shp_Topology* shape = ed.GetElemClass(elem)->GetShape();
            if (!shape) continue;
            const std::uint32_t mask = shape->NodeFaceMask(local);
            for (int f = 0; f < shape->GetNumFaces(); ++f) {
                // A face counts only if it contains this node and is in the set; faces are coded
                // as element * 8 + face, so face 2 of element 5 is 42.
                if (!(mask & (1u << f)) || !m_faces->Test(elem * 8u + static_cast<unsigned>(f))) continue;
                const gsl_Vector* g = m_faceNormals->FaceNormalAt(elem, static_cast<unsigned>(f), static_cast<unsigned>(n));
                // Normals shorter than the tolerance, as from a collapsed face, are left out; a
                // node left with none gets the zero vector.
                if (g && g->Length() >= tol) collected.push_back(*g);
            }
        }
        m_offsetNormals[m_slotOfNode[static_cast<std::size_t>(n)]] =
            OffsetFromNormals(collected.data(), static_cast<unsigned>(collected.size()));
    }

    // Mid-side nodes of quadratic faces: between their corners' directions.
    for (int code = m_faces->First(); code >= 0; code = m_faces->Next(code)) {
        const ElementFaceEdge fe = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        const gme_FaceNormalList::FaceNormalEntry* e = m_faceNormals->GetEntry(fe.Element(), fe.Face());
        if (!e || (e->numNodes != 6 && e->numNodes != 8)) continue;
        const unsigned d = e->numNodes / 2;
        for (unsigned u = 0; u < d; ++u) {
            // Corners come first in the entry and mid-side node d + u lies between corners u and u
            // + 1. In an eight-node face u = 3 pairs corners 3 and 0 with node 7.
            const unsigned a = e->nodes[u], b = e->nodes[(u + 1) % d], m = e->nodes[d + u];
            gsl_Vector& va = m_offsetNormals[m_slotOfNode[a]];
            gsl_Vector& vb = m_offsetNormals[m_slotOfNode[b]];
            // Without a usable direction at both corners, the mid-side node keeps its value from
            // the first pass.
            if (va.Length() < tol || vb.Length() < tol) continue;
            gsl_Vector vm = va.NormalizedCopy() + vb.NormalizedCopy();
            vm.Normalize();
            gsl_Vector f = e->normals[u] + e->normals[(u + 1) % d];
            f.Normalize();
            const double dot = f.Dot(vm);
            // The bisector is stretched until its component along this face's mean edge normal is
            // 1. For an edge shared by two listed faces, the face visited last sets the value.
            if (std::fabs(dot) > 1e-10) vm = vm * (1.0 / dot);
            m_offsetNormals[m_slotOfNode[m]] = vm;
        }
    }
    if (m_normalize)
        for (unsigned s = 0; s < m_numNodes; ++s) m_offsetNormals[s].Normalize();
}

const gsl_Vector* gme_NormalOffsetEvaluator::GetNodeOffsetNormal(unsigned node) const {
    // The slot table is sized to the mesh's nodes, so larger indices are rejected before it is
    // read. The returned pointer lasts until the next initialisation.
    if (!m_offsetNormals || node >= m_slotOfNode.size() || m_slotOfNode[node] < 0) return nullptr;
    return &m_offsetNormals[m_slotOfNode[node]];
}

void gme_NormalOffsetEvaluator::ScaleOffsetNormals(double s) {
    for (unsigned i = 0; i < m_numNodes; ++i) m_offsetNormals[i] *= s;
}
