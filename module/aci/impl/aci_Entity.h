#pragma once
// Services of the kernel layer on an entity of any kind (aci_Face.cpp, aci_FaceEval.cpp,
// aci_Vertex.cpp).

#include "cax/impl/cax_Types.h"

class ENTITY;

class aci_Entity {
public:
    // Whether some coedge of the entity (as the kernel lists them) has no partner.
    static bool HasFreeCoedges(ENTITY* entity);
    // Whether the position lies within the linear tolerance of the entity; closest gets the
    // entity's closest point. A failed distance query: false, closest untouched.
    static bool IsPointWithinTol(ENTITY* entity, const cax_Point& position, cax_Point* closest);
    // 0 inside, 2 on the boundary, 1 outside or on any kernel failure (read-only bracket: the
    // temporary point goes with it).
    static int ClassifyPoint(ENTITY* entity, const cax_Point& position);
    // The mean of the vertex positions added to the given position (the caller passes the
    // origin). Without vertices: false, the position left as given.
    static bool GetMeanVertexPosition(ENTITY* entity, cax_Point* position);
    // Whether the entity's back pointer holds no interface object.
    static bool HasNoInterfaceObject(const ENTITY* entity);
};
