#pragma once
// Flat interface of the repairs of a part's body (status 0 on success).

struct cax_ENTITY_LIST;

// Converts the faces into a kernel list and does nothing else; returns 0.
int cax_Repair_AddFaceWithInteriorPoints(cax_ENTITY_LIST* faces);
