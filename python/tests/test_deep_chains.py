"""Chains that a script builds, far deeper than any model file nests, end
with a result or an error, at a cost that grows with the depth and no
faster: object trees written as JSON, freed and initialised; system trees
mapped, searched by the signal listeners and snapped; engine assembly trees
added to a simulation and taken out again, searched by name, exported, read
by the input listener and the shape cache, and freed.

Each case runs in a child process, on a thread whose stack is 1 MiB, an
eighth of the usual, so that a walk whose recursion grows with the depth
overflows it at this depth whatever its frames take. The child measures
the call at two depths four times apart: a walk that costs the depth times
itself grows sixteen times where one that costs the depth grows four times."""

import child_cases
from source_tree import ARM, BUNDLES

DEPTH = 100_000
# Four times for a cost that follows the depth, sixteen for one that follows
# its square.
GROWTH_BOUND = 10

SETUP = f"""
import gc, threading, time
from korvo import korvo_robotics, korvo_zan, zan
Any = korvo_zan.Any
korvo_zan.set_log_level("off")
ARM, BUNDLES, DEPTH, GROWTH_BOUND = {ARM!r}, {BUNDLES!r}, {DEPTH}, {GROWTH_BOUND}


def object_chain(n, make=korvo_zan.Object):
    root = at = make()
    for _ in range(n):
        below = make()
        at.setDynamic("next", Any(below))
        at = below
    return root, at


def system_chain(n):
    return object_chain(n, lambda: korvo_zan.create_object("Physics3D.System"))


# A suction cup holds its body in a typed member, the body the next cup in a
# dynamic one.
def typed_chain(n):
    root = at = korvo_robotics.EndEffectors_SuctionCup()
    for _ in range(n):
        body = korvo_zan.create_object("Physics3D.Bodies.RigidBody")
        at.setDynamic("body", Any(body))
        at = korvo_robotics.EndEffectors_SuctionCup()
        body.setDynamic("next", Any(at))
    return root, at


# Assembly a0 holds body b0 and assembly a1, and so on down; the deepest
# holds `bottom` instead of a body of its own when one is given.
def assembly_chain(n, bottom=None):
    held = None
    for i in reversed(range(n)):
        assembly = zan.Assembly(f"a{{i}}")
        assembly.add(bottom if bottom and held is None else zan.RigidBody(f"b{{i}}"))
        if held is not None:
            assembly.add(held)
        held = assembly
    return held


def depth_of(assembly):
    depth = 1
    while True:
        below = [a for a in assembly.getAssemblies() if a.getName() != "KorvoPowerLine"]
        if not below:
            return depth
        (assembly,) = below
        depth += 1


def crate():
    simulation = zan.Simulation()
    result = korvo_zan.load_korvo_file(simulation, ARM, BUNDLES)
    body = result.assembly().getRigidBody("Arm.crate")
    return body, str(body.getGeometries()[0].getShape().getUuid()), result


def mapped(root):
    mapper = korvo_zan.KorvoToZanMapper(zan.Simulation(), "chain")
    assembly = mapper.mapObject(root)
    return [str(error) for error in mapper.getErrorReporter().getErrors()], assembly


def on_small_stack(call):
    outcome = {{}}

    def run():
        try:
            outcome["value"] = call()
        except BaseException as error:
            outcome["error"] = error

    threading.stack_size(1 << 20)
    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def timed(build, call, n):
    held = [build(n)]
    gc.disable()
    start = time.process_time()
    value = on_small_stack(lambda: call(held))
    spent = time.process_time() - start
    gc.enable()
    return value, spent


# The call's value at the depth, and how many times its cost grew from half
# the depth to twice the depth, each the least of two runs. Below half the
# depth a chain fits the processor's caches; a call that does little more
# than touch each level once grows from the depth to four times it, where
# none fits. A call that stops early costs a millisecond or two at any depth,
# and on a shared machine a moment's stall is ten times that, so the smaller
# cost counts as at least 20 ms: a walk whose cost follows the square of the
# depth takes seconds there. A growth past the bound is measured again, up to
# three times in all: a stall seldom strikes every measurement of a call, where
# a walk that follows the square of the depth grows past the bound in each.
def grown(build, call, touches_only=False):
    value = timed(build, call, DEPTH)[0]
    small, large = (DEPTH, 4 * DEPTH) if touches_only else (DEPTH // 2, 2 * DEPTH)
    for _ in range(3):
        cost = [min(timed(build, call, n)[1] for _ in range(2)) for n in (small, large)]
        growth = round(cost[1] / max(cost[0], 0.02), 1)
        if growth < GROWTH_BOUND:
            break
    return value, growth


# Each call takes the list holding what its build made, so that it can let
# go of the last reference.
def let_go(held):
    held.clear()
    return "freed"


def json_text(held):
    root, n = held[0]
    return root.toJson() == '{{"next":' * n + '{{}}' + '}}' * n


def initialised(held):
    root, deepest = held[0]
    root.triggerOnInit()
    return deepest.isInitialized()


def map_refused(held):
    errors, assembly = mapped(held[0])
    return errors, len(assembly.getAssemblies())


def outputs_found(held):
    assembly = zan.Assembly()
    listener = korvo_zan.OutputSignalListener(assembly, held[0])
    del listener
    return True


def inputs_found(held):
    listener = korvo_zan.InputSignalListener(held[0])
    del listener
    return True


def added_and_removed(held):
    simulation = zan.Simulation()
    added = simulation.add(held[0])
    bodies = len(simulation.getRigidBodies())
    removed = simulation.remove(held[0])
    return added, bodies, removed, len(simulation.getRigidBodies()), len(simulation.getAssemblies())


def deepest_by_name(held):
    assembly, n = held[0]
    return assembly.getRigidBody(f"b{{n - 1}}").getName()


# The models of the text: the top assembly's own body, then the assembly.
def exported(held):
    exporter = korvo_zan.ZanToKorvoMapper(None, korvo_zan.ZanToKorvoTrimeshMode_INLINE)
    return [line for line in exporter.assemblyToKorvo(held[0]).splitlines() if " is " in line and line[0] != " "]


def with_crate(n):
    body, uuid, result = crate()
    return assembly_chain(n, body), uuid, result


def cached(held):
    assembly, uuid, _ = held[0]
    cache = korvo_zan.ZanCache()
    cache.cacheShapes(assembly)
    found = cache.readCollisionShape(uuid) is not None
    held.clear()
    del cache
    return found


def with_depth(build):
    return lambda n: (build(n), n)


def root_of(build):
    return lambda n: build(n)[0]
"""

