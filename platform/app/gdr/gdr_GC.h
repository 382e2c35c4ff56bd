#pragma once
// A graphic context: drawing state a display object keeps for one pass and flushes into the
// renderer before drawing (Flush sets every setting it holds, so what was set before does not
// leak into the pass).
class gdr_Renderer;

class gdr_GC {
public:
    virtual ~gdr_GC() = default;
    virtual void Flush(gdr_Renderer& renderer) const = 0;
};
