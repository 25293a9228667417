// Fuzz target for the library: brackets of random lists, through the public
// tree and through the internal bracket over lists appended to in batches,
// against the matches played literally; and random sequences of appends,
// recycles, copies and moves on the segmented store, against a plain vector.
// An input is a series of operations. Its work is bounded: a store of
// several full segments, which takes megabytes, is rare and one an input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "../literal_bracket.h"
#include "runner_up/tree.h"
#include "storage/bracket.h"
#include "storage/participant_list.h"

namespace {

using runner_up::entry;
using runner_up::int32_segments;
using runner_up::participant_list;
using runner_up::testing::literal_winner;
using pairs = std::deque<entry>;

constexpr std::size_t segment = int32_segments::segment_size;
constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

// Joins the pieces of a message: appended one by one, which GCC's
// optimiser does not mistake for overlapping copies, as it does "a" + b.
template <class... Pieces>
std::string message(const Pieces&... pieces) {
  std::string text;
  const auto add = [&text](const auto& piece) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(piece)>>) {
      text += std::to_string(piece);
    } else {
      text += piece;
    }
  };
  (add(pieces), ...);
  return text;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "library fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string show(const entry& e) {
  return message("(", e.first, ", ", e.second, ")");
}

void check_entry(const entry& got, const entry& want, const char* what, std::size_t m) {
  if (got != want) {
    fail(what, message(show(got), " instead of ", show(want), ", of ", m, " participants"));
  }
}

void check_value(std::int64_t got, std::int64_t want, const char* what, std::size_t at) {
  if (got != want) fail(what, message(got, " instead of ", want, " at ", at));
}

template <class F>
void check_no_winner(const F& winner, const char* what) {
  try {
    (void)winner();
  } catch (const std::invalid_argument&) {
    return;
  }
  fail(what, "a winner instead of std::invalid_argument");
}

