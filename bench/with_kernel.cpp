// The program with its kernel named on the command line, for the benchmark's
// per-kernel rows: runner-up-with KERNEL < input. The shipped program takes
// no such option; it always runs the fastest kernel this processor has.
// runner-up-with --list prints the kernels this processor runs, fastest last.
// Input, output, messages and exit statuses are the program's own (cli.h).
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "cli/cli.h"
#include "kernels/registry.h"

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
    return run_with_kernel(k.kind, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  }
  std::fprintf(stderr, "runner-up-with: no kernel named %s\n", argv[1]);
  return 2;
}
