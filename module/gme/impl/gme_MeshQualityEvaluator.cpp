#include "gme/impl/gme_MeshQualityEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/shp/shp_Topology.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
const float kFill[8] = {1.0f, 0.0f, 1.0f, 360.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const unsigned kWidth[8] = {1, 1, 1, 1, 1, 4, 1, 1};

[[noreturn]] void Fail(const std::string& text) {
    NEX_THROW(nex_AssertException(atr_String("gme_MeshQualityEvaluator: " + text)));
}

// Unique edges of a class's shape as (first, last) local positions.
std::vector<int> EdgeEnds(const shp_Topology* s) {
    std::vector<int> ends;
    if (!s) return ends;
    const std::uint32_t unique = shp_InverseTopoTable::UniqueEdge(*s);
    for (int slot = 0; slot < 32; ++slot) {
        if (!(unique & (1u << slot))) continue;
        int n[3];
        const int c = s->EdgeConnectivity(slot / 4, slot % 4, n);
        ends.push_back(n[0]);
        ends.push_back(n[c - 1]);
    }
    return ends;
}
}  // namespace

gme_MeshQualityEvaluator::gme_MeshQualityEvaluator(const bme_ElementData& elements) : m_Elements(&elements) {}

gme_MeshQualityEvaluator::gme_MeshQualityEvaluator() = default;

gme_MeshQualityEvaluator::gme_MeshQualityEvaluator(gme_MeshQualityEvaluator& other) : m_Elements(other.m_Elements) {
    if (!m_Elements || m_Elements->GetNumElems() == 0) return;
    for (int s = 0; s < kSlots; ++s) {
        if (s == kNodal || !other.m_Arrays[s]) continue;
        float* a = static_cast<float*>(mem_Malloc(other.m_Sizes[s] * sizeof(float)));
        std::memcpy(a, other.m_Arrays[s], other.m_Sizes[s] * sizeof(float));
        m_Arrays[s] = a;
        m_Sizes[s] = other.m_Sizes[s];
    }
}

gme_MeshQualityEvaluator::~gme_MeshQualityEvaluator() {
    for (float* a : m_Arrays) mem_Free(a);
}

unsigned gme_MeshQualityEvaluator::ElementCount() const {
    if (!m_Elements) Fail("the evaluator is not bound to element data");
    return m_Elements->GetNumElems();
}

float* gme_MeshQualityEvaluator::Array(Slot s, std::size_t count) {
    if (!m_Arrays[s]) {
        const std::size_t n = count * kWidth[s];
        float* a = static_cast<float*>(mem_Malloc(std::max<std::size_t>(n, 1) * sizeof(float)));
        std::fill(a, a + n, kFill[s]);
        m_Arrays[s] = a;
        m_Sizes[s] = n;
    }
    return m_Arrays[s];
}

float* gme_MeshQualityEvaluator::Existing(Slot s, unsigned element, unsigned width) {
    if (static_cast<std::size_t>(element) * width + width > m_Sizes[s])
        Fail("element " + std::to_string(element) + " is outside the measure array of " +
             std::to_string(m_Sizes[s] / width) + " elements");
    return m_Arrays[s] + static_cast<std::size_t>(element) * width;
}

bool gme_MeshQualityEvaluator::SlotOf(gme_MQMType type, Slot& slot) {
    switch (type) {
        case MQM_ANGULAR_DEVIATION: slot = kAD; return true;
        case MQM_SMALL_ANGLE: slot = kSmall; return true;
        case MQM_LARGE_ANGLE: slot = kLarge; return true;
        case MQM_ASPECT_RATIO: slot = kAR; return true;
        case MQM_SHAPE_FACTOR: slot = kSF; return true;
        case MQM_SHORTEST_EDGE: slot = kShort; return true;
        case MQM_LONGEST_EDGE: slot = kLong; return true;
        default: return false;
    }
}

const float* gme_MeshQualityEvaluator::GetMetric(gme_MQMType type) const {
    Slot s = kAR;
    return SlotOf(type, s) ? m_Arrays[s] : nullptr;
}

std::size_t gme_MeshQualityEvaluator::MetricSize(gme_MQMType type) const {
    Slot s = kAR;
    return SlotOf(type, s) ? m_Sizes[s] : 0;
}

