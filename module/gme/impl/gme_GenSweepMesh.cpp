/*
 * Places the nodes of a mesh swept along guide paths, layer by layer, and leaves the elements to
 * gme_Sweep2D. The constructor ties source nodes to paths. The generators then fill a bme_NodeData
 * either with weighted sums of the paths' displacements or with an affine map fitted by least
 * squares between two guide layers. Both ways can start from the source or from a target layer.
 * Node i of layer k is addressed as k * m_numSrc + i, so the output is expected to start empty.
 * Fit leaves its map in members that Apply reads, so the order of these calls matters.
 */
#include "gme/impl/gme_GenSweepMesh.h"

#include <cmath>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_LinearEqnLUDSolver.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Sweep2D.h"
#include "mut/impl/mut_MesException.h"

namespace {
constexpr const char* kSource = "module/gme/impl/gme_GenSweepMesh";
}

gme_GenSweepMesh::gme_GenSweepMesh(const gme_Mesh* srcMesh, const gme_Mesh* guideMesh, const int* guideToSrc,
                                   const cow_List<unsigned int>* paths, unsigned numPaths, bool* pathMask,
                                   bool incremental, bool tryTranslation)
    : m_srcMesh(srcMesh),
      m_guideMesh(guideMesh),
      m_paths(paths),
      m_numPaths(paths ? numPaths : 0),
      m_guideToSrc(guideToSrc),
      m_pathMask(pathMask),
      m_incremental(incremental),
      m_tryTranslation(tryTranslation) {
    // The first path sets the layer count for the whole sweep: three guide nodes mean three node
    // layers, the source layer included. Longer paths are cut off there, and shorter ones fail in
    // GuideNode.
    m_numLayers = m_numPaths ? static_cast<unsigned>(m_paths[0].Size()) : 0u;
    m_numSrc = m_srcMesh ? m_srcMesh->GetNumNodes() : 0u;
    m_srcNodePath.assign(m_numSrc, -1);
    const unsigned numGuide = m_guideMesh ? m_guideMesh->GetNumNodes() : 0u;
    // Only a path's first guide node is translated to a source node. With path {7, 12, 19} and
    // m_guideToSrc[7] equal to 3, source node 3 gets this path. If two paths start at the same
    // source node, the later one wins; a source node left at -1 is on no path.
    for (unsigned p = 0; p < m_numPaths; ++p) {
        if (m_paths[p].IsEmpty() || !m_guideToSrc) continue;
        const unsigned g = m_paths[p][0];
        if (g >= numGuide) continue;
        const int s = m_guideToSrc[g];
        if (s >= 0 && static_cast<unsigned>(s) < m_numSrc) m_srcNodePath[static_cast<std::size_t>(s)] = static_cast<int>(p);
    }
    m_guideToNew.assign(numGuide, -1);
    for (unsigned p = 0; p < m_numPaths; ++p)
        if (IsDriving(p)) ++m_drivingCount;
    // Residual storage is sized only in this mode, so CorrectResiduals must not be reached without
    // m_incremental.
    if (m_incremental) {
        m_residualTol = 1e-6;
        m_residual.assign(m_numSrc, Vec3{0, 0, 0});
    }
}

// The mask handed to the constructor belongs to this object, so it has to come from the allocator
// that mem_Free matches, and the caller must not free it.
gme_GenSweepMesh::~gme_GenSweepMesh() { mem_Free(m_pathMask); }

int gme_GenSweepMesh::GuideToNew(unsigned guideNode) const {
    return guideNode < m_guideToNew.size() ? m_guideToNew[guideNode] : -1;
}

unsigned gme_GenSweepMesh::GuideNode(unsigned p, unsigned layer) const {
    return m_paths[p][static_cast<int>(layer)];  // a short path raises the list's range error
}

gme_GenSweepMesh::Vec3 gme_GenSweepMesh::NodePos(const bme_NodeData& nodes, unsigned index) {
    const float* c = nodes.Coord(index);
    return {c[0], c[1], c[2]};
}

