#include "storage/participant_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "kernels/generic/list_appender.h"

namespace runner_up {
namespace {

constexpr std::size_t segment = int32_segments::segment_size;

// Appends by single values and by batches of awkward sizes, so that batches
// start and end on both sides of segment boundaries (the growing first
// segment's too), and some span a segment. The value at position i is
// value_at(i): over the whole int32 range unless a test says otherwise.
std::vector<std::int32_t> fill(
    int32_segments& values, std::size_t total,
    std::int32_t (*value_at)(std::size_t) = [](std::size_t i) {
      return static_cast<std::int32_t>(i * 2654435761U);
    }) {
  const std::size_t batches[] = {1, 12, 4401, segment, segment + 7, 3, 2 * segment + 1, 90};
  std::vector<std::int32_t> model;
  std::vector<std::int32_t> batch;
  for (std::size_t turn = 0; model.size() < total; ++turn) {
    const std::size_t count = std::min(batches[turn % std::size(batches)], total - model.size());
    batch.clear();
    for (std::size_t i = 0; i < count; ++i)
      batch.push_back(value_at(model.size() + i));
    if (turn % 3 == 2) {
      for (const std::int32_t v : batch)
        values.push_back(v);
    } else {
      values.append(batch.data(), batch.size());
    }
    model.insert(model.end(), batch.begin(), batch.end());
  }
  return model;
}

// The bytes per value that the segment holding position i uses.
std::size_t width_at(const int32_segments& values, std::size_t i) {
  return values.run(i, i + 1).visit(
      [](auto piece) { return sizeof(typename decltype(piece)::value_type); });
}

TEST(Int32Segments, KeepsEveryValueAcrossSegments) {
  int32_segments values;
  const std::vector<std::int32_t> model = fill(values, 3 * segment + 12345);
  ASSERT_EQ(values.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i)
    ASSERT_EQ(values[i], model[i]) << i;
}

// A batch larger than a segment, appended when the segments in use are all
// full: it must go on over as many new segments as it needs, however many
// are full before it.
TEST(Int32Segments, ALargeBatchOnFullSegmentsSpreadsOverNewOnes) {
  for (const std::size_t held : {segment, 2 * segment, 3 * segment}) {
    std::vector<std::int32_t> model(held + 2 * segment + 3);
    for (std::size_t i = 0; i < model.size(); ++i)
      model[i] = static_cast<std::int32_t>(i * 2654435761U);
    int32_segments values;
    values.append(model.data(), held);
    values.append(model.data() + held, model.size() - held);
    ASSERT_EQ(values.size(), model.size()) << held;
    for (std::size_t i = 0; i < model.size(); ++i)
      ASSERT_EQ(values[i], model[i]) << held << ' ' << i;
  }
}

// The bits above the sign, as the width of a value depends on them: those of
// v itself when it is not negative, those of its complement when it is.
TEST(Int32Segments, MagnitudeBitsAreThoseAboveTheSign) {
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  for (const std::int32_t v : {0, 1, -1, 127, -128, 128, -129, 32767, -32768, 32768, 1 << 30,
                               -(1 << 30) - 1, -(1 << 30), highest, lowest}) {
    const auto want = static_cast<std::uint32_t>(v < 0 ? ~v : v);
    EXPECT_EQ(int32_segments::magnitude_bits(v), want) << v;
  }
  EXPECT_EQ(int32_segments::width_for(int32_segments::magnitude_bits(-128)), 1U);
  EXPECT_EQ(int32_segments::width_for(int32_segments::magnitude_bits(128)), 2U);
  EXPECT_EQ(int32_segments::width_for(int32_segments::magnitude_bits(-32769)), 4U);
}

TEST(Int32Segments, RunsCoverARangeInOrder) {
  int32_segments values;
  const std::vector<std::int32_t> model = fill(values, 2 * segment + 10);
  for (const auto& [first, last] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 1}, {5, segment}, {segment - 1, segment + 1}, {3, 2 * segment + 10}}) {
    std::vector<std::int32_t> seen;
    for (std::size_t at = first; at < last;) {
      const auto part = values.run(at, last);
      ASSERT_GT(part.size(), 0U);
      part.visit([&seen](auto piece) { seen.insert(seen.end(), piece.begin(), piece.end()); });
      at += part.size();
    }
    const auto from = model.begin() + static_cast<std::ptrdiff_t>(first);
    EXPECT_EQ(seen,
              std::vector<std::int32_t>(from, model.begin() + static_cast<std::ptrdiff_t>(last)))
        << first << ".." << last;
  }
}

