#pragma once
// as2_FaceMATable: the automatic subdivider's table of working faces, one row per face (found by
// identity), with the face's medial axis (owned), a settled mark, the face's class from the
// medial-axis classification (9: not classified) and its coedge count when the row was filled.
// Rows are never removed; the arrays double when full.

class gml_FaceGI;
class max_MedialAxis;

class as2_FaceMATable {
public:
    explicit as2_FaceMATable(int capacity);
    ~as2_FaceMATable();
    as2_FaceMATable(const as2_FaceMATable&) = delete;
    as2_FaceMATable& operator=(const as2_FaceMATable&) = delete;

    int Size() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    // Index of the face's row, -1 when none.
    int Find(const gml_FaceGI* face) const;
    // Appends a row (the table takes the medial axis); returns the face's coedge count.
    int Add(const gml_FaceGI* face, max_MedialAxis* medialAxis, bool settled, int faceClass);
    // Replaces the face's row (deleting its old medial axis), or adds one.
    void Set(const gml_FaceGI* face, max_MedialAxis* medialAxis, bool settled, int faceClass);
    // Drops the face's medial axis: class 9, not settled, coedge count 0; the face keeps its row.
    void RemoveMedialAxis(const gml_FaceGI* face);
    // Drops every medial axis and empties every slot's face; the count and settled marks stay.
    void ClearMedialAxes();

    // Accessors of row `index`; an index outside 0 .. Size() - 1 throws mut_MesException.
    const gml_FaceGI* GetFace(int index) const;
    max_MedialAxis* GetMedialAxisAt(int index) const;
    int GetClass(int index) const;
    bool IsSettled(int index) const;
    int GetCoedgeCount(int index) const;
    void SetFace(int index, const gml_FaceGI* face);
    void SetSettled(int index, bool settled);
    void SetClass(int index, int faceClass);

    void SetUpdateAfterSplit(bool update) { m_UpdateAfterSplit = update; }
    bool UpdateAfterSplitSet() const { return m_UpdateAfterSplit; }
    // With the update flag set, updates every row's medial axis after a split.
    void UpdateMedialAxesAfterSplit();

private:
    void Grow();
    void CheckIndex(int index, const char* reason) const;

    int m_Count = 0;
    int m_Capacity = 0;
    const gml_FaceGI** m_Faces = nullptr;
    max_MedialAxis** m_MedialAxes = nullptr;
    bool* m_Settled = nullptr;
    int* m_Classes = nullptr;
    int* m_CoedgeCounts = nullptr;
    bool m_UpdateAfterSplit = false;
};
