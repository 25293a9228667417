// Reading many numbers at once: 64-byte blocks of the reader's buffer,
// scanned with a kernel's masks and parsers (see kernels/kernel.h).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>

#include "input/parse.h"
#include "input/reader.h"
#include "kernels/generic/block_masks.h"
#include "kernels/generic/padded_numbers.h"
#include "kernels/generic/sink.h"
#include "kernels/kernel.h"

namespace runner_up {

// Works on the reader's buffered bytes in place, through its window();
// reader.h keeps the buffering, the refills, single tokens and quoting.
struct block_scan {
  static constexpr std::ptrdiff_t block_size = 64;

  // Reads up to `count` numbers, handing each to sink(value), and stops at
  // the first that fails, returning its status. Reads nothing after the last
  // one. Instantiated in a function compiled for the kernel's instruction
  // set, all of it inlines.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] static token_status read_many(reader& in, std::int64_t count, Sink& sink) {
    if constexpr (Kernel::blocks) {
      return read_with_blocks<Kernel>(in, count, sink);
    } else {
      return read_without_blocks<Kernel>(in, count, sink);
    }
  }

 private:
  // The gate of read_many: the blocks count as missing when they take fewer
  // than `enough` numbers before they stop. A miss costs about a block read
  // twice; fewer numbers than this at a time do not pay for it, more do (as
  // with a zero-padded number among every 9 or 12).
  static constexpr std::int64_t enough = 8;
  static constexpr std::int64_t first_wait = 16;
  static constexpr std::int64_t longest_wait = 4096;

  // Which of a kernel's parsers a whole-block loop calls.
  enum class whole_parser { parse_block, parse_spaced_block };

  // What a whole-block loop leaves: how many numbers are still to read, and
  // whether it stopped before a block that only parse_block takes.
  struct whole_read {
    std::int64_t count;
    bool packed;
  };

