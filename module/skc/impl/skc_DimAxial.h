#pragma once
// skc_DimAxial: what the horizontal and the vertical dimension share. Both measure the distance
// of two vertices along one axis (a, x for horizontal, y for vertical) and place the label on
// the other axis (b) beside, beyond or between the vertices; the vertical kind is the horizontal
// one with the axes exchanged. Shape 0 lies beyond both vertices in +b (above, right), 1 beyond
// both in -b (below, left), 2 between; the text position is derived, never stored.
#include "skc/impl/skc_Dim.h"

class skc_Vertex;

class skc_DimAxial : public skc_Dim {
public:
    ~skc_DimAxial() override;

    int NmrEntities() const override { return 2; }
    skc_Entity* GetEntity(int index) const override;
    void RecoverPointersFromIds(skc_Sketch& sketch) override;
    void RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) override;
    bool AddToDcm(skc_Sketch& sketch) override;
    void GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const override;
    bool GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const override;
    bool NeedsUpdate() const override;
    void Update() override;
    void SetTextPosition(const gsl_Point& point) override;
    bool FixedDirection(double out[2]) const override;

    skc_Vertex* GetVertex1() const { return m_Vertex1; }
    skc_Vertex* GetVertex2() const { return m_Vertex2; }
    int GetVertexId1() const { return m_VertexId1; }
    int GetVertexId2() const { return m_VertexId2; }
    const gsl_Point& GetTextPosition() const { return m_TextPosition; }
    // |a2 - a1|; 0 while a vertex is missing.
    double Measure() const;

protected:
    // axis 0: horizontal, 1: vertical. The value is measured; the label is placed at `label`.
    skc_DimAxial(int axis, skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    skc_DimAxial(const skc_DimAxial& other);
    // Reads the vertex ids and the shape from the record of the concrete kind (whose base part
    // is the skc_Dim record).
    skc_DimAxial(int axis, const cls_ReadVisitor& visitor);
    // Writes the vertex ids and the shape into the record of the concrete kind.
    void WriteAxial(const cls_WriteVisitor& visitor) const;
    int ShapeValue() const { return m_Shape; }
    void SetShapeValue(int shape);

private:
    double A(const gsl_Point& p) const { return m_Axis == 0 ? p.X() : p.Y(); }
    double B(const gsl_Point& p) const { return m_Axis == 0 ? p.Y() : p.X(); }
    gsl_Point Make(double a, double b) const { return m_Axis == 0 ? gsl_Point(a, b, 0.0) : gsl_Point(b, a, 0.0); }
    void PlaceText();

    int m_Axis;
    int m_VertexId1 = -1;
    int m_VertexId2 = -1;
    skc_Vertex* m_Vertex1 = nullptr;
    skc_Vertex* m_Vertex2 = nullptr;
    int m_Shape = 0;
    gsl_Point m_TextPosition;
};
