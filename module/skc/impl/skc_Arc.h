#pragma once
// skc_Arc: a circular arc over three sketch vertices: from vertex 1 to vertex 2 about vertex 3
// in a given sense (CENTERSTARTEND), or from vertex 1 to vertex 2 through vertex 3 with the
// circumcentre as centre (THREEPOINTSARC). The solver sees it as a circle of centre Center and
// radius Radius; it changes only through its vertices.
#include <cstdint>

#include "skc/impl/skc_Geom.h"

class skc_Arc : public skc_Geom {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520008u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Arc(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // CENTERSTARTEND moves vertex 2 radially onto the circle about vertex 3 through vertex 1 (and
    // is OK); THREEPOINTSARC is OK when the three vertices are not collinear.
    skc_Arc(skc_Vertex& v1, skc_Vertex& v2, skc_Vertex& v3, skc_ArcType type, bool antiClockwise);
    // Ids, sense, type and class id; the vertex pointers stay null until RecoverPointersFromIds.
    skc_Arc(const skc_Arc& other);
    ~skc_Arc() override;

    gsl_Point GetMidPoint() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    skc_Geom* Clone() const override { return new skc_Arc(*this); }
    bool IsWellDefined() const override;
    bool IsOverDefined() const override;
    // Besides the base rule: the same centre vertex with exchanged ends and the other sense.
    int CompareDuplicate(const skc_Geom& other) const override;
    bool IsCenterVertex(const skc_Vertex* vertex) const override;
    int NmrVertices() const override { return 3; }
    skc_Vertex* GetVertex(int index) override;
    double Length() const override;
    const skc_Vertex* ConstGetVertex(int index) const override;
    void SetVertex(int index, skc_Vertex* vertex) override;
    double SmallestSize() const override;
    bool IsPointOn(const gsl_Point& point) const override;
    // Along the travel, reversed at vertex 1 (pointing out of the arc, as a line's does).
    bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const override;
    bool IsMoved() const override;
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& vertexMap) override;
    int NmrDisplayPoints() const override { return 74; }
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override;
    cax_EDGE* MakeEdge(int extension) const override;
    bool AlwaysTrue(int, int) const override { return true; }
    bool IsDegenerate() const override;
    void Reverse() override { m_IsAntiClockwise = !m_IsAntiClockwise; }
    skc_Vertex* NearestEndVertex(const gsl_Point& point) override;
    bool SolverCentre(gsl_Point& centre) const override;
    double SolverRadius() const override { return Radius(); }

    skc_Vertex* GetVertex1() const { return m_Vertex1; }
    skc_Vertex* GetVertex2() const { return m_Vertex2; }
    skc_Vertex* GetVertex3() const { return m_Vertex3; }
    skc_ArcType GetArcType() const { return m_ArcType; }
    bool IsAntiClockwiseFlag() const { return m_IsAntiClockwise; }
    bool IsClockWise() const;
    gsl_Point Center() const;
    double Radius() const;
    // From start to end, in (0, 2 pi]; coinciding ends give a full turn.
    double SweepAngle() const;
    // The point at angle p from the x axis; an angle off the arc (or any with force) is replaced
    // by the arc's middle angle, which p then holds.
    void PointAtAngle(gsl_Point& point, double& p, bool force) const;
    // The kernel edge's normal (+z or -z) and its start and end angles about it for an extension
    // (0 bounded, 1 the whole circle from vertex 1, 2 start above end: the whole circle up to
    // vertex 2); false while a vertex is missing.
    bool EdgeAngles(int extension, gsl_Vector& normal, double& start, double& end) const;

    // The centre of the arc from p1 with tangent t there to p2; `antiClockwise` tells the sense
    // (untouched when the points coincide, and the origin is answered).
    static gsl_Point GetCenterUsingTwoPointsAndTangent(const gsl_Point& p1, const gsl_Point& p2, const gsl_Vector& t,
                                                       bool& antiClockwise);
    // The end point moved radially onto the circle about c through s.
    static gsl_Point GetEndPointUsingCenterAndStart(const gsl_Point& c, const gsl_Point& s, const gsl_Point& e);

private:
    int m_VertexId1 = -1;
    int m_VertexId2 = -1;
    int m_VertexId3 = -1;
    bool m_IsAntiClockwise = true;
    skc_Vertex* m_Vertex1 = nullptr;
    skc_Vertex* m_Vertex2 = nullptr;
    skc_Vertex* m_Vertex3 = nullptr;
    skc_ArcType m_ArcType = skc_ArcType::CENTERSTARTEND;
    cls_Uid m_ClassUid;
};

// A kernel circle or elliptical edge in a new handle. The angles are read on the periodic curve:
// an end below the start is taken a whole turn (or turns) further, so that the edge runs forward
// from the start to the end's direction; equal angles, or a start a whole turn above the end,
// give the whole turn from the start. Null when the kernel refuses.
cax_EDGE* skc_MakeConicEdge(const gsl_Point& centre, const gsl_Vector& normal, const gsl_Vector& majorAxis,
                            double ratio, double start, double end);
// The range rule of skc_MakeConicEdge applied to the angles; false when one is not finite.
bool skc_ConicRange(double& start, double& end);
// The angle from the x axis to v about the normal: full turn [0, 2 pi) or principal (-pi, pi].
double skc_AngleOf(const gsl_Vector& v, const gsl_Vector& normal, bool fullTurn);
