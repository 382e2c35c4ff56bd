#pragma once
// A solid whose own faces cross each other, rebuilt as the region they enclose (the kernel's
// api_enclosed_region): the flat form a mesher calls when its surface check finds a part's own
// faces crossing, which no mesh of them can keep clear of. Kernel types stay out of this header.

#include <string>

#include "cax/impl/cax_Types.h"

struct aci_EnclosedRegion {
    int lumps = 0;    // solids of the body
    int rebuilt = 0;  // of those, rebuilt as their region
    int first = 0;    // the first rebuilt solid (1-based), 0 for none
    double volumeBefore = 0.0, volumeAfter = 0.0;  // of the rebuilt solids
    int touching = 0;  // faces split along a line where their solid touches itself
    std::string why;  // the kernel's reason, when not rebuilt
};

// A new body in `region` for the body, each solid whose faces cross the region they enclose, each
// face the region touches itself in along a line away from the face's edges split along it, and
// with `touching` (not 0) so too such a face of a solid whose faces do not cross; the body stays
// as it is. 0 when made; 1 (region holding no body, the reason in facts and as the
// current error) for a handle without a body, a body none of whose solids cross or touch so, or a
// rebuild the kernel could not finish.
// `near` (count faces of the body, where the caller saw the crossing) narrows the search to
// crossings with those faces, every face asked only when none of them crosses.
int cax_Body_EnclosedRegion(cax_BODY* body, cax_BODY* region, aci_EnclosedRegion* facts, const cax_ENTITY* near = nullptr,
                            int count = 0, int touching = 0);
