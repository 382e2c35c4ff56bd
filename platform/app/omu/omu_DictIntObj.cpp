/*
 * Holds the out-of-line destructor of the scripting dictionary base.
 */
#include "app/omu/omu_DictIntObj.h"

omu_DictIntObj::~omu_DictIntObj() = default;
