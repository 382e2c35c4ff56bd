#include "gme/impl/gme_MeshGeomQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_ElemTopology.h"

namespace {

struct Pos {
    double x = 0, y = 0, z = 0;
};

bool Read(const bme_Mesh& mesh, unsigned node, Pos& p) {
    float x = 0, y = 0, z = 0;
    if (!mesh.GetNodeData().GetNodalCoord(node, x, y, z)) return false;
    p = {x, y, z};
    return true;
}

bool Same(const Pos& a, const Pos& b, double tol) {
    return gsl_RealEqual(a.x, b.x, tol) && gsl_RealEqual(a.y, b.y, tol) && gsl_RealEqual(a.z, b.z, tol);
}

bool SamePosition(const bme_Mesh* mesh, unsigned a, unsigned b, double tol) {
    Pos pa, pb;
    return mesh && Read(*mesh, a, pa) && Read(*mesh, b, pb) && Same(pa, pb, tol);
}

gsl_Vector Diff(const Pos& a, const Pos& b) { return gsl_Vector(a.x - b.x, a.y - b.y, a.z - b.z); }

// The class and row of a mesh element with a shape.
bool ClassOf(const bme_Mesh& mesh, unsigned element, const bme_ElementClass*& cls, unsigned& row) {
    unsigned c = 0;
    if (!mesh.GetElementData().GetClassAndElemIndex(element, c, row)) return false;
    cls = mesh.GetElementData().GetClass(c);
    return cls->GetShape() != nullptr;
}

// Calls f(class, row, element) for every element at the node, in inverse-connectivity order.
template <class F>
void ForEachElementAt(const bme_Mesh& mesh, unsigned node, F f) {
    const bme_FEMConnect* connect = mesh.CreateInverseConnectivity();
    if (node >= connect->NumNodes()) return;
    unsigned count = 0;
    const std::uint32_t* words = connect->NodeElems(node, count);
    for (unsigned w = 0; w < count; ++w) {
        const unsigned element = bme_FEMConnect::WordElement(words[w]);
        unsigned c = 0, row = 0;
        if (!mesh.GetElementData().GetClassAndElemIndex(element, c, row)) continue;
        f(mesh.GetElementData().GetClass(c), row, element);
    }
}

// The coincident-node flood. Depth first, as a recursion would run it, but on a stack of its own:
// a mesh with very many nodes at one place must not run the call stack out. Each node's frame
// keeps the tolerance it was reached with and lowers it element by element; a node found
// coincident starts its own frame with the tolerance of the moment.
void Flood(const bme_Mesh& mesh, bme_FEMNodeList& nodes, unsigned start, float startTol) {
    struct Frame {
        unsigned node;
        Pos at;
        float tol;
        const std::uint32_t* words;
        unsigned count;
        unsigned w = 0;     // element entry
        unsigned i = 0;     // node of that element
        const int* conn = nullptr;
        unsigned k = 0;     // nodes of that element, 0 before it is read
    };
    const bme_FEMConnect* connect = mesh.CreateInverseConnectivity();
    std::vector<Frame> stack;
    auto enter = [&](unsigned node, float tol) {
        if (nodes.Test(node)) return;
        nodes.Set(node);
        Pos at;
        if (!Read(mesh, node, at) || node >= connect->NumNodes()) return;  // just added
        unsigned count = 0;
        const std::uint32_t* words = connect->NodeElems(node, count);
        stack.push_back(Frame{node, at, tol, words, count});
    };
    enter(start, startTol);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.w >= f.count) {
            stack.pop_back();
            continue;
        }
        if (f.k == 0) {  // the next element at the node
            unsigned c = 0, row = 0;
            if (!mesh.GetElementData().GetClassAndElemIndex(bme_FEMConnect::WordElement(f.words[f.w]), c, row)) {
                ++f.w;
                continue;
            }
            const bme_ElementClass* cls = mesh.GetElementData().GetClass(c);
            f.conn = cls->GetElemConnectivity(row);
            f.k = cls->NumNodesPerElem();
            f.i = 0;
            // The element's size seen from the node caps the tolerance at a tenth of it.
            double size = 0.0;
            for (unsigned i = 0; i < f.k; ++i) {
                Pos m;
                if (f.conn[i] < 0 || static_cast<unsigned>(f.conn[i]) == f.node ||
                    !Read(mesh, static_cast<unsigned>(f.conn[i]), m))
                    continue;
                size = std::max({size, std::fabs(m.x - f.at.x), std::fabs(m.y - f.at.y), std::fabs(m.z - f.at.z)});
            }
            if (f.tol > size / 10.0) f.tol = size / 10.0 > 1e-12 ? static_cast<float>(size / 10.0) : 1e-12f;
            if (f.k == 0) ++f.w;
            continue;
        }
        if (f.i >= f.k) {
            ++f.w;
            f.k = 0;
            continue;
        }
        const int v = f.conn[f.i++];
        if (v < 0 || static_cast<unsigned>(v) == f.node || nodes.Test(static_cast<unsigned>(v))) continue;
        Pos m;
        if (Read(mesh, static_cast<unsigned>(v), m) && Same(f.at, m, f.tol)) enter(static_cast<unsigned>(v), f.tol);
    }
}

