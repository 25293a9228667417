// Runs the fuzz target over files and directories of inputs, so that the
// corpus is checked by every build, fuzzer or not. Checks the whole-block
// kernels' mask logic first, as builds without GoogleTest run this program,
// unless built to replay the inputs only.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../block_masks_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
#ifndef RUNNER_UP_REPLAY_INPUTS_ONLY
  constexpr int blocks = 100000;
  const std::string masks = runner_up::testing::compare_random_blocks(1, blocks);
  if (!masks.empty()) {
    std::fprintf(stderr, "replay: block masks: %s\n", masks.c_str());
    return 1;
  }
  std::printf("block masks as read byte by byte in %d blocks\n", blocks);
#endif
  std::size_t inputs = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& e : std::filesystem::directory_iterator(argv[i]))
        files.push_back(e.path());
    } else {
      files.emplace_back(argv[i]);
    }
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return 1;
      }
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++inputs;
    }
  }
  std::printf("replayed %zu inputs\n", inputs);
  return inputs == 0 ? 1 : 0;
}
