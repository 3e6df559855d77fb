"""Korvo from Python.

korvo.zan is the engine layer (simulations, assemblies, bodies, joints, step
listeners, the viewer application); korvo.korvo_zan loads Korvo models into
a simulation and moves signals between a script and the running model;
korvo.korvo_object is the runtime object model (Object, Any) that every
result is made of; korvo.korvo_robotics and the other bundle modules hold
the classes of one standard bundle each.
"""
