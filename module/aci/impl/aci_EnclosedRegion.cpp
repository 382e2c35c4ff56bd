/*
 * Flat wrapper round the kernel's enclosed region operation: it unwraps the handles, runs the call
 * under the error guard, and turns outcome and report into a return code, facts and a new body
 * handle.
 */
#include "aci/impl/aci_EnclosedRegion.h"

#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/kernel_base.h"
#include "kernel/ops_local/enclosed_region.h"

int cax_Body_EnclosedRegion(cax_BODY* body, cax_BODY* region, aci_EnclosedRegion* facts, const cax_ENTITY* near,
                            int count, int touching) {
    // Cleared before the guard, so that region holds no body on any failure.
    if (region) region->body = nullptr;
    return aci_CaxF([&] {
        BODY* b = body ? Acis(body) : nullptr;
        if (!b || !region) return 1;
        std::vector<FACE*> faces;
        for (int i = 0; near && i < count; ++i) {
            const ENTITY* e = Acis(&near[i]);
            // Entries that are not faces are dropped.
            if (e && is_FACE(e)) faces.push_back(const_cast<FACE*>(static_cast<const FACE*>(e)));
        }
        BODY* made = nullptr;
        enclosed_region_report report;
        const outcome result = api_enclosed_region(b, made, &report, faces, touching != 0);
        // Filled before the outcome is judged, so a failed rebuild still reports its counts.
        if (facts)
            *facts = {report.lumps, report.rebuilt, report.first, report.volume_before, report.volume_after,
                      report.split_at_touching, ""};
        if (!result.ok() || !made) {
            const char* why = find_err_mess(result.error_number());
            // A std::string must not be assigned a null pointer.
            if (facts) facts->why = why ? why : "";
            aci_StoreErrorMessage(why);
            return 1;
        }
        *region = CaxBody(made);
        return 0;
    });
}
