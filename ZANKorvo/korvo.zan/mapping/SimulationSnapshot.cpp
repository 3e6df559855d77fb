/*
 * Takes copies of the simulation's listeners, materials, contact materials and disabled collision
 * pairs in the constructor; restore later compares the live lists with those copies and undoes
 * what is not in them. It works in one direction: something removed since the copies were made is
 * not put back.
 */
#include "korvo.zan/mapping/SimulationSnapshot.h"

#include <algorithm>
#include <set>
#include <utility>

#include "zanSDK/Simulation.h"

namespace KorvoZan {

namespace {

template <typename List, typename Item>
bool holds(const List& list, const Item& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A pair in either order.
template <typename Pair>
Pair ordered(const Pair& pair) {
    // (7, 3) becomes (3, 7) while (3, 7) stays as it is, so a pair listed the other way round
    // still matches its counterpart in the snapshot.
    return pair.second < pair.first ? Pair(pair.second, pair.first) : pair;
}

template <typename Pair>
std::set<Pair> orderedSet(const zan::Vector<Pair>& pairs) {
    std::set<Pair> set;
    for (const Pair& pair : pairs) {
        set.insert(ordered(pair));
    }
    return set;
}

}  // namespace

SimulationSnapshot::SimulationSnapshot(zanSDK::Simulation& simulation)
    : simulation(simulation),
      disabledPairs(simulation.getSpace()->findDisabledCollisionsState()) {
    for (const auto& listener : simulation.getEventListeners()) {
        listeners.push_back(listener);
    }
    zanSDK::MaterialManager* manager = simulation.getMaterialManager();
    materials.assign(manager->getMaterialVector().begin(), manager->getMaterialVector().end());
    contactMaterials.assign(manager->getContactMaterialVector().begin(), manager->getContactMaterialVector().end());
}

void SimulationSnapshot::restore() const {
    for (const auto& listener : simulation.getEventListeners()) {
        if (!holds(listeners, listener)) {
            simulation.remove(listener.get());
        }
    }
    zanSDK::MaterialManager* manager = simulation.getMaterialManager();
    // Loops over a copy, because remove changes the manager's own list while the loop runs. The
    // same holds for the materials below.
    for (const auto& contact : zan::Vector<zan::ContactMaterialRef>(manager->getContactMaterialVector())) {
        if (!holds(contactMaterials, contact)) {
            manager->remove(contact.get());
        }
    }
    for (const auto& material : zan::Vector<zan::MaterialRef>(manager->getMaterialVector())) {
        if (!holds(materials, material)) {
            manager->remove(material.get());
        }
    }
    zanCollide::Space* space = simulation.getSpace();
    const auto current = space->findDisabledCollisionsState();
    const auto names = orderedSet(disabledPairs.getDisabledNames());
    for (const auto& pair : current.getDisabledNames()) {
        // A pair that was already disabled at the time of the snapshot is found here and stays
        // disabled; enabling it would change the state the mapping started from.
        if (!names.count(ordered(pair))) {
            space->setEnablePair(pair.first, pair.second, true);
        }
    }
    const auto ids = orderedSet(disabledPairs.getDisabledIds());
    for (const auto& pair : current.getDisabledIds()) {
        if (!ids.count(ordered(pair))) {
            space->setEnablePair(pair.first, pair.second, true);
        }
    }
}

}  // namespace KorvoZan
