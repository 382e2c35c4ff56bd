#pragma once
// Scripting objects of vertices: one vertex ("Vertex": getEdges, pointOn, index), a vertex
// hidden by virtual topology ("IgnoredVertex": refuses getEdges) and the vertex array
// ("VertexArray": getClosest). Paths: owner path + ".vertices" (".ignoredVertices") + suffix.
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"

class brp_VertexInterfaceObj : public brp_GeomInterfaceObj {
public:
    static const char* TypeName() { return "Vertex"; }
    brp_VertexInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point);
    brp_VertexInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_VertexInterfaceObj(const brp_VertexInterfaceObj&) = default;
    ~brp_VertexInterfaceObj() override;
    omu_Primitive* Copy() const override { return new brp_VertexInterfaceObj(*this); }

    cow_String FullRepr() const override;
    omu_Primitive* PointOn() const override;
    cow_String PathSuffix() const override { return m_Suffix; }
    omu_Primitive* GetEdges() const { return QueryEdges(); }
    // "getEdges": the 0-based indices of the edges at the vertex, ascending.
    virtual omu_Primitive* QueryEdges() const;

private:
    void Describe();
    cow_String m_Suffix;
};

class brp_IgnoredVertexIntObj : public brp_VertexInterfaceObj {
public:
    static const char* TypeName() { return "IgnoredVertex"; }
    brp_IgnoredVertexIntObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point);
    brp_IgnoredVertexIntObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_IgnoredVertexIntObj(const brp_IgnoredVertexIntObj&) = default;
    ~brp_IgnoredVertexIntObj() override;
    omu_Primitive* Copy() const override { return new brp_IgnoredVertexIntObj(*this); }
    cow_String FullRepr() const override;
    // Raises: a hidden vertex has no edges of the model.
    omu_Primitive* QueryEdges() const override;
};

class brp_VertexArrayIntObj : public brp_GeomSeqIntObj {
public:
    static const char* TypeName() { return "VertexArray"; }
    brp_VertexArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, bool ignored);
    brp_VertexArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& name, bool flag, bool ignored);
    brp_VertexArrayIntObj(const brp_Owner& owner, const cow_String& findAt, omu_ListArrayInt ids, bool ignored);
    brp_VertexArrayIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId, bool ignored);
    brp_VertexArrayIntObj(const brp_VertexArrayIntObj&) = default;
    ~brp_VertexArrayIntObj() override;
    omu_Primitive* Copy() const override { return new brp_VertexArrayIntObj(*this); }

private:
    void Describe();
};

// The "getClosest" method table the vertex, edge and face arrays register.
extern const omu_MethodTableEntry brp_kClosestMethods[];
extern const omu_MemberTableEntry brp_kNoMembers[];
