#pragma once
// A display object of a composite editor: what one page (a displayed part instance) shows. The
// editor owns it; it draws into a renderer and answers picks drawn into a selector by adding
// composite hits to a set.
class gdr_Renderer;
class gdr_ASelector;
class gdy_CompositeEditor;
class gdy_CompositeHitSet;
class sesC_PickGC;

class gdy_PDO {
public:
    gdy_PDO(gdy_CompositeEditor* editor, int page) : m_Editor(editor), m_Page(page) {}
    virtual ~gdy_PDO();
    gdy_PDO(const gdy_PDO&) = delete;
    gdy_PDO& operator=(const gdy_PDO&) = delete;

    gdy_CompositeEditor* GetEditor() const { return m_Editor; }
    int GetPage() const { return m_Page; }
    // The pick context the object's picks are made with: its editor's; null without an editor.
    const sesC_PickGC* PickGC() const;
    virtual void Draw(gdr_Renderer& renderer) { (void)renderer; }
    virtual void Pick(gdr_ASelector& selector, gdy_CompositeHitSet& hits) {
        (void)selector;
        (void)hits;
    }

private:
    gdy_CompositeEditor* m_Editor;
    int m_Page;
};
