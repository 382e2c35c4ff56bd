// The change of a link or a geometry use of a topological entity, shared by the files of the
// topology classes (topology.cpp, topology_edges.cpp): the entity backs up before the change, so
// that a bracket can roll it back. Private to the kernel.
#pragma once

#include "kernel/entity.h"

namespace topo_fields {

template <class T, class V>
void set_field(ENTITY* self, T& field, V value) {
    if (field == value) return;
    self->backup();
    field = value;
}

template <class G>
void swap_geometry(ENTITY* self, G*& field, G* value) {
    if (field == value) return;
    self->backup();
    if (value) value->add_use();
    G* old = field;
    field = value;
    if (old) old->lose_use();
}

}  // namespace topo_fields
