// A line between two points, which it shares with its caller.

#include "bundles/Math/Math.h"

namespace Korvo::Math {

std::shared_ptr<Line> Line::fromPoints(std::shared_ptr<Vec3> start, std::shared_ptr<Vec3> end) {
    auto line = std::make_shared<Line>();
    line->start_ = std::move(start);
    line->end_ = std::move(end);
    return line;
}

}  // namespace Korvo::Math
