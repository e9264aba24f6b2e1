/*
 * Lays the held lines out as pages, puts them into a preview window and gives that window the same
 * lines as CR LF text. ShowPreview builds the window through MakePreview and runs it modally, so
 * the window is gone when the call returns.
 */
#include "TextReportHost.h"

#include "GlobalUText.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "ReportTextHelpers.h"

#include <QLabel>
#include <QStatusBar>

QString WideLinesNote(int pagesAcross)
{
  if (pagesAcross <= 1)
    return QString();
  return QStringLiteral("Редовете са по-широки от страницата: колоните им продължават на следващите страници "
                        "(%1 страници по ширина).")
      .arg(pagesAcross);
}

QString Tps1t::Text() const
{
  QString text;
  for (const QString& line : Lines)
    text += line + QStringLiteral("\r\n");
  return text;
}

std::unique_ptr<TReportPreview> Tps1t::MakePreview(QWidget* parent) const
{
  int across = 1;
  const QorPageDocument pages = PrintTextReport(Lines, Setup, &across);
  auto preview = std::make_unique<TReportPreview>(pages, Caption, parent);
  const QString note = WideLinesNote(across);
  if (!note.isEmpty()) {
    auto* label = new QLabel(note, preview.get());
    label->setObjectName(QStringLiteral("WideLinesNote"));
    preview->statusBar()->addWidget(label, 1);
  }
  // The callback holds its own copy of the text, so the preview does not depend on this object
  // staying alive.
  const QString text = Text();
  preview->setText([text] { return text; });
  preview->setDosMode(CallContext().DosPrint);
  return preview;
}

void Tps1t::ShowPreview(QWidget* parent) const
{
  std::unique_ptr<TReportPreview> preview = MakePreview(parent);
  preview->exec();
}
