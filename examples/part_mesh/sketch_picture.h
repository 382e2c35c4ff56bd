#pragma once
// The sketch of a face drawn as the sketcher's viewport shows it: a sketch editor's display
// object loads the sketch and drafts it (grid, vertices, curves, dimension texts, constraint
// symbols) into the recording renderer, looking along the sketch's normal; the recording is
// written as an SVG picture. The picture's copy of the sketch gets reference dimensions and one
// fixed curve so that dimension texts and a constraint symbol show; the sketch itself is not changed.

#include <string>

class skc_Sketch;

struct SketchPictureFacts {
    std::string path;  // empty: no picture was asked for
    bool written = false;
    int lines = 0, strips = 0, markers = 0, texts = 0;  // recorded primitives by kind
    std::string Summary() const;
};

SketchPictureFacts DrawSketchPicture(skc_Sketch& sketch, const std::string& path);