// Each segment is as narrow as its values allow, and widens when a value
// needs more: at the first value, inside the growing first segment (at and
// around its sizes), in the middle of a full segment and at its edges, from
// one byte to two, to four, or straight to four.
TEST(Int32Segments, EachSegmentWidensWhenAValueNeedsIt) {
  struct widening {
    const char* name;
    std::int32_t (*value_at)(std::size_t);
    std::size_t total;
    std::vector<std::size_t> widths;  // of segment 0, 1, ..
  };
  const widening cases[] = {
      {"one_digit",
       [](std::size_t i) { return static_cast<std::int32_t>(i % 10); },
       2 * segment + 5,
       {1, 1, 1}},
      {"signed_bytes",
       [](std::size_t i) { return static_cast<std::int32_t>(i % 256) - 128; },
       segment + 1,
       {1, 1}},
      {"four_digits",
       [](std::size_t i) { return static_cast<std::int32_t>(1000 + i % 2000); },
       segment + 1,
       {2, 2}},
      {"first_value_wide", [](std::size_t i) { return i == 0 ? -40000 : 3; }, 3000, {4}},
      {"wide_at_1023", [](std::size_t i) { return i == 1023 ? 128 : 1; }, 1100, {2}},
      {"wide_at_1024", [](std::size_t i) { return i == 1024 ? -129 : 1; }, 5000, {2}},
      {"wider_twice",
       [](std::size_t i) { return i == 700    ? 300
                                  : i == 9000 ? 1 << 20
                                              : -5; },
       segment + 2,
       {4, 1}},
      {"mid_segment",
       [](std::size_t i) {
         return i == segment + 4321 ? INT32_MIN : static_cast<std::int32_t>(i % 7);
       },
       2 * segment + 1,
       {1, 4, 1}},
      // Through batches (the values around them are 0): each edge of a width.
      {"byte_in_a_batch", [](std::size_t i) { return i == 5   ? 127
                                                     : i == 6 ? -128
                                                              : 0; }, 20, {1}},
      {"past_a_byte_in_a_batch", [](std::size_t i) { return i == 5 ? 128 : 0; }, 20, {2}},
      {"below_a_byte_in_a_batch", [](std::size_t i) { return i == 5 ? -129 : 0; }, 20, {2}},
      {"past_a_short_in_a_batch", [](std::size_t i) { return i == 5000 ? 32768 : 0; }, 6000, {4}},
      {"below_a_short_in_a_batch", [](std::size_t i) { return i == 5000 ? -32769 : 0; }, 6000, {4}},
      {"segment_edges",
       [](std::size_t i) {
         return i == segment - 1 ? 32767 : i == segment ? -32768 : i == 2 * segment ? 70000 : 0;
       },
       2 * segment + 3,
       {2, 2, 4}},
  };
  for (const widening& c : cases) {
    int32_segments values;
    const std::vector<std::int32_t> model = fill(values, c.total, c.value_at);
    ASSERT_EQ(values.size(), model.size()) << c.name;
    for (std::size_t i = 0; i < model.size(); ++i)
      ASSERT_EQ(values[i], model[i]) << c.name << " at " << i;
    for (std::size_t k = 0; k < c.widths.size(); ++k)
      EXPECT_EQ(width_at(values, k * segment), c.widths[k]) << c.name << ", segment " << k;
    const int32_segments copy = values;
    for (std::size_t i = 0; i < model.size(); ++i)
      ASSERT_EQ(copy[i], model[i]) << c.name << " copy at " << i;
    EXPECT_EQ(width_at(copy, 0), c.widths[0]) << c.name;
  }
}