// Face nodes of an element face as positions (corners first); the number of edges of the face,
// 0 when it cannot be read.
int FacePositions(const bme_Mesh& mesh, ElementFaceEdge face, Pos* p) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, face.Element(), cls, row)) return 0;
    const shp_Topology* s = cls->GetShape();
    const int f = static_cast<int>(face.Face());
    if (f >= s->GetNumFaces()) return 0;
    int ids[shp_Topology::kMaxNodes];
    const int n = s->FaceConnectivity(cls->GetElemConnectivity(row), f, ids);
    const int edges = s->NumFaceEdges(f);
    if (n < 3 || edges < 3) return 0;
    for (int i = 0; i < std::min(n, 4); ++i)
        if (!Read(mesh, static_cast<unsigned>(ids[i]), p[i])) return 0;
    return edges;
}

// The coplanarity steps on one face (corner positions P0..; `edges` of them): the first usable
// normal and its point are taken, later normals must agree with it within tol.
struct PlanarTest {
    PlanarTest(double t, gsl_Vector& n, gsl_Point& p) : tol(t), normal(n), point(p) {}
    double tol;
    gsl_Vector& normal;
    gsl_Point& point;
    bool known = false;
    gsl_Vector reference;

    bool Face(const Pos* p, int edges) {
        const gsl_Vector u = Diff(p[1], p[0]);
        const gsl_Vector second[2] = {Diff(p[2], p[0]), edges == 4 ? Diff(p[3], p[0]) : gsl_Vector()};
        for (int k = 0; k < (edges == 4 ? 2 : 1); ++k) {
            gsl_Vector n = u.Cross(second[k]);
            if (!known) {
                point = gsl_Point(p[0].x, p[0].y, p[0].z);
                known = n.Normalize();
                normal = n;
                reference = n;
                continue;
            }
            if (!n.Normalize()) continue;
            const gsl_Vector c = reference.Cross(n);
            if (!gsl_RealEqual(c.StoredX(), 0.0, tol) || !gsl_RealEqual(c.StoredY(), 0.0, tol) ||
                !gsl_RealEqual(c.StoredZ(), 0.0, tol))
                return false;
        }
        return true;
    }
};

double Distance2(const bme_Mesh& mesh, unsigned a, unsigned b) {
    Pos pa, pb;
    if (!Read(mesh, a, pa) || !Read(mesh, b, pb)) return std::numeric_limits<double>::infinity();
    return (pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) + (pa.z - pb.z) * (pa.z - pb.z);
}

