#pragma once
// msh_MesherEdgeParamSpace: a mesher edge whose nodes are points (u, v, 0) of one face's
// parameter space, for meshers that work in a face's parameter plane. It remembers the face's
// parameter ranges and which directions have a seam, and keeps the (u, v) points of an edge
// that crosses a periodic seam continuous by shifting them one period where the edge jumps
// across it. Positions and lengths are measured on the polyline of the (u, v) points.
//
// A face of surface type 6 (a virtual face over faces of more than one surface) has no single
// parameter space: on it the edge stays in world coordinates (no seams, ranges 0). A null face
// is taken the same way. Transient: no type id, no stored record.

#include "msh/impl/msh_MesherEdge.h"

class gml_FaceGI;

class msh_MesherEdgeParamSpace : public msh_MesherEdge {
public:
    // The base's edge from the curve, then converted into the face's parameter space.
    msh_MesherEdgeParamSpace(const gml_FaceGI* face, const msh_PolyCurve* curve, msh_MesherVertex* start,
                             msh_MesherVertex* end, bool mergeFlag);
    // n world points (3 n doubles) with their parameters, copied and converted. On a face of
    // type 6 only the face is kept: the edge has no nodes, vertices or curve.
    msh_MesherEdgeParamSpace(const gml_FaceGI* face, const msh_PolyCurve* curve, const double* points,
                             const double* params, int n, msh_MesherVertex* start, msh_MesherVertex* end,
                             bool mergeFlag);
    ~msh_MesherEdgeParamSpace() override;

    // Always on the node polyline; x outside [0, 1] beyond 1e-8 throws
    // "msh_MesherEdge: parameter is out of range".
    double* PositionAtParam(double x) const override;
    double Length(double a, double b) const override;

    // Node points become (u, v, 0) of the face.
    void ConvertToParamSpace();

    // Node i's u (v) is at the start or end of the range within 1e-6 (false for no such node).
    bool IsOnUSeam(int i) const;
    bool IsOnVSeam(int i) const;
    bool StartOnUMin() const;
    bool StartOnUMax() const;
    bool EndOnUMin() const;
    bool EndOnUMax() const;
    bool StartOnVMin() const;
    bool StartOnVMax() const;
    bool EndOnVMin() const;
    bool EndOnVMax() const;
    void SetAllUToMin();
    void SetAllUToMax();
    void SetAllVToMin();
    void SetAllVToMax();

    // Moves the first (last) node, when it lies on a seam, to the seam side nearer its neighbour.
    void SetStartPosAtSeam();
    void SetEndPosAtSeam();
    // Shifts nodes by whole periods so that the (u, v) points run continuously across a seam,
    // keeping the first (last) node where it is.
    void MakePosConsistentWithStart();
    void MakePosConsistentWithEnd();
    // (u, v) at 0.33 and at 0.67 along the edge: on the curve when the edge has one, else
    // between the first two nodes.
    void SampleInteriorUV(double& u1, double& v1, double& u2, double& v2) const;

    const gml_FaceGI* Face() const { return m_Face; }
    bool HasUSeam() const { return m_USeam; }
    bool HasVSeam() const { return m_VSeam; }
    void Ranges(double& uStart, double& uEnd, double& vStart, double& vEnd) const;

private:
    void ReadFace();
    double Coord(int i, int c) const;
    void SetCoord(int i, int c, double value);
    bool OnSeam(int i, int c) const;
    bool AtBound(int i, int c, bool high) const;
    void SetAll(int c, bool high);
    void SnapToSeam(int node, int neighbour);
    // c: 0 u, 1 v; fromStart: keep the first node, else the last.
    void MakeConsistent(int c, bool fromStart);

    const gml_FaceGI* m_Face = nullptr;
    bool m_USeam = false;
    bool m_VSeam = false;
    double m_Lo[2] = {0.0, 0.0};
    double m_Hi[2] = {0.0, 0.0};
};
