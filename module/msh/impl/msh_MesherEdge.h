#pragma once
// msh_MesherEdge: the one-dimensional mesh of one chain of coedges as the meshers work with it:
// the points of its nodes, a normalised parameter per node (0 at the first node, 1 at the last),
// the two end vertices it shares with neighbouring edges and, when it was made from a poly
// curve, its own copy of that curve, through which positions and lengths are evaluated on the
// true geometry rather than on the polyline of nodes.
//
// Sharing. An edge starts with use count 1, its creator's use. Every holder adds one use:
// each discrete mesher edge built on the edge, and each copy of it (a copy holds one use of the
// root edge it was copied from, its parent). Every holder gives its use back through Release:
// the release of the last use deletes the edge, any other release lowers the count. The creator
// gives its use back with Release (or hands it to the holders with RemoveUse, after which the
// last holder's release deletes the edge). Destroying a copy releases its use of the parent.
//
// Failures are mut_MesException "msh_MesherEdge: parameter is out of range" (normalised
// parameters outside [0, 1] beyond 1e-8, or one no segment of the node polyline holds); the
// curve's failures pass through. Transient: no type id, no stored record.

#include "app/mem/mem_AllocationOperators.h"

class msh_MesherVertex;
class msh_PolyCurve;

class msh_MesherEdge : public mem_AllocationOperators {
public:
    msh_MesherEdge();
    // n nodes and parameters allocated (contents unset) for n > 0.
    explicit msh_MesherEdge(int n);
    // Takes both arrays over (mem_Malloc; 3 n and n doubles); each non-null vertex gets a use.
    msh_MesherEdge(double* nodes, double* params, int n, msh_MesherVertex* start, msh_MesherVertex* end,
                   bool mergeFlag, bool consistent);
    // Distributes the curve's seeds on an own copy of it: the nodes are the copy's node points,
    // the parameters its normalised node positions. The curve's seed failures pass through.
    msh_MesherEdge(const msh_PolyCurve* curve, msh_MesherVertex* start, msh_MesherVertex* end, bool mergeFlag);
    // Raises a use of the source's root edge (the source itself when it is a root), which the
    // copy keeps as its parent. A source without nodes gives an empty edge.
    msh_MesherEdge(msh_MesherEdge& other);
    // Releases nodes, parameters and curve, the use of the parent and of each vertex.
    virtual ~msh_MesherEdge();
    msh_MesherEdge& operator=(const msh_MesherEdge& other);
    // The same edge, or the same node count and all coordinates equal within 1e-8.
    bool operator==(const msh_MesherEdge& other) const;
    bool operator!=(const msh_MesherEdge& other) const { return !(*this == other); }

    // A new point (mem_Free) at normalised parameter x.
    virtual double* PositionAtParam(double x) const;
    // The length between normalised parameters a and b.
    virtual double Length(double a, double b) const;

    void FlipOrientation();
    // Replace an end vertex (releasing the old one's use, adding one to the new).
    void SetStartVertex(msh_MesherVertex* vertex);
    void SetEndVertex(msh_MesherVertex* vertex);
    // Coordinates of the first and last node (untouched when the edge has no nodes).
    void StartPosition(double& x, double& y, double& z) const;
    void EndPosition(double& x, double& y, double& z) const;
    void SetStartPosition(double x, double y, double z);
    void SetEndPosition(double x, double y, double z);
    // One node and its parameter; an index outside the nodes throws the out-of-range failure.
    void SetNode(double x, double y, double z, double param, int index);
    void GetNode(int index, double& x, double& y, double& z, double& param) const;
    void NodePosition(int index, double* xyz) const;
    // Replaces nodes and parameters by copies (none for n <= 0).
    void SetNodes(const double* points, const double* params, int n);
    // Rebuilds nodes, parameters and curve from a new copy of the curve (vertices, use count,
    // parent and flags unchanged).
    void SetPolyCurve(const msh_PolyCurve* curve);

    void AddUse() { ++m_UseCount; }
    void RemoveUse() { --m_UseCount; }
    int UseCount() const { return m_UseCount; }
    bool Consistent() const { return m_Consistent; }
    void SetConsistent(bool consistent) { m_Consistent = consistent; }
    bool MergeFlag() const { return m_MergeFlag; }
    void SetMergeFlag(bool merge) { m_MergeFlag = merge; }
    const msh_PolyCurve* Pc() const { return m_Curve; }
    const double* Nodes() const { return m_Nodes; }
    const double* Parameters() const { return m_Params; }
    int NumNodes() const { return m_NumNodes; }
    const msh_MesherEdge* ParentEdge() const { return m_Parent; }
    msh_MesherVertex* StartVertex() const { return m_Start; }
    msh_MesherVertex* EndVertex() const { return m_End; }
    bool ParamSpace() const { return m_ParamSpace; }

    // Releases one use of the edge: deletes it when that was the last use (count 1 or less),
    // lowers the count otherwise. Null is accepted.
    static void Release(msh_MesherEdge* edge);

protected:
    double* PositionAtParamUsingEdgePoints(double x) const;
    double GetLengthUsingEdgePoints(double a, double b) const;
    void SetParamSpace(bool paramSpace) { m_ParamSpace = paramSpace; }
    // The edge's own curve, for evaluation by derived edges (null when it has none).
    msh_PolyCurve* Curve() const { return m_Curve; }
    // Keeps a new copy of the curve (none for null) in place of the edge's own; nodes untouched.
    void KeepCurveCopy(const msh_PolyCurve* curve);

private:
    // The edge runs along its curve (see the consistent flags).
    bool RunsAlongCurve() const;
    void FreeArrays();
    void BuildFromCurve(const msh_PolyCurve* curve);
    void CheckIndex(int index, int line) const;
    // The point at x in segment k (k >= 1) of the node polyline.
    void Interpolate(int k, double x, double* out) const;

    msh_PolyCurve* m_Curve = nullptr;
    double* m_Nodes = nullptr;
    double* m_Params = nullptr;
    int m_NumNodes = 0;
    int m_UseCount = 1;
    msh_MesherEdge* m_Parent = nullptr;
    bool m_MergeFlag = true;
    bool m_Consistent = true;
    bool m_ParamSpace = false;
    msh_MesherVertex* m_Start = nullptr;
    msh_MesherVertex* m_End = nullptr;
};
