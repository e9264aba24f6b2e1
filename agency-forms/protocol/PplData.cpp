// The person data dialog and the run of the protocol exports.
#include "PplData.h"

#include "QorDateTimePicker.h"
#include "QorPagePreview.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Internal::PplDataImpl {

// The parent owns the edit, so the pointers kept by the frame and the dialog are never deleted by
// hand.
QLineEdit* edit(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

} // namespace Internal::PplDataImpl

TPplDataFr::TPplDataFr(QWidget* parent) : QWidget(parent)
{
  using Internal::PplDataImpl::edit;
  TntEdit1 = edit(this, "TntEdit1");
  TntEdit2 = edit(this, "TntEdit2");
  TntEdit3 = edit(this, "TntEdit3");
  TntEdit4 = edit(this, "TntEdit4");
  TntEdit13 = edit(this, "TntEdit13");
  TntDateTimePicker1 = new TQorDateTimePicker(QDate(), this);
  TntDateTimePicker1->setObjectName(QStringLiteral("TntDateTimePicker1"));
  // A date never entered shows blank and is never printed; Delete clears a
  // date, and the calendar of an empty field opens on today.
  TntDateTimePicker1->SetAllowsNoDate(true);
  TntDateTimePicker1->setCalendarPopup(true);
  TntDateTimePicker1->SetCaption(QStringLiteral("ЛК Дата"));
  TntEdit14 = edit(this, "TntEdit14");
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Име"), TntEdit1);
  form->addRow(QStringLiteral("ЕГН"), TntEdit2);
  form->addRow(QStringLiteral("Гражданин на"), TntEdit3);
  form->addRow(QStringLiteral("Адрес"), TntEdit4);
  form->addRow(QStringLiteral("ЛК Номер"), TntEdit13);
  form->addRow(QStringLiteral("ЛК Дата"), TntDateTimePicker1);
  form->addRow(QStringLiteral("ЛК Издадена от"), TntEdit14);
  // textChanged also fires when code sets the text, not only when the user types, so setData trips
  // CompChange too and has to undo it.
  for (QLineEdit* e : {TntEdit1, TntEdit2, TntEdit3, TntEdit4, TntEdit13, TntEdit14})
    connect(e, &QLineEdit::textChanged, this, &TPplDataFr::CompChange);
  connect(TntDateTimePicker1, &QDateTimeEdit::dateChanged, this, &TPplDataFr::CompChange);
}

// The values are listed in the field order of TPersonData, which setData mirrors; the texts go out
// exactly as typed, without trimming or checking.
TPersonData TPplDataFr::data() const
{
  return {TntEdit1->text(),  TntEdit2->text(),  TntEdit3->text(),
          TntEdit4->text(),  TntEdit13->text(), TntDateTimePicker1->Date(),
          TntEdit14->text()};
}

void TPplDataFr::setData(const TPersonData& data)
{
  TntEdit1->setText(data.Name);
  TntEdit2->setText(data.EGN);
  TntEdit3->setText(data.Citizen);
  TntEdit4->setText(data.Address);
  TntEdit13->setText(data.LKNomer);
  TntDateTimePicker1->SetDate(data.LKDate);
  TntEdit14->setText(data.LKpublished);
  // This must come last: the setters above emit change signals that set the flag. Cleared earlier,
  // it would stay true after loading, and RunProtocolExport would write the file though nobody
  // edited anything.
  Changed = false;
}

TPplData::TPplData(QWidget* parent) : QDialog(parent)
{
  using Internal::PplDataImpl::edit;
  setObjectName(QStringLiteral("PplData"));
  setWindowTitle(QStringLiteral("Обща информация"));
  TntPageControl1 = new QTabWidget(this);
  TntPageControl1->setObjectName(QStringLiteral("TntPageControl1"));
  const char* const frameNames[3] = {"PplDataFr1", "PplDataFr2", "PplDataFr3"};
  const QString captions[3] = {QStringLiteral("Упълномощител 1"), QStringLiteral("Упълномощител 2"),
                               QStringLiteral("Упълномощен")};
  // The index ties everything together: frame i shows persons[i], where 0 and 1 are the
  // authorising persons and 2 the authorised one. FillFromEmployer and the element order of
  // ProtData.xml rely on the same numbering.
  for (int i = 0; i < 3; ++i) {
    // Created without a parent because addTab below hands the sheet to the tab widget, which then
    // owns it and the frame inside.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TntTabSheet%1").arg(i + 1));
    auto* frame = new TPplDataFr(sheet);
    frame->setObjectName(QString::fromLatin1(frameNames[i]));
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(frame);
    TntPageControl1->addTab(sheet, captions[i]);
    frames_[static_cast<std::size_t>(i)] = frame;
  }
  auto* countSheet = new QWidget;
  countSheet->setObjectName(QStringLiteral("TntTabSheet4"));
  auto* countForm = new QFormLayout(countSheet);
  const char* const countNames[3] = {"EditDecl1Count", "EditDecl3Count", "EditDecl6Count"};
  const QString countLabels[3] = {QStringLiteral("Декларация 1"), QStringLiteral("Декларация 3"),
                                  QStringLiteral("Декларация 6")};
  for (int i = 0; i < 3; ++i) {
    // These edits are not connected to a Changed flag, so altering only the counts affects the
    // printed page but does not cause ProtData.xml to be written.
    countEdits_[static_cast<std::size_t>(i)] = edit(countSheet, countNames[i]);
    countForm->addRow(countLabels[i], countEdits_[static_cast<std::size_t>(i)]);
  }
  TntPageControl1->addTab(countSheet, QStringLiteral("Брой декларации"));

  auto* print = new QPushButton(QStringLiteral("Печат"), this);
  print->setObjectName(QStringLiteral("TntBitBtn1"));
  // As the default button it also answers Enter pressed in one of the edits.
  print->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("TntBitBtn2"));
  // A typed card date a field refuses keeps the dialog open to be corrected.
  connect(print, &QPushButton::clicked, this, [this] {
    if (TakeTypedDates(this))
      accept();
  });
  // Rejecting makes exec return something other than Accepted, on which RunProtocolExport stops
  // before writing or showing anything.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TntPageControl1);
  layout->addLayout(buttons);
  // A fixed border at the size the frames need: every edit its full height.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(531);
}

