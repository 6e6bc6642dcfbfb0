#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <string>

#include "core/FileCommands.h"
#include "engine/ProgressDisplay.h"

class DialogService;
class FileNameBox;
class KeyStrengthBar;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class frmAbout;

// The main window: file selection, key entry, progress display and status
// line, and the Load, Encrypt, Decrypt, About and Exit commands. It keeps its
// state in its controls; the file work is done by the core's file commands,
// which drive the cipher engine and report progress back through this
// window's ProgressDisplay side.
class frmMain : public QMainWindow, public ProgressDisplay {
  Q_OBJECT

 public:
  // Argument is the program's argument text as bytes (see StartupArgument);
  // a blank text starts without a file.
  frmMain(DialogService& Dialogs, const QByteArray& Argument, QWidget* Parent = nullptr);
  ~frmMain() override;

  // Commands, as the menu entries run them.
  void LoadCommand();
  void EncryptCommand();
  void DecryptCommand();
  void AboutCommand();
  void ExitCommand();
  // The key box's context-menu entry "Generate a strong key".
  void GenerateKeyCommand();

  // Loads the file at Path (exact bytes) as if it had been chosen in the
  // file-open dialog (a dropped file). Ignored while a command runs.
  void LoadDroppedFile(const QByteArray& Path);

  // Puts the name part of FullPath into Label4.
  void ShowFileTitle(const QByteArray& FullPath);

  bool CommandRunning() const { return Running_; }

  // ProgressDisplay: ProgressBar1, Label2, Check2 and the event pump.
  void SetBarValue(int Percent) override;
  void SetPercentText(const std::string& Text) override;
  std::string PercentText() const override;
  bool DecryptDisplayOn() const override;
  void DoEvents() override;

  // Pending events are let run at most this often while a command runs.
  static constexpr int EventIntervalMs = 20;
  // DoEvents reads the clock once in this many calls.
  static constexpr int BlocksPerClockCheck = 8;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void DescribeForAssistiveTools();
  // The key box's strength estimate and its context menu.
  void WatchKeyStrength();
  void ShowKeyStrength();
  void ShowKeyBoxMenu(const QPoint& Where);
  // Gives the key box Text in storage of its own (see frmMainKeyBox.cpp).
  void SetKeyBoxText(const QString& Text);
  // Overwrites the key box's text where it is stored and drops it, with the
  // box's undo history: when the user empties the box, and at the end.
  void WipeKeyBox();
  void StartWith(const QByteArray& Argument);
  void LoadPath(const QByteArray& FullPath, const QString& FileTitle);
  void RefuseDialogPath(const QString& Shown);

  // Window states and the pieces they are made of.
  void SetKeyControlsVisible(bool Visible);
  void SetOtherEntriesEnabled(bool Enabled);
  void SetEncryptionMenuEnabled(bool Enabled);
  void EnterBusy();
  void LeaveBusy();
  void BeginCommand();
  void EndFailedCheck();
  void EndRefused();
  void EndDone(const QByteArray& NewPath, const QColor& Colour, const QString& Message);

  // The command run by EncryptCommand and DecryptCommand.
  using FileCommand = quenmire::CommandResult (*)(const std::string&, const std::string&,
                                                  const quenmire::CommandHooks&);
  void RunCommand(FileCommand Command, bool Decrypting);
  void ShowOutcome(const quenmire::CommandResult& Result);
  void ShowError(const quenmire::CommandResult& Result);
  void ShowWarning(const quenmire::CommandResult& Result);
  void EndProgram();
  // ProgressBar1 at 0 and Label2 empty.
  void ClearProgress();

  DialogService& Dialogs_;
  QPointer<frmAbout> About_;
  // Reads a command's outcome out to assistive tools (see MakeAnnouncer).
  QWidget* Announcer_ = nullptr;
  bool Running_ = false;
  bool Abandoned_ = false;
  QElapsedTimer SinceEvents_;
  int BlocksSinceCheck_ = 0;
  // The text of Label2, kept beside it so that the engine's calls after
  // every block compare and read plain strings. Label2 is only written
  // through SetPercentText and ClearProgress.
  std::string ShownPercent_;
  // The path of the file loaded last (start-up argument, Load or drop); the
  // file-open dialog starts in its folder. Unlike txtFileName it is not
  // emptied when a Load chooses nothing or a command refuses the file.
  QByteArray LoadedLast_;
  // The key box's description while it is empty; the strength estimate goes
  // before it while a key is typed.
  QString KeyBoxDescription_;
  KeyStrengthBar* StrengthBar_ = nullptr;
  // The storage the key box's text lives in (SetKeyBoxText), and whether
  // WipeKeyBox is at work.
  const QChar* KeyRoom_ = nullptr;
  qsizetype KeyRoomSize_ = 0;
  bool WipingKeyBox_ = false;

  // The controls, by the names the rest of the program knows them by (the
  // other members carry a trailing underscore).
  QFrame* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  FileNameBox* txtFileName = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* lblPassword = nullptr;
  QLabel* Label3 = nullptr;
  QCheckBox* Check1 = nullptr;
  QLineEdit* txtPassword = nullptr;
  QCheckBox* Check2 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblMessage = nullptr;
  QLabel* Label5 = nullptr;

  QMenu* mnuFile = nullptr;
  QAction* mnuFileOpen = nullptr;
  QAction* mnuSepara = nullptr;
  QAction* mnuSalir = nullptr;
  QMenu* Menu = nullptr;
  QAction* mnuEnc = nullptr;
  QAction* mnuDes = nullptr;
  QAction* mnuAyuda = nullptr;
};
