"""Korvo from Python.

korvo.zan is the engine layer (simulations, assemblies, bodies, joints, step
listeners, the viewer application); korvo.korvo_zan loads Korvo models into
a simulation and moves signals between a script and the running model.
"""
