#pragma once
// Base of scripting sequences: the sequence protocol of a script (length, item, slice,
// repetition, concatenation, removal of an item or a slice) maps onto these operations. Results
// are new values the caller owns, or null for no object.
#include "app/omu/omu_InterfaceObj.h"

class omu_SeqIntObj : public omu_InterfaceObj {
public:
    omu_SeqIntObj() = default;
    omu_SeqIntObj(const omu_SeqIntObj&) = default;
    omu_SeqIntObj& operator=(const omu_SeqIntObj&) = default;
    ~omu_SeqIntObj() override;

    virtual int Length() const = 0;
    virtual omu_Primitive* Index(int position) const = 0;
    virtual omu_Primitive* Slice(int i, int j) const = 0;
    virtual omu_Primitive* Repeat(int count) const = 0;
    virtual omu_Primitive* Concat(const omu_SeqIntObj& other) const = 0;
    virtual int Remove(int position) = 0;
    virtual int RemoveSlice(int i, int j) = 0;
    // One line for listings: the type and the length.
    virtual cow_String Summary() const;
};
