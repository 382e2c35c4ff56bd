/*
 * Revolves a mesh of triangles and quadrilaterals about an axis into layers of hexahedra and
 * wedges. The mesh overload of ValidElementsOnAxis flags the nodes on the axis and the
 * quadrilaterals with an edge on it; GenerateNodes runs it if needed, then writes the node layers
 * and the offset from each source node to its first copy. GenerateElements reads those flags and
 * offsets, so it must come after GenerateNodes for the same source. Axis nodes are not copied but
 * shared by all layers, and a full turn closes its last segment on the source nodes. The
 * IntersectAxis overloads are separate checks that need none of this state.
 */
#include "gme/impl/gme_Revolve2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "gme/impl/gme_ElemTopology.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Serves in IntersectAxis both as a length, when deciding whether an end lies on the axis, and as
// a margin on a cosine, when comparing the directions of the two ends.
constexpr double kEdgeTol = 0.001;

// Which pair of corners of a quadrilateral lies on the axis: the wedge pattern index (0: corners
// 0 and 1, 1: 0 and 3, 2: 1 and 2, 3: 2 and 3), -1 for a diagonal pair.
int AxisPairPattern(bool on0, bool on1, bool on2, bool on3) {
    // Meant for exactly two set flags, which callers make sure of by counting first; with more
    // than two set, the first matching pair would win. Corners 0 and 2, or 1 and 3, reach the -1.
    if (on0 && on1) return 0;
    if (on0 && on3) return 1;
    if (on1 && on2) return 2;
    if (on2 && on3) return 3;
    return -1;
}
}  // namespace

gme_Revolve2D::gme_Revolve2D(const gsl_Vector& axisDir, const gsl_Point& axisPoint, double angleDeg,
                             unsigned numSegments)
    : gme_Sweep2D(numSegments),
      m_axisDir(axisDir),
      m_axisPoint(axisPoint),
      m_angle(angleDeg),
      m_fullRevolution(gsl_RealEqual(angleDeg, 360.0, 1e-6)) {
    // Foot and IsPtOnAxis use the dot product with this vector directly as a distance along the
    // axis, which holds only for unit length.
    m_axisDir.Normalize();
}

gme_Revolve2D::~gme_Revolve2D() = default;

gsl_Point gme_Revolve2D::Foot(double x, double y, double z) const {
    const double vx = m_axisDir.GetX(), vy = m_axisDir.GetY(), vz = m_axisDir.GetZ();
    // t is the signed distance along the axis from the axis point to the foot. For the z axis
    // through the origin, the point (3, 4, 5) gives t = 5 and the foot (0, 0, 5).
    const double t = (x - m_axisPoint.X()) * vx + (y - m_axisPoint.Y()) * vy + (z - m_axisPoint.Z()) * vz;
    return {m_axisPoint.X() + t * vx, m_axisPoint.Y() + t * vy, m_axisPoint.Z() + t * vz};
}

bool gme_Revolve2D::IsPtOnAxis(double x, double y, double z, double tol) const {
    // The foot on the axis, without making a point object per query.
    const double vx = m_axisDir.GetX(), vy = m_axisDir.GetY(), vz = m_axisDir.GetZ();
    const double px = x - m_axisPoint.X(), py = y - m_axisPoint.Y(), pz = z - m_axisPoint.Z();
    const double t = px * vx + py * vy + pz * vz;
    const double dx = px - t * vx, dy = py - t * vy, dz = pz - t * vz;
    // tol is compared with a squared distance, so callers must pass a square: 1e-8 accepts points
    // up to 1e-4 from the axis.
    return dx * dx + dy * dy + dz * dz <= tol;
}

void gme_Revolve2D::ComputeSizeSq(const bme_Mesh* mesh) const {
    // A negative m_sizeSq means not yet computed. Once set it is kept, so later calls return here
    // whatever mesh they pass.
    if (m_sizeSq >= 0.0 || !mesh) return;
    gsl_BBox box;
    mesh->GetBBox(box);
    // An empty box gives size 0, which IsPosOnAxis takes as no size known and then leaves out of
    // its tolerance.
    const double d = box.IsEmpty() ? 0.0 : box.Diag();
    m_sizeSq = d * d;
}

