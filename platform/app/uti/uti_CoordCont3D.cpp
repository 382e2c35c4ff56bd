/*
 * Keeps points as x, y, z triples in one flat vector whose length stays a multiple of 3, which
 * Size and the 3 * i offsets rely on. Access by index goes through Check first. Appending may
 * reallocate the vector, so pointers from GetCoord or Data must not be kept across it.
 */
#include "app/uti/uti_CoordCont3D.h"

#include <string>

#include "app/nex/nex_AssertException.h"

uti_CoordCont3D::uti_CoordCont3D(const float* coordinates, int size, int dim) { SetCArray(coordinates, size, dim); }

void uti_CoordCont3D::SetCArray(const float* coordinates, int size, int dim) {
    // The size counts floats, not points: 6 makes three points of dimension 2 or two of dimension
    // 3, while 7 fits neither. A null array is accepted only with size 0, which empties the
    // container.
    if ((dim != 2 && dim != 3) || size < 0 || size % dim != 0 || (size > 0 && !coordinates))
        NEX_THROW(nex_AssertException(atr_String("uti_CoordCont3D: " + std::to_string(size) +
                                                 " coordinates do not make points of dimension " +
                                                 std::to_string(dim))));
    const std::size_t n = static_cast<std::size_t>(size / dim);
    std::vector<float> c(3 * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        for (int d = 0; d < dim; ++d) c[3 * i + static_cast<std::size_t>(d)] = coordinates[i * static_cast<std::size_t>(dim) + static_cast<std::size_t>(d)];
    // Swapping in the finished copy last lets the source array lie inside this container's own
    // data.
    m_Coords.swap(c);
}

void uti_CoordCont3D::Adopt(std::vector<float>&& xyz) {
    if (xyz.size() % 3 != 0)
        NEX_THROW(nex_AssertException(atr_String("uti_CoordCont3D: coordinate count is not a multiple of 3")));
    m_Coords = std::move(xyz);
}

// The index is unsigned, so a negative value passed by a caller wraps to a huge one and fails here
// too.
void uti_CoordCont3D::Check(std::size_t i) const {
    if (i >= Size())
        NEX_THROW(nex_AssertException(atr_String("uti_CoordCont3D: point " + std::to_string(i) + " of " +
                                                 std::to_string(Size()))));
}

const float* uti_CoordCont3D::GetCoord(std::size_t i) const {
    Check(i);
    return m_Coords.data() + 3 * i;
}

void uti_CoordCont3D::GetCoord(std::size_t i, float& x, float& y, float& z) const {
    const float* p = GetCoord(i);
    x = p[0];
    y = p[1];
    z = p[2];
}

void uti_CoordCont3D::SetCoord(std::size_t i, const float xyz[3]) { SetCoord(i, xyz[0], xyz[1], xyz[2]); }

void uti_CoordCont3D::SetCoord(std::size_t i, const double xyz[3]) {
    SetCoord(i, static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
}

void uti_CoordCont3D::SetCoord(std::size_t i, float x, float y, float z) {
    Check(i);
    float* p = m_Coords.data() + 3 * i;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

std::size_t uti_CoordCont3D::Append(float x, float y, float z) {
    m_Coords.push_back(x);
    m_Coords.push_back(y);
    m_Coords.push_back(z);
    return Size() - 1;
}

std::size_t uti_CoordCont3D::Append(const uti_CoordCont3D& other) {
    const std::size_t first = Size();
    // A vector must not insert a range of its own elements, since growth can invalidate the source
    // iterators, so self-append goes through a copy.
    if (&other == this) {
        const std::vector<float> copy(m_Coords);
        m_Coords.insert(m_Coords.end(), copy.begin(), copy.end());
    } else {
        m_Coords.insert(m_Coords.end(), other.m_Coords.begin(), other.m_Coords.end());
    }
    return first;
}

// The source must hold 3 * n floats outside this container; it is not read when n is 0.
std::size_t uti_CoordCont3D::Append(const float* xyz, std::size_t n) {
    const std::size_t first = Size();
    if (n > 0) m_Coords.insert(m_Coords.end(), xyz, xyz + 3 * n);
    return first;
}
