#pragma once

#include "engine/Word32.h"

// One 16-byte cipher block as four words: block byte i is byte i mod 4 of
// word i div 4, so word 0 holds block bytes 0 to 3 (byte 0 most significant).
struct Block128 {
  Word32 Words[4];
};
