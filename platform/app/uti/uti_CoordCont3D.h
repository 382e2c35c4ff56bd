#pragma once
// A packed container of point coordinates: three floats per point (x, y, z). It is built over a
// packed array of `size` floats holding points of `dim` coordinates each (2 or 3; a missing z is
// 0); the array is copied, so the caller keeps its own.
#include <cstddef>
#include <vector>

class uti_CoordCont3D {
public:
    uti_CoordCont3D() = default;
    // Room for n points, all at the origin.
    explicit uti_CoordCont3D(std::size_t n) : m_Coords(3 * n, 0.0f) {}
    // Copies `size` floats of `dim` coordinates per point; a size that is not a whole number of
    // points or a dim other than 2 or 3 throws nex_AssertException.
    uti_CoordCont3D(const float* coordinates, int size, int dim);

    // Replaces the content by the given array (as the constructor).
    void SetCArray(const float* coordinates, int size, int dim);
    // Takes the given coordinate vector (3 floats per point) without copying.
    void Adopt(std::vector<float>&& xyz);

    std::size_t Size() const { return m_Coords.size() / 3; }
    std::size_t NumPoints() const { return Size(); }
    void Resize(std::size_t n) { m_Coords.resize(3 * n, 0.0f); }
    void Reserve(std::size_t n) { m_Coords.reserve(3 * n); }
    void Clear() { m_Coords.clear(); }

    // Coordinates of point i (3 floats). Out-of-range indices throw nex_AssertException.
    const float* GetCoord(std::size_t i) const;
    void GetCoord(std::size_t i, float& x, float& y, float& z) const;
    void SetCoord(std::size_t i, const float xyz[3]);
    void SetCoord(std::size_t i, float x, float y, float z);
    void SetCoord(std::size_t i, const double xyz[3]);
    // Appends a point; returns its index.
    std::size_t Append(float x, float y, float z);
    // Appends every point of another container (the container itself may be given); returns
    // the index of the first appended point.
    std::size_t Append(const uti_CoordCont3D& other);
    // Appends n points of three floats each; returns the index of the first.
    std::size_t Append(const float* xyz, std::size_t n);

    const float* Data() const { return m_Coords.data(); }
    float* Data() { return m_Coords.data(); }
    const std::vector<float>& Vector() const { return m_Coords; }

private:
    void Check(std::size_t i) const;
    std::vector<float> m_Coords;
};