bool gme_Revolve2D::IsNodeOnAxis(const bme_Mesh* mesh, unsigned node) const {
    float x, y, z;
    // A node whose coordinates cannot be read counts as off the axis.
    if (!mesh || !mesh->GetNodeData().GetNodalCoord(node, x, y, z)) return false;
    return IsPosOnAxis(x, y, z);
}

bool gme_Revolve2D::IsPosOnAxis(float x, float y, float z) const {
    // l is a squared tolerance, starting at 1e-4 of the point's distance from the origin. The mesh
    // size can only lower it: at distance 100 it starts as 1e-4, and a mesh with diagonal 1 brings
    // it down to 1e-5. The clamp then keeps the accepted distance between 1e-6 and 1e-2.
    double l = 1e-8 * (double(x) * x + double(y) * y + double(z) * z);
    if (m_sizeSq > 0.0 && m_sizeSq < 1e5 * l) l = 1e-5 * m_sizeSq;
    l = std::clamp(l, 1e-12, 1e-4);
    return IsPtOnAxis(x, y, z, l);
}

bool gme_Revolve2D::IntersectAxis(const bme_NodeData& nodes, unsigned a, unsigned b, double tol) const {
    float p1[3], p2[3];
    if (!nodes.GetNodalCoord(a, p1) || !nodes.GetNodalCoord(b, p2)) return false;
    const gsl_Point f1 = Foot(p1[0], p1[1], p1[2]);
    const gsl_Point f2 = Foot(p2[0], p2[1], p2[2]);
    // An edge that merely starts or ends on the axis is no crossing. Leaving here also ensures
    // that the directions normalized further down have a length.
    if (gsl_RealEqual(p1[0], f1.X(), tol) && gsl_RealEqual(p1[1], f1.Y(), tol) && gsl_RealEqual(p1[2], f1.Z(), tol))
        return false;
    if (gsl_RealEqual(p2[0], f2.X(), tol) && gsl_RealEqual(p2[1], f2.Y(), tol) && gsl_RealEqual(p2[2], f2.Z(), tol))
        return false;
    const double dx = double(p1[0]) - p2[0], dy = double(p1[1]) - p2[1], dz = double(p1[2]) - p2[2];
    const double s = dx * dx + dy * dy + dz * dz;
    const gsl_Vector v(m_axisDir.GetX(), m_axisDir.GetY(), m_axisDir.GetZ());
    // q is a point on the axis, moved from the first foot by the squared edge length. The cross
    // products below drop whatever part of a1 and a2 runs along the axis, so the shift does not
    // alter their directions.
    const gsl_Point q(f1.X() + s * v.StoredX(), f1.Y() + s * v.StoredY(), f1.Z() + s * v.StoredZ());
    const gsl_Vector a1(p1[0] - q.X(), p1[1] - q.Y(), p1[2] - q.Z());
    const gsl_Vector a2(p2[0] - q.X(), p2[1] - q.Y(), p2[2] - q.Z());
    if (gsl_RealEqual(a1.Length(), 0.0, tol) || gsl_RealEqual(a2.Length(), 0.0, tol)) return false;
    gsl_Vector d1 = v.Cross(a1), d2 = v.Cross(a2);
    d1.Normalize();
    d2.Normalize();
    // d1 and d2 are the ends' directions away from the axis, both turned by a right angle, so
    // their dot product is the cosine of the angle between the ends as seen along the axis. For
    // the z axis and ends (1, 0, 0) and (-1, 0, 0) they are (0, 1, 0) and (0, -1, 0), giving -1
    // and a crossing. Ends on the same side in one plane with the axis give +1.
    return d1.Dot(d2) < -tol;
}

