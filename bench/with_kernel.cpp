// The program with its kernel named on the command line, for the benchmark's
// per-kernel rows: runner-up-with KERNEL < input. The shipped program takes
// no such option; it always runs the fastest kernel this processor has.
// runner-up-with --list prints the kernels this processor runs, fastest last.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "kernels/registry.h"
#include "read_tournament.h"

int main(int argc, char** argv) {
  using namespace runner_up;
  if (argc != 2) {
    std::fputs("usage: runner-up-with KERNEL < input\n", stderr);
    return 2;
  }
  const std::string_view wanted = argv[1];
  if (wanted == "--list") {
    for (const kernel_entry* k : available_kernels())
      std::printf("%.*s\n", static_cast<int>(k->name.size()), k->name.data());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  for (const kernel_entry& k : all_kernels()) {
    if (k.name != wanted) continue;
    if (!k.supported()) {
      std::fprintf(stderr, "runner-up-with: this processor has no %s\n", argv[1]);
      return 2;
    }
    fd_source input(STDIN_FILENO);
    const kernel_verdict answer = find_runner_up(input, reader::default_capacity, k.kind);
    if (!answer.error.empty()) {
      std::fprintf(stderr, "runner-up-with: %s\n", answer.error.c_str());
      return 1;
    }
    if (answer.used != k.kind) return 3;
    return std::printf("%d\n", answer.runner_up) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "runner-up-with: no kernel named %s\n", argv[1]);
  return 2;
}
