/*
 * Rounds ColumnScale's fractional columns down to whole ones.
 */
#include "chart/M4.h"

// Left of the plot, -0.5 becomes -1, not column 0.
double ColumnScale::floorOf(double x) {
    return std::floor(x);
}