gme_GenSweepMesh::Vec3 gme_GenSweepMesh::Guide(unsigned p, unsigned layer) const {
    return NodePos(m_guideMesh->GetNodeData(), GuideNode(p, layer));
}

gme_GenSweepMesh::Vec3 gme_GenSweepMesh::SrcPos(unsigned i) const { return NodePos(m_srcMesh->GetNodeData(), i); }

void gme_GenSweepMesh::SetGuideToNew(unsigned p, unsigned layer, unsigned index) {
    const unsigned g = GuideNode(p, layer);
    if (g < m_guideToNew.size()) m_guideToNew[g] = static_cast<int>(index);
}

// The index is computed, not looked up: with 10 source nodes, source node 3 in layer 2 is recorded
// as 23, whether or not that node has been written yet. Driving and other paths are treated alike.
void gme_GenSweepMesh::RecordPathNodes(unsigned layer) {
    for (unsigned i = 0; i < m_numSrc; ++i)
        if (m_srcNodePath[i] >= 0) SetGuideToNew(static_cast<unsigned>(m_srcNodePath[i]), layer, layer * m_numSrc + i);
}

void gme_GenSweepMesh::PollInterrupt(int line) const { cmdC_WIP::Get().CheckInterrupt(kSource, line); }

// Throws where the least-squares generators return false. It has to run before the weighted
// methods touch m_srcMesh, because it is also their null check for both meshes.
void gme_GenSweepMesh::RefuseWithoutDrivingPaths(const char* what) const {
    if (m_drivingCount == 0 || m_numLayers == 0 || !m_srcMesh || !m_guideMesh)
        mut_MesException(atr_String(what) + atr_String(": the sweep has no driving guide path"), false)
            .Throw(kSource, __LINE__);
}

// --- Weighted distances ----------------------------------------------------------------------

std::vector<double> gme_GenSweepMesh::Weights(const bme_NodeData& ref) const {
    // Row i holds the weights of source node i (all zero for a node on a path).
    std::vector<double> w(static_cast<std::size_t>(m_numSrc) * m_numPaths, 0.0);
    // The reference layer is recognised by address: the source mesh's own node data means layer 0,
    // and another object, even a copy with equal coordinates, means the last layer.
    const unsigned a = &ref == &m_srcMesh->GetNodeData() ? 0u : m_numLayers - 1;
    std::vector<Vec3> g(m_numPaths);
    for (unsigned p = 0; p < m_numPaths; ++p)
        if (IsDriving(p)) g[p] = Guide(p, a);
    for (unsigned i = 0; i < m_numSrc; ++i) {
        if (m_srcNodePath[i] >= 0) continue;
        const Vec3 r = NodePos(ref, i);
        double* row = &w[static_cast<std::size_t>(i) * m_numPaths];
        double sum = 0.0;
        for (unsigned p = 0; p < m_numPaths; ++p) {
            if (!IsDriving(p)) continue;
            const double dx = r.x - g[p].x, dy = r.y - g[p].y, dz = r.z - g[p].z;
            row[p] = dx * dx + dy * dy + dz * dz;
            sum += row[p];
        }
        // The shares of a row sum to one, so when all driving paths move by the same vector the
        // node moves by it too. A zero sum means that every driving guide point coincides with the
        // node; equal shares then avoid a division by zero.
        for (unsigned p = 0; p < m_numPaths; ++p)
            if (IsDriving(p)) row[p] = sum > 0.0 ? row[p] / sum : 1.0 / m_drivingCount;
    }
    return w;
}

