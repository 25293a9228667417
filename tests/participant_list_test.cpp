#include "participant_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace runner_up {
namespace {

constexpr std::size_t segment = participant_list::segment_size;

// Appends by single entries and by batches of awkward sizes, so that batches
// start and end on both sides of segment boundaries, and some span a segment.
std::vector<entry> fill(participant_list& list, std::size_t total) {
  const std::size_t batches[] = {1, 12, 4401, segment, segment + 7, 3, 2 * segment + 1, 90};
  std::vector<entry> model;
  std::vector<std::int32_t> ratings;
  for (std::size_t turn = 0; model.size() < total; ++turn) {
    const std::size_t count = std::min(batches[turn % std::size(batches)], total - model.size());
    const auto first_number = static_cast<std::int32_t>(model.size() + 1);
    ratings.clear();
    for (std::size_t i = 0; i < count; ++i)
      ratings.push_back(static_cast<std::int32_t>((model.size() + i) * 2654435761U));
    if (turn % 3 == 2) {
      for (std::size_t i = 0; i < count; ++i)
        list.emplace_back(first_number + static_cast<std::int32_t>(i), ratings[i]);
    } else {
      list.append_numbered(first_number, ratings.data(), count);
    }
    for (std::size_t i = 0; i < count; ++i)
      model.emplace_back(first_number + static_cast<std::int32_t>(i), ratings[i]);
  }
  return model;
}

TEST(ParticipantList, KeepsEveryEntryAcrossSegments) {
  participant_list list;
  const std::vector<entry> model = fill(list, 3 * segment + 12345);
  ASSERT_EQ(list.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i)
    ASSERT_EQ(list[i], model[i]) << i;
  EXPECT_EQ(list.back(), model.back());
}

TEST(ParticipantList, RunsCoverARangeInOrder) {
  participant_list list;
  const std::vector<entry> model = fill(list, 2 * segment + 10);
  for (const auto& [first, last] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 1}, {5, segment}, {segment - 1, segment + 1}, {3, 2 * segment + 10}}) {
    std::vector<entry> seen;
    for (std::size_t at = first; at < last;) {
      const auto part = list.run(at, last);
      ASSERT_FALSE(part.empty());
      seen.insert(seen.end(), part.begin(), part.end());
      at += part.size();
    }
    const auto from = model.begin() + static_cast<std::ptrdiff_t>(first);
    EXPECT_EQ(seen, std::vector<entry>(from, model.begin() + static_cast<std::ptrdiff_t>(last)))
        << first << ".." << last;
  }
}

TEST(ParticipantList, CopiesAreEqualAndIndependentMovesTakeOver) {
  participant_list list;
  fill(list, segment + 3);
  participant_list copy = list;
  EXPECT_EQ(copy, list);
  copy.emplace_back(0, 0);
  EXPECT_FALSE(copy == list);
  participant_list changed = list;
  std::vector<std::int32_t> one = {7};
  participant_list shorter;
  shorter.append_numbered(1, one.data(), 1);
  changed = shorter;
  EXPECT_EQ(changed, shorter);
  EXPECT_EQ(list.size(), segment + 3);

  participant_list moved = std::move(copy);
  EXPECT_EQ(moved.size(), segment + 4);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): what a move leaves
  copy = std::move(moved);
  EXPECT_EQ(copy.size(), segment + 4);
  EXPECT_EQ(copy.back(), (entry{0, 0}));
}

TEST(ParticipantList, EqualityLooksAtEveryEntry) {
  participant_list a;
  participant_list b;
  fill(a, segment + 2);
  fill(b, segment + 1);
  EXPECT_FALSE(a == b);
  b.emplace_back(a.back().first, a.back().second + 1);
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace runner_up
