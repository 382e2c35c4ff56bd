#include "skc/impl/skc_Dim.h"

skc_Dim::~skc_Dim() = default;

bool skc_Dim::FixedDirection(double*) const { return false; }