// Goes from the reference layer a straight to layer b, so rounding does not build up from layer to
// layer. Nodes on a path skip the sum and take their guide node. Coordinates are set, not
// appended, so layer b must already have its nodes in out.
void gme_GenSweepMesh::WeightedStep(const bme_NodeData& ref, bme_NodeData& out, unsigned a, unsigned b,
                                    const std::vector<double>& w) {
    std::vector<Vec3> d(m_numPaths, Vec3{0, 0, 0});
    for (unsigned p = 0; p < m_numPaths; ++p)
        if (IsDriving(p)) {
            const Vec3 ga = Guide(p, a), gb = Guide(p, b);
            d[p] = {gb.x - ga.x, gb.y - ga.y, gb.z - ga.z};
        }
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const unsigned index = b * m_numSrc + i;
        if (m_srcNodePath[i] >= 0) {
            const unsigned p = static_cast<unsigned>(m_srcNodePath[i]);
            const Vec3 g = Guide(p, b);
            out.SetNodalCoord(index, float(g.x), float(g.y), float(g.z));
            SetGuideToNew(p, b, index);
            continue;
        }
        Vec3 r = NodePos(ref, i);
        const double* row = &w[static_cast<std::size_t>(i) * m_numPaths];
        for (unsigned p = 0; p < m_numPaths; ++p) {
            r.x += row[p] * d[p].x;
            r.y += row[p] * d[p].y;
            r.z += row[p] * d[p].z;
        }
        out.SetNodalCoord(index, float(r.x), float(r.y), float(r.z));
    }
}

void gme_GenSweepMesh::GenerateNodesWeightedDist(bme_NodeData& out) {
    RefuseWithoutDrivingPaths("GenerateNodesWeightedDist");
    const bme_NodeData& src = m_srcMesh->GetNodeData();
    // A short path throws before anything is appended.
    for (unsigned p = 0; p < m_numPaths; ++p) GuideNode(p, m_numLayers - 1);
    const unsigned base = out.GetNumNodes();
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const Vec3 x = SrcPos(i);
        out.AppendNode(float(x.x), float(x.y), float(x.z));
    }
    for (unsigned i = m_numSrc; i < m_numSrc * m_numLayers; ++i) out.AppendNode(0.0f, 0.0f, 0.0f);
    (void)base;
    const std::vector<double> w = Weights(src);
    RecordPathNodes(0);
    for (unsigned b = 1; b < m_numLayers; ++b) WeightedStep(src, out, 0, b, w);
}

void gme_GenSweepMesh::GenerateNodesFromTargetWeightedDist(const bme_NodeData& target, bme_NodeData& out) {
    RefuseWithoutDrivingPaths("GenerateNodesFromTargetWeightedDist");
    for (unsigned p = 0; p < m_numPaths; ++p) GuideNode(p, m_numLayers - 1);
    for (unsigned i = 0; i < m_numSrc * m_numLayers; ++i) out.AppendNode(0.0f, 0.0f, 0.0f);
    const unsigned last = m_numLayers - 1;
    for (unsigned i = 0; i < m_numSrc && i < target.GetNumNodes(); ++i) {
        const Vec3 t = NodePos(target, i);
        out.SetNodalCoord(last * m_numSrc + i, float(t.x), float(t.y), float(t.z));
    }
    const std::vector<double> w = Weights(target);
    // Only the layers strictly between the ends are computed. Layer 0 keeps its placeholder zeros,
    // which BlendSrcTgtNodes does not read.
    for (unsigned b = 1; b + 1 < m_numLayers; ++b) WeightedStep(target, out, last, b, w);
}

// The result is written into fromSrc, while fromTgt is only read. The target's share grows with
// the layer: with 5 layers, layer 1 takes 0.75 of the source pass and 0.25 of the target pass.
void gme_GenSweepMesh::BlendSrcTgtNodes(bme_NodeData& fromSrc, bme_NodeData& fromTgt) const {
    if (m_numLayers < 2) return;
    const unsigned last = m_numLayers - 1;
    for (unsigned k = 1; k < last; ++k) {
        const double d = double(k) / last;
        for (unsigned i = 0; i < m_numSrc; ++i) {
            if (!IsLsqInterior(i)) continue;
            const unsigned at = k * m_numSrc + i;
            const Vec3 s = NodePos(fromSrc, at), t = NodePos(fromTgt, at);
            fromSrc.SetNodalCoord(at, float(d * t.x + (1 - d) * s.x), float(d * t.y + (1 - d) * s.y),
                                  float(d * t.z + (1 - d) * s.z));
        }
    }
    // Interior nodes of the last layer are copied from the target pass without blending; the other
    // nodes keep what the source pass gave them.
    for (unsigned i = 0; i < m_numSrc; ++i) {
        if (!IsLsqInterior(i)) continue;
        const unsigned at = last * m_numSrc + i;
        const Vec3 t = NodePos(fromTgt, at);
        fromSrc.SetNodalCoord(at, float(t.x), float(t.y), float(t.z));
    }
}

