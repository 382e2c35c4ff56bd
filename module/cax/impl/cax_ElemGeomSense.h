/*
 * Wraps one bool, true unless given otherwise, in a type with its own comparison and assignment.
 */
#pragma once
// Element geometric sense of a region (default true).

class cax_ElemGeomSense {
public:
    cax_ElemGeomSense() : m_sense(true) {}
    // Being explicit, it keeps a plain bool from silently turning into a record in a call or
    // comparison.
    explicit cax_ElemGeomSense(bool value) : m_sense(value) {}
    cax_ElemGeomSense(const cax_ElemGeomSense& other) = default;
    ~cax_ElemGeomSense() {}

    cax_ElemGeomSense& operator=(const cax_ElemGeomSense& other) {
        // Writes only on a real change, which also makes self-assignment a no-op.
        if (m_sense != other.m_sense) m_sense = other.m_sense;
        return *this;
    }
    bool operator==(const cax_ElemGeomSense& other) const { return this == &other || m_sense == other.m_sense; }
    bool operator!=(const cax_ElemGeomSense& other) const { return !(*this == other); }

    bool Get() const { return m_sense; }
    void Set(bool value) { m_sense = value; }

    bool m_sense;
};