# name: (what is built from the depth n, the call on the list holding it,
# the value expected at DEPTH)
CASES = {
    "JSON text of an object chain": ("with_depth(root_of(object_chain))", "json_text", "True"),
    "an object chain let go": ("root_of(object_chain)", "let_go", "'freed'"),
    "a chain of typed and dynamic members let go": ("root_of(typed_chain)", "let_go", "'freed'"),
    "a system chain initialised": ("system_chain", "initialised", "True"),
    "a system chain let go": ("root_of(system_chain)", "let_go", "'freed'"),
    "a system chain mapped": (
        "root_of(system_chain)", "map_refused",
        "(['chain:0:0 Failed to map this object: .next = systems nest deeper than 2048 levels here'], 1)"),
    "a system chain searched for outputs": ("root_of(system_chain)", "outputs_found", "True"),
    "an assembly chain added to a simulation and taken out": (
        "assembly_chain", "added_and_removed", f"(True, {DEPTH}, True, 0, 0)"),
    "an assembly chain searched by name": ("with_depth(assembly_chain)", "deepest_by_name", f"'b{DEPTH - 1}'"),
    "an assembly chain exported": (
        "assembly_chain", "exported", "['b0 is Physics3D.Bodies.RigidBody:', 'a0 is Physics3D.System:']"),
    "an assembly chain read by the input listener": ("assembly_chain", "inputs_found", "True"),
    "an assembly chain cached and let go with the cache": ("with_crate", "cached", "True"),
    "an assembly chain let go": ("assembly_chain", "let_go", "'freed'"),
}


# The calls that only touch each level of a chain of plain objects once.
TOUCHING_ONLY = {"an object chain let go", "a system chain let go"}


# The children's allocator keeps what is freed and takes every block from its
# heap: giving memory back to the system, which it does in bursts, would be
# counted against whichever call it fell in.
STEADY_ALLOCATOR = {"MALLOC_TRIM_THRESHOLD_": "4000000000", "MALLOC_MMAP_THRESHOLD_": "33554432"}


def test_deep_chains_end_with_a_result_or_an_error_at_a_cost_that_grows_with_the_depth(tmp_path, monkeypatch):
    for name, value in STEADY_ALLOCATOR.items():
        monkeypatch.setenv(name, value)
    outcomes = child_cases.run(SETUP, {
        name: f"grown({build}, {call}, touches_only={name in TOUCHING_ONLY})"
        for name, (build, call, _) in CASES.items()}, str(tmp_path))
    for name, (_, _, expected) in CASES.items():
        outcome = outcomes[name]
        assert "value" in outcome, (name, outcome)
        value, growth = eval(outcome["value"])
        assert repr(value) == expected, (name, value)
        assert growth < GROWTH_BOUND, (name, growth)


def test_systems_nested_as_deep_as_a_model_nests_are_mapped(tmp_path):
    outcomes = child_cases.run(SETUP, {
        "2048 levels": "(lambda errors, assembly: (errors, depth_of(assembly)))(*mapped(system_chain(2047)[0]))",
    }, str(tmp_path))
    assert outcomes["2048 levels"].get("value") == "([], 2048)", outcomes