void gme_MeshQualityEvaluator::SetAspectRatio(unsigned element, float value) {
    Array(kAR, ElementCount());
    *Existing(kAR, element) = value;
}

void gme_MeshQualityEvaluator::SetAngularDeviation(unsigned element, float value) {
    Array(kAD, ElementCount());
    *Existing(kAD, element) = value;
}

void gme_MeshQualityEvaluator::SetLargeAngle(unsigned element, float value) {
    Array(kLarge, ElementCount());
    *Existing(kLarge, element) = value;
}

void gme_MeshQualityEvaluator::SetNodalAngDev(unsigned element, unsigned start, const float* values) {
    if (!m_Arrays[kNodal]) return;
    float* d = Existing(kNodal, element, 4);
    for (unsigned k = 0; k < 4; ++k) d[k] = values[start + k];
}

gme_MeshQualityEvaluator::Shape gme_MeshQualityEvaluator::Recognise(const shp_Topology* s) {
    if (!s) return kNone;
    switch (s->Primitive()) {
        case shp_TRI3:
        case shp_TRI6: return kTri;
        case shp_QUAD4:
        case shp_QUAD8:
        case shp_QUAD9: return kQuad;
        case shp_TET4:
        case shp_TET10: return kTet;
        case shp_WEDGE6:
        case shp_WEDGE15: return kPrism;
        case shp_HEX8:
        case shp_HEX20: return kHex;
        default: return kNone;
    }
}

int gme_MeshQualityEvaluator::Corners(const bme_ElementClass& cls, unsigned indexInClass, int* out) {
    const shp_Topology* s = cls.GetShape();
    const int* row = cls.GetElemConnectivity(indexInClass);
    const int n = s->GetNumCorners();
    for (int k = 0; k < n; ++k) out[k] = row[s->CornerNode(k)];
    return n;
}

const bme_ElementClass& gme_MeshQualityEvaluator::ClassOf(unsigned element, unsigned& indexInClass) const {
    unsigned c = 0;
    if (!m_Elements) Fail("the evaluator is not bound to element data");
    if (!m_Elements->GetClassAndElemIndex(element, c, indexInClass))
        Fail("element " + std::to_string(element) + " is not in the element data of " +
             std::to_string(m_Elements->GetNumElems()) + " elements");
    return *m_Elements->GetClass(c);
}

void gme_MeshQualityEvaluator::CheckPacked(unsigned offset) const {
    if (offset % 5 != 0) Fail("packed offset " + std::to_string(offset) + " is not the start of a record");
}

// ---- aspect ratio

float gme_MeshQualityEvaluator::CalcElemAspectRatio(const bme_NodeData& nodes, const int* ends, unsigned numEdges,
                                                    signed char dim, float& shortest, float& longest) const {
    float lo = 0.0f, hi = 0.0f;
    for (unsigned e = 0; e < numEdges; ++e) {
        const float* a = nodes.Coord(static_cast<unsigned>(ends[2 * e]));
        const float* b = nodes.Coord(static_cast<unsigned>(ends[2 * e + 1]));
        const double dx = static_cast<double>(b[0]) - a[0], dy = static_cast<double>(b[1]) - a[1];
        const double dz = dim == 2 ? 0.0 : static_cast<double>(b[2]) - a[2];
        const float sq = static_cast<float>(dx * dx + dy * dy + dz * dz);
        if (e == 0) {
            lo = hi = sq;
        } else if (sq > hi) {
            hi = sq;
        } else if (sq < lo) {
            lo = sq;
        }
    }
    shortest = std::sqrt(lo);
    longest = std::sqrt(hi);
    if (numEdges == 0 || shortest <= 1e-6f) return 100.0f;
    return longest / shortest;
}