// A copy of a short list keeps the room that the original has left: a value
// pushed onto it that needs more width widens it in place, as in the original.
TEST(Int32Segments, ACopyWidensLikeTheOriginal) {
  int32_segments values;
  for (std::int32_t v = 0; v < 100; ++v)
    values.push_back(v);
  int32_segments copy = values;
  copy.push_back(1000);
  values.push_back(1000);
  ASSERT_EQ(copy.size(), 101U);
  for (std::size_t i = 0; i < copy.size(); ++i)
    ASSERT_EQ(copy[i], values[i]) << i;
  EXPECT_EQ(width_at(copy, 0), 2U);
}

// Copies of short lists (inside the first segment) and long ones.
TEST(Int32Segments, CopiesAreIndependentMovesTakeOverClearEmpties) {
  for (const std::size_t size : {std::size_t{5}, segment + 3}) {
    int32_segments values;
    const std::vector<std::int32_t> model = fill(values, size);
    int32_segments copy = values;
    copy.push_back(-1);
    ASSERT_EQ(copy.size(), size + 1);
    ASSERT_EQ(values.size(), size);
    EXPECT_EQ(copy[size - 1], model.back());
    int32_segments moved = std::move(copy);
    EXPECT_EQ(moved.size(), size + 1);
    EXPECT_EQ(copy.size(), 0U);  // NOLINT(bugprone-use-after-move): what a move leaves
    values = moved;
    EXPECT_EQ(values[size], -1);
    values.clear();
    EXPECT_EQ(values.size(), 0U);
    values.push_back(4);
    EXPECT_EQ(values[0], 4);
  }
}

// Where each segment of a store starts.
std::vector<const void*> segment_starts(const int32_segments& values) {
  std::vector<const void*> starts;
  for (std::size_t at = 0; at < values.size(); at += segment) {
    starts.push_back(values.run(at, at + 1).visit([](auto piece) {
      return static_cast<const void*>(piece.data());
    }));
  }
  return starts;
}

// A recycled store puts the values appended next into the full segments it
// kept, the narrowest that is wide enough first, and takes new memory only
// where none is: too narrow, short of the full size, or all in use.
TEST(Int32Segments, ARecycledStoreFillsTheSegmentsItKept) {
  using value_of = std::int32_t (*)(std::size_t);
  const value_of any = [](std::size_t i) { return static_cast<std::int32_t>(i * 2654435761U); };
  const value_of digit = [](std::size_t i) { return static_cast<std::int32_t>(i % 10); };
  struct reuse {
    const char* name;
    value_of first;
    std::size_t first_total;
    value_of second;
    std::size_t second_total;
    std::vector<std::size_t> widths;  // of the second's segments
    std::size_t kept;                 // of them in the first's memory
  };
  const reuse cases[] = {
      {"same_width", any, 2 * segment + 5, any, 3 * segment + 1, {4, 4, 4, 4}, 3},
      {"narrow_values_in_wide_segments", any, 2 * segment, digit, 3 * segment, {4, 4, 1}, 2},
      {"kept_too_narrow", digit, 2 * segment, any, segment + 1, {4, 4}, 0},
      {"narrowest_first",
       [](std::size_t i) { return i < segment ? 3 : 1 << 20; },
       2 * segment,
       digit,
       2 * segment,
       {1, 4},
       2},
      {"short_first_not_kept", any, 5, any, segment + 1, {4, 4}, 0},
      {"widened_in_a_kept_one",
       digit,
       2 * segment,
       [](std::size_t i) { return i == 4321 ? INT32_MIN : static_cast<std::int32_t>(i % 7); },
       2 * segment,
       {4, 1},
       1},
  };
  for (const reuse& c : cases) {
    int32_segments values;
    fill(values, c.first_total, c.first);
    const std::vector<const void*> before = segment_starts(values);
    values.recycle();
    EXPECT_EQ(values.size(), 0U) << c.name;
    const std::vector<std::int32_t> model = fill(values, c.second_total, c.second);
    ASSERT_EQ(values.size(), model.size()) << c.name;
    for (std::size_t i = 0; i < model.size(); ++i)
      ASSERT_EQ(values[i], model[i]) << c.name << " at " << i;
    std::vector<std::size_t> widths;
    std::size_t kept = 0;
    for (const void* start : segment_starts(values)) {
      widths.push_back(width_at(values, widths.size() * segment));
      kept += static_cast<std::size_t>(std::count(before.begin(), before.end(), start));
    }
    EXPECT_EQ(widths, c.widths) << c.name;
    // At least: new memory may lie where memory given back lay.
    EXPECT_GE(kept, c.kept) << c.name;
    const int32_segments copy = values;
    for (std::size_t i = 0; i < model.size(); i += 997)
      ASSERT_EQ(copy[i], model[i]) << c.name << " copy at " << i;
  }
}

