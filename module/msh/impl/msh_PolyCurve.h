#pragma once
// msh_PolyCurve: a chain of coedges joined end to end, treated as one curve by the
// one-dimensional meshing. Beside the ordered coedges it keeps one orientation flag per coedge
// (true: the chain runs from the coedge's start vertex to its end vertex) and the cumulative
// parametric position at each junction, so that one parametric position runs along the whole
// chain from 0 to the sum of the coedges' parameter spans.
//
// From the integer-programming seeds of the members' edge densities it distributes the mesh
// nodes of the chain (DistributeNodes), and it converts between parametric, normalised (arc
// length over the chain's length, 0 to 1) and world positions. The node arrays describe the
// chain as it was when the nodes were last distributed: joins and flips leave them stale.
//
// Arrays returned as new (StartPosition, ParametricRange, GetCoedges, NodesSP, ...) belong to
// the caller, who frees them with mem_Free; Nodes, Orientation, NormalizeNodes and
// ParamPositions return the curve's own arrays. Points are three doubles x, y, z. Failures are
// mut_MesException with a "msh_PolyCurve: " reason. Transient: no type id, no stored record.

#include "gml/impl/gml_CoedgeList.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class gsl_Point;

class msh_PolyCurve : public gml_CoedgeList {
public:
    msh_PolyCurve();
    explicit msh_PolyCurve(const gml_CoedgeGI& coedge);
    // Joins the list's coedges one by one, in list order.
    explicit msh_PolyCurve(const gml_CoedgeList& list);
    // Copies everything but the normalised positions (recomputed on demand).
    msh_PolyCurve(const msh_PolyCurve& other);
    ~msh_PolyCurve() override;

    // Nothing when the coedge lists are equal; otherwise becomes a copy.
    msh_PolyCurve& operator=(const msh_PolyCurve& other);
    // Nothing when the chain is that one coedge; otherwise becomes it alone, with no nodes.
    msh_PolyCurve& operator=(const gml_CoedgeGI& coedge);
    bool operator==(const msh_PolyCurve& other) const { return gml_CoedgeList::operator==(other); }
    bool operator!=(const msh_PolyCurve& other) const { return !(*this == other); }

    // Join at whichever end the other touches (by vertex, else by position within 1e-8); on an
    // empty chain they assign. A join that touches neither end throws and changes nothing.
    msh_PolyCurve& operator+=(const msh_PolyCurve& other);
    msh_PolyCurve& operator+=(const gml_CoedgeGI& coedge);
    void AddCurve(const gml_CoedgeGI& coedge) { *this += coedge; }
    // A new curve (the caller deletes it): a copy of this one with the argument joined.
    msh_PolyCurve& operator+(const msh_PolyCurve& other) const;
    msh_PolyCurve& operator+(const gml_CoedgeGI& coedge) const;

    // --- topology and geometry
    // The chain's end vertices; an empty chain throws.
    const gml_VertexGI& StartVertex() const;
    const gml_VertexGI& EndVertex() const;
    // Nothing for the vertex at that end, a flip for the other end; any other vertex throws.
    void SetStartVertex(const gml_VertexGI* vertex);
    void SetEndVertex(const gml_VertexGI* vertex);
    double* StartPosition() const;
    double* EndPosition() const;
    // The connection test of joining: atEnd 1 when the other joins at this chain's end, 0 at its
    // start; sameDirection when it continues this chain's direction.
    bool CommonEndVertex(bool& sameDirection, signed char& atEnd, const msh_PolyCurve& other) const;
    bool CommonEndVertex(bool& sameDirection, signed char& atEnd, const gml_CoedgeGI& coedge) const;
    // An end vertex of each is shared (identity only).
    bool CommonEndVertex(const msh_PolyCurve& other) const;
    bool CommonEndVertex(const gml_CoedgeGI& coedge) const;
    bool IsConnected(const gml_CoedgeGI& coedge) const { return CommonEndVertex(coedge); }
    const gml_VertexGI* GetVertexBetweenCe(int a, int b) const;
    const gml_CoedgeGI** GetCoedges(unsigned& n) const;
    int GetCoedgeArray(const gml_CoedgeGI**& coedges) const;
    const bool* Orientation() const { return m_Orientation; }
    double* ParametricRange() const;
    int NumCoedges() const { return Size(); }
    const gml_CoedgeListNode* Tail() const { return Last(); }
    const double* ParamPositions() const { return m_Params; }
    double CoedgeStartParam(int i) const { return m_Params[i]; }
    const gml_FaceGI* Face() const { return m_Face; }
    void SetFace(const gml_FaceGI* face) { m_Face = face; }

