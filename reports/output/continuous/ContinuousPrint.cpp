/*
 * Turns a layout and a data set into page images of a form and shows them in the preview.
 * RunContinuousPrint reads the layout from the description's Tunes and hands it to
 * TContinuousPrint, whose Pages does the work. Pages first sets paper, margins and font, then
 * builds the label rows once, and for each record refills the same rows and draws them. The page
 * setup has to come before the rows, because a row with its own font starts from the band's font.
 */
#include "ContinuousPrint.h"
#include "TextReportHost.h"

#include "DataSet.h"
#include "DataSetFormat.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "ObjRefU.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "ReportTextHelpers.h"

#include <QApplication>
#include <QFile>
#include <QFont>

#include <algorithm>

namespace Internal::ContinuousPrintImpl {

const QString kFirm = QStringLiteral("{QorFirmName}");
const QString kFrom = QStringLiteral("{QorFromDate}");
const QString kTo = QStringLiteral("{QorToDate}");

// The style text's bold, italic, underline and strike-out on the font.
void applyStyle(QorPageFont& font, const QString& style)
{
  // A fresh QFont serves only as carrier for the four style marks, so its family and size never
  // reach the page font.
  QFont q;
  FontStyleFromText(style, q);
  font.bold = q.bold();
  font.italic = q.italic();
  font.underline = q.underline();
  font.strikeOut = q.strikeOut();
}

// Zero, negative and unreadable texts all give the fallback: "25" gives 25, while "0", "-5" and
// "abc" keep the value passed in. SetupPage passes the current member, so an unset key leaves the
// default in place.
double positive(const QString& text, double fallback)
{
  bool ok = false;
  const double v = StrToFloatQor(text.trimmed(), &ok);
  return ok && v > 0 ? v : fallback;
}

} // namespace Internal::ContinuousPrintImpl

using namespace Internal::ContinuousPrintImpl;

// The layout and the firm name are copied, but the data set is held by reference and must outlive
// this object.
TContinuousPrint::TContinuousPrint(const NoEndPrintLayout& layout, DataSet& data, const QString& firmName,
                                   double fromDate, double toDate)
    : layout_(layout), data_(data), firmName_(firmName), fromDate_(fromDate), toDate_(toDate)
{
  // Starting font of the band; it stays where the layout names no page font or no usable size.
  band.font.family = QStringLiteral("Arial");
  band.font.size = 10;
}

QString TContinuousPrint::DateFormatOfLabel(const QString& label)
{
  const qsizetype open = label.lastIndexOf(QLatin1Char('['));
  const qsizetype close = label.lastIndexOf(QLatin1Char(']'));
  // "От дата [dd.mm.yyyy]" gives "dd.mm.yyyy". A label without both brackets, or with the last "]"
  // before the last "[", gives an empty format.
  if (open < 0 || close <= open)
    return QString();
  return label.mid(open + 1, close - open - 1).trimmed();
}

void TContinuousPrint::SetupPage()
{
  // The default paper flag covers width and height only; the margins and the font below are read
  // in both cases.
  if (!layout_.defaultPaper) {
    pageWidth = positive(layout_.pageWidth, pageWidth);
    pageHeight = positive(layout_.pageHeight, pageHeight);
  }
  marginLeft = positive(layout_.pageLeft, marginLeft);
  marginTop = positive(layout_.pageTop, marginTop);
  marginRight = positive(layout_.pageRight, marginRight);
  marginBottom = positive(layout_.pageBottom, marginBottom);
  band.font.size = positive(layout_.pageFontSize, band.font.size);
  if (!layout_.pageFont.isEmpty())
    band.font.family = layout_.pageFont;
  if (!layout_.pageFontStyle.isEmpty())
    applyStyle(band.font, layout_.pageFontStyle);
  // Cleared first, so a second setup cannot keep an earlier picture when the layout names none or
  // the file is gone.
  picture = QImage();
  if (!layout_.picture.isEmpty() && QFile::exists(layout_.picture))
    picture = QImage(layout_.picture);
}