// Segments kept by one recycling and left over join those of the next, and
// moves take them along.
TEST(Int32Segments, RecyclingTwiceKeepsWhatTheFirstLeft) {
  int32_segments values;
  fill(values, 2 * segment);
  const std::vector<const void*> before = segment_starts(values);
  values.recycle();
  int32_segments moved = std::move(values);
  moved.push_back(7);  // into one of the two
  moved.recycle();
  values = std::move(moved);
  const std::vector<std::int32_t> model = fill(values, 2 * segment);
  for (std::size_t i = 0; i < model.size(); ++i)
    ASSERT_EQ(values[i], model[i]) << i;
  std::vector<const void*> after = segment_starts(values);
  std::sort(after.begin(), after.end());
  std::vector<const void*> sorted = before;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(after, sorted);
}

std::vector<entry> entries_of(const participant_list& list) {
  std::vector<entry> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(list[i]);
  return out;
}

TEST(ParticipantList, NumbersRunOnWithoutBeingStored) {
  participant_list list(7);
  const std::int32_t ratings[] = {5, -3, 8};
  list.append_ratings(ratings, 3);
  list.push_rating(1);
  list.push_back({11, 2});
  EXPECT_FALSE(list.numbers_stored());
  EXPECT_EQ(entries_of(list), (std::vector<entry>{{7, 5}, {8, -3}, {9, 8}, {10, 1}, {11, 2}}));
}

// A number that does not run on stores every number from then on; appends of
// bare ratings still number on from the last one.
TEST(ParticipantList, NumbersThatDoNotRunOnAreStored) {
  participant_list list;
  list.push_back({3, 30});
  list.push_back({4, 40});
  list.push_back({-9, 50});
  EXPECT_TRUE(list.numbers_stored());
  const std::int32_t ratings[] = {60, 70};
  list.append_ratings(ratings, 2);
  list.push_rating(80);
  EXPECT_EQ(entries_of(list),
            (std::vector<entry>{{3, 30}, {4, 40}, {-9, 50}, {-8, 60}, {-7, 70}, {-6, 80}}));
  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back({100, 1});
  EXPECT_FALSE(list.numbers_stored());
  EXPECT_EQ(list[0], (entry{100, 1}));
}

// The last entry with the highest rating, found the slow way.
entry last_highest(const participant_list& list) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i].second >= list[best].second) best = i;
  }
  return list[best];
}

