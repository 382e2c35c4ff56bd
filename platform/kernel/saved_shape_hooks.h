#pragma once
// Kernel internals of saving: the engine shapes of the saved faces, edges and vertices travel in
// the save file beside the entity records, so that a restored body hands the engine the very
// surfaces, curves, p-curves and tolerances the saved one had (a body rebuilt from its loops gets
// projected p-curves and seams of its own, which measure differently). The io folder may not
// include the conversion, so the conversion registers here. Private to the kernel.

#include <string>
#include <vector>

class ENTITY;

struct saved_shape_hooks {
    // The shapes kept for the entities the save writes (order: the records' entities in record
    // order) as bytes; empty when none is kept.
    std::string (*save)(const std::vector<const ENTITY*>& order) = nullptr;
    // Gives the restored entities (ents: by record index) the shapes of the bytes; false when
    // the bytes are damaged or do not fit the entities (nothing is then kept).
    bool (*restore)(const std::string& bytes, const std::vector<ENTITY*>& ents) = nullptr;
};

// The hooks in force (empty until the conversion registers them).
saved_shape_hooks& saved_shapes();
