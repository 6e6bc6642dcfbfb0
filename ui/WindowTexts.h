#pragma once
// The captions the main window's labels show, each written once: the window
// sets them from here, and the test of their fit checks every one of them.

#include <QString>

namespace WindowTexts {

inline constexpr const char* LoadFile = "Load file...";
inline constexpr const char* LoadedFile = "Loaded file:";
inline constexpr const char* Key = "Key:";
inline constexpr const char* SeeKey = "See key  ";
inline constexpr const char* Processing = "Processing, wait...";
inline constexpr const char* EncryptedFile = "Encrypted file:";
inline constexpr const char* DecryptedFile = "Decrypted file:";

// Which label shows which caption.
struct LabelCaption {
  const char* Label;  // its object name
  const char* Text;
};
inline constexpr LabelCaption Captions[] = {
    {"Label1", LoadFile},          {"Label1", LoadedFile},
    {"lblPassword", Key},          {"Label3", SeeKey},
    {"lblMessage", Processing},    {"lblMessage", EncryptedFile},
    {"lblMessage", DecryptedFile},
};

inline QString Text(const char* Caption) {
  return QString::fromUtf8(Caption);
}

}  // namespace WindowTexts
