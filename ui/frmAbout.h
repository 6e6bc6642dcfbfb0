#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: what the program is, and how slow its cipher is. Modeless,
// without a taskbar entry; it deletes itself when closed.
class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* Parent);

  // The texts of Label1 and Label2.
  static QString DescriptionText();
  static QString SpeedText();
};