void gme_MeshQualityEvaluator::UpdateAspectRatio(const bme_ElementClass& cls, const bme_NodeData& nodes,
                                                 signed char dim) {
    const unsigned count = ElementCount();
    Array(kAR, count);
    Array(kShort, count);
    Array(kLong, count);
    const std::vector<int> local = EdgeEnds(cls.GetShape());
    const unsigned numEdges = static_cast<unsigned>(local.size() / 2);
    std::vector<int> ends(local.size());
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        const int* row = cls.GetElemConnectivity(i);
        for (std::size_t k = 0; k < local.size(); ++k) ends[k] = row[local[k]];
        const unsigned g = cls.GetFirstElemIndex() + i;
        float s = 0, l = 0;
        const float r = CalcElemAspectRatio(nodes, ends.data(), numEdges, dim, s, l);
        *Existing(kAR, g) = r;
        *Existing(kShort, g) = s;
        *Existing(kLong, g) = l;
    }
}

float gme_MeshQualityEvaluator::EvaluateAspectRatio(unsigned element, const bme_NodeData& nodes, signed char dim) {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    const std::vector<int> local = EdgeEnds(cls.GetShape());
    std::vector<int> ends(local.size());
    const int* row = cls.GetElemConnectivity(i);
    for (std::size_t k = 0; k < local.size(); ++k) ends[k] = row[local[k]];
    float s = 0, l = 0;
    const float r = CalcElemAspectRatio(nodes, ends.data(), static_cast<unsigned>(local.size() / 2), dim, s, l);
    // The edge arrays are made here when no update made them yet.
    Array(kShort, ElementCount());
    Array(kLong, ElementCount());
    *Existing(kShort, element) = s;
    *Existing(kLong, element) = l;
    return r;
}

float gme_MeshQualityEvaluator::EvaluateAspectRatio(const int* packed, unsigned offset, const bme_NodeData& nodes,
                                                    signed char dim) const {
    CheckPacked(offset);
    const int* r = packed + offset;
    const int tri[6] = {r[1], r[2], r[2], r[3], r[3], r[1]};
    const int quad[8] = {r[1], r[2], r[2], r[3], r[3], r[4], r[4], r[1]};
    float s = 0, l = 0;
    return r[0] == 3 ? CalcElemAspectRatio(nodes, tri, 3, dim, s, l) : CalcElemAspectRatio(nodes, quad, 4, dim, s, l);
}

// ---- shape factor

float gme_MeshQualityEvaluator::ShapeFactorOf(Shape shape, const bme_NodeData& nodes, const int* c, signed char dim) const {
    auto pos = [&](int k) {
        Pt p = Position(nodes, c[k]);
        if (dim == 2 && shape == kTri) p.z = 0.0;
        return p;
    };
    auto dist = [](const Pt& a, const Pt& b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    };
    if (shape == kTri) {
        const Pt p0 = pos(0), p1 = pos(1), p2 = pos(2);
        const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
        const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        const double area = 0.5 * (dim == 2 ? std::fabs(cz) : std::sqrt(cx * cx + cy * cy + cz * cz));
        if (area < 1e-12) return 0.0f;
        const double r = dist(p0, p1) * dist(p1, p2) * dist(p2, p0) / (4 * area);
        if (r < 1e-12) return 0.0f;
        return std::min(1.0f, static_cast<float>(area / (3 * std::sqrt(3.0) / 4 * r * r)));
    }
    if (shape == kTet) {
        const Pt p0 = pos(0), p1 = pos(1), p2 = pos(2), p3 = pos(3);
        const double a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const double b[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        const double d[3] = {p3.x - p0.x, p3.y - p0.y, p3.z - p0.z};
        const double v = (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                          a[2] * (b[0] * d[1] - b[1] * d[0])) / 6.0;
        if (v < 1e-12) return 0.0f;
        const double p = dist(p0, p1) * dist(p2, p3), q = dist(p0, p3) * dist(p1, p2), r = dist(p1, p3) * dist(p0, p2);
        const double big = (p + q + r) * (p + q - r) * (q + r - p) * (p + r - q);
        const double radius = big <= 0.0 ? 0.0 : std::sqrt(big) / (24 * v);
        if (radius < 1e-12) return 0.0f;
        return std::min(1.0f, static_cast<float>(v / (8.0 / (9.0 * std::sqrt(3.0)) * radius * radius * radius)));
    }
    return 0.0f;
}

void gme_MeshQualityEvaluator::UpdateShapeFactor(const bme_ElementClass& cls, const bme_NodeData& nodes, signed char dim) {
    float* sf = Array(kSF, ElementCount());
    (void)sf;
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return;
    int c[8];
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        Corners(cls, i, c);
        *Existing(kSF, cls.GetFirstElemIndex() + i) = ShapeFactorOf(shape, nodes, c, dim);
    }
}

