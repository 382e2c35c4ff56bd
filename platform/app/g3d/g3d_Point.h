#pragma once
// A point of the viewer (three doubles); a default point is the origin.

struct g3d_Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const g3d_Point& o) const = default;
};
