#pragma once
// One picked mesh entity: the record kind every hit record carries (gdy_HitRecType: 1002, a mesh
// hit, unless made from a pick context of another kind), its entity kind (bme_CType: 1000 node,
// 1001 element edge, 1002 element face, 1003 element; 0 when not given), the instance it belongs
// to, its index (a global
// element index, a node index, an element face as element x 8 + face, or an encoded element
// edge, bme_EncodedEdge, by the kind of the pick), the side of the pick, its depth along the
// line of sight and the picked point.
#include <cstdint>
#include <vector>

#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Vector.h"
#include "app/gdy/gdy_HitRecord.h"

struct gdy_CompositeHitCTX;
class bme_Mesh;
class gsl_Matrix;
class gru_DirectionArrow;  // callers of CreateArrow include app/gru/gru_DirectionArrow.h

class bmg_HitRecord : public gdy_HitRecord {
public:
    bmg_HitRecord() = default;
    bmg_HitRecord(unsigned instanceId, std::uint32_t index) : m_Instance(instanceId), m_Index(index) {}
    bmg_HitRecord(int type, unsigned instanceId, std::uint32_t index)
        : m_Type(type), m_Instance(instanceId), m_Index(index) {}
    // A record of an entity kind, instance, index and surface type (gdy_SurfType).
    bmg_HitRecord(int type, unsigned instanceId, std::uint32_t index, int surfType)
        : m_Type(type), m_Instance(instanceId), m_Index(index), m_Side(surfType) {}
    // A record of a pick: record kind, side and instance from the pick's context, the entity
    // kind from its composite-hit code (0 for a code that names no mesh entity). A context of the
    // old form (a mesh entity kind in place of the record kind) gives a mesh record.
    bmg_HitRecord(const gdy_CompositeHitCTX& context, std::uint32_t index, double depth, const g3d_Point& point);

    // The record kind (gdy_HitRecType).
    int HitRecType() const { return m_RecType; }
    // The mesh entity kind (bme_CType).
    int Type() const { return m_Type; }
    int HitKind() const { return m_Type; }
    unsigned InstanceId() const { return m_Instance; }
    std::uint32_t Index() const { return m_Index; }
    std::uint32_t GetIndex() const { return m_Index; }
    int Side() const { return m_Side; }
    // The surface type of the record (gdy_SurfType: 100 + local face or edge, 106/107 sides,
    // 116 none).
    int SurfType() const { return m_Side; }
    void SetSurfType(int surf) { m_Side = surf; }
    // Element surface records: whether the surface was encoded with its flag set.
    bool SurfaceFlag() const { return m_SurfFlag; }
    void SetSurfaceFlag(bool flag) { m_SurfFlag = flag; }
    double Depth() const { return m_Depth; }
    // The picked point: the point the pick reported (the origin when it gave none).
    g3d_Point ComputePoint() const { return m_Point; }

    // Whether the record is a mesh record of a line element (a beam) or of one of its faces or
    // edges; false without a mesh or for an index outside it.
    bool IsBeamHit(const bme_Mesh* mesh) const;
    // Whether the pick needs a side to be told (106 or 107): a mesh record of a surface element
    // (a shell has two) or of one of its faces; false otherwise, without a mesh and for an index
    // outside it.
    bool NeedsSideInfo(const bme_Mesh* mesh) const;
    // An arrow showing the record's direction, transformed by `transform`; its point and vector
    // are also appended to `points` and `vectors`.
    //   element face: the centroid of its corners and its unit normal (reversed on side 107);
    //   element edge: the point at normalised parameter t from its start, and its unit tangent
    //     (`tangent`; negated first when `negate`) or the normal of that tangent in the plane
    //     square to z ((0, 0, 1) x tangent); the tangent runs the way the edge's face goes round
    //     it with `coedgeTangent`, otherwise from its lower node number to the higher, the same
    //     for every face that holds the edge; reversed again on side 107;
    //   node: the node and a zero vector; element: the centroid of its corners, zero vector;
    //   anything else (another record kind, no mesh, an index outside it): defaultPoint and a
    //     zero vector.
    // `reverse` turns the vector round at the end.
    gru_DirectionArrow CreateArrow(const gsl_Matrix& transform, const bme_Mesh* mesh, std::vector<g3d_Point>& points,
                                   std::vector<g3d_Vector>& vectors, bool reverse, double t, bool tangent, bool negate,
                                   bool coedgeTangent, const g3d_Point& defaultPoint) const;

    gdy_HitRecord* CopyRecord() const override { return new bmg_HitRecord(*this); }
    int GetSurfType() const override { return m_Side; }

    bool operator==(const bmg_HitRecord& o) const {
        return m_RecType == o.m_RecType && m_Type == o.m_Type && m_Instance == o.m_Instance && m_Index == o.m_Index &&
               m_Side == o.m_Side;
    }

private:
    int m_RecType = 1002;
    int m_Type = 0;
    unsigned m_Instance = 0;
    std::uint32_t m_Index = 0;
    int m_Side = 116;
    bool m_SurfFlag = false;
    double m_Depth = 0.0;
    g3d_Point m_Point;
};

// An element surface packed in one integer: element code, surface type (100 + local face,
// 106/107 sides, 116 none) and a flag asking the viewer to draw the element's own faces (set for
// beams, planar and axisymmetric elements and shells picked by a face number).
class bmg_EncodedSurface {
public:
    bmg_EncodedSurface(int surfType, std::uint32_t element, bool flag)
        : m_Value(element << 8 | (flag ? 0x80u : 0u) | (static_cast<std::uint32_t>(surfType - 100) & 0x1Fu)) {}
    explicit bmg_EncodedSurface(std::uint32_t value) : m_Value(value) {}
    std::uint32_t Value() const { return m_Value; }
    std::uint32_t Element() const { return m_Value >> 8; }
    int SurfType() const { return 100 + static_cast<int>(m_Value & 0x1Fu); }
    bool Flag() const { return (m_Value & 0x80u) != 0; }

private:
    std::uint32_t m_Value;
};

// The viewer's record of a mesh entity (kind 1000 to 1003, its code in the mesh, the instance):
// no side (116). Null mesh or a code outside the mesh gives a record all the same; callers check
// codes against the mesh first where they index it.
bmg_HitRecord bmg_GetMeshHitRecord(int kind, std::uint32_t code, const bme_Mesh* mesh, unsigned instanceId);
// The viewer's record of an element surface: an element record carrying the surface type.
bmg_HitRecord bmg_GetMeshSurfHitRecord(const bmg_EncodedSurface& surface, const bme_Mesh* mesh, unsigned instanceId);
// Fills a pick context from a mesh record: its record kind, the composite-hit code of its entity
// kind (0 for none), its side and instance; the context's other fields are left as they are.
void bmg_HitRecordToGdyCompHitCTX(const bmg_HitRecord& record, gdy_CompositeHitCTX& context);
// The record's entity when it lies inside the mesh, away from its free surface: a node on no free
// face, an element face that coincides with another element's face, an element edge on no free
// face, an element none of whose faces is free. The result holds the record's index then, and is
// empty otherwise (also for a record of another kind, without a mesh or for an index outside it).
std::vector<std::uint32_t> bmg_IsInterior(const bmg_HitRecord& record, const bme_Mesh* mesh);
// The composite hit kind of a mesh entity kind (gdy_CompHitType); 0 for other kinds.
int bmg_CompTypeFromCType(int kind);
// The mesh entity kind (bme_CType) a composite hit kind holds; 0 for the kinds of no mesh entity.
int bmg_CTypeFromCompType(int compHitType);
