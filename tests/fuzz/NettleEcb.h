#pragma once

#include <string>

// Serpent in ECB mode computed with nettle, independently of the program's
// engine, in the engine's byte convention. Key: up to 32 bytes, zero-filled
// to 32. Text: whole 16-byte blocks.
std::string NettleEcbEncrypt(const std::string& Key, const std::string& Text);
std::string NettleEcbDecrypt(const std::string& Key, const std::string& Text);
