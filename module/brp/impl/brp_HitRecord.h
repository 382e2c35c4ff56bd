#pragma once
// The typed hit record of one picked b-rep entity of a part instance: the entity kind, the
// instance, the displayed body, the entity's 1-based index in its model (for an edge, the edge's
// number), the side or end picked (gdy_SurfType; 116 none) and whether the pick excluded the
// entities of lower dimension on it. Arrays of hit records hand them around as gdy_HitRecord
// pointers.
#include <cstdint>

#include "app/cow/cow_String.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/mem/mem_AllocationOperators.h"

class ftr_EvaluatedRep;
class gru_DirectionArrow;
class g3d_Vector;
class gml_GeometricComponent;
template <class T>
class cow_List;

class brp_HitRecord : public gdy_HitRecord, public mem_AllocationOperators {
public:
    // The entity kinds (brp_CType).
    enum brp_CType : int {
        VERTEX = 1000,
        EDGE = 1001,
        FACE = 1002,
        CELL = 1003,
        BODY = 1004,
        ALL_BODIES = 1005,
        REF_POINT = 1006,
        NONE = 1007,
    };
    // The record kind of geometry hits (gdy_HitRecType).
    static constexpr int kKind = 1000;

    // A hit of the viewer's context on the component index: instance, side, flag, name, context
    // number and virtual-topology flag from the context, the type from its code (8 and 26 a
    // body, a code without a type NONE), body id 1.
    brp_HitRecord(const gdy_CompositeHitCTX& context, unsigned index, float depth, const g3d_Point& point);
    brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, int side);
    brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, float depth, int side);
    brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, float depth,
                  const g3d_Point& point, int side);
    // A hit on the component: body id 1, its index (an edge's number for a coedge, a soft edge's
    // for a coedge softened inside a virtual face), the type of its kind (NONE for null), the
    // hit code's side and exclusion of lower-dimension entities (gdy_HitRecord::MakeHitCode; a
    // plain side is a code without the exclusion); marked soft virtual topology when the
    // component is soft in a model that holds virtual components.
    brp_HitRecord(const gml_GeometricComponent* component, unsigned instanceId, int hitCode);
    brp_HitRecord(const brp_HitRecord&) = default;
    brp_HitRecord& operator=(const brp_HitRecord&) = default;
    ~brp_HitRecord() override;

    gdy_HitRecord* CopyRecord() const override { return new brp_HitRecord(*this); }
    bool ExcludedLowerDimEntity() const override { return m_Excluded; }
    int GetSurfType() const override { return m_Side; }
    // Equal to a geometry hit (kind 1000) naming the same entity the same way (operator==).
    bool IsEqual(const gdy_HitRecord& other) const override;

    // The type a composite-hit code names (NONE for a code without one) and the code written for
    // a type (0 for NONE).
    static brp_CType TypeOfCode(int code);
    static int CodeOfType(brp_CType type);
    // The type's display name ("Vertex" ... "Ref Point"; empty for NONE).
    cow_String GetTypeName() const;
    // A default context of the composite type carrying this hit: kind 1000, the type's code, the
    // side, instance, flag, name, context number and virtual-topology flag.
    gdy_CompositeHitCTX GetCompositeHitCTX(gdy_CompositeType compositeType) const;
    // Appends sample points of the hit's entity in the assembly's frame (placed by the
    // instance's transform): a vertex's position; an edge's coedge sampled by spacing and count
    // (brp_HitSampling); a face's interior grid when asked and it keeps a point, else its
    // coedges; a cell's coedges. Nothing when the entity is not found.
    void GetPointsOn(const ftr_EvaluatedRep* rep, double spacing, int count, cow_List<g3d_Point>& points,
                     bool faceInterior) const;
    // Appends sample points with the normal at each, in the assembly's frame. A vertex: nothing.
    // An edge: its coedge with the face it lies on, the tangent crossed with the face's normal,
    // turned on side 106 for a wire, or in a planar or axisymmetric model for an edge on more
    // than one face or with a partner on its face. A face, or each face of a cell: the interior
    // grid's normals when asked and it keeps a point, else each coedge with the face's normal;
    // turned on side 107 in a three-dimensional model.
    void GetNormalsOn(const ftr_EvaluatedRep* rep, double spacing, int count, cow_List<g3d_Point>& points,
                      cow_List<g3d_Vector>& normals, bool faceInterior) const;
    // Edge hits only: the coedge's sample points and curve tangents, negated with reverse.
    void GetTangentsOn(const ftr_EvaluatedRep* rep, double spacing, int count, cow_List<g3d_Point>& points,
                       cow_List<g3d_Vector>& tangents, bool reverse) const;
    // The arrow drawn on the picked entity, in the assembly's frame. A face: its centroid and
    // normal there (a double-sided face against its surface turned back; turned again on side
    // 107). An edge: the point at the normalised parameter and the curve's tangent there (the
    // coedge's with coedgeTangent; negated first with negate), crossed with z unless tangent
    // asks for the tangent itself; turned on side 107. Anything else: the origin and a zero
    // vector. reverse turns the final vector.
    gru_DirectionArrow CreateArrow(const ftr_EvaluatedRep* rep, bool reverse, double normalisedParameter,
                                   bool tangent, bool negate, bool coedgeTangent) const;
    // Whether the pick is on an interior entity: a face hit on a double-sided face; an edge hit
    // whose coedge lies inside in a three-dimensional model, or has a partner in any other.
    bool IsInterior(const ftr_EvaluatedRep* rep) const;
    // Whether the pick must say which side it took: a face hit on a sheet or double-sided face
    // in a three-dimensional model; an edge hit outside one on a wire, an edge shared by faces
    // or partnered on its face.
    bool NeedsSideInfo(const ftr_EvaluatedRep* rep) const;
    // Whether the pick is on a wire edge in a three-dimensional model (NeedsEndInfo), or in a
    // three-dimensional or planar one (IsBeamHit).
    bool NeedsEndInfo(const ftr_EvaluatedRep* rep) const;
    bool IsBeamHit(const ftr_EvaluatedRep* rep) const;

    virtual unsigned InstanceId() const { return m_InstanceId; }
    brp_CType Type() const { return m_Type; }
    unsigned BodyId() const { return m_BodyId; }
    unsigned Index() const { return m_Index; }
    int Side() const { return m_Side; }
    bool HasSide() const { return m_Sided; }
    void SetExcludedLowerDimEntity(bool excluded) { m_Excluded = excluded; }
    bool ContextFlag() const { return m_ContextFlag; }
    const cow_String& Name() const { return m_Name; }
    int ContextNumber() const { return m_ContextNumber; }
    bool SoftVirtualTopology() const { return m_SoftVirtTopo; }

    bool operator==(const brp_HitRecord& other) const;
    bool operator!=(const brp_HitRecord& other) const { return !(*this == other); }

private:
    brp_CType m_Type;
    unsigned m_InstanceId;
    unsigned m_BodyId;
    unsigned m_Index;
    int m_Side;
    bool m_Sided;
    bool m_ContextFlag = false;
    cow_String m_Name;
    int m_ContextNumber = 20;
    bool m_SoftVirtTopo = false;
    bool m_Excluded = false;
};
