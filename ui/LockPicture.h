#pragma once

#include <QIcon>
#include <QPixmap>

// A small padlock: the picture of the about box and the windows' icon.
QPixmap LockPicture(int Size);
QIcon LockIcon();
