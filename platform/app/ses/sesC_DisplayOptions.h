#pragma once
// The session's display options as the display objects read them: the instance-colour switch,
// the rebuild switch (display lists are dropped when it is on), whether display lists are used,
// and the highlight colour of each of the seven highlight levels (0 to 6; defaults red, yellow,
// cyan, magenta, green, orange, white; a level outside answers level 0's colour).
#include "app/g3d/g3d_Color.h"

class sesC_DisplayOptions {
public:
    sesC_DisplayOptions();

    bool GetInstanceColors() const { return m_InstanceColors; }
    void SetInstanceColors(bool on) { m_InstanceColors = on; }
    bool GetRebuild() const { return m_Rebuild; }
    void SetRebuild(bool on) { m_Rebuild = on; }
    bool GetUseDisplayLists() const { return m_DisplayLists; }
    void SetUseDisplayLists(bool on) { m_DisplayLists = on; }
    const g3d_Color& GetHighlightColor(int level) const;
    void SetHighlightColor(int level, const g3d_Color& color);
    static constexpr int kLevels = 7;

private:
    bool m_InstanceColors = false;
    bool m_Rebuild = false;
    bool m_DisplayLists = true;
    g3d_Color m_Highlight[kLevels];
};
