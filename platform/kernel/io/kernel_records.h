#pragma once
// Records of the kernel's own entity classes (kernel io sources only): their writers, the
// restore definitions that make them, and the second restore pass that links them.

class ENTITY;
class restore_def;

// Registers the kernel's restore definitions (once).
void kernel_register_restore_defs();
// Writes the record of an entity of a kernel class; false when its class is not one.
bool kernel_save_record(const ENTITY* e);
// True for the definitions of kernel classes that need the linking pass.
bool kernel_needs_link(const ENTITY* e);
// Reads the record of a kernel entity (the record cursor is set) and sets its fields and links.
void kernel_link_record(ENTITY* e);
// Resolves a pointer read with read_ptr to the restored entity (null stays null).
ENTITY* resolve_restored(ENTITY* encoded);