std::int32_t wrapping_add(std::int32_t a, std::uint64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The input, read from the front; zeros once it is spent.
class input {
 public:
  input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool done() const { return at_ == size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | byte();
    return w;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The work an input may still do, in entries or values appended, copied or
// played.
class allowance {
 public:
  explicit allowance(std::size_t work) : left_(work) {}
  bool spend(std::size_t work) {
    if (work > left_) {
      left_ = 0;
      return false;
    }
    left_ -= work;
    return true;
  }

 private:
  std::size_t left_;
};

// Mostly sizes below 240; else sizes around a power of two from 256 to 8192
// (the first segment's steps, the scan's pieces); rarely, where allowed,
// sizes at and past a full segment.
std::size_t draw_size(input& in, bool large) {
  const std::uint8_t b = in.byte();
  if (b < 240) return b;
  if (b == 255 && large) {
    const std::size_t sizes[] = {segment - 1, segment,         segment + 1,     segment + 2047,
                                 2 * segment, 2 * segment + 1, segment / 2 + 3, 3 * segment + 1};
    return sizes[in.byte() % std::size(sizes)];
  }
  return (std::size_t{1} << (8 + b % 6)) + std::size_t{in.byte()} - 128;
}

std::int32_t draw_number(input& in) {
  const std::int32_t numbers[] = {1, 0, -1, highest, highest - 2, lowest, 1000000};
  const std::uint8_t b = in.byte();
  if (b % 8 == 7) return static_cast<std::int32_t>(in.word());
  return numbers[b % 8];
}

// Loops over whole lists are left out of the coverage that guides the
// fuzzer: traced, their compares would cost more than the code under test.
#if defined(__clang__)
#define RUNNER_UP_UNTRACED __attribute__((no_sanitize("coverage"), noinline))
#else
#define RUNNER_UP_UNTRACED
#endif

RUNNER_UP_UNTRACED void fill_random(std::int32_t* values, std::size_t count, std::int32_t base,
                                    std::uint32_t spread, std::uint64_t state) {
  for (std::size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const auto r = static_cast<std::uint32_t>(state >> 32);
    values[i] = spread == 0 ? static_cast<std::int32_t>(r) : wrapping_add(base, r % spread);
  }
}

// Values of a batch: few distinct ones above a base at the edge of a width,
// so that ties decide the matches and the store's width changes within the
// batch, and perhaps one value at a width's edge at one position. A small
// batch's values come from the input, for the fuzzer to steer; a large one's
// from a generator that the input seeds.
std::vector<std::int32_t> draw_values(input& in, std::size_t count) {
  const std::int32_t bases[] = {0, -2, 125, -130, 32765, -32770, highest - 3, lowest, 1 << 20, 7};
  const std::uint32_t spreads[] = {1, 2, 3, 4, 5, 300, 0};  // 0: any value
  const std::uint8_t kind = in.byte();
  const std::int32_t base = bases[kind % std::size(bases)];
  const std::uint32_t spread = spreads[(kind / 16) % std::size(spreads)];
  const std::uint8_t spike = in.byte();
  std::size_t spike_at = count;
  if ((spike & 1) != 0 && count > 0) spike_at = in.word() % count;
  const std::uint64_t seed = (std::uint64_t{in.word()} << 1) | 1;
  std::vector<std::int32_t> values(count);
  if (count <= 32 && spread != 0) {
    for (std::int32_t& v : values)
      v = wrapping_add(base, in.byte() % spread);
  } else {
    fill_random(values.data(), count, base, spread, seed);
  }
  if (spike_at < count) {
    const std::int32_t edges[] = {lowest, highest, 127, 128, -128, -129, 32767, 32768, -32769};
    values[spike_at] = edges[(spike >> 1) % std::size(edges)];
  }
  return values;
}

std::int32_t draw_value(input& in) {
  return draw_values(in, 1)[0];
}

// ---- The public tree ----

RUNNER_UP_UNTRACED pairs make_list(std::uint8_t mode, std::int32_t first, std::size_t break_at,
                                   std::int32_t jump, const std::vector<std::int32_t>& ratings,
                                   const std::vector<std::int32_t>& others) {
  pairs list;
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    std::int32_t number = wrapping_add(first, i);
    if (mode == 1 && i >= break_at) number = wrapping_add(jump, i - break_at);
    if (mode == 2) number = others[i];
    if (mode == 3) number = wrapping_add(first, -static_cast<std::uint64_t>(i));
    list.emplace_back(number, ratings[i]);
  }
  return list;
}

// Numbers that run on by one from a first number (across the wrap too), that
// stop running on at one position, or that never do.
pairs draw_list(input& in, std::size_t m) {
  const std::uint8_t mode = in.byte() % 4;
  const std::int32_t first = draw_number(in);
  const std::size_t break_at = in.word() % (m + 1);
  const std::int32_t jump = draw_number(in);
  const std::vector<std::int32_t> ratings = draw_values(in, m);
  const std::vector<std::int32_t> others = draw_values(in, mode == 2 ? m : 0);
  return make_list(mode, first, break_at, jump, ratings, others);
}

// The literal winner of m participants, or none if m is 0, `times` times
// from one tree.
void check_tree(const runner_up::tree& t, std::size_t m, const entry& want, const char* what,
                int times = 1) {
  for (int i = 0; i < times; ++i) {
    if (m == 0) {
      check_no_winner([&] { return t.winner(); }, what);
    } else {
      check_entry(t.winner(), want, what, m);
    }
  }
}

// A tree, its copies and moves; `earlier` holds the input's previous tree,
// which assignments replace.
bool fuzz_tree(input& in, allowance& work, runner_up::tree& earlier) {
  const std::size_t m = draw_size(in, false);
  if (!work.spend(m)) return false;
  pairs list = draw_list(in, m);
  const runner_up::tree t(list);
  const entry want = list.empty() ? entry{} : literal_winner(list);
  check_tree(t, m, want, "tree", 2);
  // The tree keeps its own copy.
  if (!list.empty()) list.front().second = highest;
  list.emplace_back(0, highest);
  check_tree(t, m, want, "tree after its list changed");

  runner_up::tree copy(t);
  check_tree(copy, m, want, "copied tree");
  runner_up::tree moved(std::move(copy));
  check_tree(moved, m, want, "moved tree");
  // NOLINTNEXTLINE(bugprone-use-after-move): what a move leaves
  check_no_winner([&] { return copy.winner(); }, "tree moved from");
  if ((in.byte() & 1) != 0) {
    earlier = t;
    check_tree(earlier, m, want, "copy-assigned tree");
    earlier = std::move(moved);
  } else {
    earlier = std::move(moved);
    check_tree(earlier, m, want, "move-assigned tree");
    earlier = t;
  }
  check_tree(earlier, m, want, "assigned tree");
  // NOLINTNEXTLINE(bugprone-use-after-move)
  const runner_up::tree copy_of_empty(moved);
  check_no_winner([&] { return copy_of_empty.winner(); }, "copy of a tree moved from");
  return true;
}

// ---- The internal bracket over a list appended to in batches ----

struct list_state {
  participant_list list;
  std::vector<entry> model;
  std::size_t checked = 0;  // entries checked one by one since the list was emptied
  std::int32_t first = 1;   // the number of the first participant of an empty list

  [[nodiscard]] std::int32_t next_number() const {
    return model.empty() ? first : wrapping_add(model.back().first, 1);
  }
};

RUNNER_UP_UNTRACED std::size_t mismatch(const participant_list& list,
                                        const std::vector<entry>& model, std::size_t first) {
  for (std::size_t i = first; i < model.size(); ++i) {
    if (list[i] != model[i]) return i;
  }
  return model.size();
}

RUNNER_UP_UNTRACED std::size_t last_highest(const std::vector<entry>& model) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (model[i].second >= model[at].second) at = i;
  }
  return at;
}

