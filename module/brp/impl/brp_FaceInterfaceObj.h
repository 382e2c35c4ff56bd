#pragma once
// Scripting objects of faces: one face ("Face": getSize, getRadius, getCurvature, getCentroid,
// getEdges, getVertices, getCells, getNormal, getElementFaces, getNodes, pointOn, index) and the
// face array ("FaceArray": getClosest). A face keeps the side vector given with its point (the
// picked side); its path is owner path + ".faces" + suffix, the coordinate form writing the side
// vector beside the point when it is not zero. Positions are in the owner's frame.
#include "app/gsl/gsl_Vector.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"

class gml_FaceGI;

// The mesh element faces or nodes on one side of a face, as the application's mesh layer
// answers them (a sequence object, or null for none): side is the viewer's side value (106 first
// side, 107 second side, 116 both: no side, as the mesh's queries by component take it).
// Installed by the mesh module at its start (msh_FaceMeshEntities); none by default.
using brp_FaceMeshQuery = omu_Primitive* (*)(const brp_Owner& owner, unsigned instanceId, int gdyFaceId, int side,
                                            bool nodes);
void brp_SetFaceMeshQuery(brp_FaceMeshQuery query);
brp_FaceMeshQuery brp_GetFaceMeshQuery();

class brp_FaceInterfaceObj : public brp_GeomInterfaceObj {
public:
    static const char* TypeName() { return "Face"; }
    brp_FaceInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point, const gsl_Vector& side);
    brp_FaceInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_FaceInterfaceObj(const brp_FaceInterfaceObj&) = default;
    ~brp_FaceInterfaceObj() override;
    omu_Primitive* Copy() const override { return new brp_FaceInterfaceObj(*this); }

    cow_String FullRepr() const override;
    cow_String PathSuffix() const override { return m_Suffix; }
    const gsl_Vector& SideVector() const { return m_Side; }
    // "pointOn": ((x, y, z),), and for a two-sided face also the normal there.
    omu_Primitive* PointOn() const override;

    double GetSize(bool printResults) const;
    omu_Primitive* GetRadius() const;
    // At a point (owner's frame) or at normalised (u, v) in [0, 1].
    omu_Primitive* GetCurvature(const gsl_Point* point, double u, double v) const;
    omu_Primitive* GetCentroid() const;
    omu_Primitive* GetNormal(const gsl_Point* point) const;
    omu_Primitive* GetEdges() const;
    omu_Primitive* GetVertices() const;
    omu_Primitive* GetCells() const;
    // Element faces (or nodes) on the side named by a brp_Side value.
    omu_Primitive* GetMeshEntities(int side, bool nodes) const;
    // Whether the face's normal runs along the side vector (true without a point or vector, or
    // for a one-sided face).
    bool ForwardSense() const;

private:
    void Describe();
    const gml_FaceGI& Face() const;
    // The point of the part's frame where it lies on the face: unchanged inside or on its
    // boundary, else its projection; raises when the projection fails.
    gsl_Point OnFace(const gsl_Point& ownerPoint) const;
    omu_Primitive* MakePointResult(const gsl_Point& point, const gsl_Vector& vector, bool withVector) const;

    cow_String m_Suffix;
    gsl_Vector m_Side{0, 0, 0};
};

class brp_FaceArrayIntObj : public brp_GeomSeqIntObj {
public:
    static const char* TypeName() { return "FaceArray"; }
    brp_FaceArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids);
    brp_FaceArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& name, bool flag);
    brp_FaceArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& findAt);
    brp_FaceArrayIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId);
    brp_FaceArrayIntObj(const brp_FaceArrayIntObj&) = default;
    ~brp_FaceArrayIntObj() override;
    omu_Primitive* Copy() const override { return new brp_FaceArrayIntObj(*this); }

private:
    void Describe();
};
