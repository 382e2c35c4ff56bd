#pragma once
// Scripting object of one cell ("Cell": getSize, getFaces, getEdges, getVertices, pointOn,
// index). Path: owner path + ".cells" + suffix. The volume and centroid are the kernel's mass
// properties in the part's own frame.
#include "brp/impl/brp_GeomInterfaceObj.h"

class brp_CellInterfaceObj : public brp_GeomInterfaceObj {
public:
    static const char* TypeName() { return "Cell"; }
    brp_CellInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point);
    brp_CellInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_CellInterfaceObj(const brp_CellInterfaceObj&) = default;
    ~brp_CellInterfaceObj() override;
    omu_Primitive* Copy() const override { return new brp_CellInterfaceObj(*this); }

    cow_String FullRepr() const override;
    cow_String PathSuffix() const override { return m_Suffix; }
    // The volume; with printResults shows "Volume of cell = ...\nCentroid: x, y, z". A kernel
    // that cannot compute the mass properties raises nex_TextException with its error text.
    double GetSize(bool printResults) const;
    omu_Primitive* GetFaces() const;
    omu_Primitive* GetEdges() const;
    omu_Primitive* GetVertices() const;

private:
    cow_String m_Suffix;
};