// --- Least squares ---------------------------------------------------------------------------

bool gme_GenSweepMesh::Fit(unsigned a, unsigned b) {
    if (m_drivingCount == 0) return false;
    // Centroids over the driving paths, summed in single precision.
    float ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
    std::vector<Vec3> from(m_numPaths), to(m_numPaths);
    for (unsigned p = 0; p < m_numPaths; ++p) {
        from[p] = Guide(p, a);
        to[p] = Guide(p, b);
        if (!IsDriving(p)) continue;
        ca[0] += float(from[p].x), ca[1] += float(from[p].y), ca[2] += float(from[p].z);
        cb[0] += float(to[p].x), cb[1] += float(to[p].y), cb[2] += float(to[p].z);
    }
    const double nd = m_drivingCount;
    m_fromCentroid = {ca[0] / nd, ca[1] / nd, ca[2] / nd};
    m_toCentroid = {cb[0] / nd, cb[1] / nd, cb[2] / nd};
    const Vec3& Ca = m_fromCentroid;
    const Vec3& Cb = m_toCentroid;
    double q[9] = {0}, rx[3] = {0}, ry[3] = {0}, rz[3] = {0};
    for (unsigned p = 0; p < m_numPaths; ++p) {
        if (!IsDriving(p)) continue;
        // Each point is taken relative to centroid Ca and then shifted by Cb - Ca. Guide points in
        // one plane would otherwise give a matrix of rank 2 at most; a shift out of that plane
        // raises it to 3 when the points span the plane. With centroids (0, 0, 0) and (0, 0, 2), a
        // point moving from (1, 0, 0) to (1, 0, 2) has s and t both equal to (1, 0, 2), which the
        // identity fits.
        const double s[3] = {from[p].x - 2 * Ca.x + Cb.x, from[p].y - 2 * Ca.y + Cb.y, from[p].z - 2 * Ca.z + Cb.z};
        const double t[3] = {to[p].x - Ca.x, to[p].y - Ca.y, to[p].z - Ca.z};
        for (int r = 0; r < 3; ++r) {
            for (int c = r; c < 3; ++c) q[3 * r + c] += s[r] * s[c];
            rx[r] += t[0] * s[r];
            ry[r] += t[1] * s[r];
            rz[r] += t[2] * s[r];
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < r; ++c) q[3 * r + c] = q[3 * c + r];
    // An axis without extent, such as x for guides lying and moving in the plane x = 0, leaves a
    // zero row and a singular matrix. The tiny diagonal makes it solvable, and as the right-hand
    // sides are zero there too, that axis gets zero coefficients.
    for (int r = 0; r < 3; ++r)
        if (q[3 * r] < 1e-14 && q[3 * r + 1] < 1e-14 && q[3 * r + 2] < 1e-14) q[3 * r + r] = 1e-14;
    gsl_LinearEqnLUDSolver solver;
    // One factored matrix serves the three right-hand sides, one per target axis. On this failure
    // the centroids are already replaced but m_M is not, so the members do not belong together and
    // Apply must not be called; the callers give up instead.
    if (!solver.SetMatrix(3, q) || !solver.Solve(rx)) return false;
    solver.Solve(ry);
    solver.Solve(rz);
    for (int c = 0; c < 3; ++c) {
        m_M[c] = rx[c];
        m_M[3 + c] = ry[c];
        m_M[6 + c] = rz[c];
    }
    return true;
}

// Rebuilds the shifted vector just as Fit formed s, so the two expressions have to change
// together. With an identity matrix the result is x - Ca + Cb, a plain move by the centroid shift.
gme_GenSweepMesh::Vec3 gme_GenSweepMesh::Apply(const Vec3& x) const {
    const Vec3& Ca = m_fromCentroid;
    const Vec3& Cb = m_toCentroid;
    const double d[3] = {x.x - 2 * Ca.x + Cb.x, x.y - 2 * Ca.y + Cb.y, x.z - 2 * Ca.z + Cb.z};
    return {Ca.x + m_M[0] * d[0] + m_M[1] * d[1] + m_M[2] * d[2], Ca.y + m_M[3] * d[0] + m_M[4] * d[1] + m_M[5] * d[2],
            Ca.z + m_M[6] * d[0] + m_M[7] * d[1] + m_M[8] * d[2]};
}

// The shift points backwards, from-layer minus to-layer, and the callers subtract it. Success
// stands in for a fit and leaves m_M and the centroids as they were.
bool gme_GenSweepMesh::TryShortCut(unsigned a, unsigned b, Vec3& shift) const {
    if (!m_tryTranslation || m_drivingCount == 0) return false;
    // Translation: every driving path moves by the same vector.
    bool haveT = false, translation = true;
    Vec3 t{0, 0, 0};
    // Each driving path is compared with the first one, component by component, so a single
    // driving path always counts as a translation.
    for (unsigned p = 0; p < m_numPaths && translation; ++p) {
        if (!IsDriving(p)) continue;
        const Vec3 ga = Guide(p, a), gb = Guide(p, b);
        const Vec3 d{ga.x - gb.x, ga.y - gb.y, ga.z - gb.z};
        if (!haveT) {
            t = d;
            haveT = true;
        } else if (!gsl_RealEqual(d.x, t.x, 1e-6) || !gsl_RealEqual(d.y, t.y, 1e-6) || !gsl_RealEqual(d.z, t.z, 1e-6)) {
            translation = false;
        }
    }
    if (translation) {
        shift = t;
        return true;
    }
    // Coplanarity of the to-layer with the plane the from-layer's first two paths span.
    if (m_pathMask || m_numPaths < 2) return false;
    const Vec3 o = Guide(0, a), g1 = Guide(1, a);
    gsl_Vector u(g1.x - o.x, g1.y - o.y, g1.z - o.z);
    u.Normalize();
    gsl_Vector v;
    bool found = false;
    for (unsigned i = 0; i < m_numPaths && !found; ++i) {
        const Vec3 g = Guide(i, b);
        v = gsl_Vector(g.x - o.x, g.y - o.y, g.z - o.z);
        v.Normalize();
        if (!gsl_RealEqual(u.Dot(v), 0.0, 0.03)) found = true;
    }
    if (!found) return false;
    gsl_Vector n = u.Cross(v);
    n.Normalize();
    for (unsigned j = 0; j < m_numPaths; ++j) {
        const Vec3 g = Guide(j, b);
        gsl_Vector w(g.x - o.x, g.y - o.y, g.z - o.z);
        w.Normalize();
        if (!gsl_RealEqual(n.Dot(w), 0.0, 0.03)) return false;
    }
    // The paths' moves differ here, so their average is used: two paths moving by 1 and 3 along x
    // give shift.x = -2, and subtracting that moves a node by +2.
    Vec3 mean{0, 0, 0};
    for (unsigned p = 0; p < m_numPaths; ++p) {
        const Vec3 ga = Guide(p, a), gb = Guide(p, b);
        mean.x += (ga.x - gb.x) / m_numPaths;
        mean.y += (ga.y - gb.y) / m_numPaths;
        mean.z += (ga.z - gb.z) / m_numPaths;
    }
    shift = mean;
    return true;
}

// Appends exactly one layer in source order, which keeps the index rule valid. Nodes on driving
// paths take their guide position; nodes on other paths are mapped like interior ones but still
// recorded. The argument from may be out itself, so the position is copied into x before
// AppendNode can make out grow.
void gme_GenSweepMesh::AppendFitted(unsigned b, const bme_NodeData* from, unsigned fromBase, bool shortCut,
                                    const Vec3& shift, bme_NodeData& out) {
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const int p = m_srcNodePath[i];
        if (p >= 0 && IsDriving(static_cast<unsigned>(p))) {
            const Vec3 g = Guide(static_cast<unsigned>(p), b);
            SetGuideToNew(static_cast<unsigned>(p), b, out.AppendNode(float(g.x), float(g.y), float(g.z)));
            continue;
        }
        const Vec3 x = from ? NodePos(*from, fromBase + i) : SrcPos(i);
        const Vec3 y = shortCut ? Vec3{x.x - shift.x, x.y - shift.y, x.z - shift.z} : Apply(x);
        const unsigned at = out.AppendNode(float(y.x), float(y.y), float(y.z));
        if (p >= 0) SetGuideToNew(static_cast<unsigned>(p), b, at);
    }
}

