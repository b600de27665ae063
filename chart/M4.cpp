#include "chart/M4.h"

double ColumnScale::Floor(double x) {
    return std::floor(x);
}
