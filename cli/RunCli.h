#pragma once

namespace quenmire {

// The whole program: returns the exit status (0 every file done, 1 a file
// refused or failed, 2 usage error).
int RunCli(int ArgumentCount, char** Arguments);

}  // namespace quenmire
