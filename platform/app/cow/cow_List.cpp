/*
 * Turns a rejected index into an exception that names the valid range: index 5, size 3 gives 0..2.
 */
#include "app/cow/cow_List.h"

#include <string>

#include "app/nex/nex_AssertException.h"

void cow_RaiseListOutOfRange(int index, int size) {
    nex_AssertException(atr_String("cow_List index " + std::to_string(index) + " out of range 0.." +
                                   std::to_string(size - 1)))
        .Throw(__FILE__, __LINE__);
}
