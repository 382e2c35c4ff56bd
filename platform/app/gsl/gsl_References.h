#pragma once
// The application's regenerable references that features take as input: a point (gsl_Dot), a
// straight line (gsl_StLine) and a plane (gsl_Plane). Each kind of reference (to model geometry,
// to a datum, to a mesh) derives from one of these bases and re-evaluates itself when the part
// regenerates. The bases keep the evaluated geometry, how it was made (the method), the owner
// and the entity it came from, and store that as their own record level (778:5, 778:6, 778:4).
// Instance id 1000 (or 0) stands for the part itself.
#include <cstdint>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_AllocationOperators.h"

class gdy_HitRecord;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_FeatureList;

// How a point reference was made. 10 marks a point at a mesh node.
enum gsl_DotMethod : int {
    gsl_DOT_COORDINATES = 0,
    gsl_DOT_MODEL_VERTEX = 1,
    gsl_DOT_DATUM_POINT = 2,
    gsl_DOT_EDGE_PARAMETER = 3,
    gsl_DOT_FACE_TWO_EDGES = 4,
    gsl_DOT_MESH_NODE = 10,
    gsl_DOT_CSYS_ORIGIN = 12,
};

// How a line reference was made (the methods this library knows of; the kinds of references
// add their own values).
enum gsl_LineMethod : int {
    gsl_LINE_DATUM_AXIS = 3,
    gsl_LINE_CSYS_AXIS = 7,
};

// How a plane reference was made.
enum gsl_PlaneMethod : int {
    gsl_PLANE_DATUM_PLANE = 2,
};

class gsl_Dot : public mem_AllocationOperators {
public:
    gsl_Dot() = default;
    gsl_Dot(const gsl_Dot&) = default;
    gsl_Dot& operator=(const gsl_Dot&) = default;
    // Reads the base level (an absent level gives the default with a fresh id).
    explicit gsl_Dot(const cls_ReadVisitor& visitor);
    virtual ~gsl_Dot();

    virtual gsl_Dot* Copy() const;
    // Re-evaluates the point on the list's current geometry; the base keeps it and succeeds.
    virtual bool Regenerate(const ftr_FeatureList* featureList);
    virtual unsigned GetEntityId() const { return m_EntityId; }
    // A new hit record (owned by the caller) for highlighting the point's entity; null here.
    virtual gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const;
    virtual int NumParentIds() const { return 0; }
    virtual unsigned GetParentId(int index) const;
    virtual void SetParameters(double a, double b, double c);
    virtual void GetParameters(double& a, double& b, double& c) const;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual int GetNodeLabel() const { return 0; }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    const gsl_Point& GetPoint() const { return m_Point; }
    void SetPoint(const gsl_Point& point) { m_Point = point; }
    int GetMethod() const { return m_Method; }
    void SetMethod(int method) { m_Method = method; }
    unsigned GetInstanceId() const { return m_OwnerId; }
    unsigned OwnerId() const { return m_OwnerId; }
    void SetOwnerId(unsigned id) { m_OwnerId = id; }
    void SetEntityId(unsigned id) { m_EntityId = id; }
    const cls_Uid& BaseUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return (778u << 16) | 5u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    gsl_Point m_Point;
    int m_Method = gsl_DOT_COORDINATES;
    unsigned m_OwnerId = 0;
    unsigned m_EntityId = 0;
    cls_Uid m_Uid;
};

