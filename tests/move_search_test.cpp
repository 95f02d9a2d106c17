#include "move_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct evaluation {
    std::int32_t count;
    int depth;
};

std::vector<evaluation> evaluations_of(std::int32_t count)
{
    std::vector<evaluation> seen;
    computer_move(count, [&seen](std::int32_t evaluated, int depth) { seen.push_back({evaluated, depth}); });
    return seen;
}

std::vector<std::int32_t> counts_of(const std::vector<evaluation>& evaluations)
{
    std::vector<std::int32_t> counts(evaluations.size());
    std::transform(evaluations.begin(), evaluations.end(), counts.begin(), [](const evaluation& e) { return e.count; });
    return counts;
}

TEST(computer_move, takes_the_difference_to_the_next_losing_count)
{
    // Counts of the form 5k + 1 lose for the side to move; from any other
    // count the winning take leaves one of them.
    for (std::int32_t count = 1; count <= 27; ++count) {
        EXPECT_EQ(computer_move(count), (count - 1) % 5) << "count " << count;
    }
}

TEST(computer_move, takes_one_less_than_an_empty_or_negative_count)
{
    for (const std::int32_t count : {0, -1, -7}) {
        EXPECT_EQ(computer_move(count), count - 1) << "count " << count;
    }
}

TEST(computer_move, answers_the_same_with_or_without_an_observer)
{
    for (std::int32_t count = -2; count <= 22; ++count) {
        EXPECT_EQ(computer_move(count, [](std::int32_t, int) {}), computer_move(count)) << "count " << count;
    }
}

struct search_cost {
    std::int32_t count;
    std::size_t evaluations;
    int depth;
};

void PrintTo(const search_cost& cost, std::ostream* out)
{
    *out << "count " << cost.count;
}

class search_costs : public testing::TestWithParam<search_cost> {};

// Without memory of earlier results, every sub-count is worked out afresh.
TEST_P(search_costs, match_a_search_without_memory)
{
    const search_cost expected = GetParam();
    const std::vector<evaluation> seen = evaluations_of(expected.count);
    EXPECT_EQ(seen.size(), expected.evaluations);
    const auto deepest = std::max_element(seen.begin(), seen.end(),
                                          [](const evaluation& a, const evaluation& b) { return a.depth < b.depth; });
    ASSERT_NE(deepest, seen.end());
    EXPECT_EQ(deepest->depth, expected.depth);
}

INSTANTIATE_TEST_SUITE_P(computer_move, search_costs,
                         testing::Values(search_cost{1, 1, 1}, search_cost{5, 1, 1}, search_cost{6, 1, 1},
                                         search_cost{7, 5, 2}, search_cost{11, 44, 4}, search_cost{16, 689, 6},
                                         search_cost{20, 5528, 8}),
                         [](const testing::TestParamInfo<search_cost>& info) {
                             return "count_" + std::to_string(info.param.count);
                         });

TEST(computer_move, evaluates_the_answers_to_each_take_in_order)
{
    // From 7, take 1 leaves 6, and the answers 1 to 4 leave 5, 4, 3 and 2:
    // each gives the mover a winning take again.
    EXPECT_EQ(computer_move(7), 1);
    EXPECT_EQ(counts_of(evaluations_of(7)), (std::vector<std::int32_t>{7, 5, 4, 3, 2}));
}

TEST(computer_move, stops_testing_a_take_at_its_first_losing_answer)
{
    // From 8, take 1 leaves 7 and the answer 1 leaves 6, which loses: take 2
    // is tried next.
    EXPECT_EQ(computer_move(8), 2);
    EXPECT_EQ(counts_of(evaluations_of(8)), (std::vector<std::int32_t>{8, 6, 5, 4, 3, 2}));
}

TEST(computer_move, never_evaluates_a_count_below_two)
{
    for (std::int32_t count = 2; count <= 24; ++count) {
        const std::vector<std::int32_t> counts = counts_of(evaluations_of(count));
        EXPECT_GE(*std::min_element(counts.begin(), counts.end()), 2) << "count " << count;
    }
}

} // namespace
