#pragma once
// Faces narrower than the kernel's point tolerance, merged into their neighbours before a body is
// meshed. An exporter can leave a strip (two long edges closer than the tolerance all along,
// joined by ends about as short) or a spot (a face whose whole boundary lies within the tolerance
// of one point). No mesh can put nodes across such a face: the seeds of its sides stand within
// reach of each other. Merged away, a strip's two sides become one tolerant edge that its
// neighbours share and its ends tolerant vertices; a side made of several edges has the other side
// split across from its vertices first, so that the sides pair edge by edge, one tolerant edge a
// pair (an end as long as the width allows, aslant, is told by touching both sides and lying
// across from nothing). A spot becomes a tolerant vertex. The merges are
// one unit of change, kept only when the body then still checks valid (if it did) and holds its
// volume but for the merged faces' own share; when refused, each merge is tried alone. The
// check's answer is handed back, so that a caller about to check the body need not again.
//
// The faces are told by their geometry alone: every point sampled along every edge of the face
// lies within the width of another edge of it (a strip), or within the width of one point (a
// spot), and the face's area is at most the width times half its perimeter (a wide face bounded
// by a narrow slit is no strip). Kernel types are only forward-declared here.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

class BODY;
class FACE;

enum class aci_NarrowFace { kNone, kStrip, kSpot };

// What the face is at the width (a length above 0).
aci_NarrowFace aci_ClassifyNarrowFace(FACE* face, double width);

struct aci_NarrowFaceMerge {
    int strips = 0;      // merged into a tolerant edge
    int spots = 0;       // merged into a tolerant vertex
    int kept = 0;        // narrow, but the merge failed or was undone (the face stays)
    int edges = 0;       // edges shorter than the width (outside the narrow faces) made tolerant vertices
    int edgesKept = 0;   // such edges whose collapse failed or was undone (they stay)
    double volumeBefore = 0.0, volumeAfter = 0.0;
    // The body's validity (aci_IsBodyValid) as the check after the last merge kept found it, the
    // body unchanged since; -1 when no check answers for the body as it stands (nothing merged,
    // a merge undone, or a body faulty before, which is not checked after its merges).
    int checkedValid = -1;
};

// Merges every face of the body narrower than the width, then collapses every other edge shorter
// than the width into a tolerant vertex. A body without such faces and edges is not touched (not
// even a check runs on it).
aci_NarrowFaceMerge aci_MergeNarrowFaces(BODY* body, double width);

// The flat form: 0 when the body was looked at (whether or not anything was merged), 1 for a
// handle holding no body or a width not above 0.
int cax_Body_MergeNarrowFaces(cax_BODY* body, double width, aci_NarrowFaceMerge* merged);
