/*
 * Stores the exact path bytes, then shows text made from them.
 */
#include "ui/FileNameBox.h"

#include "ui/PathBytes.h"

void FileNameBox::SetPath(const QByteArray& Path) {
  Path_ = Path;
  QLineEdit::setText(DisplayText(Path));
}
