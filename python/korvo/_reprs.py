"""The reprs of the objects a script looks at most: each names the object
and its main values. Numbers are written with six significant digits."""


def _vector(values):
    return "(" + ", ".join(f"{v:.6g}" for v in values) + ")"


def _count(number, singular, plural=None):
    return f"{number} {singular if number == 1 else plural or singular + 's'}"


def simulation(self):
    return (f"<Simulation at t = {self.getTimeStamp():.6g} s, step {self.getTimeStep():.6g} s: "
            f"{_count(len(self.getRigidBodies()), 'body', 'bodies')}, "
            f"{_count(len(self.getConstraints()), 'constraint')}, "
            f"{_count(len(self.getEventListeners()), 'listener')}>")


_MOTION = {1: "STATIC", 2: "KINEMATICS", 3: "DYNAMICS"}


def rigid_body(self):
    motion = _MOTION.get(self.getMotionControl(), str(self.getMotionControl()))
    return (f"<RigidBody {self.getName()!r} {motion} at {_vector(self.getPosition())} m, "
            f"velocity {_vector(self.getVelocity())} m/s>")


def model_type(obj):
    """A runtime object's model type as model text writes it
    ("Robotics.Joints.HingeJoint")."""
    native = obj.getTypeList()[-1]
    return native.removeprefix("Korvo::").replace("::", ".")


def model_object(self):
    return f"<{type(self).__name__} {self.getName()!r} of type {model_type(self)}>"


def result(self):
    assembly = self.assembly()
    model = self.korvo_object()
    bodies = len(assembly.getRigidBodies()) if assembly else 0
    constraints = len(assembly.getConstraints()) if assembly else 0
    return (f"<Result of {model.getName() if model else ''!r}: "
            f"{_count(bodies, 'body', 'bodies')}, {_count(constraints, 'constraint')}, "
            f"{_count(len(self.errors()), 'error')}>")


def error(self):
    return f"<Error {self.getErrorCode()}: {self}>"


# The reprs by (module, class).
REPRS = {
    ("zan", "Simulation"): simulation,
    ("zan", "RigidBody"): rigid_body,
    ("korvo_object", "Object"): model_object,
    ("korvo_zan", "Result"): result,
    ("korvo_zan", "Error"): error,
}