// The champion that a list notes as it grows, however its ratings come: by
// batches (on both sides of segment boundaries, widening segments), single
// ratings and whole entries, with the highest rating where a note that kept
// the first of equals, or searched its batch forwards, would go wrong.
TEST(ParticipantList, ChampionIsTheLastOfTheHighest) {
  constexpr std::int32_t low = std::numeric_limits<std::int32_t>::min();
  struct champion_case {
    const char* name;
    std::int32_t (*rating_at)(std::size_t);
    std::size_t total;
  };
  const champion_case cases[] = {
      {"all_equal", [](std::size_t) { return 5; }, 3000},
      {"all_lowest", [](std::size_t) { return low; }, 1030},
      {"few_ratings", [](std::size_t i) { return static_cast<std::int32_t>(i * 7 % 4); },
       2 * segment},
      {"first_only", [](std::size_t i) { return i == 0 ? 9 : 1; }, segment + 9},
      {"last_only", [](std::size_t i) { return i == segment + 8 ? 9 : 1; }, segment + 9},
      {"highest_falls_later",
       [](std::size_t i) {
         return i == 10     ? -1
                : i == 1023 ? 70
                : i == 1024 ? 60
                            : static_cast<std::int32_t>(i % 3) - 9;
       },
       4000},
      {"tie_over_a_segment_edge",
       [](std::size_t i) {
         return i == segment - 1 || i == segment ? 40000 : static_cast<std::int32_t>(i % 5);
       },
       segment + 20},
      {"wide_before_narrow",
       [](std::size_t i) { return i == 700           ? 1 << 30
                                  : i == segment + 3 ? 1 << 30
                                                     : 2; },
       segment + 100},
  };
  for (const champion_case& c : cases) {
    // In batches (some of them spanning segments), single ratings, and entries.
    participant_list batches(1);
    std::vector<std::int32_t> ratings;
    const std::size_t sizes[] = {1, 12, 4401, segment + 7, 3, 90, 255};
    for (std::size_t turn = 0; ratings.size() < c.total; ++turn) {
      const std::size_t count = std::min(sizes[turn % std::size(sizes)], c.total - ratings.size());
      const std::size_t from = ratings.size();
      for (std::size_t i = 0; i < count; ++i)
        ratings.push_back(c.rating_at(from + i));
      if (turn % 4 == 3) {
        for (std::size_t i = from; i < ratings.size(); ++i)
          batches.push_rating(ratings[i]);
      } else {
        batches.append_ratings(ratings.data() + from, count);
      }
    }
    EXPECT_EQ(batches.champion(), last_highest(batches)) << c.name;
    // Entries whose numbers do not run on, so that they are stored.
    participant_list entries;
    for (std::size_t i = 0; i < ratings.size(); ++i)
      entries.push_back({static_cast<std::int32_t>(3 * i), ratings[i]});
    EXPECT_EQ(entries.champion(), last_highest(entries)) << c.name;
    const participant_list copy = batches;
    EXPECT_EQ(copy.champion(), batches.champion()) << c.name;
  }
}

// A list emptied by clear() or by a move notes its champion afresh.
TEST(ParticipantList, AnEmptiedListForgetsItsChampion) {
  const std::int32_t high[] = {100, 7, 100, 3};
  const std::int32_t low[] = {1, 2, 2, 0};
  participant_list list;
  list.append_ratings(high, 4);
  EXPECT_EQ(list.champion(), (entry{3, 100}));
  list.clear();
  list.append_ratings(low, 4);
  EXPECT_EQ(list.champion(), (entry{3, 2}));
  participant_list taken = std::move(list);
  EXPECT_EQ(taken.champion(), (entry{3, 2}));
  list.append_ratings(low, 2);  // NOLINT(bugprone-use-after-move): what a move leaves
  EXPECT_EQ(list.champion(), (entry{2, 2}));
  participant_list assigned;
  assigned.append_ratings(high, 4);
  assigned = std::move(taken);
  EXPECT_EQ(assigned.champion(), (entry{3, 2}));
  taken.push_rating(-5);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(taken.champion(), (entry{1, -5}));
}

// A restarted list numbers on from its new first number, whether or not
// it stored its numbers before, and has forgotten its champion.
TEST(ParticipantList, ARestartedListNumbersOnFromItsNewStart) {
  participant_list list;
  for (std::int32_t i = 0; i < 3000; ++i)
    list.push_back({5 * i, i % 100});  // numbers that do not run on: stored
  ASSERT_TRUE(list.numbers_stored());
  list.restart(42);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.numbers_stored());
  const std::int32_t ratings[] = {-3, -9, -3, -4};
  list.append_ratings(ratings, 4);
  EXPECT_EQ(entries_of(list), (std::vector<entry>{{42, -3}, {43, -9}, {44, -3}, {45, -4}}));
  EXPECT_EQ(list.champion(), (entry{44, -3}));
}