// ---- small and large angles

void gme_MeshQualityEvaluator::UpdateSmallLargeAngles(const bme_ElementClass& cls, const bme_NodeData& nodes) {
    const unsigned count = ElementCount();
    Array(kSmall, count);
    Array(kLarge, count);
    const shp_Topology* s = cls.GetShape();
    if (!s || s->GetNumFaces() == 0) {
        for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
            *Existing(kSmall, cls.GetFirstElemIndex() + i) = 360.0f;
            *Existing(kLarge, cls.GetFirstElemIndex() + i) = 0.0f;
        }
        return;
    }
    // Per class: unique edges with their local nodes, and per face-edge slot its unique edge.
    struct Edge {
        int n[3];
        int count;
    };
    std::vector<Edge> edges;
    int slotEdge[32];
    bool linear = true;
    for (int slot = 0; slot < 32; ++slot) {
        slotEdge[slot] = -1;
        if (!(s->ValidFaceEdgeMask() & (1u << slot))) continue;
        const int first = shp_InverseTopoTable::NonUniqueEdge(*s, slot);
        if (first == slot) {
            Edge e{};
            e.count = s->EdgeConnectivity(slot / 4, slot % 4, e.n);
            if (e.count == 3) linear = false;
            slotEdge[slot] = static_cast<int>(edges.size());
            edges.push_back(e);
        } else {
            slotEdge[slot] = slotEdge[first];
        }
    }
    struct Corner {
        int a, b;          // unique edges
        bool aEnd, bEnd;   // take the end tangent
    };
    std::vector<std::vector<Corner>> faces(static_cast<std::size_t>(s->GetNumFaces()));
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        const int n = s->NumFaceEdges(f);
        if (n < 3) continue;
        for (int j = 0; j < n; ++j) {
            Corner c{};
            c.a = slotEdge[4 * f + (j + n - 1) % n];
            c.b = slotEdge[4 * f + j];
            const Edge& ea = edges[static_cast<std::size_t>(c.a)];
            const Edge& eb = edges[static_cast<std::size_t>(c.b)];
            const int lastA = ea.n[ea.count - 1], lastB = eb.n[eb.count - 1];
            c.aEnd = lastA == eb.n[0] || lastA == eb.n[eb.count - 1];
            c.bEnd = lastB == ea.n[0] || lastB == ea.n[ea.count - 1];
            faces[static_cast<std::size_t>(f)].push_back(c);
        }
    }
    std::vector<Pt> start(edges.size()), end(edges.size());
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        const int* row = cls.GetElemConnectivity(i);
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = edges[k];
            const Pt p0 = Position(nodes, row[e.n[0]]), p1 = Position(nodes, row[e.n[1]]);
            start[k] = UnitEdge(p0, p1, false);
            if (e.count == 3) {
                end[k] = UnitEdge(Position(nodes, row[e.n[2]]), p1, false);
            } else {
                end[k] = {-start[k].x, -start[k].y, -start[k].z};
            }
        }
        double small = 2 * kPi, large = 0.0;
        bool measured = false;
        for (const auto& face : faces) {
            if (face.empty()) continue;
            measured = true;
            double angles[4];
            Pt crosses[4];
            Pt normal{0, 0, 0};
            for (std::size_t j = 0; j < face.size(); ++j) {
                const Pt& ta = face[j].aEnd ? end[static_cast<std::size_t>(face[j].a)] : start[static_cast<std::size_t>(face[j].a)];
                const Pt& tb = face[j].bEnd ? end[static_cast<std::size_t>(face[j].b)] : start[static_cast<std::size_t>(face[j].b)];
                const double la = std::sqrt(ta.x * ta.x + ta.y * ta.y + ta.z * ta.z);
                const double lb = std::sqrt(tb.x * tb.x + tb.y * tb.y + tb.z * tb.z);
                double cosv = (la > 0 && lb > 0) ? (ta.x * tb.x + ta.y * tb.y + ta.z * tb.z) / (la * lb) : 0.0;
                cosv = std::clamp(cosv, -1.0, 1.0);
                angles[j] = std::acos(cosv);
                crosses[j] = {tb.y * ta.z - tb.z * ta.y, tb.z * ta.x - tb.x * ta.z, tb.x * ta.y - tb.y * ta.x};
                normal.x += crosses[j].x;
                normal.y += crosses[j].y;
                normal.z += crosses[j].z;
            }
            if (!(linear && face.size() == 3)) {
                if (std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z) < 0.1) {
                    double best = -1.0;
                    for (std::size_t j = 0; j < face.size(); ++j) {
                        const Pt& c = crosses[j];
                        const double l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
                        if (l > best) {
                            best = l;
                            normal = c;
                        }
                    }
                }
                for (std::size_t j = 0; j < face.size(); ++j)
                    if (crosses[j].x * normal.x + crosses[j].y * normal.y + crosses[j].z * normal.z < 0.0)
                        angles[j] = 2 * kPi - angles[j];
            }
            for (std::size_t j = 0; j < face.size(); ++j) {
                if (angles[j] < small) small = angles[j];
                if (angles[j] > large) large = angles[j];
            }
        }
        const unsigned g = cls.GetFirstElemIndex() + i;
        *Existing(kSmall, g) = measured ? static_cast<float>(small * 57.29578) : 360.0f;
        *Existing(kLarge, g) = measured ? static_cast<float>(large * 57.29578) : 0.0f;
    }
}

