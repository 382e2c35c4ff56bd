#pragma once
// The viewer's hit list: the hits a display object reports for a pick, owned by the list, in
// the order added, each marked selected or not. SelectAll marks every hit there and every hit
// added until the list is cleared; HighlightHits asks the viewer to highlight the selection.
#include <memory>
#include <vector>

// The kind of a viewer hit (0: a plain hit of a display object).
using gru_HitType = int;

class gru_HitList {
public:
    // One hit: its depth along the line of sight; display objects derive their own hits from it.
    class Hit {
    public:
        explicit Hit(float depth = 0.0f) : m_Depth(depth) {}
        virtual ~Hit();
        float Depth() const { return m_Depth; }
        // A copy of the hit's own type (the caller owns it).
        virtual Hit* Copy() const { return new Hit(*this); }
        // Whether two hits name the same thing: never, for the base.
        virtual bool IsEqual(const Hit& other) const {
            (void)other;
            return false;
        }
        virtual gru_HitType GetType() const { return 0; }

    protected:
        Hit(const Hit&) = default;

    private:
        float m_Depth;
    };

    gru_HitList() = default;
    gru_HitList(const gru_HitList&) = delete;
    gru_HitList& operator=(const gru_HitList&) = delete;

    // Takes the hit over (null is ignored).
    void Add(Hit* hit);
    // Removes and deletes the hit (a hit the list does not hold is left alone); false then.
    bool Remove(Hit* hit);
    void Clear();
    void SelectAll();
    int GetNumHits() const { return static_cast<int>(m_Hits.size()); }
    int GetNumSelected() const;
    // The hit at i, null outside.
    Hit* GetHit(int i) const;
    bool IsSelected(int i) const;
    void HighlightHits(bool on) { m_Highlight = on; }
    bool IsHighlighted() const { return m_Highlight; }

private:
    std::vector<std::unique_ptr<Hit>> m_Hits;
    std::vector<bool> m_Selected;
    bool m_SelectAll = false;
    bool m_Highlight = false;
};
