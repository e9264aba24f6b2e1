#pragma once
// TReportPreview: the print view of reports ("Подготовка на документ за
// печат", maximised), shared by the main program and the report library:
// the one page preview (TQorPagePreview: pages, zoom, print, PDF, exit) with
// the items "Настройка на принтера", "Запис в текстов файл" and
// "Визуализация в DOS режим" besides.
//
// The text these write is the pages as plain text unless the owner gives
// its own (the report library gives the lines of its text table), in
// Windows-1251 like every byte string of the system; the DOS view writes its
// DOS letters (WindowsCyrillicLettersToDos) as
// "dos.txt" in the program's private DOS folder and starts the DOS-print
// command (DosView.h) with the file's full path as its last argument in
// that folder, through the command runner (no shell), unless the owner
// starts it its own way; a write or a start that fails is reported. In DOS
// mode the view starts at once when the window is first shown and the
// window closes itself about three seconds after its first paint.

#include "QorPagePreview.h"

#include <functional>

class QPushButton;
class QTimer;

// The pages as plain text: per page its text lines top to bottom, the texts
// of one line left to right separated by a blank; pages separated by a form feed.
CORVEX_EXPORT QString ReportPagesAsText(const QorPageDocument& document);

// The file name for "Запис в текстов файл": (parent, suggested) -> the chosen
// name, empty when cancelled. An empty function restores the save dialog.
CORVEX_EXPORT void SetReportTextNameChooser(std::function<QString(QWidget*, const QString&)> chooser);

class CORVEX_EXPORT TReportPreview : public TQorPagePreview {
  Q_OBJECT
public:
  // Title: the report's title, the caption after the first activation.
  TReportPreview(const QorPageDocument& document, const QString& title, QWidget* parent = nullptr);

  QPushButton* SpeedButton1 = nullptr; // "Настройка на принтера"
  QPushButton* SpeedButton2 = nullptr; // "Запис в текстов файл"
  QPushButton* SpeedButton8 = nullptr; // "Визуализация в DOS режим"
  QTimer* Timer1 = nullptr;            // closes the window in DOS mode

  // The text of the report; empty function: the pages as text.
  void setText(std::function<QString()> text) { text_ = std::move(text); }
  QString text() const;
  // How the DOS view starts: (bytes, *error, *written) -> started; empty
  // function: StartDosPrint (DosView.h).
  using DosStarter = std::function<bool(const QByteArray&, QString*, bool*)>;
  void setDosStarter(DosStarter starter) { dosStarter_ = std::move(starter); }
  void setDosMode(bool on) { dosMode_ = on; }
  bool dosMode() const { return dosMode_; }

  // "Запис в текстов файл": true when written.
  bool SaveAsText();
  // The DOS view; true when the command started.
  bool DosView();

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  static QByteArray fileBytes(const QString& text);
  static QByteArray dosBytes(const QString& text);

  QString title_;
  bool activated_ = false;
  bool dosMode_ = false;
  bool painted_ = false;
  std::function<QString()> text_;
  DosStarter dosStarter_;
};