// The size, the entries from `first` on, and the champion that the list noted.
void check_list(const participant_list& list, const std::vector<entry>& model, const char* what,
                std::size_t first = 0) {
  check_value(static_cast<std::int64_t>(list.size()), static_cast<std::int64_t>(model.size()), what,
              0);
  const std::size_t i = mismatch(list, model, first);
  if (i != model.size()) check_entry(list[i], model[i], what, i);
  if (model.empty()) return;
  check_entry(list.champion(), model[last_highest(model)], "champion noted by the list",
              model.size());
}

bool fuzz_bracket(input& in, allowance& work, list_state& s) {
  const int batches = 1 + in.byte() % 4;
  for (int b = 0; b < batches; ++b) {
    switch (in.byte() % 6) {
      case 0: {
        const std::int32_t rating = draw_value(in);
        const std::uint8_t how = in.byte();
        std::int32_t number = s.next_number();
        if (how % 4 == 2) number = wrapping_add(number, 1);
        if (how % 4 == 3) number = draw_number(in);
        const entry e{number, rating};
        if (s.model.empty()) s.first = e.first;
        s.list.push_back(e);
        s.model.push_back(e);
        break;
      }
      case 1: {
        const std::int32_t r = draw_value(in);
        s.list.push_rating(r);
        s.model.emplace_back(s.next_number(), r);
        break;
      }
      case 2:
      case 3: {
        const std::size_t count = draw_size(in, false);
        if (!work.spend(count)) return false;
        const std::vector<std::int32_t> batch = draw_values(in, count);
        s.list.append_ratings(batch.data(), batch.size());
        for (const std::int32_t r : batch)
          s.model.emplace_back(s.next_number(), r);
        break;
      }
      case 4:
        s.first = draw_number(in);
        s.list.restart(s.first);
        s.model.clear();
        s.checked = 0;
        break;
      default:
        if ((in.byte() & 1) != 0) {
          s.list.clear();
        } else {
          s.first = draw_number(in);
          s.list = participant_list(s.first);
        }
        s.model.clear();
        s.checked = 0;
        break;
    }
  }
  if (!work.spend(s.model.size())) return false;
  check_list(s.list, s.model, "list", s.checked);
  s.checked = s.model.size();
  const runner_up::bracket copied{participant_list(s.list)};
  if (s.model.empty()) {
    check_no_winner([&] { return copied.winner(); }, "bracket of an empty list");
    return true;
  }
  const entry want = literal_winner(s.model);
  check_entry(copied.winner(), want, "bracket", s.model.size());
  check_entry(copied.winner(), want, "bracket, asked again", s.model.size());
  runner_up::bracket taken(std::move(s.list));
  check_entry(taken.winner(), want, "bracket that took the list", s.model.size());
  s.list = std::move(taken).release();
  // NOLINTNEXTLINE(bugprone-use-after-move): what a release leaves
  check_no_winner([&] { return taken.winner(); }, "bracket after release");
  const participant_list left = std::move(taken).release();
  check_value(static_cast<std::int64_t>(left.size()), 0, "bracket after release", 0);
  check_list(s.list, s.model, "list handed back", s.model.size());
  return true;
}

// ---- The segmented store ----

struct store_state {
  int32_segments values;
  std::vector<std::int32_t> model;
  int32_segments other;  // assigned to, and swapped in
  std::vector<std::int32_t> other_model;
};

// The first position in [0, n) where the values differ from the model's, or n.
template <class Span>
RUNNER_UP_UNTRACED std::size_t mismatch(Span values, const std::int32_t* model) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] != model[i]) return i;
  }
  return values.size();
}

RUNNER_UP_UNTRACED std::size_t mismatch_by_index(const int32_segments& values,
                                                 const std::vector<std::int32_t>& model,
                                                 std::size_t first, std::size_t last,
                                                 std::size_t step) {
  for (std::size_t i = first; i < last; i += step) {
    if (values[i] != model[i]) return i;
  }
  return last - 1;
}

