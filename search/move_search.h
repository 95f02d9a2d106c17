#ifndef MATCHSTICKS_MOVE_SEARCH_H
#define MATCHSTICKS_MOVE_SEARCH_H

#include <cstdint>
#include <functional>

// How many matchsticks the side to move should take from a pile of count,
// when each take removes 1 to 4 and the side whose take leaves exactly one
// matchstick to the other wins.  For a count of 1 or more the result is the
// smallest take from 1 to 4 that wins, or 0 when no take wins; for a count of
// 0 or less (down to the smallest int32_t but one) it is count - 1.  Found by
// a full search of the game tree without memory of earlier results, so the
// cost grows about fifteen-fold with every five matchsticks: from 20, the
// most that a game passes, it takes 5528 evaluations.
std::int32_t computer_move(std::int32_t count);

// Told of every evaluation of the search, the first call included: the count
// evaluated and the depth of that call (1 for the first).
using evaluation_observer = std::function<void(std::int32_t count, int depth)>;

// The same search, with each of its evaluations shown to observer.
std::int32_t computer_move(std::int32_t count, const evaluation_observer& observer);

#endif
