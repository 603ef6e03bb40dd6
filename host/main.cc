/*
 * Passes the command-line arguments, minus the program name, and the standard streams to
 * RunHostCommand.
 */
#include <iostream>
#include <string>
#include <vector>

#include "host/host_command.h"

int main(int argc, char** argv) {
  return qorv::host::RunHostCommand(std::vector<std::string>(argv + 1, argv + argc), std::cin,
                                    std::cout, std::cerr);
}
