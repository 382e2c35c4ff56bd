/*
 * Both checks test for null before calling is_deleted(); check_live relies on sys_error() not
 * returning.
 */
#include "kernel/helpers/entity_checks.h"

#include "kernel/entity.h"
#include "kernel/kernel_base.h"

void check_live(const ENTITY* e) {
    if (!e) sys_error(kernel_err::NULL_ENTITY);
    if (e->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, const_cast<ENTITY*>(e));
}

bool is_live(const ENTITY* e) { return e && !e->is_deleted(); }
