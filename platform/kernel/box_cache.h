#pragma once
// The box container of an entity: the box the box queries computed for a face or a 3-D cell, in
// the entity's own frame (no body transformation), kept beside the entity.
//
// A kept box is valid only while the entity and its geometry are unchanged: the container
// remembers the entity's serial and state stamp and the state stamp of its geometry (a face's
// surface) and answers no box once either changed, the entity was lost, or the address was
// reused by another entity. Filled by get_face_box (untransformed, not tight) and by the cell
// box queries of the kernel layer.

#include "kernel/geom/spa_values.h"

class ENTITY;

class ENTITY_BOX_CONTAINER {
public:
    explicit ENTITY_BOX_CONTAINER(const ENTITY* owner) : owner_(owner) {}
    // The kept box, or null when none is kept or it no longer matches the entity.
    const SPAbox* get_ver_box() const;
    void set_ver_box(const SPAbox& box);
    void clear();

private:
    const ENTITY* owner_;
};

inline ENTITY_BOX_CONTAINER get_box_container(const ENTITY* entity) { return ENTITY_BOX_CONTAINER(entity); }
// Forgets every kept box (kernel stop, tests).
void clear_all_ver_boxes();
