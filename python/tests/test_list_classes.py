"""The list classes and their iterators take no use outside their list: a
position or element the list does not have raises, an iterator keeps its
list alive and stays inside it however the list changes, and a value handed
to native code or taken out of a list stays valid. Each case runs in a
child process (child_cases), so a crash shows as a failed case."""

import child_cases

SETUP = """
from korvo import korvo_object, korvo_robotics, korvo_terrain
def terrain(n):
    made = korvo_terrain.Terrain()
    made.setDynamic("num_elements_x", korvo_object.Any(n))
    return made
Terrains = korvo_terrain.Terrain_Terrain_Vector
empty, one, two = Terrains(), Terrains([terrain(1)]), Terrains([terrain(1), terrain(2)])
"""

LIST_CASES = {
    # case: (expression, (exception, text) or the repr of the value)
    "front of an empty list": ("empty.front()", ("IndexError", "index out of range")),
    "back of an empty list": ("empty.back()", ("IndexError", "index out of range")),
    "pop_back of an empty list": ("empty.pop_back()", ("IndexError", "pop from empty container")),
    "erase at the end": ("one.erase(one.end())", ("IndexError", "index out of range")),
    "erase from the end to the start": ("two.erase(two.end(), two.begin())",
                                        ("ValueError", "the first iterator lies after the last")),
    "insert five past the end": ("one.insert(one.end() + 5, terrain(3))", ("IndexError", "index out of range")),
    "insert before the start": ("one.insert(one.begin() - 1, terrain(3))", ("IndexError", "index out of range")),
    "insert at another list's iterator": ("one.insert(two.begin(), terrain(3))",
                                          ("ValueError", "the iterator is not a forward iterator of this list")),
    "erase at another list's iterator": ("two.erase(one.begin())",
                                         ("ValueError", "the iterator is not a forward iterator of this list")),
    "erase at a reverse iterator": ("two.erase(two.rbegin())",
                                    ("ValueError", "the iterator is not a forward iterator of this list")),
    "erase at another kind of list's iterator": ("one.erase(korvo_object.StringVector(['a']).begin())",
                                                 ("ValueError", "the iterator is not a forward iterator of this list")),
    "the value at the end": ("one.end().value()", ("StopIteration", "")),
    "the value after decr before the start": ("one.begin().decr().value()", ("StopIteration", "")),
    "the value after incr past the end": ("one.end().incr().value()", ("StopIteration", "")),
    "the value far past the end": ("one.begin().incr(2**63).value()", ("StopIteration", "")),
    "the value of an iterator whose list was cleared": ("[it.value() for it in [two.begin() + 1] if not two.clear()]",
                                                        ("StopIteration", "")),
    "distance across lists": ("one.begin().distance(two.begin())", ("RuntimeError", "bad iterator type")),
    "equal across lists": ("one.begin().equal(two.begin())", ("RuntimeError", "bad iterator type")),
    "distance across kinds of lists": ("one.begin().distance(korvo_object.StringVector(['a']).begin())",
                                       ("RuntimeError", "bad iterator type")),
    "subtracting iterators of two lists": ("two.end() - one.begin()",
                                           ("TypeError", "unsupported operand type(s) for -: 'SwigPyIterator' and "
                                                         "'SwigPyIterator'")),
    # what works
    "the iterator keeps its list alive": ("Terrains([terrain(7)]).begin().value().num_elements_x()", "7"),
    "distance within a list": ("(two.end() - two.begin(), two.begin().distance(two.end()))", "(2, 2)"),
    "a reverse walk": ("[t.num_elements_x() for t in [two.rbegin().value(), (two.rbegin() + 1).value()]]", "[2, 1]"),
    "erase and insert at positions of the list": (
        "[two.erase(two.begin()).value().num_elements_x(), two.insert(two.end(), terrain(5)).value().num_elements_x(), "
        "[t.num_elements_x() for t in two]]", "[2, 5, [2, 5]]"),
    "a loop that appends to its list": ("[two.append(terrain(9)) for t in two if len(two) < 40] and len(two)", "40"),
    "empty elements come back as None": ("[list(Terrains(2)), Terrains(1).front(), Terrains(1).begin().value()]",
                                         "[[None, None], None, None]"),
    "an element taken from a list of values outlives it": (
        "[a for a in [korvo_object.AnyVector([korvo_object.Any(2.5)])[0]]][0].asReal()", "2.5"),
    "an element of a list of values that is cleared": (
        "[(v.clear(), a.asReal())[1] for v in [korvo_object.AnyVector([korvo_object.Any(2.5)])] for a in [v.front()]]",
        "[2.5]"),
    "the value of a pair that is gone": ("korvo_object.Entry('k', korvo_object.Any(3.5)).second.asReal()", "3.5"),
    "the elements of an Array": ("[a.asReal() for a in korvo_object.Any([korvo_object.Any(1.5)]).asArray()]", "[1.5]"),
}

# A value handed to a function that takes it by rvalue reference is moved
# from a copy: the Python value stays as it was, taken or refused.
MOVED = [
    # case, value, call with it, what is read of it afterwards, expected
    ("a Real", "korvo_object.Any(2.5)", "target.setDynamic('element_size', given)", "given.asReal()", "2.5"),
    ("an Int", "korvo_object.Any(7)", "target.setDynamic('num_elements_x', given)", "given.asInt()", "7"),
    ("a String that is refused", "korvo_object.Any('seven')", "target.setDynamic('num_elements_x', given)",
     "given.asString()", "'seven'"),
    ("an Object that is refused", "korvo_object.Any(korvo_robotics.Robots_Robot())",
     "target.setDynamic('kinematics', given)", "given.asObject().getTypeList()[-1]",
     "'Korvo::Robotics::Robots::Robot'"),
    ("a Real through Object", "korvo_object.Any(0.5)", "korvo_object.Object.setDynamic(target, 'max_depth', given)",
     "given.asReal()", "0.5"),
]
MOVED_SETUP = SETUP + """
target = korvo_terrain.Terrain()
def attempt(call):
    try:
        call()
    except RuntimeError:
        pass
"""


def test_list_positions_and_elements_outside_the_list_raise(tmp_path):
    child_cases.check_table(SETUP, LIST_CASES, tmp_path)


def test_a_value_moved_into_native_code_stays_valid(tmp_path):
    child_cases.check_table(MOVED_SETUP, {name: (f"[(attempt(lambda: {call}), {read})[1] for given in [{value}]][0]",
                                                 expected) for name, value, call, read, expected in MOVED}, tmp_path)