  // read_many for a kernel without blocks: its runs of short numbers, if it
  // has them, then as many one at a time as they ask for before it looks for
  // a run again.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] static token_status read_without_blocks(reader& in, std::int64_t count,
                                                                 Sink& sink) {
    while (count > 0) {
      std::int64_t single = 1;
      if constexpr (has_read_runs<Kernel>) {
        single = take_runs<Kernel>(in, count, sink);
        if (single > count) single = count;
        if constexpr (has_read_padded<Kernel>) {
          if (const token_status status =
                  read_singly_until<Kernel>(in, count, count - single, sink);
              status != token_status::ok) {
            return status;
          }
          continue;
        }
      }
      count -= single;
      for (; single > 0; --single) {
        std::int32_t value = 0;
        const token_status status = in.next(value);
        if (status != token_status::ok) return status;
        sink(value);
      }
    }
    return token_status::ok;
  }

  // read_many for a kernel with blocks: its runs first where it has them,
  // then its blocks while the window holds more than one, and one number at
  // a time what they leave.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] static token_status read_with_blocks(reader& in, std::int64_t count,
                                                              Sink& sink) {
    runs_among_blocks<Kernel> runs;
    block_reading<Kernel> blocks;
    // Text that the blocks cannot take (numbers packed without spaces, long
    // runs of zeros) would be scanned by the blocks and then read again one
    // number at a time, for every number. After such a miss the blocks wait
    // for `wait` numbers, twice as many after each miss in a row.
    std::int64_t wait = first_wait;
    while (count > 0) {
      if (runs.take(in, count, sink) && count == 0) break;
      if (in.window().end - in.window().begin > block_size) {
        const std::int64_t before = count;
        count = blocks.read(in, count, sink);
        if (count == 0) break;
        if (before - count < enough) {
          const std::int64_t until = count > wait ? count - wait : 0;
          if (wait < longest_wait) wait *= 2;
          if (const token_status status = read_singly_until<Kernel>(in, count, until, sink);
              status != token_status::ok) {
            return status;
          }
          continue;
        }
        wait = first_wait;
      }
      // Whatever the blocks leave, one number at a time: a buffer's tail,
      // numbers that touch other text, errors, refills.
      std::int32_t value = 0;
      const token_status status = in.next(value);
      if (status != token_status::ok) return status;
      sink(value);
      --count;
    }
    return token_status::ok;
  }

  // A kernel's runs of short numbers from the reader's position, which moves
  // past them; returns how many numbers to read before they are tried again.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] static std::int64_t take_runs(reader& in, std::int64_t& count,
                                                       Sink& sink) {
    char* pos = in.window().begin;
    const std::int64_t single = Kernel::read_runs(pos, in.window().end, count, sink);
    in.advance_to(pos);
    return single;
  }

  // The runs of a kernel with blocks (SSE4.1): the blocks take what they
  // leave, and they are tried again after as many turns of the loop as they
  // ask for. take() says whether it read them; a kernel without runs has
  // none to take.
  template <class Kernel>
  struct runs_among_blocks {
    template <class Sink>
    [[gnu::always_inline]] bool take(reader& /*in*/, std::int64_t& /*count*/, Sink& /*sink*/) {
      return false;
    }
  };
  template <has_read_runs Kernel>
  struct runs_among_blocks<Kernel> {
    std::int64_t turns_left = 0;
    template <class Sink>
    [[gnu::always_inline]] bool take(reader& in, std::int64_t& count, Sink& sink) {
      if (--turns_left > 0) return false;
      turns_left = take_runs<Kernel>(in, count, sink);
      return true;
    }
  };

  // A kernel's blocks over the window: masks of spaces, or whole blocks with
  // parse_block. Returns how many numbers are still to read.
  template <class Kernel>
  struct block_reading {
    template <class Sink>
    [[gnu::always_inline]] std::int64_t read(reader& in, std::int64_t count, Sink& sink) {
      if constexpr (Kernel::whole_blocks) {
        return read_whole_blocks<Kernel, whole_parser::parse_block>(in, count, sink).count;
      } else {
        return read_blocks<Kernel>(in, count, sink);
      }
    }
  };
  // With a spaced parser: spaced text in the smaller loop of the two, until
  // a block needs the other, which parse_block's loop then reads for the rest
  // of the call (a half).
  template <has_parse_spaced_block Kernel>
  struct block_reading<Kernel> {
    bool packed = false;  // a block has been found that only parse_block takes
    template <class Sink>
    [[gnu::always_inline]] std::int64_t read(reader& in, std::int64_t count, Sink& sink) {
      if (!packed) {
        const whole_read spaced =
            read_whole_blocks<Kernel, whole_parser::parse_spaced_block>(in, count, sink);
        count = spaced.count;
        packed = spaced.packed;
      }
      if (packed && count > 0) {
        count = read_whole_blocks<Kernel, whole_parser::parse_block>(in, count, sink).count;
      }
      return count;
    }
  };

  // One number at a time while count is above `until`, as the portable
  // kernel reads: out of line, so that its calls for numbers out of the common
  // run (long runs of zeros) save no registers of the block loop, with the
  // values held here and handed over in batches. A kernel's read_padded
  // takes what it can, and the reader one number where it stops.
  template <class Kernel, class Sink>
  [[gnu::noinline]] static token_status read_singly_until(reader& in, std::int64_t& count,
                                                          std::int64_t until, Sink& sink) {
    constexpr int batch = static_cast<int>(append_batch);
    std::int32_t pending[static_cast<std::size_t>(batch)];
    std::int64_t left = count;
    token_status status = token_status::ok;
    while (left > until && status == token_status::ok) {
      int held = 0;
      try {
        while (held < batch && left > until) {
          if constexpr (has_read_padded<Kernel>) {
            const std::int64_t most = std::min<std::int64_t>(batch - held, left - until);
            const padded_read read =
                Kernel::read_padded(in.window().begin, in.window().end, most, pending + held);
            in.advance_to(read.taken);
            const auto took = static_cast<int>(read.out - (pending + held));
            held += took;
            left -= took;
            if (took == most) continue;
          }
          if ((status = next_number<Kernel>(in, pending[held])) != token_status::ok) break;
          ++held;
          --left;
        }
      } catch (const std::bad_alloc&) {
        // The values held here were read too.
        if constexpr (sets_aside<Sink>) {
          sink.set_aside(static_cast<std::size_t>(held));
        }
        throw;
      }
      push_batch(sink, pending, held);
    }
    count = left;
    return status;
  }

  // in.next(), with the kernel's parser for numbers with leading zeros where
  // it has one. The reader's sentinel at the window's end is no digit, so
  // that it reads no further than 64 bytes past it.
  template <class Kernel>
  [[gnu::always_inline]] static token_status next_number(reader& in, std::int32_t& value) {
    if constexpr (has_parse_padded<Kernel>) {
      static_assert(reader::padding >= 64);
      return in.next(value, Kernel::parse_padded);
    } else {
      return in.next(value);
    }
  }

  // A mask of the spaces in 64 bytes gives the start of every number in them
  // at once, so each number is parsed without waiting for the one before it
  // to be measured. Takes only numbers that a space follows and leaves the
  // rest, from their start, to next(). Returns how many are still to read.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] static std::int64_t read_blocks(reader& in, std::int64_t count,
                                                         Sink& sink) {
    const char* block = in.window().begin;
    const char* taken = block;    // the end of the last number taken
    std::uint64_t after_end = 1;  // as after a space: a byte that is none starts a number
    while (in.window().end - block >= block_size) {
      if (!read_each<Kernel>(in, block, after_end, count, sink, taken)) return count;
      if (count == 0) break;
      block += block_size;
    }
    in.advance_to(taken);
    return count;
  }

  // read_blocks for kernels that parse all numbers of a block at once. The
  // values of up to `batch` numbers are collected and then handed over, out
  // of the inner loop: a call there would cost the vector registers every
  // block. A block with anything else in it goes number by number.
  //
  // With parse_spaced_block, until a block that parse_block takes and it
  // does not: the scan stops before it, and says it is packed.
  template <class Kernel, whole_parser Parser, class Sink>
  [[gnu::always_inline]] static whole_read read_whole_blocks(reader& in, std::int64_t count,
                                                             Sink& sink) {
    constexpr bool spaced = Parser == whole_parser::parse_spaced_block;
    constexpr int batch = static_cast<int>(append_batch);
    // A block's parse may write 40 values (avx2_kernel::parse_block) after the
    // batch's `held`, which stays under `batch`.
    constexpr std::size_t reach = static_cast<std::size_t>(batch + block_size / 2 + 8);
    std::int32_t pending[reach];
    static_assert(Kernel::block_reads <=
                  Kernel::block_reach + static_cast<std::ptrdiff_t>(reader::padding));
    const char* block = in.window().begin;
    const char* taken = block;
    // Read once, as nothing moves it here: read in the inner loop through
    // window(), it cost AVX2 up to 1.7% more instructions.
    const char* const end = in.window().end;
    std::uint64_t after_end = 1;
    bool packed = false;
    while (end - block >= Kernel::block_reach) {
      int held = 0;
      bool plain = true;
      std::int32_t* const values = batch_room(sink, pending, reach);
      do {
        const block_numbers found = parse_whole<Kernel, Parser>(block, after_end, values + held);
        if (found.count < 0) {
          if constexpr (spaced) {
            if (Kernel::out_of_line([&] {
                  return Kernel::parse_block(block, after_end, values + held).count >= 0;
                })) {
              packed = true;
            }
          }
          plain = false;
          break;
        }
        after_end = found.after_end;
        if (count <= found.count) {
          taken = block + (count == found.count ? found.last_end : nth_end(found.ends, count));
          held += static_cast<int>(count);
          count = 0;
          break;
        }
        held += found.count;
        count -= found.count;
        if (found.count > 0) taken = block + found.last_end;
        block += block_size;
      } while (held < batch && end - block >= Kernel::block_reach);
      deliver_batch(sink, values, pending, held);
      if (count == 0) break;
      if (spaced && packed) break;
      if (!plain) {
        // A number of the block before that ends here at no space: what
        // follows it starts after no space, which read_each does not see. A
        // number that ends in an earlier block ends at a space.
        if (!is_space(static_cast<unsigned char>(*taken))) {
          in.advance_to(taken);
          return {count, false};
        }
        if (!read_each<Kernel>(in, block, after_end, count, sink, taken)) return {count, false};
        if (count == 0) break;
        block += block_size;
      }
    }
    in.advance_to(taken);
    return {count, packed};
  }

  // The kernel's parser for the scan's kind of text.
  template <class Kernel, whole_parser Parser>
  [[gnu::always_inline]] static block_numbers parse_whole(const char* block,
                                                          std::uint64_t after_end,
                                                          std::int32_t* values) {
    if constexpr (Parser == whole_parser::parse_spaced_block) {
      return Kernel::parse_spaced_block(block, after_end, values);
    } else {
      return Kernel::parse_block(block, after_end, values);
    }
  }

  // The offset of the count-th set bit of ends: where the count-th number of
  // a block ends, when fewer than all of them are wanted.
  [[nodiscard]] static int nth_end(std::uint64_t ends, std::int64_t count) noexcept {
    for (std::int64_t i = 1; i < count; ++i)
      ends &= ends - 1;
    return std::countr_zero(ends);
  }

  // The bits of the bytes in a block that start a number: not spaces, after a
  // space. after_end says whether the byte before the block is one, and
  // comes back saying it of the block's last byte.
  template <class Kernel>
  [[gnu::always_inline]] static std::uint64_t starts_in(const char* block,
                                                        std::uint64_t& after_end) {
    const block_masks masks(Kernel::spaces(block), ~std::uint64_t{0}, after_end);
    after_end = masks.last_space_bit();
    return masks.starts;
  }

  // The numbers that start in a block, one at a time (after_end as for
  // starts_in). False, with the reader at its start, at a number that is not plain
  // or that no space follows.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] static bool read_each(reader& in, const char* block,
                                               std::uint64_t& after_end, std::int64_t& count,
                                               Sink& sink, const char*& taken) {
    for (std::uint64_t starts = starts_in<Kernel>(block, after_end); starts != 0;
         starts &= starts - 1) {
      const char* const start = block + std::countr_zero(starts);
      std::int32_t value = 0;
      const char* const number_end = Kernel::parse(start, in.window().end, value);
      if (number_end == nullptr || !is_space(static_cast<unsigned char>(*number_end))) {
        in.advance_to(start);
        return false;
      }
      sink(value);
      taken = number_end;
      if (--count == 0) break;
    }
    return true;
  }

  // Where a batch is parsed to: in place, if the sink has room for all that
  // the parser may write (`reach` values), else `pending`.
  template <class Sink>
  [[gnu::always_inline]] static std::int32_t* batch_room(Sink& sink, std::int32_t* pending,
                                                         std::size_t reach) {
    if constexpr (parses_in_place<Sink>) {
      if (std::int32_t* const room = sink.room_in_place(reach)) return room;
    }
    return pending;
  }

  // A batch parsed in place is only counted; one in `pending` the sink may
  // take at once, through a call that need not be inlined.
  template <class Sink>
  [[gnu::always_inline]] static void deliver_batch(Sink& sink, const std::int32_t* values,
                                                   const std::int32_t* pending, int count) {
    if constexpr (parses_in_place<Sink>) {
      if (values != pending) {
        sink.appended_in_place(values, count);
        return;
      }
    }
    push_batch(sink, values, count);
  }
};

}  // namespace runner_up
