/*
 * Fills the default lists of automatic constraint and dimension kinds and owns the optional
 * placement origin.
 */
#include "skc/impl/skc_SessionOptions.h"

skc_SessionOptions::skc_SessionOptions() {
    for (int k = 0; k <= 5; ++k) m_AutoConstraintKinds.Append(k);
    for (int k = 0; k <= 4; ++k) m_AutoDimensionKinds.Append(k);
}

skc_SessionOptions::~skc_SessionOptions() { delete m_PlacementOrigin; }

void skc_SessionOptions::SetSketchPlacementOrigin(const gsl_Point& origin) {
    // Overwriting in place keeps pointers already handed out by SketchPlacementOrigin valid.
    if (m_PlacementOrigin) {
        m_PlacementOrigin->Set(origin.X(), origin.Y(), origin.Z());
        m_PlacementOrigin->SetPersistentId(origin.PersistentId());
    } else {
        m_PlacementOrigin = new gsl_Point(origin);
    }
}
