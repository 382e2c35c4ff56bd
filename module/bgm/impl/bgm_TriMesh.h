#pragma once
// The background triangle mesh: a btr_Mesh (owned) with per-node and per-element information on
// top (bgm_NodeInfo, bgm_TriElemInfo), element adjacency built from the node indices, walks
// around a node, searches for the element containing a point and a size field interpolated from
// the nodes' element sizes. Indices are the triangle mesh's slot positions.
//
// An inconsistent mesh is a fatal mesh error: "\nUnexpected Mesh Error.\n" at a non-zero debug
// level, then mut_MesException with an empty reason. Searches that give up (too many visits,
// cycling, a point beyond the boundary) do not throw. Long searches poll the user interrupt every
// 100 steps and throw uti_InterruptedException (kind 2).
#include <cmath>
#include <vector>

#include "bgm/impl/bgm_BackgroundMesh.h"
#include "bgm/impl/bgm_NodeInfo.h"
#include "bgm/impl/bgm_TriElemInfo.h"
#include "btr/impl/btr_Mesh.h"

class bgm_TriMesh : public bgm_BackgroundMesh {
public:
    // Position of a point against an element side.
    enum containment : int {
        INSIDE = 0,      // on the side of the element's third node
        OUTSIDE = 1,     // on the other side
        ON_SIDE = 2,     // on the side's line
        DEGENERATE = 3,  // the element has zero area
    };

    // Takes the mesh over. The information is created by Initialize.
    bgm_TriMesh(btr_Mesh* mesh, bool planar);
    ~bgm_TriMesh() override;

    bool TargetSizeAtCoord(const gsl_Point& p, float& size) const override;
    bool ActualSizeAtCoord(const gsl_Point& p, float& size) const override;

    // Adds the node (element) to the triangle mesh with a new information; its index, or -1.
    virtual int AddNode(btr_Node* node);
    virtual int AddElement(btr_Element* element);
    virtual bgm_NodeInfo* CreateNodeInfo();
    virtual bgm_TriElemInfo* CreateElemInfo();

    // Debug level of all background triangle meshes (0 silent; 11 also prints the node-element
    // table during Initialize).
    static void SetDebug(int level);
    static int DebugLevel();

    // Builds the information and the adjacency (once; a second call returns true at once). The
    // element and node slots must be packed. False for a collapsed element (two equal nodes at a
    // side) or an element naming a missing node. Inconsistently oriented neighbours are turned
    // round so that every connected part runs one way (the majority's).
    bool Initialize();

    btr_Mesh* Mesh() const { return m_Mesh; }
    // Hands the triangle mesh back: the background mesh no longer deletes it. Only the destructor
    // may be called afterwards.
    btr_Mesh* ReleaseMesh() {
        btr_Mesh* mesh = m_Mesh;
        m_Mesh = nullptr;
        return mesh;
    }
    bool Planar() const { return m_Planar; }
    int StartElement() const { return m_Start; }

    // Room for at least this many nodes and elements in the triangle mesh and the information.
    void Reserve(int nodes, int elems);

    // Editing.
    bool DeleteNode(int n);
    bool DeleteElement(int e);
    bool SetAdjElem(int e, int side, int adj) {
        bgm_TriElemInfo* info = ElemInfo(e);
        if (!info || side < 0 || side > 2) return false;
        info->SetAdjElem(side, adj);
        return true;
    }
    void AddSegment(int a, int b);
    void DeleteSegment(int a, int b);
    bool Segment(int a, int b) const {
        const bgm_NodeInfo* info = NodeInfo(a < b ? a : b);
        return info && info->HasLinkedNode(a < b ? b : a);
    }

