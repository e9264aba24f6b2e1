#pragma once
// TReportPreview: the print view of the main program's own reports ("Подготовка
// на документ за печат", maximised): the one page preview (TQorPagePreview:
// pages, zoom, print, PDF, exit) with the tool bar items of the main program
// besides: "Настройка на принтера", "Запис в текстов файл" and "Визуализация
// в DOS режим".
//
// The DOS view (DosView.h) writes the pages as plain text to "dos.txt" in
// the program's private DOS folder and starts the DOS-print command of the
// setting "dosprint" (default "lp") with the file's full path as its last
// argument in that folder, through the command runner (no shell); a write or
// a start that fails is reported. With the operator's DOS
// setting on (DosPrintView) the view starts at once when the window is shown
// and the window closes itself about three seconds later.

#include "QorPagePreview.h"

#include <functional>

class QPushButton;
class QTimer;

// The pages as plain text: per page its text lines top to bottom, the texts
// of one line left to right separated by a blank; pages separated by a form feed.
QString ReportPagesAsText(const QorPageDocument& document);

// The file name for "Запис в текстов файл": (parent, suggested) -> the chosen
// name, empty when cancelled. An empty function restores the save dialog.
void SetReportTextNameChooser(std::function<QString(QWidget*, const QString&)> chooser);

class TReportPreview : public TQorPagePreview {
  Q_OBJECT
public:
  // Title: the report's title, the caption after the first activation.
  TReportPreview(const QorPageDocument& document, const QString& title, QWidget* parent = nullptr);

  QPushButton* SpeedButton1 = nullptr; // "Настройка на принтера"
  QPushButton* SpeedButton2 = nullptr; // "Запис в текстов файл"
  QPushButton* SpeedButton8 = nullptr; // "Визуализация в DOS режим"
  QTimer* Timer1 = nullptr;            // closes the window in DOS mode

  // "Запис в текстов файл": true when written.
  bool SaveAsText();
  // The DOS view; true when the command started.
  bool DosView();
  bool dosMode() const { return dosMode_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QString title_;
  bool activated_ = false;
  bool dosMode_ = false;
};
