#pragma once
// Kernel internals of copying: what a copy hands to the layers that keep derived data per entity
// (the engine shapes of faces, edges and vertices). The entity model may not include those
// layers, so they register here. Private to the kernel.

#include <utility>
#include <vector>

class ENTITY;

// Called at the end of every entity copy with each source entity and its copy, parents first.
using copy_listener = void (*)(const std::vector<std::pair<ENTITY*, ENTITY*>>& pairs);

// Registers the listener (one; a later call replaces it) and returns the one it replaces.
copy_listener set_copy_listener(copy_listener l);
