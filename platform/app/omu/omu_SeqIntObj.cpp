/*
 * Builds a sequence's summary from the type string and length its derived class supplies.
 */
#include "app/omu/omu_SeqIntObj.h"

#include <string>

omu_SeqIntObj::~omu_SeqIntObj() = default;

cow_String omu_SeqIntObj::Summary() const {
    return cow_String(TypeString().AsStdString() + " of " + std::to_string(Length()) + " items");
}
