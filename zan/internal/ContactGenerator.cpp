#include "internal/ContactGenerator.h"

#include "internal/ContactFriction.h"
#include "internal/MeshContacts.h"
#include "internal/Regularization.h"
#include "zan/ContactMaterial.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

namespace zan::Internal {

ContactGenerator::ContactGenerator(zanSDK::Simulation& simulation)
    : simulation_(simulation), contacts_(dJointGroupCreate(0)), adhesion_(simulation) {}

ContactGenerator::~ContactGenerator() {
    dJointGroupDestroy(contacts_);
}

void ContactGenerator::collide() {
    surfaces_.clear();
    dSpaceID space = simulation_.getSpace()->getOdeSpace();
    if (mayCollide(space)) dSpaceCollide(space, this, &ContactGenerator::nearCallback);
    restDepths_.endStep();
    adhesion_.apply();
}

void ContactGenerator::clear() {
    joints_.clear();
    dJointGroupEmpty(contacts_);
}

namespace {

// A geometry by its name, else by the body that carries it.
std::string describe(const zanCollide::Geometry& geometry) {
    if (!geometry.getName().str().empty()) return geometry.getName().str();
    const RigidBody* body = geometry.getRigidBody();
    return body ? "of " + body->getName().str() : std::string("without name");
}

// Two boxes touch face on face at the corners of the faces' overlap, up to
// eight points, many of them repeated or on an edge between two others;
// ODE's box collider keeps the four that span the overlap best when asked
// for four, which hold a box as well without the repeated rows that make
// ODE's direct solver give up.
int contactsFor(int classA, int classB) {
    return classA == dBoxClass && classB == dBoxClass ? 4 : ContactGenerator::MAX_CONTACTS;
}

// The contact as the second geometry sees it.
void turn(dContactGeom& contact) {
    for (int k = 0; k < 3; ++k) contact.normal[k] = -contact.normal[k];
    std::swap(contact.g1, contact.g2);
    std::swap(contact.side1, contact.side2);
}

} // namespace

// Two geometries that collide, one of them on a body that moves: else no
// pair can touch (a robot whose geometries do not collide), and the space's
// sort of the bounding boxes would find nothing.
bool ContactGenerator::mayCollide(dSpaceID space) {
    int collides = 0;
    bool moves = false;
    for (int i = 0, n = dSpaceGetNumGeoms(space); i < n; ++i) {
        dGeomID geom = dSpaceGetGeom(space, i);
        if (!dGeomGetCollideBits(geom)) continue;
        dBodyID body = dGeomGetBody(geom);
        moves = moves || (body && !dBodyIsKinematic(body));
        if (++collides >= 2 && moves) return true;
    }
    return false;
}

void ContactGenerator::nearCallback(void* data, dGeomID a, dGeomID b) {
    static_cast<ContactGenerator*>(data)->touch(a, b);
}

bool ContactGenerator::mayTouch(dBodyID a, dBodyID b, bool movesA, bool movesB, const zanCollide::Geometry& ga,
                                const zanCollide::Geometry& gb) const {
    if (a == b || (!movesA && !movesB)) return false;
    if (a && b && dAreConnectedExcluding(a, b, dJointTypeContact)) return false;
    return simulation_.getSpace()->canCollide(ga.getGroupSet(), gb.getGroupSet());
}

void ContactGenerator::touch(dGeomID a, dGeomID b) {
    dBodyID bodyA = dGeomGetBody(a);
    dBodyID bodyB = dGeomGetBody(b);
    const auto* ga = static_cast<const zanCollide::Geometry*>(dGeomGetData(a));
    const auto* gb = static_cast<const zanCollide::Geometry*>(dGeomGetData(b));
    const bool movesA = bodyA && !dBodyIsKinematic(bodyA);
    const bool movesB = bodyB && !dBodyIsKinematic(bodyB);
    if (!mayTouch(bodyA, bodyB, movesA, movesB, *ga, *gb)) return;
    restDepths_.near(a, b);
    int n = 0;
    try {
        // ODE's collider of two meshes is unfit for bodies that rest on one
        // another (MeshContacts.h).
        const int classA = dGeomGetClass(a);
        const int classB = dGeomGetClass(b);
        if (classA == dTriMeshClass && classB == dTriMeshClass)
            n = MeshContacts::collide(a, b, MAX_CONTACTS, &buffer_[0].geom, sizeof(dContact));
        else
            n = dCollide(a, b, contactsFor(classA, classB), &buffer_[0].geom, sizeof(dContact));
    } catch (const OdeError&) {
        // Logged where it was thrown; the pair makes no contact this step.
        SPDLOG_ERROR("Geometries {} and {} could not be collided and make no contact this step", describe(*ga),
                     describe(*gb));
        return;
    }
    if (n <= 0) return;
    const Real h = simulation_.getIntegrationStep();
    Real deepest = 0;
    for (int i = 0; i < n; ++i) deepest = std::max(deepest, Real(buffer_[i].geom.depth));
    deepest = restDepths_.apply(a, b, buffer_, n, deepest, bodyA, bodyB, h);
    penetrations_.look(a, b, *ga, *gb, deepest);
    const ContactSurfaces::Surface& surface = surfaces_.between(*simulation_.getMaterialManager(), ga->getMaterial(),
                                                                gb->getMaterial(), h);
    const bool adheres = surface.material->getAdhesion() > 0;
    // A ground that stands still is the world, so that what rests on it is
    // solved apart from all else that does. ODE takes the world second, and
    // turns a contact given the other way round: the normal, but not the
    // friction rows' targets. Such a contact is seen from the other body.
    dBodyID first = !movesA && standsStill(bodyA) ? nullptr : bodyA;
    dBodyID second = !movesB && standsStill(bodyB) ? nullptr : bodyB;
    const bool turned = !first;
    if (turned) std::swap(first, second);
    dWorldID world = simulation_.getDynamicsSystem()->getWorld();
    for (int i = 0; i < n; ++i) {
        dContact& contact = buffer_[i];
        contact.surface = surface.parameters;
        if (adheres) adhesion_.touch(*ga, *gb, bodyA, bodyB, contact.geom);
        if (turned) turn(contact.geom);
        surface.friction.apply(contact, first, second);
        dJointID joint = dJointCreateContact(world, contacts_, &contact);
        dJointAttach(joint, first, second);
        joints_.add(joint, first, second);
    }
}

dSurfaceParameters ContactGenerator::surfaceOf(const ContactMaterial& material, Real h) {
    return surfaceOf(material, material.getYoungsModulus(), h);
}

dSurfaceParameters ContactGenerator::surfaceOf(const ContactMaterial& material, Real youngsModulus, Real h) {
    dSurfaceParameters s{};
    s.mode = dContactApprox1 | dContactSoftERP | dContactSoftCFM;
    s.mu = material.getFrictionCoefficient(ContactMaterial::PRIMARY_DIRECTION);
    s.mu2 = material.getFrictionCoefficient(ContactMaterial::SECONDARY_DIRECTION);
    if (s.mu2 != s.mu) s.mode |= dContactMu2;
    if (material.getRestitution() > 0) {
        s.mode |= dContactBounce;
        s.bounce = material.getRestitution();
        s.bounce_vel = ContactFriction::IMPACT_SPEED;
    }
    Real compliance = youngsModulus > 0 ? 1 / youngsModulus : 1e30;
    Regularization r = Regularization::of(compliance, material.getDamping(), h);
    s.soft_erp = r.erp;
    s.soft_cfm = r.cfm;
    return s;
}

} // namespace zan::Internal
