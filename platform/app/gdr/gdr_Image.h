#pragma once
// A picture the renderer can draw under a scene (the sketch's background): its pixel size and
// whether it holds a picture at all. An image made without a source holds none; the renderer
// draws nothing for it.
#include <string>

class gdr_Image {
public:
    gdr_Image() = default;
    // `source` names the picture file (null: none); `channels` and `keepAspect` are kept for the
    // renderer that loads it.
    gdr_Image(const char* source, int channels, bool keepAspect);

    bool IsEmpty() const { return m_Source.empty(); }
    const std::string& Source() const { return m_Source; }
    int Channels() const { return m_Channels; }
    bool KeepAspect() const { return m_KeepAspect; }

private:
    std::string m_Source;
    int m_Channels = 4;
    bool m_KeepAspect = false;
};
