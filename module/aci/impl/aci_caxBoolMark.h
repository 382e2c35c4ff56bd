#pragma once
// Flat interface of the Boolean marks' four fixed tags. Every function runs the call frame (no
// bracket) and records no current error. The creators answer 0 when the mark was made; the
// queries answer the question itself (1 true, 0 false) and look at the edge of a coedge.

#include "aci/impl/aci_Handles.h"

int cax_BoolMark_CreateNonMeshable(cax_ENTITY* entity);
int cax_BoolMark_CreateAttachmentPt(cax_ENTITY* entity);
int cax_BoolMark_CreateAttachmentLine(cax_ENTITY* entity);
int cax_BoolMark_CreateAttachment(cax_ENTITY* entity);
int cax_BoolMark_HasNonMeshable(cax_ENTITY* entity);
int cax_BoolMark_IsAttachmentPt(cax_ENTITY* entity);
int cax_BoolMark_IsAttachmentLine(cax_ENTITY* entity);
int cax_BoolMark_IsAttachment(cax_ENTITY* entity);
