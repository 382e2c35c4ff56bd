#pragma once
// The owning array of a strategy's split candidates. A candidate whose Delaunay edge borders a
// triangle that borders a held candidate's edge is refused, so two held candidates never cross
// or border the same triangle. Arrays are small: every search is a linear scan; the storage
// doubles when full.

class as2_SplitDataForm;
class dtr_DelEdge;

class as2_SplitDataArray {
public:
    // Storage for `capacity` records when it is positive, none otherwise.
    explicit as2_SplitDataArray(int capacity);
    as2_SplitDataArray(const as2_SplitDataArray& other);
    as2_SplitDataArray& operator=(const as2_SplitDataArray& other);
    ~as2_SplitDataArray();

    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    // Valid for indices 0 .. Count() - 1.
    as2_SplitDataForm** GetItems() const { return m_Items; }

    // Adds the record at the end and takes it over, unless it is refused (it has a Delaunay edge
    // that TouchesHeldEdge); a refused record stays the caller's. Returns whether it was added.
    bool Append(as2_SplitDataForm* record);
    // An adjacent triangle of the edge is an adjacent triangle of a held record's edge.
    bool TouchesHeldEdge(const dtr_DelEdge* edge) const;
    // A held record is equal to the given one.
    bool Contains(const as2_SplitDataForm& record) const;
    // Grows the storage to `length`; a length below 1 or not above the capacity changes nothing
    // (a debug note at debug flag 805 level 2 or more).
    void SetLength(int length);
    // Ascending cost; records of equal cost keep their order.
    void Sort();

    bool operator==(const as2_SplitDataArray& other) const;
    bool operator!=(const as2_SplitDataArray& other) const { return !(*this == other); }

private:
    void Clear();
    void CopyFrom(const as2_SplitDataArray& other);

    as2_SplitDataForm** m_Items = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
};
