#pragma once
// Display meshes of faces through the kernel's faceter and the module's facet manager.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_DisplayMesh.h"

class ENTITY;
class ENTITY_LIST;

class acm_Face {
public:
    // Facets one face with the installed facet manager in boundary mode (edge chains, singular
    // nodes, averaged normals, face point) and records the outcome on the face: attempted after
    // a failure (null), valid with the mesh after a success. When the face's own settings give
    // no mesh, the refinement of its body is lent to the face for a second faceting. The caller
    // owns the mesh. The installed manager is always left reset with boundary mode off.
    static cax_DisplayMesh* GetFacets(ENTITY* face);
    // Facets the faces into one mesh (*mesh, the caller's) with a temporary facet manager whose
    // mode is the faceting type, after giving every face a refinement from the type (1 to 5) and
    // the size (not positive: a twentieth of each face box's diagonal). Several faces of one body
    // are faceted together, their shared boundary nodes once. The refinements stay on the faces;
    // the manager installed before is installed again on every path. *mesh is null first; the
    // operation's own failures (stored in the current error) leave it null and return true, as
    // do a type below 1 and an empty list. False only when a kernel error escaped the faceting.
    static bool ComputeFacets_NON_CONST(const ENTITY_LIST& faces, cax_DisplayMesh** mesh, int type, double size);
    // Number of GetFacets calls of the process.
    static int CallCount();
};

// Status 0 always; *mesh is null on failure. The int and point arguments are not used.
int cax_Face_GetFacets(cax_FACE* face, cax_DisplayMesh** mesh, int unused, cax_Point* unusedPoint);
// The faces of the list into one mesh (acm_Face::ComputeFacets_NON_CONST). Status 0 always;
// *mesh is null on failure.
int cax_Face_ComputeFacets(cax_ENTITY_LIST* faces, cax_DisplayMesh** mesh, int type, double size);
