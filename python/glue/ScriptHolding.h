#pragma once

#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace KorvoGlue {

// Keeps the script object behind an engine listener written in a script
// alive while a native holder (a simulation, an application) holds the
// listener, and lets go of it when the holder does: the holder's reference
// counts the engine object only, and the script object must outlive it.
//
// `Scripts` says which engine objects a script wrote and holds their
// script objects; each of its calls takes a null script (a native
// listener) and does nothing with it:
//   static Script* of(zan::Referenced* object)   the script object, or null
//   static void hold(Script* script)
//   static void letGo(Script* script)
template <typename Scripts>
class ScriptHolding {
public:
    // After a holder's add: `added` tells whether it took the listener.
    static bool hold(bool added, zan::Referenced* listener) {
        if (added) {
            Scripts::hold(Scripts::of(listener));
        }
        return added;
    }

    // The listener's removal by `remove`; its script object is let go of
    // when the holder let go of the listener.
    template <typename Listener, typename Remove>
    static bool release(Listener* listener, Remove remove) {
        auto* script = Scripts::of(listener);
        // The listener outlives its removal: its script object may be the
        // last holder of its reference.
        const zan::ref_ptr<Listener> keep = listener;
        if (!remove(listener)) {
            return false;
        }
        Scripts::letGo(script);
        return true;
    }

    // Drops a holder's reference; when it is the last, its listeners
    // written in a script are removed first (by `remove`), so that none
    // stays alive.
    template <typename Holder, typename Listeners, typename Remove>
    static void releaseHolder(Holder* holder, const Listeners& listeners, Remove remove) {
        if (!holder) {
            return;
        }
        if (holder->getReferenceCount() == 1) {
            // A copy: each removal changes the holder's own list.
            for (const auto& listener : Listeners(listeners)) {
                if (Scripts::of(listener.get())) {
                    release(listener.get(), remove);
                }
            }
        }
        holder->unref();
    }
};

}  // namespace KorvoGlue