// ---- angular deviation

float gme_MeshQualityEvaluator::ElementAngularDeviation(Shape shape, const bme_NodeData& nodes, const int* c,
                                                        signed char dim) const {
    Pt p[8];
    const int n = shape == kTri ? 3 : shape == kQuad || shape == kTet ? 4 : shape == kPrism ? 6 : shape == kHex ? 8 : 0;
    for (int k = 0; k < n; ++k) p[k] = Position(nodes, c[k]);
    switch (shape) {
        case kTri: return EvaluateAngularDeviationTri(p, dim);
        case kQuad: return EvaluateAngularDeviationQuad(p, dim);
        case kTet: return ComputeAngularDeviationTet(p);
        case kPrism: return ComputeAngularDeviationPrism(p);
        case kHex: return ComputeAngularDeviationHex(p);
        default: return 0.0f;
    }
}

float gme_MeshQualityEvaluator::NodeAngularDeviation(Shape shape, const bme_NodeData& nodes, const int* c,
                                                     int numCorners, unsigned node, signed char dim) const {
    if (shape == kTet) return 0.0f;
    if (shape == kTri) return ElementAngularDeviation(shape, nodes, c, dim);
    int index = 0;
    for (int k = 0; k < numCorners && k < 8; ++k)
        if (c[k] == static_cast<int>(node)) {
            index = k;
            break;
        }
    Pt p[8];
    for (int k = 0; k < numCorners; ++k) p[k] = Position(nodes, c[k]);
    switch (shape) {
        case kQuad: return EvaluateAngularDeviationQuad(p, index, dim);
        case kPrism: return ComputeAngularDeviationPrism(p, index);
        case kHex: return ComputeAngularDeviationHex(p, index);
        default: return 0.0f;
    }
}

void gme_MeshQualityEvaluator::UpdateAngularDeviation(const bme_ElementClass& cls, const bme_NodeData& nodes,
                                                      signed char dim) {
    Array(kAD, ElementCount());
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return;
    int c[8];
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        Corners(cls, i, c);
        *Existing(kAD, cls.GetFirstElemIndex() + i) = ElementAngularDeviation(shape, nodes, c, dim);
    }
}

float gme_MeshQualityEvaluator::EvaluateAngularDeviation(unsigned element, const bme_NodeData& nodes,
                                                         signed char dim) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return 0.0f;
    int c[8];
    Corners(cls, i, c);
    return ElementAngularDeviation(shape, nodes, c, dim);
}

