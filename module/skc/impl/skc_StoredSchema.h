#pragma once
// The stored schema of the sketch module: the class metadata of its persistent classes (class
// name, type id, class version, base, attributes with their ordinals, kinds and collections, and
// the release function of the counted holders the sketch keeps its members in).

// Hands every builder to the application's metadata registrar (each runs once, when the class
// registry is next needed). Called by the module's start.
void skc_RegisterClassMetadata();
