#pragma once
// Flat interface of face comparison and selection by feature angle (radians).

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"

// 1 when the angle between the faces of the two coedges across their edge exceeds the limit at
// one of its samples, else 0.
int cax_Face_AngleGreaterThan(cax_COEDGE* a, cax_COEDGE* b, double limit);
// The face and the faces reached from it while the feature angle stays within the limit, the
// face first, into a new output list; ordinary and embedded faces are taken only with their
// flags; a non-empty allowed list restricts the faces reached. 0 always.
int cax_Face_SelectFaceByFeatAngle(cax_FACE* face, double limit, int takeOrdinary, int takeEmbedded,
                                   cax_ENTITY_LIST* out, cax_ENTITY_LIST* allowed);
// *out = 1 when the two faces lie on the same surface, with either sense. 0 always.
int cax_Face_SameSurface(cax_FACE* a, cax_FACE* b, int* out);
