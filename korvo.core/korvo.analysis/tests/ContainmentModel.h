#pragma once
// Models for the tests of the edges between valued paths and of their order.

namespace Korvo::Testing {

// Assigned paths that nest three deep below one another (p, p.c, p.c.z and
// p.x below p) and read other members (p reads k, p.c reads m).
inline constexpr const char* kNestedContainment =
    "C:\n"
    "    z is Real\n"
    "B:\n"
    "    x is Real\n"
    "    c is C\n"
    "M:\n"
    "    p.c.z: 3\n"
    "    p.x: 2\n"
    "    p.c: m\n"
    "    p is B: k\n"
    "    k is B:\n"
    "        x: 1\n"
    "        c.z: 1\n"
    "    m is C:\n"
    "        z: 1\n";

// A model whose members read an object, a member of it and a path below
// both, one of them twice.
inline constexpr const char* kObjectAndMemberReads =
    "C:\n"
    "    z is Real: 1\n"
    "B:\n"
    "    x is Real: 1\n"
    "    c is C\n"
    "M:\n"
    "    b.c.z: 5\n"
    "    b is B\n"
    "    w is Real: b.x\n"
    "    r is B[]: [b]\n"
    "    q is C: b.c\n"
    "    q.z: w\n"
    "    s is B[]: [b, b]\n";

}  // namespace Korvo::Testing
