#pragma once
// Adhesion between two geometries whose contact material has an adhesive
// force: the force pulls them together, shared among the pair's contact
// points along their normals, while they touch and, once parted, until
// they are farther apart than the adhesive overlap. The force is an ODE
// body force at each point; the contacts' own rows keep the bodies apart,
// so a body pulled away by less than the force stays, and one pulled by
// more comes away less the force over the overlap.

#include "internal/Ode.h"
#include "zan/Vec3.h"
#include "zan/observer_ptr.h"

#include <map>
#include <utility>
#include <vector>

namespace zanCollide {
class Geometry;
}
namespace zanSDK {
class Simulation;
}

namespace zan::Internal {

class ContactAdhesion {
public:
    explicit ContactAdhesion(zanSDK::Simulation& simulation);
    ~ContactAdhesion();
    ContactAdhesion(const ContactAdhesion&) = delete;
    ContactAdhesion& operator=(const ContactAdhesion&) = delete;

    // A contact point of this step between two geometries whose contact
    // material adheres, with the bodies ODE attaches its contact to.
    void touch(const zanCollide::Geometry& first, const zanCollide::Geometry& second, dBodyID body1, dBodyID body2,
               const dContactGeom& contact);
    // Adds this step's forces: of the pairs that touched, and of the pairs
    // parted by no more than their overlap; forgets the others.
    void apply();

private:
    // A contact point held in the axes of either body (the world's for a
    // static geometry), so that their parting can be followed.
    struct Point {
        Vec3 onFirst;
        Vec3 onSecond;
        Vec3 normal;  // in the second body's axes
        Real depth;
    };
    struct Pair {
        observer_ptr<const zanCollide::Geometry> first;
        observer_ptr<const zanCollide::Geometry> second;
        dBodyID body1;
        dBodyID body2;
        bool touched;
        std::vector<Point> points;
    };
    using Key = std::pair<const zanCollide::Geometry*, const zanCollide::Geometry*>;

    bool stillAdheres(const Pair& pair, Real& force, Real& overlap) const;
    static void pull(const Pair& pair, const std::vector<const Point*>& points, Real force);

    zanSDK::Simulation& simulation_;
    std::vector<Pair> pairs_;
    std::map<Key, std::size_t> index_;
};

} // namespace zan::Internal