float gme_MeshQualityEvaluator::EvaluateAngularDeviation(unsigned element, unsigned node, const bme_NodeData& nodes,
                                                         signed char dim) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    const Shape shape = Recognise(cls.GetShape());
    if (shape == kNone) return 0.0f;
    int c[8];
    const int n = Corners(cls, i, c);
    if (shape == kPrism) {
        // A node at entry 6 or 7 (a mid-side node of a fifteen-node prism) moves no corner.
        const int* row = cls.GetElemConnectivity(i);
        for (unsigned k = 6; k < 8 && k < cls.NumNodesPerElem(); ++k)
            if (row[k] == static_cast<int>(node)) return 0.0f;
    }
    return NodeAngularDeviation(shape, nodes, c, n, node, dim);
}

float gme_MeshQualityEvaluator::EvaluateAngularDeviation(const int* packed, unsigned offset, const bme_NodeData& nodes,
                                                         signed char dim) const {
    CheckPacked(offset);
    const int* r = packed + offset;
    if (r[0] == 3) return ElementAngularDeviation(kTri, nodes, r + 1, dim);
    if (r[0] == 4) return ElementAngularDeviation(kQuad, nodes, r + 1, dim);
    return 0.0f;
}

// ---- nodal angular deviation

void gme_MeshQualityEvaluator::UpdateAngDevAtNodesQuad(unsigned element, const int* c, const bme_NodeData& nodes) {
    Pt p[4], e[4];
    for (int k = 0; k < 4; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 4], false);
    Pt n0, n;
    float* nodal = Existing(kNodal, element, 4);
    double best = 0.0;
    for (int k = 0; k < 4; ++k) {
        double a = CornerAngleWithNormal(e[(k + 3) % 4], e[k], k == 0 ? n0 : n);
        if (k > 0 && n.x * n0.x + n.y * n0.y + n.z * n0.z < 0.0) a = 2 * kPi;
        const double d = std::fabs(90.0 - a * 180.0 / kPi);
        nodal[k] = static_cast<float>(d);
        best = std::max(best, d);
    }
    *Existing(kAD, element) = static_cast<float>(best);
}

void gme_MeshQualityEvaluator::UpdateAngDevAtNodesTri(unsigned element, const int* c, const bme_NodeData& nodes) {
    Pt p[3], e[3];
    for (int k = 0; k < 3; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 3; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 3], false);
    const double a0 = ClampedAcos(CornerCos(e[2], e[0])) * 180.0 / kPi;
    const double a1 = ClampedAcos(CornerCos(e[0], e[1])) * 180.0 / kPi;
    const double a[3] = {a0, a1, 180.0 - a0 - a1};
    float* nodal = Existing(kNodal, element, 4);
    double best = 0.0;
    for (int k = 0; k < 3; ++k) {
        nodal[k] = static_cast<float>(std::fabs(60.0 - a[k]));
        best = std::max(best, std::fabs(60.0 - a[k]));
    }
    *Existing(kAD, element) = static_cast<float>(best);
}

void gme_MeshQualityEvaluator::UpdateAngDevAtNodes(const bme_NodeData& nodes) {
    const unsigned count = ElementCount();
    Array(kAD, count);
    Array(kNodal, count);
    int c[8];
    for (unsigned k = 0; k < m_Elements->GetNumClasses(); ++k) {
        const bme_ElementClass& cls = *m_Elements->GetClass(k);
        if (!cls.GetShape() || cls.GetShape()->GetNumFaces() != 1) continue;
        const Shape shape = Recognise(cls.GetShape());
        if (shape != kQuad && shape != kTri) continue;
        for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
            Corners(cls, i, c);
            if (shape == kQuad)
                UpdateAngDevAtNodesQuad(cls.GetFirstElemIndex() + i, c, nodes);
            else
                UpdateAngDevAtNodesTri(cls.GetFirstElemIndex() + i, c, nodes);
        }
    }
}

