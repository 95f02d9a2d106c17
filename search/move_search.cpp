#include "move_search.h"

namespace {

// The search is written once, for any observer: the game's own calls pass
// one that does nothing, which the compiler then leaves out altogether.
template <typename Observer> std::int32_t search(std::int32_t count, int depth, const Observer& observe)
{
    observe(count, depth);
    // Every take from 6 leaves 2 to 5, and from each of those the other side
    // can leave one.
    if (count == 6) {
        return 0;
    }
    // Taking all but one wins; from a single matchstick no take does.
    if (count <= 5) {
        return count - 1;
    }
    for (std::int32_t take = 1; take <= 4; ++take) {
        // The take wins when every answer of the other side leaves the mover
        // a winning take again.
        bool wins = true;
        for (std::int32_t answer = 1; answer <= 4 && wins; ++answer) {
            wins = search(count - take - answer, depth + 1, observe) != 0;
        }
        if (wins) {
            return take;
        }
    }
    return 0;
}

} // namespace

std::int32_t computer_move(std::int32_t count)
{
    return search(count, 1, [](std::int32_t, int) {});
}

std::int32_t computer_move(std::int32_t count, const evaluation_observer& observer)
{
    return search(count, 1, observer);
}