// The block reader's way in: batches parsed in place where the list has a
// four-byte segment with room for all that a parser may write, through
// append_ratings elsewhere, with single ratings held back in between. The
// steps fill segments exactly, widen one part way through a batch, and
// leave exactly the room asked for.
TEST(ListAppender, BatchesInPlaceAndCopiedKeepTheValuesAndTheChampion) {
  constexpr std::size_t reach = 296;             // what the block reader asks room for
  enum class way { copied, no_room, in_place };  // copied: whether or not there is room
  enum class kind {
    narrow,
    two_bytes,
    wide,
    mixed,
    low
  };  // mixed: narrow, then wide from the middle
  struct step {
    way how;
    std::size_t count;
    kind values;
    std::size_t singles = 0;  // held back after the batch
    bool check = false;       // the champion, when the batch is in
  };
  const step steps[] = {
      {way::copied, 1000, kind::narrow},
      {way::no_room, 24, kind::narrow},    // one byte a value; fills the first segment exactly
      {way::copied, 500, kind::mixed, 3},  // widens it to four bytes
      {way::in_place, 200, kind::wide},
      {way::in_place, 25, kind::wide},
      {way::in_place, 287, kind::wide, 0, true},  // exactly the room asked for
      {way::no_room, 9, kind::wide},              // fills the segment exactly
      {way::no_room, 100, kind::wide},
      {way::copied, segment - 2148 - reach, kind::low},
      {way::in_place, 287, kind::wide, 0, true},
      {way::no_room, 9, kind::wide, 0, true},  // fills a full-size segment exactly
      {way::no_room, 50, kind::narrow},        // a new one, of one byte a value
      {way::no_room, 30, kind::two_bytes},     // widened to two
      {way::no_room, 30, kind::two_bytes},
      {way::no_room, 20, kind::mixed, 0, true},
      {way::in_place, 100, kind::low, 2, true},
  };
  participant_list list;
  std::vector<std::int32_t> model;
  std::vector<std::int32_t> values;
  list_appender append(list);
  for (const step& s : steps) {
    values.clear();
    for (std::size_t i = 0; i < s.count; ++i) {
      // Every fourth value of a kind is its highest: ties in every batch.
      const auto tie = static_cast<std::int32_t>(i % 4);
      const bool wide = s.values == kind::wide || (s.values == kind::mixed && i >= s.count / 2);
      values.push_back(s.values == kind::low         ? -7 + tie
                       : s.values == kind::two_bytes ? 1000 + tie
                       : wide                        ? (1 << 20) + tie
                                                     : 3 + tie);
    }
    std::int32_t* const room = append.room_in_place(reach);
    if (s.how != way::copied) {
      ASSERT_EQ(room != nullptr, s.how == way::in_place) << "at " << model.size();
    }
    if (s.how == way::in_place) {
      std::copy(values.begin(), values.end(), room);
      append.appended_in_place(room, static_cast<int>(s.count));
    } else {
      append.many(values.data(), static_cast<int>(s.count));
    }
    model.insert(model.end(), values.begin(), values.end());
    if (s.check) {
      EXPECT_EQ(list.champion(), last_highest(list)) << "at " << model.size();
    }
    for (std::size_t i = 0; i < s.singles; ++i) {
      append(static_cast<std::int32_t>(i) - 1);
      model.push_back(static_cast<std::int32_t>(i) - 1);
    }
  }
  append.flush();
  ASSERT_EQ(list.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i)
    ASSERT_EQ(list[i].second, model[i]) << i;
  EXPECT_EQ(width_at(list.ratings(), 0), 4U);
  EXPECT_EQ(width_at(list.ratings(), segment), 4U);
  EXPECT_EQ(list.champion(), last_highest(list));
  EXPECT_EQ(list.champion().first, static_cast<std::int32_t>(segment + 110 + 19 + 1));
}

TEST(ParticipantList, EqualityLooksAtEveryEntry) {
  participant_list a;
  participant_list b;
  const std::int32_t ratings[] = {1, 2, 3};
  a.append_ratings(ratings, 3);
  b.append_ratings(ratings, 2);
  EXPECT_FALSE(b == a);  // shorter on the left
  EXPECT_FALSE(a == b);
  b.push_rating(3);
  EXPECT_TRUE(a == b);
  participant_list renumbered;
  for (const entry& e : {entry{1, 1}, entry{2, 2}, entry{4, 3}})
    renumbered.push_back(e);
  EXPECT_FALSE(a == renumbered);
  participant_list rerated;
  for (const entry& e : {entry{1, 1}, entry{2, 2}, entry{3, 4}})
    rerated.push_back(e);
  EXPECT_FALSE(a == rerated);
}

}  // namespace
}  // namespace runner_up
