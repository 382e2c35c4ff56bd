#pragma once
// Kernel internals of copying: what a copy hands to the layers that keep derived data per entity
// (the engine shapes of faces, edges and vertices). The entity model may not include those
// layers, so they register here. Private to the kernel.

#include <functional>
#include <utility>
#include <vector>

class ENTITY;
class SPAtransf;

// Called at the end of every entity copy with each source entity and its copy, parents first.
using copy_listener = void (*)(const std::vector<std::pair<ENTITY*, ENTITY*>>& pairs);

// Registers the listener (one; a later call replaces it) and returns the one it replaces.
copy_listener set_copy_listener(copy_listener l);

// Called for a transformation of an entity's geometry in place, with the transformation and the
// step that transforms it (the listener runs it once): what is derived from the entity's
// geometry can be carried over, transformed, rather than made again.
using transform_listener = void (*)(ENTITY* root, const SPAtransf& t, const std::function<void()>& apply);

// Registers the listener (one; a later call replaces it) and returns the one it replaces.
transform_listener set_transform_listener(transform_listener l);

// Called when an entity's memory is given back (not when it is marked deleted: the roll-back
// may bring a deleted entity back), before the address can be handed to a new entity: what is
// kept per entity by address goes with it.
using free_listener = void (*)(const ENTITY* e);

// Registers the listener (one; a later call replaces it) and returns the one it replaces.
free_listener set_free_listener(free_listener l);
