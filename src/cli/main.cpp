/*
 * Runs the program on the standard descriptors, returning its exit status.
 */
#include <unistd.h>

#include "cli/cli.h"

int main(int argc, char** argv) {
  return runner_up::run(argc, argv, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