    // --- seeds and nodes
    int NoOfSeeds() const;
    bool NumUserSeeds(int& n) const;
    int GetNumUserSeeds() const;
    bool AllSeedsAreFixed() const;
    // Hands count points (chain order) back to the members' densities; nothing unless count is
    // the sum of their element counts plus one.
    void SetIntProSeeds(double* points, unsigned count);
    void DistributeNodes();
    double* GetNodesPos() const;
    unsigned* DistributeElementCounts(unsigned total) const;
    const double* Nodes() const { return m_Nodes; }
    int NumNodes() const { return m_NumNodes; }
    float* NodesSP() const;
    const double* NormalizeNodes();
    float* NormalizeNodesSP();
    int GetNodeIndexAtNormParam(double x);
    int GetNodeIndexAtParam(double x) const;

    // --- positions and lengths
    double* PositionAtParam(double x) const;
    void WorldPositionAtParam(double x, gsl_Point& p) const;
    double* NodesPosFromParamPos(const double* values, int n) const;
    double* NodesPosFromParamPos(const float* values, int n) const;
    double* PositionAtNormalizedParam(double x);
    void WorldPositionAtNormalizedParam(double x, gsl_Point& p);
    double ParamPosFromNormalizedPos(double x);
    double* ParamPosFromNormalizedPos(const double* values, int n);
    float* ParamPosFromNormalizedPos(const float* values, int n);
    double* NormalizedPosFromParamPos(const double* values, int n) const;
    double* NodePositions() const;
    double Length() const override;
    double ArcLength(double a, double b) const;
    // A new chain from `from` to `to` (the caller deletes it), or null.
    msh_PolyCurve* SubCurve(const gml_VertexGI* from, const gml_VertexGI* to) const;
    double DistanceBetweenUV(const double* uv1, const double* uv2) const;
    void FlipOrientation() override;

    void Debug() const;
    void DebugPositionAtParam(double x) const;

private:
    struct Located {
        int index = -1;
        double param = 0.0;
    };
    void Clear();
    void CopyFrom(const msh_PolyCurve& other);
    void SetSingle(const gml_CoedgeGI& coedge);
    // Joins the chain described by the coedges, positions and orientations (m coedges).
    void Join(const gml_CoedgeGI* const* coedges, const double* q, const bool* o, int m, bool sameDirection,
              signed char atEnd);
    bool Connection(bool& sameDirection, signed char& atEnd, const gml_VertexGI* s, const gml_VertexGI* e,
                    const gsl_Point& sp, const gsl_Point& ep) const;
    const gml_VertexGI* StartVertexPtr() const;
    const gml_VertexGI* EndVertexPtr() const;
    void EndPoints(gsl_Point& start, gsl_Point& end) const;
    // Throws when x is outside the range by more than 1e-4; false when no coedge holds it.
    bool LocateParam(double x, Located& where) const;
    Located LocateOrThrow(double x) const;
    void ComputeNormalizedNodes();
    // Normalised to parametric with the normalised positions computed.
    double NormToParam(double x) const;
    void CheckNotEmpty() const;

    double* m_Params = nullptr;
    double* m_NormNodes = nullptr;
    bool* m_Orientation = nullptr;
    double* m_Nodes = nullptr;
    int m_NumNodes = 0;
    const gml_FaceGI* m_Face = nullptr;
};
