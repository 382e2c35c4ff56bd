#pragma once
// Scripting objects of edges: one edge ("Edge": getSize, getRadius, getCurvature, getVertices,
// getFaces, pointOn, index), an edge hidden by virtual topology ("IgnoredEdge": refuses the
// neighbour queries) and the edge array ("EdgeArray": getClosest). Paths: owner path + ".edges"
// (".ignoredEdges") + suffix. Positions a script gives or gets are in the owner's frame.
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"

class gml_CoedgeGI;

class brp_EdgeInterfaceObj : public brp_GeomInterfaceObj {
public:
    static const char* TypeName() { return "Edge"; }
    brp_EdgeInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point);
    brp_EdgeInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_EdgeInterfaceObj(const brp_EdgeInterfaceObj&) = default;
    ~brp_EdgeInterfaceObj() override;
    omu_Primitive* Copy() const override { return new brp_EdgeInterfaceObj(*this); }

    cow_String FullRepr() const override;
    cow_String PathSuffix() const override { return m_Suffix; }

    // "getSize": the length; shown as "Length of edge = %s" when printResults.
    double GetSize(bool printResults) const;
    // "getRadius": the radius of a circle (full or partial); otherwise "Edge is not circular"
    // is shown as an error and there is no value.
    omu_Primitive* GetRadius() const;
    // "getCurvature" at a normalised parameter or at the foot of a point (owner's frame).
    omu_Primitive* GetCurvature(const double* parameter, const gsl_Point* point) const;
    omu_Primitive* GetVertices() const { return QueryVertices(); }
    omu_Primitive* GetFaces() const { return QueryFaces(); }
    virtual omu_Primitive* QueryVertices() const;
    virtual omu_Primitive* QueryFaces() const;
    // Whether the edge runs forward as seen from the object's point (true without one); a point
    // at the middle warns that the sense is ambiguous.
    bool ForwardSense() const;

protected:
    const gml_CoedgeGI& Coedge() const;

private:
    void Describe();
    cow_String m_Suffix;
};

class brp_IgnoredEdgeIntObj : public brp_EdgeInterfaceObj {
public:
    static const char* TypeName() { return "IgnoredEdge"; }
    brp_IgnoredEdgeIntObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point);
    brp_IgnoredEdgeIntObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_IgnoredEdgeIntObj(const brp_IgnoredEdgeIntObj&) = default;
    ~brp_IgnoredEdgeIntObj() override;
    omu_Primitive* Copy() const override { return new brp_IgnoredEdgeIntObj(*this); }
    cow_String FullRepr() const override;
    omu_Primitive* QueryVertices() const override;
    omu_Primitive* QueryFaces() const override;
};

class brp_EdgeArrayIntObj : public brp_GeomSeqIntObj {
public:
    static const char* TypeName() { return "EdgeArray"; }
    brp_EdgeArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, bool ignored);
    brp_EdgeArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& name, bool flag, bool ignored);
    brp_EdgeArrayIntObj(const brp_Owner& owner, const cow_String& findAt, omu_ListArrayInt ids, bool ignored);
    brp_EdgeArrayIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId, bool ignored);
    brp_EdgeArrayIntObj(const brp_EdgeArrayIntObj&) = default;
    ~brp_EdgeArrayIntObj() override;
    omu_Primitive* Copy() const override { return new brp_EdgeArrayIntObj(*this); }

private:
    void Describe();
};
