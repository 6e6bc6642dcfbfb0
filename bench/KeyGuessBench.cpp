// What a .qnm file costs an attacker: the file holds its key encrypted under
// itself, so a candidate key is tested with one key schedule, one block
// decryption and a compare with the candidate's first bytes. This case does
// that with nettle's Serpent, as any fast implementation could, against a
// file made by quenmire-cli, and gives the keys tried a second on one core.
// The key strength estimate assumes graphics cards try 10^10 a second.

#include <nettle/serpent.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/CliRun.h"
#include "bench/OnCore.h"

namespace {

// The first block of a file that quenmire-cli encrypted under Key.
std::array<std::uint8_t, 16> FirstBlockOfEncryptedFile(const std::string& Key) {
  char Folder[] = "/tmp/quenmire-bench-XXXXXX";
  if (mkdtemp(Folder) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string Base = Folder;
  std::ofstream(Base + "/key") << Key;
  std::ofstream(Base + "/secret") << "the contents do not matter";
  if (!RunCli({"encrypt", "-q", "--key-file", Base + "/key", Base + "/secret"}))
    throw std::runtime_error("quenmire-cli encrypt failed");
  std::ifstream File(Base + "/secret.qnm", std::ios::binary);
  std::array<std::uint8_t, 16> Block{};
  File.read(reinterpret_cast<char*>(Block.data()), Block.size());
  if (File.gcount() != 16) throw std::runtime_error("no encrypted block");
  std::remove((Base + "/secret.qnm").c_str());
  std::remove((Base + "/key").c_str());
  ::rmdir(Folder);
  return Block;
}

// The decrypted first block (nettle's order) begins with the 6 bytes of
// Candidate.
bool Matches(const std::uint8_t* Plain, const char* Candidate) {
  bool Same = true;
  for (int i = 0; i < 6; ++i) {
    Same &= Plain[12 - (i / 4) * 4 + i % 4] == static_cast<std::uint8_t>(Candidate[i]);
  }
  return Same;
}

// Tries the candidates "aaaaaa", "aaaaab", ... (6 lowercase letters) against
// the file's first block, as an attacker with a list would.
void GuessKeys(benchmark::State& State) {
  PinnedToCore Pinned(static_cast<int>(State.range(0)));
  // The last candidate, never reached here; the file is made once.
  static const std::array<std::uint8_t, 16> Block = FirstBlockOfEncryptedFile("zzzzzz");
  // The program's byte order: 4-byte groups reversed in the key and block.
  std::uint8_t Cipher[16];
  for (int g = 0; g < 4; ++g) std::copy_n(Block.begin() + 4 * g, 4, Cipher + 12 - 4 * g);
  char Candidate[6] = {'a', 'a', 'a', 'a', 'a', 'a'};
  std::int64_t Tried = 0, Found = 0;
  serpent_ctx Context;
  for (auto _ : State) {
    std::uint8_t KeyBytes[32] = {};
    for (int i = 0; i < 6; ++i) KeyBytes[31 - (i / 4) * 4 - (3 - i % 4)] = Candidate[i];
    serpent256_set_key(&Context, KeyBytes);
    std::uint8_t Plain[16];
    serpent_decrypt(&Context, 16, Plain, Cipher);
    // The first block begins with the key (then the contents).
    Found += Matches(Plain, Candidate);
    benchmark::DoNotOptimize(Found);
    ++Tried;
    for (int i = 5; i >= 0 && ++Candidate[i] > 'z'; --i) Candidate[i] = 'a';
  }
  if (Found != 0) State.SkipWithError("a candidate before the key matched");
  State.SetItemsProcessed(Tried);
  State.SetLabel(CoreLabel(static_cast<int>(State.range(0))) + ": keys tried");
}

// A check of the byte order above: the right key is found.
void GuessKeysFindsTheKey(benchmark::State& State) {
  const std::array<std::uint8_t, 16> Block = FirstBlockOfEncryptedFile("aaaaab");
  for (auto _ : State) {
    std::uint8_t Cipher[16];
    for (int g = 0; g < 4; ++g) std::copy_n(Block.begin() + 4 * g, 4, Cipher + 12 - 4 * g);
    const char Candidate[6] = {'a', 'a', 'a', 'a', 'a', 'b'};
    std::uint8_t KeyBytes[32] = {};
    for (int i = 0; i < 6; ++i) KeyBytes[31 - (i / 4) * 4 - (3 - i % 4)] = Candidate[i];
    serpent_ctx Context;
    serpent256_set_key(&Context, KeyBytes);
    std::uint8_t Plain[16];
    serpent_decrypt(&Context, 16, Plain, Cipher);
    if (!Matches(Plain, Candidate)) State.SkipWithError("the key was not found");
  }
}

void OnEachCoreOnly(benchmark::internal::Benchmark* B) {
  const int Cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int Core = 0; Core < Cores; ++Core) B->Arg(Core);
}

BENCHMARK(GuessKeysFindsTheKey)->Iterations(1);
BENCHMARK(GuessKeys)->Apply(OnEachCoreOnly)->MinTime(1.0);

}  // namespace