bool gme_Revolve2D::IntersectAxis(const bme_FEMEdgeList& edges) const {
    const bme_Mesh* mesh = edges.GetMesh();
    if (!mesh) return false;
    const bme_ElementData& ed = mesh->GetElementData();
    // Edge codes are non-negative and a negative one ends the walk. Edges whose element cannot be
    // found are passed over, and so are those whose two end nodes are the same.
    for (int code = edges.First(); code >= 0; code = edges.Next(code)) {
        const ElementFaceEdge e = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(code));
        unsigned c = 0, i = 0;
        if (!ed.GetClassAndElemIndex(e.Element(), c, i)) continue;
        unsigned first = 0, last = 0;
        gme_GetElemEdgeEndNodes(ed.GetClass(c), i, e, first, last);
        if (first != last && IntersectAxis(mesh->GetNodeData(), first, last, kEdgeTol)) return true;
    }
    return false;
}

bool gme_Revolve2D::IntersectAxis(const bme_FEMFaceList& faces) const {
    bme_FEMEdgeList edges(faces.GetMesh());
    edges.SetFromFaceList(faces);
    return IntersectAxis(edges);
}

bool gme_Revolve2D::IntersectAxis(const bme_Mesh* mesh) const {
    if (!mesh) return false;
    bme_FEMEdgeList edges(mesh);
    edges.SetAll();
    edges.SetUnique();
    return IntersectAxis(edges);
}

bool gme_Revolve2D::ValidElementsOnAxis(const bme_FEMFaceList& faces) const {
    const bme_Mesh* mesh = faces.GetMesh();
    if (!mesh) return true;
    // Must run before the node tests, since IsPosOnAxis reads the mesh size but does not compute
    // it.
    ComputeSizeSq(mesh);
    const bme_ElementData& ed = mesh->GetElementData();
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        int nodes[shp_Topology::kMaxNodes];
        const int n =
            gme_GetElemFaceNodes(ed, ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code)), nodes);
        // Only faces with three or four nodes are judged here; any other node count passes. This
        // overload stores no flags, so it does not prepare GenerateNodes.
        if (n != 3 && n != 4) continue;
        bool on[4] = {false, false, false, false};
        int count = 0;
        for (int k = 0; k < n; ++k) {
            on[k] = IsNodeOnAxis(mesh, static_cast<unsigned>(nodes[k]));
            count += on[k] ? 1 : 0;
        }
        // A triangle with a corner on the axis would sweep into a pyramid or a tetrahedron, and
        // only hexahedra and wedges are made. A quadrilateral fits when two neighbouring corners
        // lie on the axis, as it then becomes a wedge.
        if (n == 3 && count > 0) return false;
        if (n == 4 && (count == 1 || count == 3 || (count == 2 && AxisPairPattern(on[0], on[1], on[2], on[3]) < 0)))
            return false;
    }
    return true;
}

bool gme_Revolve2D::ValidElementsOnAxis(const bme_Mesh* source) {
    if (!source) return false;
    ComputeSizeSq(source);
    const unsigned numNodes = source->GetNumNodes();
    const bme_ElementData& ed = source->GetElementData();
    // The trailing parentheses zero the arrays, so only nodes and elements found on the axis need
    // writing below.
    m_nodeOnAxis.reset(new char[numNodes + 1]());
    m_elemTouchesAxis.reset(new char[ed.GetNumElems() + 1]());
    // Remembered so that later calls can tell whether the flags and offsets fit the source they
    // are given.
    m_numFlagNodes = numNodes;
    m_hasAxisNodes = false;
    const float* xyz = source->GetNodeData().GetCoordArray();
    for (unsigned i = 0; i < numNodes; ++i)
        if (IsPosOnAxis(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2])) {
            m_nodeOnAxis[i] = 1;
            m_hasAxisNodes = true;
        }
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const shp_Topology* shape = cls->GetShape();
        // Shapes with a single face are the two-dimensional ones; other classes are left
        // unchecked.
        if (!shape || shape->GetNumFaces() != 1) continue;
        const unsigned k = cls->NumNodesPerElem();
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* row = cls->GetElemConnectivity(e);
            // For second-order triangles only the first three nodes, the corners, are tested; the
            // quadrilaterals with 8 and 9 nodes below are likewise judged by their first four.
            if (k == 3 || k == 6) {
                for (int j = 0; j < 3; ++j)
                    if (NodeFlag(static_cast<unsigned>(row[j]))) return false;
            } else if (k == 4 || k == 8 || k == 9) {
                bool on[4];
                int count = 0;
                for (int j = 0; j < 4; ++j) {
                    on[j] = NodeFlag(static_cast<unsigned>(row[j]));
                    count += on[j] ? 1 : 0;
                }
                if (count == 1 || count == 3) return false;
                if (count == 2) {
                    // Two diagonal corners on the axis fit no wedge.
                    if (AxisPairPattern(on[0], on[1], on[2], on[3]) < 0) return false;
                    // Indexed by the element's number in the whole mesh, not in its class, which
                    // is how GenerateElements reads it.
                    m_elemTouchesAxis[cls->GetFirstElemIndex() + e] = 1;
                }
            }
        }
    }
    return true;
}

