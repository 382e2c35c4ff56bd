#pragma once
// skc_Geom: the base of sketch curves (lines and construction lines, arcs and circles, ellipses,
// splines). A curve refers to its vertices by id and by pointers its sketch resolves; it may
// follow a model edge (its reference edge). Geometric queries go through a kernel edge made from
// the curve (MakeEdge) and answer false when there is none or the kernel reports an error.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_COW.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_IntTable.h"
#include "cax/impl/cax_Handles.h"
#include "skc/impl/skc_Entity.h"

class skc_ConstructionLine;
class skc_Vertex;

class skc_Geom : public skc_Entity {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520004u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Geom(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    // The largest finite single-precision float: the smallest size of a curve without one.
    static constexpr double kNoSize = 3.4028234663852886e38;

    skc_Geom() = default;
    // The reference edge is copied through its own Copy.
    skc_Geom(const skc_Geom& other);
    skc_Geom& operator=(const skc_Geom& other);
    ~skc_Geom() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    virtual skc_Geom* Clone() const = 0;
    virtual bool IsWellDefined() const { return false; }
    virtual bool IsOverDefined() const { return false; }
    // -1 another class or draw type; -2 some vertex differs index by index; 1 a duplicate.
    virtual int CompareDuplicate(const skc_Geom& other) const;
    virtual bool IsStraight() const { return false; }
    virtual bool IsClosed() const { return false; }
    virtual bool IsCenterVertex(const skc_Vertex*) const { return false; }
    virtual int NmrVertices() const = 0;
    virtual skc_Vertex* GetVertex(int index) = 0;
    virtual double Length() const = 0;
    virtual const skc_Vertex* ConstGetVertex(int index) const = 0;
    virtual void SetVertex(int index, skc_Vertex* vertex) = 0;
    // The reference edge's direction (the null vector without one).
    virtual gsl_Vector GetDirection() const;
    virtual double SmallestSize() const { return kNoSize; }
    virtual bool IsPointOn(const gsl_Point& point) const = 0;
    virtual bool GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const = 0;
    virtual void UpdateFromSolver() {}
    virtual bool IsMoved() const { return false; }
    virtual void RecoverPointersFromIds(skc_Sketch& sketch) = 0;
    virtual void RemapIds(const omi_IntTable<int>& vertexMap) = 0;
    virtual int NmrDisplayPoints() const = 0;
    // x, y, z triples into a caller's array of 3 x NmrDisplayPoints doubles; the number written.
    virtual int GetDisplayPoints(double* points, const skc_Sketch& sketch) const = 0;
    // A new kernel edge (extension 0 bounded, 1 beyond the end, 2 beyond the start, 3 both) that
    // the caller deletes with cax_Edge_Delete and frees with mem_Free; null when none is made.
    virtual cax_EDGE* MakeEdge(int extension) const = 0;
    virtual bool AlwaysTrue(int, int) const = 0;
    virtual bool IsDegenerate() const = 0;
    virtual void Reverse() {}
    virtual skc_Vertex* NearestEndVertex(const gsl_Point& point) = 0;

    // What the solver reads and writes of circle and ellipse kinds (callback slots 4 to 9 and 27
    // to 29) and the spline update after a solve (slot 53); straight curves have none of them.
    virtual bool SolverCentre(gsl_Point&) const { return false; }
    virtual double SolverRadius() const { return 0.0; }
    virtual void SetSolverRadius(double) {}
    virtual bool SolverMajorAxis(gsl_Vector&) const { return false; }
    virtual double SolverMajorRadius() const { return 0.0; }
    virtual double SolverMinorRadius() const { return 0.0; }
    virtual void SetSolverMajorRadius(double) {}
    virtual void SetSolverMinorRadius(double) {}
    virtual void UpdateFromSolverData() {}

    bool IsReferenceGeom() const { return static_cast<bool>(m_RefEdge); }
    const gsl_StLine* GetReferenceGeom() const { return m_RefEdge.Get(); }
    // The curve takes the edge over; null makes it free.
    void SetReferenceGeom(gsl_StLine* edge) { m_RefEdge.Reset(edge); }
    bool HasVertex(int id) const;
    // False (and nothing changes) when the solver reports the curve fixed already.
    bool Fix(DCM_system system);
    // False (and nothing changes) when the solver reports the curve free.
    bool Unfix(DCM_system system);
    bool GetParamFromPoint(const gsl_Point& point, bool normalized, double& param, gsl_Point& foot) const;
    bool GetPointFromParam(double param, bool fraction, gsl_Point& point) const;
    bool FindNearestIntersection(const skc_Geom* other, bool bounded, const gsl_Point& near, gsl_Point& result) const;
    bool FindIntersections(const skc_Geom* other, bool bounded, cls_xo1DArrayList<gsl_Point>& points) const;
    bool FindClosestDistance(const skc_Geom* other, gsl_Point& p1, gsl_Point& p2, double& distance) const;
    bool FindInterestingLines(const gsl_Point& point, skc_ConstructionLine& along, skc_ConstructionLine& across) const;
    bool ContainsPoint(const gsl_Point& point) const;
    // Every index holding `oldVertex` gets `newVertex`; the owners follow when one was replaced.
    void ReplaceVertex(skc_Vertex* oldVertex, skc_Vertex* newVertex);

    // Entity part and reference edges (both absent, or equal direction, point, method, owner
    // feature and instance).
    bool operator==(const skc_Geom& other) const;

    const cls_Uid& GeomUid() const { return m_GeomUid; }

protected:
    // Deletes a kernel edge made by MakeEdge and frees its handle (null is ignored).
    static void ReleaseEdge(cax_EDGE* edge);

private:
    cow_COW<gsl_StLine> m_RefEdge;
    cls_Uid m_GeomUid;
};
