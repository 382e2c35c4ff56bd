#pragma once
// The angle quality by which the QMorph smoother and its clean-up accept, compare and undo
// changes: the smallest and largest corner angle of one element, of the elements around a node
// or of a prospective quad. A lone triangle is measured against a quad's right angle, so that a
// good triangle rates like a square quad.
class tri_QMorphMesher;

class tri_QMorphQuality {
public:
    // A fresh record: min = the largest double, max = minus the largest double.
    explicit tri_QMorphQuality(const tri_QMorphMesher* mesher = nullptr);
    tri_QMorphQuality(double minAngle, double maxAngle, const tri_QMorphMesher* mesher = nullptr);

    double Min() const { return m_Min; }
    double Max() const { return m_Max; }
    void Reset();

    // The quad made of elem and its partner (false, record untouched, when elem is no quad half).
    bool SetFromQuad(int elem);
    // The lone triangle elem, measured against a right angle.
    bool SetFromTriangle(int elem);
    // SetFromQuad for a quad half, SetFromTriangle otherwise.
    bool SetFromElement(int elem);
    // Every element around the node, each quad once; false for a missing node or a broken fan.
    bool SetFromNode(int node);
    // The four nodes taken in order as a quad (sides must be element sides in their order).
    bool SetFromConnectedNodes(const int nodes[4]);

    // min of the mins, max of the maxes.
    void Combine(const tri_QMorphQuality& other);
    bool Acceptable() const;
    bool NeedsWork() const;
    // Whether other is worse than this record.
    bool BetterThan(const tri_QMorphQuality& other) const;

    static constexpr double kRightAngle = 1.5708;
    static constexpr double kFixedCornerLimit = 2.5133;

private:
    // Adds the fixed-corner penalty and folds one corner angle into min and max.
    void AddCorner(double angle, int node, int before, int after);

    double m_Min;
    double m_Max;
    const tri_QMorphMesher* m_Mesher;
};
