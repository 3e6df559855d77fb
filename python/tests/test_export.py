"""Scene export, identifiers and the shape cache from Python."""

import pytest

from conftest import BUNDLES, resident_kib
from korvo import korvo_zan, zan

UUID = "00000000-0000-4000-8000-00000000000a"
OTHER = "00000000-0000-4000-8000-00000000000b"


def test_assembly_to_korvo_writes_model_text_that_loads_again(arm):
    mapper = korvo_zan.ZanToKorvoMapper(arm.simulation, korvo_zan.ZanToKorvoTrimeshMode_INLINE)
    text = mapper.assemblyToKorvo(arm.result.assembly())
    assert str(mapper.assemblyToDocument(arm.result.assembly())) == text
    reloaded = korvo_zan.load_korvo_string(zan.Simulation(), text, BUNDLES)
    assert reloaded.errors() == ()
    # Each body's model is named after its engine name, dots made underscores.
    assert [body.getName().split(".")[-1] for body in reloaded.assembly().getRigidBodies()] == [
        body.getName().replace(".", "_") for body in arm.result.assembly().getRigidBodies()]


def test_documents_python_lets_go_of_are_freed(arm):
    mapper = korvo_zan.ZanToKorvoMapper(arm.simulation, korvo_zan.ZanToKorvoTrimeshMode_INLINE)

    for _ in range(50):  # allocator pools settle first
        mapper.assemblyToDocument(arm.result.assembly())
    before = resident_kib()
    for _ in range(300):
        mapper.assemblyToDocument(arm.result.assembly())
    grown = resident_kib() - before
    assert grown < 4 * 1024, f"resident memory grew by {grown} KiB over 300 documents"


def test_export_names():
    mapper = korvo_zan.ZanToKorvoMapper("out", True)
    uuid = zan.Uuid(UUID)
    assert mapper.nameOrUuid("arm.base", uuid) == "arm_base"
    assert mapper.nameOrUuid("", uuid) == UUID
    assert mapper.nameWithIndexOrUuid("arm.base", 3, uuid) == "arm_base_3"
    assert mapper.nameWithIndexOrUuid("", 3, uuid) == UUID


def test_ensure_unique_id_fills_the_names_in_place():
    ids = korvo_zan.EnsureUniqueId()
    names = korvo_zan.StringSet()
    assert ids.ensureUniqueId("a.b", zan.Uuid(UUID), names) == "a_b"
    assert ids.ensureUniqueId("a.b", zan.Uuid(OTHER), names) == "a_b_" + OTHER
    assert "a_b" in names
    assert ids.lookupId(zan.Uuid(OTHER)) == "a_b_" + OTHER
    with pytest.raises(RuntimeError, match="^UUID %s used twice$" % UUID):
        ids.ensureUniqueId("c", zan.Uuid(UUID), names)
    ids.clear()
    with pytest.raises(RuntimeError, match="not found in names map"):
        ids.lookupId(zan.Uuid(UUID))


def test_the_shape_cache_takes_the_shapes_of_an_assembly(arm):
    crate = arm.result.assembly().getRigidBody("Arm.crate")
    (geometry,) = crate.getGeometries()
    shape = geometry.getShape()
    uuid = str(shape.getUuid())
    cache = korvo_zan.ZanCache()
    assert cache.readCollisionShape(uuid) is None
    assert cache.readCollisionShapeAndTransform(uuid) is None
    cache.cacheShapes(arm.result.assembly())
    assert geometry.getShape() is None
    cached = cache.readCollisionShape(uuid)
    assert isinstance(cached, zan.Shape) and cached.getUuid() == shape.getUuid()
    assert cached.getTypeName() == shape.getTypeName()
    cached, transform = cache.readCollisionShapeAndTransform(uuid)
    assert transform[0] == (1.0, 0.0, 0.0, 0.0) and transform[3][3] == 1.0
    assert not cache.isConsumed(uuid)
    cache.flagAsConsumed(uuid)
    assert cache.isConsumed(uuid)
    other = korvo_zan.ZanCache()
    other.writeCollisionShape(cached)
    assert other.readCollisionShape(uuid).getUuid() == cached.getUuid()