void gme_GenSweepMesh::CorrectResiduals(unsigned a, unsigned b, bme_NodeData& out) {
    m_needsCorrection = false;
    const double tol2 = m_residualTol * m_residualTol;
    for (unsigned i = 0; i < m_numSrc; ++i) {
        if (IsLsqInterior(i)) continue;
        const unsigned p = static_cast<unsigned>(m_srcNodePath[i]);
        const Vec3 ga = Guide(p, a), gb = Guide(p, b);
        const Vec3 pred = Apply(ga);
        Vec3& r = m_residual[i];
        r = {gb.x - pred.x, gb.y - pred.y, gb.z - pred.z};
        const double rr = r.x * r.x + r.y * r.y + r.z * r.z;
        const double dd = (gb.x - ga.x) * (gb.x - ga.x) + (gb.y - ga.y) * (gb.y - ga.y) + (gb.z - ga.z) * (gb.z - ga.z);
        // The limit is relative to the path's own move: with m_residualTol at 1e-6, a path moving
        // by 10 may miss by 1e-5. One path beyond it is enough to correct the whole layer.
        if (rr > tol2 * dd && rr > 0.0) m_needsCorrection = true;
    }
    if (!m_needsCorrection) return;
    // Distances depend on the source mesh alone, so they are computed once and reused for later
    // layers. Each list holds one value per non-interior node in ascending j. The correction loop
    // walks it with k under the same filter, so the two loops must stay in step.
    if (!m_haveDistances) {
        m_srcDistances.assign(m_numSrc, {});
        m_srcDistanceSums.assign(m_numSrc, 0.0);
        for (unsigned i = 0; i < m_numSrc; ++i) {
            if (!IsLsqInterior(i)) continue;
            const Vec3 xi = SrcPos(i);
            std::vector<double>& d = m_srcDistances[i];
            d.reserve(m_drivingCount);
            for (unsigned j = 0; j < m_numSrc; ++j) {
                if (IsLsqInterior(j)) continue;
                const Vec3 xj = SrcPos(j);
                d.push_back(std::sqrt((xi.x - xj.x) * (xi.x - xj.x) + (xi.y - xj.y) * (xi.y - xj.y) +
                                      (xi.z - xj.z) * (xi.z - xj.z)));
                m_srcDistanceSums[i] += d.back();
            }
        }
        m_haveDistances = true;
    }
    // The layer to correct is taken to be the last m_numSrc nodes of out, so this call has to
    // follow AppendFitted directly.
    const unsigned first = out.GetNumNodes() - m_numSrc;
    for (unsigned i = 0; i < m_numSrc; ++i) {
        if (!IsLsqInterior(i) || m_srcDistanceSums[i] < 1e-12) continue;
        const unsigned at = first + i;
        Vec3 x = NodePos(out, at);
        std::size_t k = 0;
        for (unsigned j = 0; j < m_numSrc; ++j) {
            if (IsLsqInterior(j)) continue;
            const double w = m_srcDistances[i][k++] / m_srcDistanceSums[i];
            x.x += w * m_residual[j].x;
            x.y += w * m_residual[j].y;
            x.z += w * m_residual[j].z;
        }
        out.SetNodalCoord(at, float(x.x), float(x.y), float(x.z));
    }
}

