#pragma once
// The viewer's composite editors (editors of several kinds of display objects at once): the
// common base the feature adapters hold their editor by.
class gdy_CompositeEditor {
public:
    virtual ~gdy_CompositeEditor() = default;
};