bool gme_Revolve2D::GenerateNodes(const bme_Mesh* source, bme_NodeData& out) {
    if (!source || m_numSweepLayers == 0) return false;
    // The angle of one segment in radians: 90 degrees over 3 segments gives 30 degrees, about
    // 0.5236.
    const double step = m_angle * kPi / (180.0 * m_numSweepLayers);
    if (gsl_RealEqual(step, 0.0, 1e-6)) return false;
    // A closed ring needs at least three segments; with two, both would span the same two node
    // layers.
    if (m_fullRevolution && m_numSweepLayers <= 2) return false;
    const unsigned n = source->GetNumNodes();
    // Flags already made for a source with this node count are used again; otherwise the check
    // runs now and can refuse the mesh.
    if ((!m_nodeOnAxis || m_numFlagNodes != n) && !ValidElementsOnAxis(source)) return false;

    m_layer1Offset.reset(new int[n + 1]);
    // c is the source node count less the axis nodes met so far, so i + c numbers the copies
    // without gaps. With 4 nodes and node 1 on the axis, the offsets are 4, 0, 3, 3: nodes 0, 2
    // and 3 have their first copies at 4, 5 and 6, and m ends at 3.
    int c = static_cast<int>(n);
    int m = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (m_nodeOnAxis[i]) {
            m_layer1Offset[i] = 0;
            --c;
        } else {
            m_layer1Offset[i] = c;
            ++m;
        }
    }
    m_numOffAxisNodes = m;

    // In a full turn the last layer would fall on the source nodes, so it is left out: 12 segments
    // need only 11 new layers.
    const unsigned layers = m_fullRevolution ? m_numSweepLayers - 1 : m_numSweepLayers;
    const unsigned base = out.GetNumNodes();
    out.Reserve(base + n + layers * static_cast<unsigned>(m));
    const float* xyz = source->GetNodeData().GetCoordArray();
    // The source nodes go in first and in their own order, axis nodes included; the offsets
    // computed above count on that.
    for (unsigned i = 0; i < n; ++i) out.AppendNode(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);

    gsl_Matrix rot;
    rot.AxisRotation(m_axisPoint, m_axisDir, step);
    // Read as rows of four, with the rotation in the first three entries of each row and the shift
    // in the fourth. The shift is needed because the axis need not pass through the origin.
    const double* r = rot.AsArray();
    // Turns a node already in the output by one step and appends the result. The coordinates are
    // copied to p before the append, so growth of the output cannot disturb them.
    auto transformAppend = [&](unsigned from) {
        float p[3];
        out.GetNodalCoord(from, p);
        const double x = p[0], y = p[1], z = p[2];
        out.AppendNode(static_cast<float>(r[0] * x + r[1] * y + r[2] * z + r[3]),
                       static_cast<float>(r[4] * x + r[5] * y + r[6] * z + r[7]),
                       static_cast<float>(r[8] * x + r[9] * y + r[10] * z + r[11]));
    };
    if (layers >= 1) {
        // Layer 1 is drawn from the source nodes and must leave out those on the axis, in the same
        // order in which the offsets were given.
        for (unsigned i = 0; i < n; ++i)
            if (!m_nodeOnAxis[i]) transformAppend(base + i);
        // From layer 1 on, a layer holds just the m moving nodes in one block, so no axis test is
        // needed and adding m leads to the next copy. With 4 source nodes and m = 3, layer 1 is 4
        // to 6 and layer 2 is 7 to 9.
        unsigned prev = base + n;
        for (unsigned k = 2; k <= layers; ++k) {
            for (int i = 0; i < m; ++i) transformAppend(prev + static_cast<unsigned>(i));
            prev += static_cast<unsigned>(m);
        }
    }
    return true;
}