bool gme_GenSweepMesh::GenerateNodesLeastSqr(unsigned layer, bme_NodeData& out) {
    if (m_numLayers == 0 || layer > m_numLayers - 1) return false;
    // The source layer's points and centroid are taken afresh for every fit from the source.
    if (!Fit(0, layer)) return false;
    AppendFitted(layer, nullptr, 0, false, Vec3{0, 0, 0}, out);
    if (m_incremental) CorrectResiduals(0, layer, out);
    return true;
}

bool gme_GenSweepMesh::GenerateNodesLeastSqrFromToLayer(unsigned from, unsigned to, bme_NodeData& out) {
    if (m_drivingCount == 0 || m_numLayers == 0 || from >= m_numLayers || to >= m_numLayers) return false;
    Vec3 shift{0, 0, 0};
    // Layer from is read back out of out, so it must be complete by now. A short cut also skips
    // the residual correction, which needs the map that Fit leaves behind.
    if (TryShortCut(from, to, shift)) {
        AppendFitted(to, &out, from * m_numSrc, true, shift, out);
        return true;
    }
    if (!Fit(from, to)) return false;
    AppendFitted(to, &out, from * m_numSrc, false, shift, out);
    if (m_incremental) CorrectResiduals(from, to, out);
    return true;
}

bool gme_GenSweepMesh::GenerateNodesLeastSqr(bme_NodeData& out) {
    if (m_drivingCount == 0 || m_numLayers == 0) return false;
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const Vec3 x = SrcPos(i);
        out.AppendNode(float(x.x), float(x.y), float(x.z));
    }
    RecordPathNodes(0);
    for (unsigned k = 1; k < m_numLayers; ++k)
        if (!GenerateNodesLeastSqr(k, out)) return false;
    return true;
}