TPersonTriple TPplData::persons() const
{
  return {frames_[0]->data(), frames_[1]->data(), frames_[2]->data()};
}

void TPplData::setPersons(const TPersonTriple& persons)
{
  for (std::size_t i = 0; i < 3; ++i)
    frames_[i]->setData(persons[i]);
}

// The flags are sticky: typing a character and deleting it again still counts as a change until
// the next setPersons.
bool TPplData::anyChanged() const
{
  return frames_[0]->Changed || frames_[1]->Changed || frames_[2]->Changed;
}

// The counts stay text from the parameter list through the dialog to the page data; nothing here
// requires them to be numbers, and an empty one is passed on empty.
std::array<QString, 3> TPplData::counts() const
{
  return {countEdits_[0]->text(), countEdits_[1]->text(), countEdits_[2]->text()};
}

void TPplData::setCounts(const std::array<QString, 3>& counts)
{
  for (std::size_t i = 0; i < 3; ++i)
    countEdits_[i]->setText(counts[i]);
}

// The page break is made only when both parts are given, so a sheet without a protocol starts on
// the canvas's first page instead of following a blank one.
QorPageDocument ProtocolPages(const TProtocolData* protocol, const QStringList* sheet)
{
  QorPageCanvas canvas;
  if (protocol) {
    DrawProtocolPage(canvas, *protocol);
    if (sheet)
      canvas.newPage();
  }
  if (sheet)
    DrawDeclr6Sheet(canvas, *sheet);
  return canvas.document();
}

void RunProtocolExport(const QStringList* params, const QStringList* sheet)
{
  if (!params && !sheet)
    return;
  // Declared outside the block because its address goes to ProtocolPages further down; without
  // params it stays unused and a null pointer is passed instead.
  TProtocolData data;
  if (params) {
    const QString folder = ParamAt(*params, 0);
    // Read even when ProtData.xml turns out to be usable, since the last three fields of data come
    // only from this row. A database error therefore ends the call before the dialog appears.
    const QVariantMap employer = ReadEmployerRow(folder);
    const QString path = ProtDataPath(folder);
    TPersonTriple persons;
    // A missing or incomplete file is no error here; it only means that the employer row supplies
    // the starting values.
    if (!ReadProtData(path, persons))
      FillFromEmployer(employer, persons);
    TPplData dialog;
    dialog.setPersons(persons);
    // Items 4 to 6 are the Declaration 1, 3 and 6 counts, after the folder (0), the year (1) and
    // the two months (2 and 3).
    dialog.setCounts({ParamAt(*params, 4), ParamAt(*params, 5), ParamAt(*params, 6)});
    if (dialog.exec() != QDialog::Accepted)
      return;
    data.persons = dialog.persons();
    // Persons taken from the employer row and accepted unedited are not saved, so the next call
    // reads the row afresh. A failed write throws here, and then no preview opens.
    if (dialog.anyChanged())
      WriteProtData(path, data.persons);
    // The counts to use are those of the dialog; items 4 to 6 of data.params still hold the values
    // the caller passed.
    data.counts = dialog.counts();
    data.params = *params;
    // A column missing from the row gives an invalid variant, whose text is empty, so these three
    // need no check.
    data.upravitel = employer.value(QStringLiteral("Upravitel")).toString();
    data.sosigEGN = employer.value(QStringLiteral("SOsigEGN")).toString();
    data.bulstat = employer.value(QStringLiteral("Bulstat")).toString();
  }
  const QorPageDocument pages = ProtocolPages(params ? &data : nullptr, sheet);
  QorPreviewOptions options;
  options.size = QSize(850, 600);
  options.modal = true;
  ShowQorPagePreview(pages, options);
}
