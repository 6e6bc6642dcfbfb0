/*
 * Makes and recognizes hidden temporary names: a new name gets "-", eight random hex digits and
 * ".tmp" as its hidden ending, and a name is recognized by splitting it and checking that ending,
 * which gives back its file's digits.
 */
#include "core/replace/TemporaryName.h"

#include <cstdint>
#include <random>

#include "core/replace/AsideName.h"
#include "core/replace/HiddenName.h"

namespace quenmire {

namespace {

constexpr std::string_view Suffix = ".tmp";
constexpr int RandomDigits = 8;

}  // namespace

std::string TemporaryNameFor(std::string_view FileName) {
  std::random_device Random;
  std::string Ending(1, '-');
  Ending += HexDigits(Random(), RandomDigits);
  Ending += Suffix;
  return HiddenNameFor(FileName, Ending);
}

std::optional<std::string> TemporaryFileDigits(std::string_view Name) {
  const auto Parts = SplitHiddenName(Name);
  // Today's ending is exactly 13 characters (1 + 8 + 4), as in "-0a1b2c3d.tmp".
  if (!Parts || Parts->Ending.size() != 1 + RandomDigits + Suffix.size() ||
      !Parts->Ending.starts_with('-') || !Parts->Ending.ends_with(Suffix) ||
      !IsLowerHex(Parts->Ending.substr(1, RandomDigits))) {
    return std::nullopt;
  }
  return std::string(Parts->Digits);
}

bool IsOlderTemporaryName(std::string_view Name) {
  const auto Parts = SplitHiddenName(Name);
  // An older ending is ".tmp" alone, so it never matches today's 13-character ending.
  return Parts && Parts->Ending == Suffix;
}

}  // namespace quenmire
