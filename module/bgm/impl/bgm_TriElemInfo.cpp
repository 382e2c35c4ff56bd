/*
 * Gives the element record's virtual destructor its single definition.
 */
#include "bgm/impl/bgm_TriElemInfo.h"

bgm_TriElemInfo::~bgm_TriElemInfo() = default;
