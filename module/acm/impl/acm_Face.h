#pragma once
// Display meshes of faces through the kernel's faceter and the module's facet manager.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_DisplayMesh.h"

class ENTITY;

class acm_Face {
public:
    // Facets one face with the installed facet manager in boundary mode (edge chains, singular
    // nodes, averaged normals, face point) and records the outcome on the face: attempted after
    // a failure (null), valid with the mesh after a success. When the face's own settings give
    // no mesh, the refinement of its body is lent to the face for a second faceting. The caller
    // owns the mesh. The installed manager is always left reset with boundary mode off.
    static cax_DisplayMesh* GetFacets(ENTITY* face);
    // Number of GetFacets calls of the process.
    static int CallCount();
};

// Status 0 always; *mesh is null on failure. The int and point arguments are not used.
int cax_Face_GetFacets(cax_FACE* face, cax_DisplayMesh** mesh, int unused, cax_Point* unusedPoint);