// Squared corner-to-corner length of an element edge; infinity when it cannot be read.
double EdgeLength2(const bme_Mesh& mesh, ElementFaceEdge edge) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, edge.Element(), cls, row)) return std::numeric_limits<double>::infinity();
    if (gme_GetNumNodesOnElemEdge(cls, edge) == 0) return std::numeric_limits<double>::infinity();
    unsigned a = 0, b = 0;
    gme_GetElemEdgeEndNodes(cls, row, edge, a, b);
    return Distance2(mesh, a, b);
}

// The square root of the smallest squared length; 0 when there was none.
double Shortest(double best2) { return std::isfinite(best2) ? std::sqrt(best2) : 0.0; }

}  // namespace

void gme_AddCoincidentNodes(bme_FEMNodeList& nodes, unsigned node, float tolerance) {
    if (!nodes.GetMesh()) return;
    Flood(*nodes.GetMesh(), nodes, node, tolerance);
}

void gme_AddCoincidentNodes(const bme_FEMNodeList& from, bme_FEMNodeList& out, float tolerance) {
    for (int n = from.First(); n >= 0; n = from.Next(n)) gme_AddCoincidentNodes(out, static_cast<unsigned>(n), tolerance);
}

bool gme_NodesSamePosition(const bme_Mesh* mesh, const bme_FEMNodeList& nodes, double tolerance) {
    const int first = nodes.First();
    if (first < 0) return true;
    for (int n = nodes.Next(first); n >= 0; n = nodes.Next(n))
        if (!SamePosition(mesh, static_cast<unsigned>(first), static_cast<unsigned>(n), tolerance)) return false;
    return true;
}

bool gme_NodesSamePosition(const bme_Mesh* mesh, const bme_FEMNodeList& nodes, unsigned node, double tolerance) {
    if (nodes.Count() == 1) return true;
    for (int n = nodes.First(); n >= 0; n = nodes.Next(n))
        if (SamePosition(mesh, static_cast<unsigned>(n), node, tolerance)) return true;
    return false;
}

bool gme_NodesSamePosition(const bme_Mesh* mesh, unsigned a, unsigned b, double tolerance) {
    return SamePosition(mesh, a, b, tolerance);
}

bool gme_NodesSamePosition(const bme_Mesh* mesh, const cow_List<int>& nodes, double tolerance) {
    const int first = nodes[0];  // an empty list raises the list's out-of-range error
    for (int i = 1; i < nodes.Size(); ++i)
        if (first < 0 || nodes[i] < 0 ||
            !SamePosition(mesh, static_cast<unsigned>(first), static_cast<unsigned>(nodes[i]), tolerance))
            return false;
    return true;
}

bool gme_AreElementFacesCoPlanar(const bme_FEMFaceList& faces, gsl_Vector& normal, gsl_Point& point) {
    const bme_Mesh* mesh = faces.GetMesh();
    if (!mesh) return true;
    gsl_BBox box;
    mesh->GetBBox(box);
    const double diagonal = box.IsEmpty() ? 0.0 : box.Size();
    PlanarTest test{std::max(diagonal * diagonal * 0.00001, 1e-12), normal, point};
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        Pos p[4];
        const int edges = FacePositions(*mesh, ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code)), p);
        if (edges > 0 && !test.Face(p, edges)) return false;
    }
    return true;
}

bool gme_AreAllElementsCoPlanar(const bme_Mesh* mesh, gsl_Vector& normal, gsl_Point& point) {
    if (!mesh) return true;
    const bme_ElementData& data = mesh->GetElementData();
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const shp_Topology* s = data.GetClass(c)->GetShape();
        if (!s || s->GetNumFaces() != 1) return false;
    }
    PlanarTest test{1e-8, normal, point};
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = data.GetClass(c);
        const int edges = cls->GetShape()->NumFaceEdges(0);
        if (edges < 3) continue;  // lines and points span no plane
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* conn = cls->GetElemConnectivity(e);
            Pos p[4];
            bool read = true;
            for (int i = 0; i < (edges == 4 ? 4 : 3) && read; ++i)
                read = conn[i] >= 0 && Read(*mesh, static_cast<unsigned>(conn[i]), p[i]);
            if (read && !test.Face(p, edges)) return false;
        }
    }
    return true;
}

