#pragma once
// The viewer's point marker: its kind number selects the shape the viewer draws (the viewer's
// own table; the drawing code passes the numbers through). A default marker is of kind 0.

class g3d_Marker {
public:
    g3d_Marker() = default;
    explicit g3d_Marker(int kind) : m_Kind(kind) {}

    int Kind() const { return m_Kind; }
    void SetKind(int kind) { m_Kind = kind; }
    bool operator==(const g3d_Marker& o) const = default;

private:
    int m_Kind = 0;
};
