#pragma once
// Nodes of a btr_Mesh. A plain node is a point in space; a native node also knows the geometric
// entity it lies on (vertex, edge or face interface object, never dereferenced here), its curve
// parameter on an edge and, optionally, a cached unit surface normal.
#include <memory>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "btr/impl/btr_BlockPool.h"

// The kind of geometric entity a native node lies on.
enum btr_ParentType : int {
    btr_VERTEX = 0,
    btr_EDGE = 1,
    btr_FACE = 2,
    btr_UNKNOWN = 3,
};

class btr_Node {
public:
    btr_Node() = default;
    btr_Node(double x, double y, double z) : m_Point(x, y, z) {}
    explicit btr_Node(const gsl_Point& p) : m_Point(p) {}
    explicit btr_Node(const btr_Node* other) : m_Point(other->m_Point) {}
    btr_Node(const btr_Node&) = delete;
    btr_Node& operator=(const btr_Node&) = delete;
    virtual ~btr_Node();

    // From the pool of blocks of this size: meshes hold millions of these.
    static void* operator new(std::size_t size) { return btr_BlockPool::New<btr_Node>(size); }
    static void operator delete(void* p, std::size_t size) { btr_BlockPool::Delete<btr_Node>(p, size); }

    virtual btr_ParentType ParentType() const { return btr_UNKNOWN; }
    virtual bool IsNative() const { return false; }

    const gsl_Point& Coord() const { return m_Point; }
    // Copies the coordinates and the persistent id of the point.
    void SetCoord(const gsl_Point& p) { m_Point = p; }

private:
    gsl_Point m_Point;
};

class btr_NativeNode : public btr_Node {
public:
    // A given normal is stored as its unit vector (the zero vector when its length is 0); a null
    // normal stores none.
    btr_NativeNode(const gsl_Point& p, btr_ParentType type, const void* parentGeom, double curveParam,
                   const gsl_Vector* normal);
    // Copies point, type, geometry, parameter and the normal.
    explicit btr_NativeNode(const btr_NativeNode* other);
    ~btr_NativeNode() override;

    btr_ParentType ParentType() const override { return m_Type; }
    bool IsNative() const override { return true; }

    void SetParentType(btr_ParentType type) { m_Type = type; }
    const void* ParentGeom() const { return m_Geom; }
    void SetParentGeom(const void* geom) { m_Geom = geom; }
    double CurveParam() const { return m_Param; }
    void SetCurveParam(double t) { m_Param = t; }
    // The cached surface normal, null when there is none.
    const gsl_Vector* SurfaceNormal() const { return m_Normal.get(); }
    // An existing normal is overwritten by v as it stands; otherwise a new normal is made as the
    // unit vector of v.
    void CreateSurfaceNormal(const gsl_Vector& v);

private:
    btr_ParentType m_Type;
    const void* m_Geom;
    double m_Param;
    std::unique_ptr<gsl_Vector> m_Normal;
};

// "Vertex", "Edge", "Face" or "Unknown Type".
const char* btr_ParentTypeText(btr_ParentType type);
