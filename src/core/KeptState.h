#pragma once

#include <functional>
#include <vector>

// Puts an object back as it was when its state was kept; may run more than
// once. Empty when there is nothing to put back.
using KeptState = std::function<void()>;

// Runs every kept state of a list, last kept first.
inline KeptState keptTogether(std::vector<KeptState> states)
{
    return [states = std::move(states)] {
        for (auto state = states.rbegin(); state != states.rend(); ++state)
            if (*state)
                (*state)();
    };
}
