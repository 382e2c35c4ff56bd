/*
 * Compares two expressions by their exact text, without evaluating either one.
 */
#include "app/omu/omu_PrimExpr.h"

bool omu_PrimExpr::operator==(const omu_Primitive& other) const {
    const auto* e = dynamic_cast<const omu_PrimExpr*>(&other);
    return e && e->m_Text == m_Text;
}
