#pragma once
// skc_SketchStack: a growable array of sketch pointers used as a stack (the top is the last
// entry). It does not own the sketches; the undo store deletes what leaves it. The array comes
// from the application allocator and grows by a factor before it is full, so that the last
// allocated entry is never filled before a growth.
class skc_Sketch;

class skc_SketchStack {
public:
    static constexpr int kInitialCapacity = 16;
    static constexpr double kGrowthFactor = 2.0;

    skc_SketchStack() { Init(); }
    ~skc_SketchStack() { Free(); }
    skc_SketchStack(const skc_SketchStack&) = delete;
    skc_SketchStack& operator=(const skc_SketchStack&) = delete;

    // An empty array of the initial capacity (any array held is freed first).
    void Init();
    // False, with nothing stored, when the array has to grow and cannot.
    bool Push(skc_Sketch* sketch);
    // The top entry, removed; null (and nothing changes) on an empty stack.
    skc_Sketch* Pop();
    // Removes entry `index` (0 is the bottom), handing its pointer to `out` when given; the
    // entries above it move down. False for an index outside the stack.
    bool RemoveAt(int index, skc_Sketch** out);
    // The address of entry `index`; an index equal to the count first pushes a null entry (null
    // when that push fails or the index is outside the stack).
    skc_Sketch** At(int index);
    skc_Sketch* Top() const { return m_Count > 0 ? m_Entries[m_Count - 1] : nullptr; }
    // Count 0; the array stays.
    void Clear() { m_Count = 0; }
    // Frees the array; count and capacity 0 (a later Push grows from nothing).
    void Free();

    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    bool IsEmpty() const { return m_Count == 0; }
    skc_Sketch* Get(int index) const { return index >= 0 && index < m_Count ? m_Entries[index] : nullptr; }

private:
    bool Grow();

    int m_Count = 0;
    int m_Capacity = 0;
    skc_Sketch** m_Entries = nullptr;
};
