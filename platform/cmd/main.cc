#include <iostream>
#include <string>

#include "platform/cmd/command_text.h"
#include "platform/cmd/interpreter.h"

int main(int argc, char** argv) {
  std::string command_line = qorv::platform::cmd::CommandLineOf(argc, argv);
  return qorv::platform::cmd::Run(command_line, std::cerr);
}