float gme_MeshQualityEvaluator::PerNodeQuad(const bme_NodeData& nodes, const int* c, unsigned node, const float* stored,
                                            float* out) const {
    int i = 0;
    for (int k = 0; k < 4; ++k)
        if (c[k] == static_cast<int>(node)) {
            i = k;
            break;
        }
    Pt p[4], e[4];
    for (int k = 0; k < 4; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 4; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 4], false);
    const int opposite = (i + 2) % 4;
    const int ref = i == 2 ? 3 : 0;
    Pt nr, n;
    const double refAngle = CornerAngleWithNormal(e[(ref + 3) % 4], e[ref], nr);
    float measured = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (k == opposite) continue;
        float d;
        if (k == ref) {
            d = static_cast<float>(std::fabs(refAngle * 180.0 / kPi - 90.0));
        } else {
            const double a = CornerAngleWithNormal(e[(k + 3) % 4], e[k], n);
            d = (n.x * nr.x + n.y * nr.y + n.z * nr.z < 0.0) ? 360.0f : static_cast<float>(std::fabs(a * 180.0 / kPi - 90.0));
        }
        out[1 + k] = d;
        measured = std::max(measured, d);
    }
    out[1 + opposite] = stored ? stored[opposite] : 0.0f;
    out[0] = std::max(measured, out[1 + opposite]);
    return measured;
}

float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesQuad(unsigned element, unsigned node, const bme_NodeData& nodes,
                                                          float* out) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    return EvaluateAngDevAtNodesQuad(element, node, cls.GetElemConnectivity(i), nodes, out);
}

float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesQuad(unsigned element, unsigned node, const int* elemNodes,
                                                          const bme_NodeData& nodes, float* out) const {
    const float* stored = nullptr;
    if (m_Arrays[kNodal]) {
        if (static_cast<std::size_t>(element) * 4 + 4 > m_Sizes[kNodal])
            Fail("element " + std::to_string(element) + " is outside the nodal deviations");
        stored = m_Arrays[kNodal] + static_cast<std::size_t>(element) * 4;
    }
    return PerNodeQuad(nodes, elemNodes, node, stored, out);
}

float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesTri(unsigned element, unsigned node, const bme_NodeData& nodes,
                                                         float* out) const {
    unsigned i = 0;
    const bme_ElementClass& cls = ClassOf(element, i);
    return EvaluateAngDevAtNodesTri(element, node, cls.GetElemConnectivity(i), nodes, out);
}

float gme_MeshQualityEvaluator::EvaluateAngDevAtNodesTri(unsigned, unsigned, const int* c, const bme_NodeData& nodes,
                                                         float* out) const {
    Pt p[3], e[3];
    for (int k = 0; k < 3; ++k) p[k] = Position(nodes, c[k]);
    for (int k = 0; k < 3; ++k) e[k] = UnitEdge(p[k], p[(k + 1) % 3], false);
    float best = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = static_cast<float>(std::fabs(60.0 - ClampedAcos(CornerCos(e[(k + 2) % 3], e[k])) * 180.0 / kPi));
        out[1 + k] = d;
        best = std::max(best, d);
    }
    out[0] = best;
    return best;
}

float gme_MeshQualityEvaluator::GetAngDevAtNodeQuad(unsigned element, unsigned node) const {
    unsigned idx = 0;
    const bme_ElementClass& cls = ClassOf(element, idx);
    if (!m_Arrays[kNodal]) return 0.0f;
    if (static_cast<std::size_t>(element) * 4 + 4 > m_Sizes[kNodal])
        Fail("element " + std::to_string(element) + " is outside the nodal deviations");
    int c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (cls.GetShape() && cls.GetShape()->GetNumCorners() >= 4) {
        Corners(cls, idx, c);
    } else {
        const int* row = cls.GetElemConnectivity(idx);
        for (unsigned k = 0; k < 4 && k < cls.NumNodesPerElem(); ++k) c[k] = row[k];
    }
    int i = 0;
    for (int k = 0; k < 4; ++k)
        if (c[k] == static_cast<int>(node)) {
            i = k;
            break;
        }
    static const int around[4][3] = {{0, 1, 3}, {0, 1, 2}, {1, 2, 3}, {0, 2, 3}};
    const float* d = m_Arrays[kNodal] + static_cast<std::size_t>(element) * 4;
    return std::max({d[around[i][0]], d[around[i][1]], d[around[i][2]]});
}

// ---- bulk updates