// Values [first, last) through run() and visit, piece by piece, and through
// operator[] at every position of a short range, at some 64 of a longer one
// and at its last.
void check_range(const int32_segments& values, const std::vector<std::int32_t>& model,
                 std::size_t first, std::size_t last, const char* what) {
  for (std::size_t at = first; at < last;) {
    const int32_segments::piece piece = values.run(at, last);
    const std::size_t n = piece.size();
    if (n == 0 || n > last - at || at % segment + n > segment) {
      fail(what, message("a piece of ", n, " values at ", at, " of [", first, ", ", last, ")"));
    }
    const std::size_t i = piece.visit([&](auto span) { return mismatch(span, &model[at]); });
    if (i != n) {
      piece.visit([&](auto span) { check_value(span[i], model[at + i], what, at + i); });
    }
    at += n;
  }
  if (last == first) return;
  const std::size_t i = mismatch_by_index(values, model, first, last, 1 + (last - first) / 64);
  check_value(values[i], model[i], what, i);
}

void check_store(const int32_segments& values, const std::vector<std::int32_t>& model,
                 const char* what) {
  check_value(static_cast<std::int64_t>(values.size()), static_cast<std::int64_t>(model.size()),
              what, 0);
  check_range(values, model, 0, model.size(), what);
}

bool fuzz_store(input& in, allowance& work, store_state& s) {
  const std::size_t before = s.model.size();
  switch (in.byte() % 10) {
    case 0:
    case 1:
    case 2: {
      const std::size_t count = draw_size(in, true);
      if (!work.spend(count)) return false;
      const std::vector<std::int32_t> batch = draw_values(in, count);
      s.values.append(batch.data(), batch.size());
      s.model.insert(s.model.end(), batch.begin(), batch.end());
      break;
    }
    case 3:
    case 4: {
      const std::int32_t v = draw_value(in);
      s.values.push_back(v);
      s.model.push_back(v);
      break;
    }
    case 5:
      s.values.recycle();
      s.model.clear();
      break;
    case 6:
      s.values.clear();
      s.model.clear();
      break;
    case 7: {
      if (!work.spend(before)) return false;
      int32_segments copy(s.values);
      check_store(copy, s.model, "copy");
      s.values = std::move(copy);
      // NOLINTNEXTLINE(bugprone-use-after-move): a store moved from is empty, and usable
      check_value(static_cast<std::int64_t>(copy.size()), 0, "store moved from", 0);
      copy.push_back(-129);
      check_store(copy, {-129}, "store moved from, appended to");
      break;
    }
    case 8: {
      if (!work.spend(before)) return false;
      s.other = s.values;
      s.other_model = s.model;
      check_store(s.other, s.other_model, "copy-assigned store");
      if ((in.byte() & 1) != 0) {
        std::swap(s.values, s.other);
        std::swap(s.model, s.other_model);
      }
      break;
    }
    default: {
      if ((in.byte() & 1) != 0) {
        int32_segments moved(std::move(s.values));
        // NOLINTNEXTLINE(bugprone-use-after-move)
        check_value(static_cast<std::int64_t>(s.values.size()), 0, "store moved from", 0);
        s.values = std::move(moved);
      } else {
        std::swap(s.values, s.other);
        std::swap(s.model, s.other_model);
      }
      const int32_segments& self = s.values;
      s.values = self;
      break;
    }
  }
  // What this operation appended, and one range chosen by the input.
  if (s.model.size() >= before) check_range(s.values, s.model, before, s.model.size(), "appended");
  check_value(static_cast<std::int64_t>(s.values.size()), static_cast<std::int64_t>(s.model.size()),
              "size", 0);
  if (!s.model.empty()) {
    const std::size_t first = in.word() % s.model.size();
    const std::size_t last =
        first + 1 + in.word() % std::min<std::size_t>(s.model.size() - first, 3000);
    check_range(s.values, s.model, first, last, "range");
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input in(data, size);
  // Room for one tree or list of the longest size below a segment's (a
  // bracket's scan spans two of its pieces from 6144 participants on), and
  // for one batch that fills two full segments and goes on into a third.
  allowance entries(8192 + 128);
  allowance values(3 * segment + 65536);
  runner_up::tree earlier{pairs{{5, 5}}};
  list_state list;
  store_state store;
  while (!in.done()) {
    bool more = true;
    switch (in.byte() % 3) {
      case 0:
        more = fuzz_tree(in, entries, earlier);
        break;
      case 1:
        more = fuzz_bracket(in, entries, list);
        break;
      default:
        more = fuzz_store(in, values, store);
        break;
    }
    if (!more) break;
  }
  check_list(list.list, list.model, "list at the end");
  check_store(store.values, store.model, "store at the end");
  check_store(store.other, store.other_model, "other store at the end");
  return 0;
}