bool gme_GenSweepMesh::GenerateNodesIncrementalLeastSqr(bme_NodeData& out) {
    if (m_drivingCount == 0 || m_numLayers == 0) return false;
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const Vec3 x = SrcPos(i);
        out.AppendNode(float(x.x), float(x.y), float(x.z));
    }
    // Each layer starts from the generated one before it, so errors can add up, whereas
    // GenerateNodesLeastSqr fits from layer 0 every time. On false, out keeps the layers appended
    // so far.
    for (unsigned k = 1; k < m_numLayers; ++k) {
        RecordPathNodes(k - 1);
        if (!GenerateNodesLeastSqrFromToLayer(k - 1, k, out)) return false;
    }
    return true;
}

// Works in two passes: the inner layers are first appended from the source, then their interior
// nodes are moved using a fit that starts at the target. The target is read at every source index,
// so it must hold at least m_numSrc nodes in source order.
bool gme_GenSweepMesh::GenerateNodesLeastSqr(const bme_NodeData& target, bme_NodeData& out) {
    if (m_drivingCount == 0 || m_numLayers == 0) return false;
    const unsigned last = m_numLayers - 1;
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const Vec3 x = SrcPos(i);
        out.AppendNode(float(x.x), float(x.y), float(x.z));
    }
    RecordPathNodes(0);
    for (unsigned k = 1; k < last; ++k) {
        PollInterrupt(1595);
        if (!GenerateNodesLeastSqr(k, out)) return false;
    }
    for (unsigned k = 1; k < last; ++k) {
        PollInterrupt(1604);
        Vec3 shift{0, 0, 0};
        const bool shortCut = TryShortCut(last, k, shift);
        if (!shortCut && !Fit(last, k)) return false;
        // The target's share is c: with last = 4, layer 1 takes 0.25 of the target-based position
        // and 0.75 of the forward one. A short cut is not blended but replaces the forward
        // position.
        const double c = double(k) / last;
        for (unsigned i = 0; i < m_numSrc; ++i) {
            if (!IsLsqInterior(i)) continue;
            const unsigned at = k * m_numSrc + i;
            const Vec3 t = NodePos(target, i);
            Vec3 y;
            if (shortCut) {
                y = {t.x - shift.x, t.y - shift.y, t.z - shift.z};
            } else {
                const Vec3 f = Apply(t), cur = NodePos(out, at);
                y = {(1 - c) * cur.x + c * f.x, (1 - c) * cur.y + c * f.y, (1 - c) * cur.z + c * f.z};
            }
            out.SetNodalCoord(at, float(y.x), float(y.y), float(y.z));
        }
    }
    // The last layer is the target itself, path nodes included, so the guide map recorded below
    // leads to target positions there.
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const Vec3 t = NodePos(target, i);
        out.AppendNode(float(t.x), float(t.y), float(t.z));
    }
    RecordPathNodes(last);
    return true;
}

