#pragma once
// The body holder: the record in which the flat interface hands a kernel body, with three flags
// about it, to the body operations (the Boolean, the covering of planar wires, the body copy,
// the repairs). A holder never owns its body: the body stays the caller's, before and after the
// operation. An operation may replace the held pointer by a new or changed body (or null, as the
// Boolean does for its consumed tool), which the caller reads back before destroying the holder.
//
//   valid  the result of the last check of the body (SetValid)
//   flag   a second flag; a Boolean combines the operands' flags by AND
//   state  a tri-state value; a Boolean gives 0 when either operand holds 0, 1 when both hold
//          1, else 2
//
// Holders made on the heap come from the application's allocator; the caller deletes them.

#include "app/mem/mem_AllocationOperators.h"

class BODY;

class aci_BodyWrapper : public mem_AllocationOperators {
public:
    // The flat interface's holder: the body, true, true, 1.
    explicit aci_BodyWrapper(BODY* body = nullptr) : body(body) {}
    // Holds a plain copy of the other holder's body (no clean-up) and its three flags.
    aci_BodyWrapper(const aci_BodyWrapper& other);
    aci_BodyWrapper& operator=(const aci_BodyWrapper&) = delete;
    // Forgets the body; the body is never deleted.
    ~aci_BodyWrapper();

    // Stores the value in `valid`; returns true whatever it stores.
    bool SetValid(bool value);

    // A new heap holder of a new empty body (API bracket); null when the kernel refused.
    static aci_BodyWrapper* MakeEmpty();
    // A new heap holder of a copy of the source's body, with the source's three flags; the
    // copy's cell topology, back-pointer attributes and mesh attributes removed as asked. Null
    // for a null source.
    static aci_BodyWrapper* Copy(const aci_BodyWrapper* source, bool removeCells, bool removeBackPointers,
                                 bool removeMeshAttribs);

    BODY* body = nullptr;
    bool valid = true;
    bool flag = true;
    int state = 1;
};

struct cax_BODY;
// Flat interface: a copy of the body with the chosen clean-ups (non-zero ints are true) into
// *copy (null when the copy failed); returns 0.
int cax_Body_Copy(cax_BODY* body, int removeCells, int removeBackPointers, int removeMeshAttribs, cax_BODY* copy);