long gme_Revolve2D::Layer1Copy(unsigned node, unsigned numSrcNodes) const {
    // Without offsets made for a source of this size, the plain sweep's numbering applies.
    // Otherwise a node on the axis, having offset 0, is its own copy.
    if (!m_layer1Offset || m_numFlagNodes != numSrcNodes || node >= numSrcNodes)
        return gme_Sweep2D::Layer1Copy(node, numSrcNodes);
    return static_cast<long>(node) + m_layer1Offset[node];
}

bool gme_Revolve2D::HasLayer1(const bme_NodeData& swept, unsigned numSrcNodes) const {
    if (!m_layer1Offset || m_numFlagNodes != numSrcNodes) return gme_Sweep2D::HasLayer1(swept, numSrcNodes);
    // With every source node on the axis there is no first layer, however many nodes the output
    // has.
    return m_numOffAxisNodes > 0 && swept.GetNumNodes() >= numSrcNodes + static_cast<unsigned>(m_numOffAxisNodes);
}

int gme_Revolve2D::SenseRefNode(const int* row, unsigned nodesPerElem) const {
    if (!m_layer1Offset) return row[0];
    // Axis nodes do not move: take the first corner off the axis.
    const unsigned corners = nodesPerElem == 3 || nodesPerElem == 6 ? 3u : 4u;
    for (unsigned j = 0; j < corners && j < nodesPerElem; ++j)
        if (!NodeFlag(static_cast<unsigned>(row[j]))) return row[j];
    // All the corners tested lie on the axis, so no node can show the direction of the sweep.
    return -1;
}

bme_ElementData* gme_Revolve2D::GenerateElements(const bme_Mesh* source) {
    if (!source) return nullptr;
    // The local keeps the flags alive for the whole call below, which gets only a bare pointer.
    const auto sense = SenseAsBools(source->GetElementData().GetNumElems());
    return GenerateElements(sense.get(), source);
}

