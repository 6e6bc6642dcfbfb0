#pragma once
// Runs one command on the in-memory file system, crashes it after every one
// of its calls, and checks every disk the power loss could leave: the
// original name holds exactly the original bytes, or the target name holds
// exactly the complete result, or both. Then runs the next command on each
// distinct such disk and checks that nothing is lost.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "tests/power/MemoryFileSystem.h"

namespace quenmire::testing {

// Rekey replaces the encrypted file under its own name: original and result
// share one name, which must hold one of them whole.
enum class PowerLossCommand { Encrypt, Decrypt, Rekey };

struct PowerLossCase {
  PowerLossCommand Command = PowerLossCommand::Encrypt;
  const char* NamingPath = "";  // for messages
  Refusals Refuse;              // which calls the file system refuses
  const char* FileKind = "";    // for messages
  std::size_t PlainSize = 0;
  std::size_t ChunkSize = 0;
  // The target name is reserved by an empty file before the result is
  // renamed over it: a crash may leave that empty file.
  bool Reservation = false;
};

struct PowerLossReport {
  std::size_t Calls = 0;        // calls the command made: each one a crash point
  std::size_t CrashPoints = 0;  // of those, the ones after which the disk had changed
  std::size_t SampledPoints = 0;
  std::size_t States = 0;             // crash states checked
  std::size_t DistinctStates = 0;     // different disks among them: the next command ran on each
  std::size_t EmptyReservations = 0;  // crash states with the empty reservation under the target
  // Hidden files the next command left: its temporaries, and others (the
  // original moved aside, a reservation of such a name).
  std::size_t LeftTemporaries = 0;
  // The same, where the next command was refused because both names were there.
  std::size_t LeftTemporariesWhenRefused = 0;
  std::size_t LeftOthers = 0;
  std::size_t FailedStates = 0;
  std::vector<std::string> Failures;  // the first few, with the call and the lost changes
};

// Limit bounds the crash states checked per crash point (see CrashStates).
PowerLossReport CheckPowerLoss(const PowerLossCase& Case, std::size_t Limit,
                               std::mt19937_64& Random);

}  // namespace quenmire::testing
