#pragma once
// Compares two sketches by what they store: both are written (into memory, nothing is saved)
// and their records compared value by value, following every reference, with persistent ids
// left aside. What a sketch read back must match of the sketch that was written.
#include <string>

class skc_Sketch;

// True when every stored value agrees; otherwise false with the first difference described
// in `difference` (when given), as a path of attribute names.
bool skc_SameStoredValues(const skc_Sketch& a, const skc_Sketch& b, std::string* difference = nullptr);
