#pragma once
// Options of the sweep operations.

#include "cax/impl/cax_Types.h"

class FACE;

class cax_SweepOptions {
public:
    cax_SweepOptions();
    // Copies own a separate centre of twist.
    cax_SweepOptions(const cax_SweepOptions& other);
    cax_SweepOptions& operator=(const cax_SweepOptions& other);
    ~cax_SweepOptions();  // releases the centre of twist

    // Stores a new copy of the point as the centre of twist (an earlier centre is released).
    void SetCenterOfTwist(const cax_Point& center);
    const cax_Point* GetCenterOfTwist() const { return m_centerOfTwist; }

    int m_option;                // not read by the sweep operations
    double m_draftAngle;         // degrees
    double m_twistAngle;
    cax_Point* m_centerOfTwist;  // owned, or null
    FACE* m_face;                // kernel face used by the sweeps when set; not owned
};
