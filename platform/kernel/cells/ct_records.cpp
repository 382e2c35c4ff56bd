// Restore definitions of the cellular topology's classes: "cell3d-cell", "cell2d-cell",
// "cshell", "cface", "supercell" among the kernel's top classes and "cell-ct-attrib",
// "facecface-ct-attrib" among the attribute classes.
#include <memory>
#include <vector>

#include "kernel/cells/cellular_topology.h"
#include "kernel/io/restore_def.h"

namespace {

ENTITY* restore_cell_base() {
    // A record of the bare base class is not written by this kernel; make a 3-D cell of it.
    return CELL3D::restore();
}

struct ct_defs {
    subtype_list none, cell_sub, ct_sub;
    std::vector<std::unique_ptr<restore_def>> defs;
};

ct_defs* make_defs() {
    auto* d = new ct_defs;
    auto add = [&](subtype_list& base, const char* id, restore_fn_t fn, subtype_list& own) {
        d->defs.push_back(std::make_unique<restore_def>(base, id, nullptr, fn, own));
    };
    subtype_list& top = kernel_top_subtypes();
    add(top, "cell", restore_cell_base, d->cell_sub);
    add(d->cell_sub, "cell3d", CELL3D::restore, d->none);
    add(d->cell_sub, "cell2d", CELL2D::restore, d->none);
    add(top, "cshell", CSHELL::restore, d->none);
    add(top, "cface", CFACE::restore, d->none);
    add(top, "supercell", SUPERCELL::restore, d->none);
    add(attrib_subtypes(), "ct", ATTRIB_CT::restore, d->ct_sub);
    add(d->ct_sub, "cell", ATTRIB_CELL::restore, d->none);
    add(d->ct_sub, "facecface", ATTRIB_FACECFACE::restore, d->none);
    return d;
}

// Registered when the library loads, so that a file with cells can be restored before any
// cell operation ran.
const bool registered_at_load = (ct_register_restore_defs(), true);

}  // namespace

void ct_register_restore_defs() {
    // Held for the whole process; `used` keeps the holder an optimised build would drop.
    [[gnu::used]] static ct_defs* defs = make_defs();
    (void)defs;
    (void)registered_at_load;
}