void gme_MeshQualityEvaluator::UpdateClasses(const bme_ElementClass* const* classes, unsigned n,
                                             const bme_NodeData& nodes, gme_MQMType type, signed char dim) {
    const bool ar = type == MQM_ASPECT_RATIO || type == MQM_SHORTEST_EDGE || type == MQM_LONGEST_EDGE || type == MQM_ALL;
    const bool ad = type == MQM_ANGULAR_DEVIATION || type == MQM_ALL;
    const bool sf = type == MQM_SHAPE_FACTOR || type == MQM_ALL;
    const bool angles = type == MQM_SMALL_ANGLE || type == MQM_LARGE_ANGLE || type == MQM_ALL;
    if (!(ar || ad || sf || angles)) return;
    ElementCount();
    if (ar)
        for (unsigned k = 0; k < n; ++k) UpdateAspectRatio(*classes[k], nodes, dim);
    if (ad)
        for (unsigned k = 0; k < n; ++k) UpdateAngularDeviation(*classes[k], nodes, dim);
    if (sf)
        for (unsigned k = 0; k < n; ++k) UpdateShapeFactor(*classes[k], nodes, dim);
    if (angles)
        for (unsigned k = 0; k < n; ++k) UpdateSmallLargeAngles(*classes[k], nodes);
}

void gme_MeshQualityEvaluator::UpdateQualityMetrics(const bme_NodeData& nodes, gme_MQMType type, signed char dim) {
    if (!m_Elements) Fail("the evaluator is not bound to element data");
    std::vector<const bme_ElementClass*> classes;
    for (unsigned k = 0; k < m_Elements->GetNumClasses(); ++k) classes.push_back(m_Elements->GetClass(k));
    UpdateClasses(classes.data(), static_cast<unsigned>(classes.size()), nodes, type, dim);
}

void gme_MeshQualityEvaluator::UpdateQualityMetrics(const bme_ElementClass* const* classes, unsigned numClasses,
                                                    const bme_NodeData& nodes, gme_MQMType type, signed char dim) {
    for (unsigned k = 0; k < numClasses; ++k)
        if (!classes[k] || !m_Elements || m_Elements->GetClassIndex(classes[k]) < 0)
            Fail("class " + std::to_string(k) + " of the list is not a class of the element data");
    UpdateClasses(classes, numClasses, nodes, type, dim);
}

void gme_MeshQualityEvaluator::UpdateQualityMetrics(const int* packed, unsigned numRecords, const bme_NodeData& nodes,
                                                    gme_MQMType type, signed char dim) {
    const bool ar = type == MQM_ASPECT_RATIO || type == MQM_SHORTEST_EDGE || type == MQM_LONGEST_EDGE || type == MQM_ALL;
    const bool ad = type == MQM_ANGULAR_DEVIATION || type == MQM_ALL;
    if (!(ar || ad)) return;
    if (numRecords && !packed) Fail("no packed records");
    if (ar) {
        Array(kAR, numRecords);
        Array(kShort, numRecords);
        Array(kLong, numRecords);
        for (unsigned e = 0; e < numRecords; ++e) {
            const int* r = packed + 5 * static_cast<std::size_t>(e);
            if (r[0] != 3 && r[0] != 4) continue;
            const int tri[6] = {r[1], r[2], r[2], r[3], r[3], r[1]};
            const int quad[8] = {r[1], r[2], r[2], r[3], r[3], r[4], r[4], r[1]};
            float s = 0, l = 0;
            const float v = CalcElemAspectRatio(nodes, r[0] == 3 ? tri : quad, r[0] == 3 ? 3 : 4, dim, s, l);
            *Existing(kAR, e) = v;
            *Existing(kShort, e) = s;
            *Existing(kLong, e) = l;
        }
    }
    if (ad) {
        Array(kAD, numRecords);
        for (unsigned e = 0; e < numRecords; ++e) {
            const int* r = packed + 5 * static_cast<std::size_t>(e);
            if (r[0] != 3 && r[0] != 4) continue;
            *Existing(kAD, e) = EvaluateAngularDeviation(packed, 5 * e, nodes, dim);
        }
    }
}

std::size_t gme_MeshQualityEvaluator::MemoryBytes() const {
    std::size_t b = sizeof(*this);
    for (std::size_t s : m_Sizes) b += s * sizeof(float);
    return b;
}
