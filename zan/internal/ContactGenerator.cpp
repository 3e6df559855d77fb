#include "internal/ContactGenerator.h"

#include "internal/MeshContacts.h"
#include "internal/Regularization.h"
#include "zan/ContactMaterial.h"
#include "zan/OrientedFriction.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

namespace zan::Internal {

ContactGenerator::ContactGenerator(zanSDK::Simulation& simulation)
    : simulation_(simulation), contacts_(dJointGroupCreate(0)) {}

ContactGenerator::~ContactGenerator() {
    dJointGroupDestroy(contacts_);
}

void ContactGenerator::collide() {
    dSpaceCollide(simulation_.getSpace()->getOdeSpace(), this, &ContactGenerator::nearCallback);
}

void ContactGenerator::clear() {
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
int contactsFor(dGeomID a, dGeomID b) {
    return dGeomGetClass(a) == dBoxClass && dGeomGetClass(b) == dBoxClass ? 4 : ContactGenerator::MAX_CONTACTS;
}

} // namespace

void ContactGenerator::nearCallback(void* data, dGeomID a, dGeomID b) {
    static_cast<ContactGenerator*>(data)->touch(a, b);
}

bool ContactGenerator::mayTouch(dBodyID a, dBodyID b, const zanCollide::Geometry& ga,
                                const zanCollide::Geometry& gb) const {
    if (a == b) return false;
    bool movesA = a && !dBodyIsKinematic(a);
    bool movesB = b && !dBodyIsKinematic(b);
    if (!movesA && !movesB) return false;
    if (a && b && dAreConnectedExcluding(a, b, dJointTypeContact)) return false;
    return simulation_.getSpace()->canCollide(ga.getGroupSet(), gb.getGroupSet());
}

void ContactGenerator::touch(dGeomID a, dGeomID b) {
    dBodyID bodyA = dGeomGetBody(a);
    dBodyID bodyB = dGeomGetBody(b);
    const auto* ga = static_cast<const zanCollide::Geometry*>(dGeomGetData(a));
    const auto* gb = static_cast<const zanCollide::Geometry*>(dGeomGetData(b));
    if (!mayTouch(bodyA, bodyB, *ga, *gb)) return;
    int n = 0;
    try {
        // ODE's collider of two meshes is unfit for bodies that rest on one
        // another (MeshContacts.h).
        if (dGeomGetClass(a) == dTriMeshClass && dGeomGetClass(b) == dTriMeshClass)
            n = MeshContacts::collide(a, b, MAX_CONTACTS, &buffer_[0].geom, sizeof(dContact));
        else
            n = dCollide(a, b, contactsFor(a, b), &buffer_[0].geom, sizeof(dContact));
    } catch (const OdeError&) {
        // Logged where it was thrown; the pair makes no contact this step.
        SPDLOG_ERROR("Geometries {} and {} could not be collided and make no contact this step", describe(*ga),
                     describe(*gb));
        return;
    }
    if (n <= 0) return;
    const ContactMaterial* material =
        simulation_.getMaterialManager()->getEffectiveContactMaterial(ga->getMaterial(), gb->getMaterial());
    dSurfaceParameters surface = surfaceOf(*material, simulation_.getTimeStep());
    const auto* oriented = dynamic_cast<const OrientedFriction*>(material->getFrictionModel());
    Vec3 primary = oriented ? oriented->getWorldPrimaryDirection() : Vec3();
    dWorldID world = simulation_.getDynamicsSystem()->getWorld();
    for (int i = 0; i < n; ++i) {
        dContact& contact = buffer_[i];
        contact.surface = surface;
        if (oriented) {
            Vec3 normal = toVec3(contact.geom.normal);
            Vec3 inPlane = primary - normal * (primary * normal);
            if (inPlane.normalize() > 1e-9) {
                contact.surface.mode |= dContactFDir1;
                contact.fdir1[0] = inPlane[0];
                contact.fdir1[1] = inPlane[1];
                contact.fdir1[2] = inPlane[2];
            }
        }
        dJointID joint = dJointCreateContact(world, contacts_, &contact);
        // A ground that stands still is the world, so that what rests on it
        // is solved apart from all else that does.
        dJointAttach(joint, standsStill(bodyA) ? nullptr : bodyA, standsStill(bodyB) ? nullptr : bodyB);
    }
}

dSurfaceParameters ContactGenerator::surfaceOf(const ContactMaterial& material, Real h) {
    dSurfaceParameters s{};
    s.mode = dContactApprox1 | dContactSoftERP | dContactSoftCFM;
    s.mu = material.getFrictionCoefficient(ContactMaterial::PRIMARY_DIRECTION);
    s.mu2 = material.getFrictionCoefficient(ContactMaterial::SECONDARY_DIRECTION);
    if (s.mu2 != s.mu) s.mode |= dContactMu2;
    if (material.getRestitution() > 0) {
        s.mode |= dContactBounce;
        s.bounce = material.getRestitution();
        s.bounce_vel = 0.01;
    }
    Real modulus = material.getYoungsModulus();
    Real compliance = modulus > 0 ? 1 / modulus : 1e30;
    Regularization r = Regularization::of(compliance, material.getDamping(), h);
    s.soft_erp = r.erp;
    s.soft_cfm = r.cfm;
    return s;
}

} // namespace zan::Internal
