#pragma once
// How long a key would hold against someone who has an encrypted file: the
// format keeps the key inside the file encrypted under itself and never
// stretches it, so each guess costs one key schedule and one block.

#include <string>
#include <string_view>

namespace quenmire {

// Keys an attacker with graphics cards is assumed to try each second. An
// assumption, not a measurement; the README's security notes give the rate
// measured on one core (quenmire_bench).
inline constexpr double AssumedGuessesPerSecond = 1e10;

// A key that would fall in less than this is weak.
inline constexpr double SecondsInAYear = 365.25 * 24 * 3600;

struct KeyStrength {
  double Guesses;                   // zxcvbn's estimate of the guesses needed
  double SecondsWithGraphicsCards;  // Guesses at AssumedGuessesPerSecond
  bool Weak;                        // under a year
};

// The estimate for a key as typed (UTF-8).
KeyStrength EstimateKeyStrength(std::string_view KeyText);

// A duration in words: "less than a second", "about 3 hours",
// "about 200 years", "more than a trillion years".
std::string DescribeDuration(double Seconds);

// The warning for a weak key, "this key could be guessed in about 3 hours by
// a computer with graphics cards; ..."; it never holds the key.
std::string WeakKeyWarning(const KeyStrength& Strength);

}  // namespace quenmire
