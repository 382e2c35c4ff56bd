/*
 * Holds the display settings of a sketch with plain member copies, and picks a grid size to fit
 * the sheet when asked for a negative one. The persistent id is left out of both the copy and the
 * assignment, so a new option has to be added to both lists by hand.
 */
#include "skc/impl/skc_DisplayOptions.h"

skc_DisplayOptions::skc_DisplayOptions() : _backgroundImage(nullptr, 4, false) {}

skc_DisplayOptions::skc_DisplayOptions(const skc_DisplayOptions& other)
    : mem_AllocationOperators(other),
      _showGrid(other._showGrid),
      _showMinorGrid(other._showMinorGrid),
      _gridSize(other._gridSize),
      _sheetSize(other._sheetSize),
      _sheetAuto(other._sheetAuto),
      _gridAuto(other._gridAuto),
      _gridFrequency(other._gridFrequency),
      _minNumMinorGridLines(other._minNumMinorGridLines),
      _maxNumMinorGridLines(other._maxNumMinorGridLines),
      _dimensionTextHeight(other._dimensionTextHeight),
      _dimensionPrecision(other._dimensionPrecision),
      _backgroundImage(other._backgroundImage) {}

skc_DisplayOptions& skc_DisplayOptions::operator=(const skc_DisplayOptions& other) {
    if (this == &other) return *this;
    _showGrid = other._showGrid;
    _showMinorGrid = other._showMinorGrid;
    _gridSize = other._gridSize;
    _sheetSize = other._sheetSize;
    _sheetAuto = other._sheetAuto;
    _gridAuto = other._gridAuto;
    _gridFrequency = other._gridFrequency;
    _minNumMinorGridLines = other._minNumMinorGridLines;
    _maxNumMinorGridLines = other._maxNumMinorGridLines;
    _dimensionTextHeight = other._dimensionTextHeight;
    _dimensionPrecision = other._dimensionPrecision;
    _backgroundImage = other._backgroundImage;
    return *this;
}

skc_DisplayOptions::~skc_DisplayOptions() = default;

void skc_DisplayOptions::SetGridSize(double size) {
    _gridSize = size;
    // Zero is stored as given; only a negative size goes on to the automatic choice.
    if (!(size < 0.0)) return;
    double candidate = 0.00001;
    int step = 1;
    while (_sheetSize / candidate > 60.0) {
        // The factors 2, 2.5, 2 repeat, which gives the 1, 2, 5 series. For a sheet of 200, a grid
        // of 2 would need 100 steps and 5 needs 40, so 5 is taken.
        candidate *= (step == 2) ? 2.5 : 2.0;
        step = step == 3 ? 1 : step + 1;
    }
    _gridSize = candidate;
}
