/*
 * Estimates with zxcvbn how many guesses a typed key would take, turns that into seconds at
 * AssumedGuessesPerSecond and marks anything under a year as weak. DescribeDuration picks a unit
 * and hands the value to About, which rounds it, groups its digits and adds a plural s;
 * WeakKeyWarning wraps that phrase.
 */
#include "core/KeyStrength.h"

#include <zxcvbn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/LockedMemory.h"

namespace quenmire {

namespace {

// Rounds for words: whole numbers under 10, two significant digits above.
double Rounded(double Value) {
  if (Value < 10) return std::max(1.0, std::round(Value));
  // Step is a tenth of the value's power of ten, which keeps two significant digits: 1234 gives
  // Step 100 and so 1200, while 9.6 takes the branch above and gives 10.
  const double Step = std::pow(10.0, std::floor(std::log10(Value)) - 1);
  return std::round(Value / Step) * Step;
}

// 1234567 -> "1,234,567".
std::string WithGroups(double Value) {
  const std::string Digits = std::to_string(static_cast<long long>(Value));
  std::string Grouped;
  for (std::size_t Index = 0; Index < Digits.size(); ++Index) {
    // A comma goes wherever the digits still to come are a multiple of three: for 1234567, before
    // index 1 and before index 4.
    if (Index > 0 && (Digits.size() - Index) % 3 == 0) Grouped += ',';
    Grouped += Digits[Index];
  }
  return Grouped;
}

std::string About(double Value, const char* Unit) {
  const double Shown = Rounded(Value);
  return "about " + WithGroups(Shown) + " " + Unit + (Shown == 1 ? "" : "s");
}

}  // namespace

KeyStrength EstimateKeyStrength(std::string_view KeyText) {
  // zxcvbn reads a C string; the copy is locked and wiped. A NUL would end
  // the key early, which can only make the estimate lower.
  LockedText Copy(KeyText.size());
  Copy->assign(KeyText);
  const double Bits = ZxcvbnMatch(Copy->c_str(), nullptr, nullptr);
  KeyStrength Strength{};
  // The zxcvbn result is taken as bits, so the guesses are two to that power; negative bits clamp
  // to one guess.
  Strength.Guesses = std::exp2(std::max(0.0, Bits));
  Strength.SecondsWithGraphicsCards = Strength.Guesses / AssumedGuessesPerSecond;
  Strength.Weak = Strength.SecondsWithGraphicsCards < SecondsInAYear;
  return Strength;
}

std::string DescribeDuration(double Seconds) {
  constexpr double Minute = 60, Hour = 3600, Day = 86400, Month = SecondsInAYear / 12;
  if (!(Seconds >= 0.5)) return "less than a second";  // NaN too
  if (Seconds < Minute - 0.5) return About(Seconds, "second");
  // Each unit ends half a unit short of the next, so 3580 seconds reads "about 1 hour" rather than
  // "about 60 minutes".
  if (Seconds < Hour - Minute / 2) return About(Seconds / Minute, "minute");
  if (Seconds < Day - Hour / 2) return About(Seconds / Hour, "hour");
  if (Seconds < Month - Day / 2) return About(Seconds / Day, "day");
  if (Seconds < SecondsInAYear - Month / 2) return About(Seconds / Month, "month");
  const double Years = Seconds / SecondsInAYear;
  if (Years < 1e6) return About(Years, "year");
  if (Years < 1e9) return "about " + WithGroups(Rounded(Years / 1e6)) + " million years";
  if (Years < 1e12) return "about " + WithGroups(Rounded(Years / 1e9)) + " billion years";
  return "more than a trillion years";
}

std::string WeakKeyWarning(const KeyStrength& Strength) {
  return "this key could be guessed in " + DescribeDuration(Strength.SecondsWithGraphicsCards) +
         " by a computer with graphics cards; a random key of 16 characters or more is safe; "
         "`quenmire-cli keygen` makes one";
}

}  // namespace quenmire