bool gme_AreNodesOnSameSideOfAxis(const bme_FEMFaceList& faces, const gsl_Vector& axis, const gsl_Point& axisPoint) {
    const bme_Mesh* mesh = faces.GetMesh();
    if (!mesh) return true;
    const gsl_Vector a = axis.NormalizedCopy();
    const Pos origin{axisPoint.GetX(), axisPoint.GetY(), axisPoint.GetZ()};
    bool haveReference = false;
    gsl_Vector reference;
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        const ElementFaceEdge face = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        const bme_ElementClass* cls = nullptr;
        unsigned row = 0;
        if (!ClassOf(*mesh, face.Element(), cls, row)) continue;
        const int k = cls->GetShape()->NumFaceEdges(static_cast<int>(face.Face()));
        const int* conn = cls->GetElemConnectivity(row);
        for (int i = 0; i < k; ++i) {
            Pos p;
            if (conn[i] < 0 || !Read(*mesh, static_cast<unsigned>(conn[i]), p)) continue;
            const gsl_Vector d = Diff(p, origin);
            if (gsl_RealEqual(d.Dot(a), 0.0, 1e-8)) continue;  // in the plane through the axis point
            if (!haveReference) {
                reference = d;
                haveReference = true;
            } else if (d.Dot(reference) < 0.0) {
                return false;
            }
        }
    }
    return true;
}

double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMEdgeList& edges) {
    if (!mesh) return 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (int code = edges.First(); code >= 0; code = edges.Next(code))
        best = std::min(best, EdgeLength2(*mesh, ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(code))));
    return Shortest(best);
}

double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMFaceList& faces) {
    if (!mesh) return 0.0;
    bme_FEMEdgeList edges(mesh);
    edges.SetFromFaceList(faces);
    return gme_GetShortestElemEdge(mesh, edges);
}

double gme_GetShortestElemEdgeAroundNode(const bme_Mesh* mesh, unsigned node) {
    if (!mesh || node >= mesh->GetNumNodes()) return 0.0;
    // The element edges that hold the node, through the elements at it.
    double best = std::numeric_limits<double>::infinity();
    ForEachElementAt(*mesh, node, [&](const bme_ElementClass* cls, unsigned row, unsigned element) {
        const shp_Topology* s = cls->GetShape();
        if (!s) return;
        // A linear triangle or tetrahedron has an edge between every two of its nodes: the
        // edges at the node are the node with each other position of the row (the same lengths
        // as through its faces' edges, each met once instead of twice, with no edge table read).
        if ((s->Primitive() == shp_TRI3 && s->NumNodes() == 3) || (s->Primitive() == shp_TET4 && s->NumNodes() == 4)) {
            const int* nodes = cls->GetElemConnectivity(row);
            const int n = s->NumNodes();
            for (int i = 0; i < n; ++i) {
                if (static_cast<unsigned>(nodes[i]) != node) continue;
                for (int j = 0; j < n; ++j)
                    if (j != i) best = std::min(best, Distance2(*mesh, node, static_cast<unsigned>(nodes[j])));
            }
            return;
        }
        for (int f = 0; f < s->GetNumFaces(); ++f)
            for (int e = 0; e < s->NumFaceEdges(f); ++e) {
                const ElementFaceEdge edge(element, static_cast<unsigned>(f), static_cast<unsigned>(e));
                if (gme_NodeIsOnElemEdge(cls, row, edge, node)) best = std::min(best, EdgeLength2(*mesh, edge));
            }
    });
    return Shortest(best);
}
