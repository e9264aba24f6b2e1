#include "TextReportHost.h"

#include "GlobalUText.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "ReportTextHelpers.h"

QString Tps1t::Text() const
{
  QString text;
  for (const QString& line : Lines)
    text += line + QStringLiteral("\r\n");
  return text;
}

std::unique_ptr<TReportPreview> Tps1t::MakePreview(QWidget* parent) const
{
  auto preview = std::make_unique<TReportPreview>(Pages(), Caption, parent);
  const QString text = Text();
  preview->setText([text] { return text; });
  preview->setEncodings([](const QString& t) { return WideStringToString(t, 1251); },
                        [](const QString& t) { return WinToDosLetters(t); });
  preview->setDosMode(CallContext().DosPrint);
  return preview;
}

void Tps1t::ShowPreview(QWidget* parent) const
{
  std::unique_ptr<TReportPreview> preview = MakePreview(parent);
  preview->exec();
}
