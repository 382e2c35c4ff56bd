#pragma once
// Argument checks shared by the kernel's calls, so that every call answers a bad argument with
// the same error.

class ENTITY;

// Whether e is there: not null and not deleted.
bool is_live(const ENTITY* e);

// A live entity: raises NULL_ENTITY for null and DELETED_ENTITY (naming the entity) for one that
// is deleted.
void check_live(const ENTITY* e);
