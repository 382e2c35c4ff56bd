#pragma once
// A node of the planar triangulation of one face: its parametric coordinates, the affine map into
// the stretched ("virtual") parameter plane in which every predicate is evaluated, its 3-D
// position, the boundary element it lies on and a few values that later passes cache on it.
// Points are owned by the point generator.
//
// Virtual coordinates: X = (u + Tu - Ou) * Su, Y = (v + Tv - Ov) * Sv (T the virtual translate
// that unwraps a periodic face, O the origin translate that centres it, S the stretch).

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"

class dtr_DelEdge;
class gml_CoedgeGI;
class gml_FaceGI;

enum dtr_DPType : int {
    dtr_DPOnEdge = 0,       // interior of a coedge; owner: the gml_CoedgeGI
    dtr_DPOnVertex = 1,     // a vertex of the face; owner: the gml_VertexGI
    dtr_DPSuperVertex = 2,  // a corner of the enclosing super triangle
    dtr_DPInternal = 3,     // inside the face
    dtr_DPUnknown = 4       // not classified
};

// The name of the kind ("dtr_DPOnEdge" ...).
const char* dtr_DPTypeName(dtr_DPType type);

class dtr_DelPoint : public mem_AllocationOperators {
public:
    dtr_DelPoint();
    explicit dtr_DelPoint(int index);
    dtr_DelPoint(double u, double v, double coedgeParam, const gsl_Point& position, int index, dtr_DPType type,
                 const void* owner);
    // Kind dtr_DPUnknown without owner, with `edge` as entry edge.
    dtr_DelPoint(double u, double v, double coedgeParam, const gsl_Point& position, int index, dtr_DelEdge* edge);
    dtr_DelPoint(const dtr_DelPoint&) = delete;
    // Copies every field except the 3-D position, which keeps its value.
    dtr_DelPoint& operator=(const dtr_DelPoint& other);
    ~dtr_DelPoint();

    // false: the parametric u (v); true: the virtual X (Y).
    double x(bool virtualPlane) const {
        return virtualPlane ? (m_U + m_VirtTransU - m_OrigTransU) * m_StretchU : m_U;
    }
    double y(bool virtualPlane) const {
        return virtualPlane ? (m_V + m_VirtTransV - m_OrigTransV) * m_StretchV : m_V;
    }

    dtr_DPType BdyElementType() const { return m_Type; }
    const void* BdyElementOwner() const { return m_Owner; }
    // Reclassifies the point (the split update makes edge points vertex points).
    void SetBdyElement(dtr_DPType type, const void* owner) {
        m_Type = type;
        m_Owner = owner;
    }
    const gsl_Point& GetPosition3D() const { return *m_Position; }
    double GetCoedgeParam() const { return m_CoedgeParam; }
    void SetCoedgeParam(double t) { m_CoedgeParam = t; }
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }
    dtr_DelEdge* GetDelEdge() const { return m_Edge; }
    void SetDelEdge(dtr_DelEdge* edge) { m_Edge = edge; }
    bool IsVisited() const { return m_Visited; }
    void SetVisited(bool visited) { m_Visited = visited; }
    double GetAuxValue() const { return m_AuxValue; }
    void SetAuxValue(double value) { m_AuxValue = value; }
    bool IsValueCached() const { return m_ValueCached; }
    void SetValueCached(bool cached) { m_ValueCached = cached; }
    double GetCachedValue() const { return m_CachedValue; }
    void SetCachedValue(double value) { m_CachedValue = value; }

    double GetStretchU() const { return m_StretchU; }
    double GetStretchV() const { return m_StretchV; }
    double GetVirtualTranslateU() const { return m_VirtTransU; }
    double GetVirtualTranslateV() const { return m_VirtTransV; }
    double GetOriginTranslateU() const { return m_OrigTransU; }
    double GetOriginTranslateV() const { return m_OrigTransV; }

    // The parametric (u, v) of the point's place (the generator puts a seam's parameters on one
    // side of it).
    void SetParams(double u, double v) {
        m_U = u;
        m_V = v;
    }
    void SetStretch(double s) { m_StretchU = m_StretchV = s; }
    // The stretches become (su, sv) when the u stretch is 0 (within 1e-8), else they are
    // multiplied by them; returns whether the u stretch was 0.
    bool ScaleStretch(double su, double sv);
    void SetVirtualTranslate(double du, double dv) {
        m_VirtTransU = du;
        m_VirtTransV = dv;
    }
    void SetOriginTranslate(double du, double dv) {
        m_OrigTransU = du;
        m_OrigTransV = dv;
    }

    // An edge point on its own coedge; a vertex point on the coedges it starts or ends.
    bool IsOnCoedge(const gml_CoedgeGI* coedge) const;
    // As IsOnCoedge, an edge point matching every coedge of its edge.
    bool IsOnEdge(const gml_CoedgeGI* coedge) const;
    // Not symmetric: an edge point matches only points of the same owner; a vertex point matches
    // edge points whose coedge starts or ends at its vertex.
    bool IsOnSameBdyElement(const dtr_DelPoint* other) const;
    // A vertex point: the coedge of the first far end (ring order from the entry edge) that is an
    // edge point on a coedge starting or ending at this vertex; else null.
    const gml_CoedgeGI* GetRadiatingBndrCoedge() const;
    // The first edge around the point (entry edge first) between two domain triangles, or null.
    dtr_DelEdge* GetInternalDelEdge() const;

    // Debug record (debug flag 806 at 3 or more); with a face, the 3-D point of (u, v) too.
    void Print(const gml_FaceGI* face = nullptr) const;

private:
    double m_U = 0.0, m_V = 0.0;
    double m_StretchU = 1.0, m_StretchV = 1.0;
    double m_VirtTransU = 0.0, m_VirtTransV = 0.0;
    double m_OrigTransU = 0.0, m_OrigTransV = 0.0;
    double m_CoedgeParam = 0.0;
    gsl_Point* m_Position = nullptr;
    int m_Index = -1;
    dtr_DPType m_Type = dtr_DPUnknown;
    const void* m_Owner = nullptr;
    dtr_DelEdge* m_Edge = nullptr;
    bool m_Visited = false;
    double m_AuxValue = -1.0;
    bool m_ValueCached = false;
    double m_CachedValue = 0.0;
};
