/*
 * Builds the format from constants alone, so a remade singleton rounds alike.
 */
#include "brp/impl/brp_FormatData.h"

brp_FormatData::brp_FormatData() : uti_NumFormat(1, 0, 0, false) {
    SetSecond(20);
    SetThird(6);
}