bool gme_GenSweepMesh::GenerateNodesIncrementalLeastSqrFromTarget(const bme_NodeData& target, bme_NodeData& out) {
    if (m_drivingCount == 0 || m_numLayers == 0) return false;
    for (unsigned p = 0; p < m_numPaths; ++p) GuideNode(p, m_numLayers - 1);
    const unsigned last = m_numLayers - 1;
    const unsigned base = out.GetNumNodes();
    for (unsigned i = 0; i < m_numSrc * m_numLayers; ++i) out.AppendNode(0.0f, 0.0f, 0.0f);
    for (unsigned i = 0; i < m_numSrc; ++i) {
        const Vec3 t = NodePos(target, i);
        out.SetNodalCoord(base + last * m_numSrc + i, float(t.x), float(t.y), float(t.z));
    }
    RecordPathNodes(last);
    // Counts down from last - 1 to 1: with last = 4 the body sees 3, 2 and 1. Each layer is
    // derived from layer n + 1, so the order cannot be reversed. Layer 0 keeps its placeholder
    // zeros.
    for (unsigned n = last; n-- > 1;) {
        PollInterrupt(1644);
        Vec3 shift{0, 0, 0};
        const bool shortCut = TryShortCut(n + 1, n, shift);
        if (!shortCut && !Fit(n + 1, n)) return false;
        for (unsigned i = 0; i < m_numSrc; ++i) {
            const unsigned at = base + n * m_numSrc + i;
            if (!IsLsqInterior(i)) {
                // Path nodes lie on their guide nodes, as in every other method.
                const unsigned p = static_cast<unsigned>(m_srcNodePath[i]);
                const Vec3 g = Guide(p, n);
                out.SetNodalCoord(at, float(g.x), float(g.y), float(g.z));
                SetGuideToNew(p, n, n * m_numSrc + i);
                continue;
            }
            const Vec3 x = NodePos(out, base + (n + 1) * m_numSrc + i);
            const Vec3 y = shortCut ? Vec3{x.x - shift.x, x.y - shift.y, x.z - shift.z} : Apply(x);
            out.SetNodalCoord(at, float(y.x), float(y.y), float(y.z));
            if (m_srcNodePath[i] >= 0) SetGuideToNew(static_cast<unsigned>(m_srcNodePath[i]), n, n * m_numSrc + i);
        }
    }
    return true;
}

bme_ElementData* gme_GenSweepMesh::GenerateElements(const bool* sense) const {
    // Here m_numLayers counts node layers, so five of them give four layers of elements, and fewer
    // than two give none.
    if (!m_srcMesh || m_numLayers < 2) return nullptr;
    gme_Sweep2D sweep(m_numLayers - 1);
    return sweep.GenerateElements(sense, m_srcMesh);
}
