#pragma once
// A size field over a background mesh: for a point in space, the wanted element size and the
// element size the mesh has there. Implemented by bgm_TriMesh and bgm_TetMesh.

class gsl_Point;

class bgm_BackgroundMesh {
public:
    bgm_BackgroundMesh() = default;
    bgm_BackgroundMesh(const bgm_BackgroundMesh&) = delete;
    bgm_BackgroundMesh& operator=(const bgm_BackgroundMesh&) = delete;
    virtual ~bgm_BackgroundMesh();
    // False when no size can be given.
    virtual bool TargetSizeAtCoord(const gsl_Point& p, float& size) const = 0;
    virtual bool ActualSizeAtCoord(const gsl_Point& p, float& size) const = 0;
};