void TContinuousPrint::BuildLabelRows()
{
  rows.clear();
  for (const NoEndPrintRow& r : layout_.rows) {
    const QString field = r.value(NoEndPrintRow::FldName);
    const bool placeholder = field == kFirm || field == kFrom || field == kTo;
    // A row whose field is not in this data set is left out, so rows can be shorter than
    // layout_.rows and their indexes need not match. A row with an empty field name stays, since
    // constants have none.
    if (!field.isEmpty() && !placeholder && !data_.findField(field))
      continue;
    QString text = r.value(NoEndPrintRow::FldDisplayLabel);
    // The format is read from the label before the label is replaced by the date below.
    const QString format = DateFormatOfLabel(text);
    if (field == kFirm)
      text = firmName_;
    else if (field == kFrom)
      text = FormatDayNumber(format, fromDate_);
    else if (field == kTo)
      text = FormatDayNumber(format, toDate_);
    auto row = std::make_unique<TRowOfLabels>();
    row->SetBand(&band);
    row->constantText = text;
    row->top = r.number(NoEndPrintRow::Top);
    row->SetLetterSpace(r.number(NoEndPrintRow::LetterSpace));
    row->SetLeft(r.number(NoEndPrintRow::Left));
    row->flags = r.flags();
    row->firstText = r.value(NoEndPrintRow::FirstText);
    row->secondText = r.value(NoEndPrintRow::SecondText);
    row->fieldName = field;
    // A row holds at most kMaxBoxes boxes (far more than any page).
    row->AddLabels(int(std::clamp(r.number(NoEndPrintRow::MaxLength), 0.0, double(kMaxBoxes))));
    const QString fontName = r.value(NoEndPrintRow::FontName);
    // The row's size and style count only when it names a font. Otherwise no font is set here and
    // both keys are ignored; with a font but no size above 0, the band's size is used.
    if (!fontName.isEmpty()) {
      QorPageFont f = band.font;
      f.family = fontName;
      const double size = r.number(NoEndPrintRow::FontSize);
      if (size > 0)
        f.size = size;
      applyStyle(f, r.value(NoEndPrintRow::FontStyle));
      row->SetFont(f);
    }
    rows.push_back(std::move(row));
  }
}

void TContinuousPrint::FillLabelRows()
{
  for (auto& row : rows) {
    // The rows are reused for every record, so the boxes are emptied first; a row whose field is
    // not found then prints nothing instead of the previous record's value.
    row->ClearCaptions();
    // Placeholders marked as constant also come this way: BuildLabelRows has already put the firm
    // name or the date into constantText.
    if (row->flags & NoEndPrintRow::Constant) {
      row->SetText(row->constantText);
      continue;
    }
    const Field* f = data_.findField(row->fieldName);
    if (!f)
      continue;
    QString text;
    if (isDateTimeType(f->dataType()) && !f->displayFormat.isEmpty()) {
      text = FieldDisplayText(*f);
    } else if (isNumericType(f->dataType())) {
      // Numbers are filled with spaces on the left up to the number of boxes, which puts the last
      // digit in the last box: "125" in 6 boxes becomes three spaces and "125". A text longer than
      // the boxes is passed on uncut.
      text = f->asString();
      while (text.size() < row->labels.size())
        text.prepend(QLatin1Char(' '));
    } else {
      text = FieldDisplayText(*f);
    }
    row->SetText(text);
  }
}

QorPageDocument TContinuousPrint::Pages()
{
  SetupPage();
  BuildLabelRows();
  QorPageCanvas canvas;
  canvas.setPageSize(pageWidth, pageHeight);
  canvas.setMargins(marginLeft, marginTop, marginRight, marginBottom);
  if (!data_.active())
    return canvas.document();
  DataSetControlsOff off(data_);
  // The bookmark is taken before the loop moves the cursor, so the caller's current record can be
  // restored after it.
  const Bookmark place = data_.bookmark();
  bool first = true;
  for (data_.first(); !data_.eof(); data_.next()) {
    // The first record uses the page the canvas starts with, so three records call newPage twice.
    if (!first)
      canvas.newPage();
    first = false;
    // Drawn before the rows, so the text lies over the form. With the default A4 page and 10 mm
    // margins the picture fills 190 by 277 mm.
    if (!picture.isNull())
      canvas.stretchDraw(picture, QRectF(marginLeft, marginTop, pageWidth - marginLeft - marginRight,
                                         pageHeight - marginTop - marginBottom));
    FillLabelRows();
    for (const auto& row : rows)
      row->Draw(canvas, marginLeft, marginTop);
  }
  if (!place.isNull())
    data_.gotoBookmark(place);
  return canvas.document();
}

bool RunContinuousPrint(TSprDescription& description, DataSet& data, QWidget* owner)
{
  bool hasRows = false;
  const NoEndPrintLayout layout = NoEndPrintLayout::FromTunes(description.Tunes, &hasRows);
  if (!hasRows) {
    MessageDlgQor(QStringLiteral("Необходимо е да въведете настройки за непрекъснатия печат!"), mtError, mbOK, 0);
    return false;
  }
  const ReportCallContext& context = CallContext();
  TContinuousPrint print(layout, data, context.FirmName, context.FromDate, context.ToDate);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QorPageDocument pages;
  // Reading the records may throw; the wait cursor is application-wide and would stay on without
  // this restore before the exception goes on.
  try {
    pages = print.Pages();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  // The description's own name is the preview title; the call's report title stands in when it is
  // empty.
  TReportPreview preview(pages, description.Name.isEmpty() ? context.ReportTitle : description.Name, owner);
  preview.exec();
  return true;
}