    // Queries (the per-slot ones inline: the refiner, in another library, asks them in its
    // innermost loops, and a call through the library boundary costs more than the query).
    bgm_NodeInfo* NodeInfo(int n) const { return n >= 0 && n < m_NodeInfo.length() ? m_NodeInfo.at(n) : nullptr; }
    bgm_TriElemInfo* ElemInfo(int e) const { return e >= 0 && e < m_ElemInfo.length() ? m_ElemInfo.at(e) : nullptr; }
    int NodeIndexInElem(int n, int e) const;
    // The side of e across which adj lies (the refiner's walks ask it at every step).
    int ElementSide(int e, int adj) const {
        const bgm_TriElemInfo* info = ElemInfo(e);
        if (e >= 0 && adj >= 0 && info)
            for (int k = 0; k < 3; ++k)
                if (info->AdjElem(k) == adj) return k;
        NoSide(__LINE__);
    }
    int AdjElem(int e, int side) const {
        const bgm_TriElemInfo* info = ElemInfo(e);
        if (side < 0 || side > 2 || !info) NoSuchElement(__LINE__);
        return info->AdjElem(side);
    }
    bgm_NodeType NodeType(int n) const {
        const bgm_NodeInfo* info = NodeInfo(n);
        if (!info) NoNodeInfo(__LINE__);
        return info->NodeType();
    }
    bool InsideNode(int n) const;
    bool FixedNode(int n) const {
        const bgm_NodeInfo* info = NodeInfo(n);
        return info && info->Fixed();
    }
    bool InteriorFaceOrVertexNode(int n) const;
    int ParentElem(int n) const {
        const bgm_NodeInfo* info = NodeInfo(n);
        return info ? info->ParentElem() : -1;
    }
    double TargetSideLength(int e, int side) const;
    bool FullySurroundedByElems(int n) const;
    int Valency(int n, int& first, int& last) const;
    int Valency(int n) const;
    double AverageEdgeLengthAtNode(int n) const;
    bool ElementContainingTwoNodes(int a, int b, int& e, int& ia, int& ib) const;
    // The element in which the side runs from a to b (b at position ia + 1 mod 3).
    bool ElementContainingTwoNodes(int a, int b, int& e, int& ia) const;
    bool ElementsFromNodes(int a, int b, int& e1, int& i1, int& e2, int& i2) const;
    // In the plane z = 0 (the free mesher's virtual plane) the side of the line in two
    // dimensions, inline; elsewhere the distance from the side's plane through the normal.
    containment TestPointAgainstElementSide(int a, int b, int c, const gsl_Point* p, double& s) const {
        const gsl_Point &pa = P(a), &pb = P(b), &pc = P(c);
        if (!(m_Planar && pa.Z() == 0.0 && pb.Z() == 0.0 && pc.Z() == 0.0 && p->Z() == 0.0))
            return SideInSpace(pa, pb, pc, *p, s);
        return SideInPlane(pa.X(), pa.Y(), pb.X(), pb.Y(), pc.X(), pc.Y(), p->X(), p->Y(), s);
    }
    containment TestPointAgainstElementSide(int a, int b, int c, const gsl_Point* p) const {
        const gsl_Point &pa = P(a), &pb = P(b), &pc = P(c);
        if (!(m_Planar && pa.Z() == 0.0 && pb.Z() == 0.0 && pc.Z() == 0.0 && p->Z() == 0.0)) {
            double s = 0.0;
            return SideInSpace(pa, pb, pc, *p, s);
        }
        return SideInPlane(pa.X(), pa.Y(), pb.X(), pb.Y(), pc.X(), pc.Y(), p->X(), p->Y());
    }
    // The position of p against side ab of triangle abc in the plane z = 0: s the signed distance
    // from the side's line, positive towards c (the side's normal towards c is the turn of the
    // side's direction).
    static containment SideInPlane(double ax, double ay, double bx, double by, double cx, double cy, double px,
                                   double py, double& s) {
        return SideInPlane(ax, ay, bx, by, cx, cy, px, py, SideLengthInPlane(ax, ay, bx, by), s);
    }
    // The same with the side's length given (SideLengthInPlane of a and b, or of b and a: the
    // same value), for a caller that asks several tests of one side.
    static double SideLengthInPlane(double ax, double ay, double bx, double by) {
        const double ux = bx - ax, uy = by - ay;
        return std::sqrt(ux * ux + uy * uy);
    }
    static containment SideInPlane(double ax, double ay, double bx, double by, double cx, double cy, double px,
                                   double py, double length, double& s) {
        s = 0.0;
        const double ux = bx - ax, uy = by - ay;
        const double turn = ux * (cy - ay) - uy * (cx - ax);
        if (turn == 0.0) return DEGENERATE;
        const double cross = ux * (py - ay) - uy * (px - ax);
        s = (turn > 0.0 ? cross : -cross) / length;
        return s > 0.0 ? INSIDE : s < 0.0 ? OUTSIDE : ON_SIDE;
    }
    // Only the side of the line: the signs of the two turns, no length (the walks to a point's
    // element ask this at every step).
    static containment SideInPlane(double ax, double ay, double bx, double by, double cx, double cy, double px,
                                   double py) {
        const double ux = bx - ax, uy = by - ay;
        const double turn = ux * (cy - ay) - uy * (cx - ax);
        if (turn == 0.0) return DEGENERATE;
        const double cross = ux * (py - ay) - uy * (px - ax);
        const double s = turn > 0.0 ? cross : -cross;
        return s > 0.0 ? INSIDE : s < 0.0 ? OUTSIDE : ON_SIDE;
    }
    containment TestPointAgainstElementSide(int a, int b, int c, int node) const;
    bool DistanceFromNearestElementIsSmall(int e, double d) const;
    int EnclosingElementByFastAndExactMatch(const gsl_Point* p, int start) const;
    int NearestElementByExhaustiveSearch(const gsl_Point* p, int start, bool& inside, double& dist) const;
    // Interpolates values at positions 0, 1, 2 of element e at p.
    double InterpolateInElement(int e, const double f[3], const gsl_Point& p) const;

    void Debug() const;

private:
    // The size at p interpolated from the values of the nearest element's nodes.
    template <class NodeValue>
    bool SizeAt(const gsl_Point& p, float& size, NodeValue value) const;
    int NearestWalk(const gsl_Point& p, int start, std::vector<char>& visited, bool& inside, double& dist) const;
    // Visits the elements around node s (forward from its parent element, then backward when the
    // fan is open) until visit returns true; false when it never does.
    template <class Visit>
    bool WalkFan(int s, Visit&& visit) const;
    void OrientConsistently();
    [[noreturn]] void NoSuchElement(int line) const;
    [[noreturn]] void NoSide(int line) const;
    [[noreturn]] void NoNodeInfo(int line) const;
    // The position of p against side ab of triangle abc in space: s the signed distance from the
    // plane through the side at right angles to the triangle, positive towards c.
    static containment SideInSpace(const gsl_Point& pa, const gsl_Point& pb, const gsl_Point& pc, const gsl_Point& p,
                                   double& s);
    const gsl_Point& P(int n) const { return m_Mesh->Node(n)->Coord(); }

    btr_Mesh* m_Mesh;
    bool m_Planar;
    omu_ObjVarray<bgm_NodeInfo> m_NodeInfo;
    omu_ObjVarray<bgm_TriElemInfo> m_ElemInfo;
    int m_Start = 0;
};
