// Scalar and list functions for models. Lists are read, never changed.

#include <algorithm>
#include <cmath>

#include "bundles/Math/Math.h"

namespace Korvo::Math {

namespace {

const double kTolerance = std::ldexp(1.0, -26);

// Clamps to [-1, 1] and lets a NaN through.
double clampUnit(double x) {
    if (x < -1.0) {
        return -1.0;
    }
    return x > 1.0 ? 1.0 : x;
}

}  // namespace

double Functions::sin(double angle) { return std::sin(angle); }
double Functions::cos(double angle) { return std::cos(angle); }
double Functions::tan(double angle) { return std::tan(angle); }
double Functions::arcsin(double x) { return std::asin(clampUnit(x)); }
double Functions::arccos(double x) { return std::acos(clampUnit(x)); }
double Functions::arctan(double x) { return std::atan(x); }
double Functions::arctan2(double a, double b) { return std::atan2(a, b); }
double Functions::sqrt(double x) { return std::sqrt(x); }
double Functions::pow(double base, double exponent) { return std::pow(base, exponent); }

bool Functions::equals_approx(double a, double b) { return std::abs(a - b) < kTolerance; }

double Functions::sum(std::vector<double> values) {
    double total = 0.0;
    for (double value : values) {
        total = total + value;
    }
    return total;
}

double Functions::mean(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    return sum(values) / static_cast<double>(values.size());
}

double Functions::min(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    double result = values.front();
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] < result) {
            result = values[i];
        }
    }
    return result;
}

double Functions::max(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    double result = values.front();
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] > result) {
            result = values[i];
        }
    }
    return result;
}

// An element of about zero makes the whole mean zero; an empty list is NaN.
double Functions::harmonicMean(std::vector<double> values) {
    double reciprocals = 0.0;
    for (double value : values) {
        if (equals_approx(value, 0.0)) {
            return 0.0;
        }
        reciprocals = 1.0 / value + reciprocals;
    }
    return static_cast<double>(values.size()) / reciprocals;
}

// The middle of the sorted values (NaNs sort last), or the mean of the two
// middle ones.
double Functions::median(std::vector<double> values) {
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    size_t n = values.size();
    if (n == 0) {
        return 0.0;
    }
    if (n % 2 == 1) {
        return values[n / 2];
    }
    return mean({values[n / 2 - 1], values[n / 2]});
}

}  // namespace Korvo::Math
