#pragma once

class QWidget;

// Moves Window so that it stands in the middle of its screen's free area.
void CentreOnScreen(QWidget* Window);
