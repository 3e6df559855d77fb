#pragma once
// Test helper: model text lines, at the indentation of a track system's
// members, for the track's wheels: a sprocket of radius 0.35 at x = 1.5, an
// idler at x = -1.5 whose centre axis is turned to -y, and two rollers at
// x = 0.5 and -0.5, all four road wheels in that order.

namespace KorvoBundleTest {

inline const char* const kTrackWheels =
    "        sprocket is Vehicles.Tracks.RigidCylindricalSprocket:\n"
    "            radius: 0.35\n"
    "            local_transform.position.x: 1.5\n"
    "        idler is Vehicles.Tracks.RigidCylindricalIdler:\n"
    "            local_transform.position.x: -1.5\n"
    "            local_center_axis: Math.Vec3.fromXYZ(0, -1, 0)\n"
    "        front_roller is Vehicles.Tracks.RigidCylindricalRoller:\n"
    "            local_transform.position.x: 0.5\n"
    "        rear_roller is Vehicles.Tracks.RigidCylindricalRoller:\n"
    "            local_transform.position.x: -0.5\n"
    "        road_wheels: [track.sprocket, track.idler, track.front_roller, track.rear_roller]\n";

}  // namespace KorvoBundleTest