// What the line and plane references share: a point, a direction (the line's) or normal (the
// plane's), the method, the flip flag (the direction is negated after evaluation), the defined
// flag, the parent ids and the owner feature id.
class gsl_OrientedRef : public mem_AllocationOperators {
public:
    const gsl_Point& PointOn() const { return m_Point; }
    const gsl_Vector& Direction() const { return m_Direction; }
    void SetPointOn(const gsl_Point& p) { m_Point = p; }
    void SetDirection(const gsl_Vector& d) { m_Direction = d; }
    int GetMethod() const { return m_Method; }
    void SetMethod(int method) { m_Method = method; }
    bool IsFlipped() const { return m_Flip; }
    void SetFlip(bool flip) { m_Flip = flip; }
    bool IsDefined() const { return m_Ok; }
    void SetDefined(bool ok) { m_Ok = ok; }
    const std::vector<unsigned>& ParentIds() const { return m_ParentIds; }
    void AppendParentId(unsigned id) { m_ParentIds.push_back(id); }

protected:
    gsl_OrientedRef() = default;
    gsl_OrientedRef(const gsl_OrientedRef&) = default;
    gsl_OrientedRef& operator=(const gsl_OrientedRef&) = default;
    ~gsl_OrientedRef() = default;
    void ReadBase(const cls_ReadVisitor& visitor);
    void WriteBase(const cls_WriteVisitor& visitor, std::uint32_t typeId) const;

    unsigned m_OwnerFeatId = 0;

private:
    gsl_Point m_Point;
    gsl_Vector m_Direction;
    int m_Method = 0;
    bool m_Flip = false;
    bool m_Ok = false;
    std::vector<unsigned> m_ParentIds;
    cls_Uid m_ParentIdsUid;
    cls_Uid m_Uid;
};

class gsl_Plane;

class gsl_StLine : public gsl_OrientedRef {
public:
    gsl_StLine() = default;
    gsl_StLine(const gsl_StLine&) = default;
    gsl_StLine& operator=(const gsl_StLine&) = default;
    explicit gsl_StLine(const cls_ReadVisitor& visitor);
    virtual ~gsl_StLine();

    virtual gsl_StLine* Copy() const;
    virtual bool Regenerate(const ftr_FeatureList* featureList);
    virtual unsigned OwnerFeatID() const { return m_OwnerFeatId; }
    virtual void SetOwnerFeatID(unsigned id) { m_OwnerFeatId = id; }
    virtual unsigned GetInstanceId() const { return 0; }
    virtual gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const;
    // The direction a datum axis made from the line takes: the stored direction.
    virtual gsl_Vector DirectionForDatum() const { return Direction(); }
    virtual gsl_Vector DirectionAt(const ftr_FeatureList* featureList, const gsl_Point& point) const;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    unsigned InstanceId() const { return GetInstanceId(); }

    // Where the line meets the plane or the other line, within the geometric tolerance. False
    // (point untouched) when they are parallel, when the lines pass each other without meeting,
    // or when a direction or normal is degenerate.
    bool Intersect(const gsl_Plane& plane, gsl_Point& point) const;
    bool Intersect(const gsl_StLine& line, gsl_Point& point) const;

    static constexpr std::uint32_t TypeId() { return (778u << 16) | 6u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
};

class gsl_Plane : public gsl_OrientedRef {
public:
    gsl_Plane() = default;
    gsl_Plane(const gsl_Plane&) = default;
    gsl_Plane& operator=(const gsl_Plane&) = default;
    explicit gsl_Plane(const cls_ReadVisitor& visitor);
    virtual ~gsl_Plane();

    virtual gsl_Plane* Copy() const;
    virtual bool Regenerate(const ftr_FeatureList* featureList);
    virtual unsigned OwnerFeatID() const { return m_OwnerFeatId; }
    virtual void SetOwnerFeatID(unsigned id) { m_OwnerFeatId = id; }
    // A point of the plane that sketch placement centres on: the plane's point here.
    virtual gsl_Point Centroid() const { return PointOn(); }
    virtual void ResetCentroid(const gsl_Point& point, const ftr_FeatureList* featureList);
    virtual unsigned GetInstanceId() const { return 0; }
    virtual gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    unsigned InstanceId() const { return GetInstanceId(); }
    const gsl_Vector& Normal() const { return Direction(); }

    static constexpr std::uint32_t TypeId() { return (778u << 16) | 4u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
};

// True when the normals of the two planes are parallel (same or opposite sense) within the
// geometric tolerance; a degenerate normal is parallel to nothing.
bool gsl_PlanesAreParallel(const gsl_Plane& a, const gsl_Plane& b);
