#include <iostream>
#include <string>

#include "platform/cmd/command_text.h"
#include "platform/cmd/interpreter.h"
#include "platform/processes/process.h"

int main(int argc, char** argv) {
  // The command and the programs it starts stay one process group for whoever started it.
  qorv::platform::process::StartChildrenInThisGroup();
  std::string command_line = qorv::platform::cmd::CommandLineOf(argc, argv);
  return qorv::platform::cmd::Run(command_line, std::cerr);
}