bme_ElementData* gme_Revolve2D::GenerateElements(const bool* sense, const bme_Mesh* source) const {
    // The offsets come from GenerateNodes and the element flags from the validity check; without
    // them no element can be numbered, and the result is null.
    if (!source || !sense || !m_layer1Offset || !m_elemTouchesAxis) return nullptr;
    const bme_ElementData& ed = source->GetElementData();
    if (ed.GetNumClasses() > 2) return nullptr;
    const int numM = m_numOffAxisNodes;
    const int* off = m_layer1Offset.get();
    auto l1 = [off](int x) { return x + off[x]; };
    const unsigned segs = m_numSweepLayers;
    const bool full = m_fullRevolution;

    // conn is one flat list with `width` node numbers per element. fromQuad records which kind of
    // source element the wedges came from, which decides their order when two wedge classes are
    // merged.
    struct Made {
        const char* type;
        int width;
        std::vector<int> conn;
        bool fromQuad;
    };
    std::vector<Made> made;
    m_elemMapSize = ed.GetNumElems();
    m_elemMap = std::make_unique<int[]>(m_elemMapSize);
    // Elements of classes with neither three nor four nodes each produce no solid and keep -1.
    std::fill(m_elemMap.get(), m_elemMap.get() + m_elemMapSize, -1);
    int hexPosition = 0, wedgePosition = 0;
    if (ed.GetNumClasses() == 2 && ed.GetClass(0)->NumNodesPerElem() == 3)
        wedgePosition = static_cast<int>(ed.GetClass(1)->GetNumElems());
    // Per-element first-segment row, kept to close a full revolution.
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const unsigned k = cls->NumNodesPerElem();
        const unsigned count = cls->GetNumElems();
        const unsigned first = cls->GetFirstElemIndex();
        if (k == 4) {
            // First-segment rows go straight into the classes; the later segments follow them.
            Made h{"C3D8R", 8, {}, true};
            Made w{"C3D6", 6, {}, true};
            std::vector<char> wedgeSense;
            h.conn.reserve(static_cast<std::size_t>(count) * 8 * segs);
            for (unsigned e = 0; e < count; ++e) {
                const int* r = cls->GetElemConnectivity(e);
                const bool s = sense[first + e];
                m_elemMap[first + e] = m_elemTouchesAxis[first + e] ? wedgePosition++ : hexPosition++;
                if (!m_elemTouchesAxis[first + e]) {
                    // A false sense swaps corners 1 and 3, which reverses the winding of both end
                    // faces while corner 0 stays first.
                    const int q1 = s ? r[1] : r[3], q3 = s ? r[3] : r[1];
                    const int row[8] = {r[0], q1, r[2], q3, l1(r[0]), l1(q1), l1(r[2]), l1(q3)};
                    h.conn.insert(h.conn.end(), row, row + 8);
                } else {
                    // Each wedge end is a triangle of an axis node, its off-axis neighbour and
                    // that neighbour's first copy. All four cases put the axis nodes in slots 0
                    // and 3, which the later segments rely on. With corners 0 and 1 on the axis
                    // and nodes 0 to 3 as the whole source, the copies of 2 and 3 are 4 and 5, and
                    // the row is 0, 3, 5, 1, 2, 4.
                    const int e0 = r[0], e1 = r[1], e2 = r[2], e3 = r[3];
                    int row[6];
                    switch (AxisPairPattern(m_nodeOnAxis[e0] != 0, m_nodeOnAxis[e1] != 0, m_nodeOnAxis[e2] != 0,
                                            m_nodeOnAxis[e3] != 0)) {
                    case 0: { const int t[6] = {e0, e3, l1(e3), e1, e2, l1(e2)}; std::copy(t, t + 6, row); break; }
                    case 1: { const int t[6] = {e3, e2, l1(e2), e0, e1, l1(e1)}; std::copy(t, t + 6, row); break; }
                    case 2: { const int t[6] = {e1, e0, l1(e0), e2, e3, l1(e3)}; std::copy(t, t + 6, row); break; }
                    case 3: { const int t[6] = {e2, e1, l1(e1), e3, e0, l1(e0)}; std::copy(t, t + 6, row); break; }
                    default: return nullptr;  // refused by the validity check
                    }
                    // Swapping within each triangle reverses the winding but leaves the axis nodes
                    // in place. The sense is stored per wedge because it tells which slots hold
                    // the leading nodes.
                    if (!s) {
                        std::swap(row[1], row[2]);
                        std::swap(row[4], row[5]);
                    }
                    w.conn.insert(w.conn.end(), row, row + 6);
                    wedgeSense.push_back(s ? 1 : 0);
                }
            }
            const std::size_t nh = h.conn.size() / 8, nw = w.conn.size() / 6;
            if (nh) {
                // Each segment starts on the end face of the one before and ends one layer, numM
                // nodes, further; the closing one ends on the start face of segment 0. A lone
                // quadrilateral 0 to 3 off the axis, in a full turn of 3 segments, gives 0-3 with
                // 4-7, then 4-7 with 8-11, then 8-11 with 0-3.
                for (unsigned sg = 1; sg < segs; ++sg) {
                    const bool closing = full && sg == segs - 1;
                    const std::size_t prev = (sg - 1) * nh * 8;
                    for (std::size_t e = 0; e < nh; ++e) {
                        int row[8];
                        for (int j = 0; j < 4; ++j) {
                            row[j] = h.conn[prev + e * 8 + 4 + j];
                            row[4 + j] = closing ? h.conn[e * 8 + j] : row[j] + numM;
                        }
                        h.conn.insert(h.conn.end(), row, row + 8);
                    }
                }
                made.push_back(std::move(h));
            }
            if (nw) {
                w.conn.reserve(nw * 6 * segs);
                for (unsigned sg = 1; sg < segs; ++sg) {
                    const bool closing = full && sg == segs - 1;
                    const std::size_t prev = (sg - 1) * nw * 6;
                    for (std::size_t e = 0; e < nw; ++e) {
                        // Both rows are copied out before the insert below appends to the vector
                        // they are read from.
                        int p[6], f0[6];
                        for (int j = 0; j < 6; ++j) {
                            p[j] = w.conn[prev + e * 6 + j];
                            f0[j] = w.conn[e * 6 + j];
                        }
                        int row[6];
                        // The axis nodes stay, the leading nodes of the previous wedge become the
                        // trailing ones, and new leading nodes are numM higher, or the source
                        // nodes when closing. With numM = 2, the row 0, 3, 5, 1, 2, 4 is followed
                        // by 0, 5, 7, 1, 4, 6. For the reversed sense the leading nodes sit in
                        // slots 1 and 4 instead of 2 and 5.
                        if (wedgeSense[e]) {
                            row[0] = p[0]; row[1] = p[2]; row[2] = closing ? f0[1] : p[2] + numM;
                            row[3] = p[3]; row[4] = p[5]; row[5] = closing ? f0[4] : p[5] + numM;
                        } else {
                            row[0] = p[0]; row[1] = closing ? f0[2] : p[1] + numM; row[2] = p[1];
                            row[3] = p[3]; row[4] = closing ? f0[5] : p[4] + numM; row[5] = p[4];
                        }
                        w.conn.insert(w.conn.end(), row, row + 6);
                    }
                }
                made.push_back(std::move(w));
            }
        } else if (k == 3) {
            Made w{"C3D6", 6, {}, false};
            w.conn.reserve(static_cast<std::size_t>(count) * 6 * segs);
            for (unsigned e = 0; e < count; ++e) {
                const int* r = cls->GetElemConnectivity(e);
                const bool s = sense[first + e];
                m_elemMap[first + e] = wedgePosition++;
                // The validity check admits no triangle corner on the axis, so all three nodes
                // have copies and the source triangle itself is one end of the wedge. A false
                // sense swaps its last two corners.
                const int q1 = s ? r[1] : r[2], q2 = s ? r[2] : r[1];
                const int row[6] = {r[0], q1, q2, l1(r[0]), l1(q1), l1(q2)};
                w.conn.insert(w.conn.end(), row, row + 6);
            }
            for (unsigned sg = 1; sg < segs; ++sg) {
                const bool closing = full && sg == segs - 1;
                const std::size_t prev = (sg - 1) * static_cast<std::size_t>(count) * 6;
                for (unsigned e = 0; e < count; ++e) {
                    int row[6];
                    // The same chaining as for the hexahedra, with three nodes to an end face.
                    for (int j = 0; j < 3; ++j) {
                        row[j] = w.conn[prev + e * 6 + 3 + j];
                        row[3 + j] = closing ? w.conn[e * 6 + j] : row[j] + numM;
                    }
                    w.conn.insert(w.conn.end(), row, row + 6);
                }
            }
            made.push_back(std::move(w));
        }
    }
    // One hexahedron class and two wedge classes: the wedges go into one class, those of the
    // quadrilaterals first.
    if (made.size() == 3) {
        // Finds the classes by width, as the order in `made` follows the order of the source
        // classes. If the three are not one hexahedron and two wedge classes, they are left as
        // they are.
        int hex = -1, w1 = -1, w2 = -1;
        for (int i = 0; i < 3; ++i) {
            if (made[i].width == 8) hex = i;
            else if (w1 < 0) w1 = i;
            else w2 = i;
        }
        if (hex >= 0 && w1 >= 0 && w2 >= 0) {
            Made& q = made[w1].fromQuad ? made[w1] : made[w2];
            Made& t = made[w1].fromQuad ? made[w2] : made[w1];
            Made merged{"C3D6", 6, q.conn, true};
            merged.conn.insert(merged.conn.end(), t.conn.begin(), t.conn.end());
            std::vector<Made> two;
            two.push_back(std::move(made[hex]));
            two.push_back(std::move(merged));
            made = std::move(two);
        }
    }
    std::vector<bme_ElementClass*> classes;
    for (Made& m : made)
        classes.push_back(new bme_ElementClass(m.type, static_cast<unsigned>(m.width), std::move(m.conn)));
    // The caller receives a newly allocated object. A source that yields no solids gives element
    // data without classes rather than null.
    return new bme_ElementData(static_cast<unsigned>(classes.size()), classes.data());
}
