/*
 * Edits the layout of a report's continuous print: which values are printed, where, and on what
 * page. layout_ is the working copy; fillGrid shows five of its columns in the grid and takeGrid
 * brings the typed cells back, so code that reads or rebuilds the rows calls takeGrid first. The
 * picture's path lives in its own edit box until a save copies it over. Settings can be exchanged
 * with a file through LoadSettings and SaveSettings, while the report itself is written by
 * SaveToDefinition, which closing the window calls when changed_ is set.
 */
#include "TNoEndPrintEdit.h"

#include "DataSet.h"
#include "DoublememTable.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "ObjRefU.h"
#include "ReportCallContext.h"
#include "ReportTextHelpers.h"
#include "SqlDataSet.h"
#include "TPaperTunes.h"
#include "TunesKeys.h"
#include "UdmM.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Internal::TNoEndPrintEditImpl {

// The grid's columns: the row's label, top, left, box count and letter space.
constexpr int kColumns[] = {NoEndPrintRow::FldDisplayLabel, NoEndPrintRow::Top, NoEndPrintRow::Left,
                            NoEndPrintRow::MaxLength, NoEndPrintRow::LetterSpace};

// Packs the style into bits: 1 bold, 2 italic, 4 underline, 8 strike-out, so bold with underline
// is 5. styleText is the reverse and must keep the same bits, as the dialog's style passes through
// both.
int styleBits(const QString& text)
{
  QFont f;
  FontStyleFromText(text, f);
  return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

QString styleText(int bits)
{
  QFont f;
  f.setBold(bits & 1);
  f.setItalic(bits & 2);
  f.setUnderline(bits & 4);
  f.setStrikeOut(bits & 8);
  return FontStyleToText(f);
}

// A text that is not a whole number, such as "" or "12.5", gives 0.
int wholeNumber(const QString& text) { return text.trimmed().toInt(); }

// Zero and below become an empty text, which means "not set": ToTunes removes an empty page key,
// and the print then falls back to its default.
QString numberText(int value) { return value > 0 ? QString::number(value) : QString(); }

} // namespace Internal::TNoEndPrintEditImpl

using namespace Internal::TNoEndPrintEditImpl;

// One chooser for the whole program, returned by reference so that it can be replaced. While it is
// empty, loading and saving use the normal file dialogs.
NoEndPrintFileChooser& NoEndPrintFileChooserHook()
{
  static NoEndPrintFileChooser chooser;
  return chooser;
}

TNoEndPrintEdit::TNoEndPrintEdit(QWidget* owner, TSprDescription* description, DataSet* fields)
    : QDialog(owner), description_(description)
{
  setObjectName(QStringLiteral("NoEndPrintEdit"));
  setWindowTitle(QStringLiteral("Описание на непрекъснатия печат"));
  resize(820, 520);
  FldList = new QListWidget(this);
  FldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AddFields = new QPushButton(QStringLiteral("Избраното поле"), this);
  AddFirm = new QPushButton(QStringLiteral("Име на фирма"), this);
  AddFromDate = new QPushButton(QStringLiteral("От дата"), this);
  AddToDate = new QPushButton(QStringLiteral("До дата"), this);
  AddConstant = new QPushButton(QStringLiteral("Константа"), this);
  auto* position = new QGroupBox(QStringLiteral(" Позиция на добавяне "), this);
  auto* positionLayout = new QVBoxLayout(position);
  BeforeCurrent = new QRadioButton(QStringLiteral("Преди текущия ред"), position);
  AtEnd = new QRadioButton(QStringLiteral("В края на таблицата"), position);
  // New rows go to the end unless the user chooses otherwise.
  AtEnd->setChecked(true);
  positionLayout->addWidget(BeforeCurrent);
  positionLayout->addWidget(AtEnd);
  Grid = new QTableWidget(0, 5, this);
  Grid->setHorizontalHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Отгоре"), QStringLiteral("Отляво"),
                                   QStringLiteral("Максимален брой символи"),
                                   QStringLiteral("Разтояние между буквите")});
  // Without this policy the grid does not emit the signal that opens the menu connected below.
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  Picture = new QLineEdit(this);
  auto* pictureButton = new QPushButton(QStringLiteral("..."), this);
  LoadButton = new QPushButton(QStringLiteral("Зареждане"), this);
  LoadButton->setToolTip(QStringLiteral("Зареждане на настройки за непрекъснат печат"));
  SaveButton = new QPushButton(QStringLiteral("Запис"), this);
  SaveButton->setToolTip(QStringLiteral("Запис на настройки за непрекъснат печат"));
  ExitButton = new QPushButton(QStringLiteral("Изход"), this);

  auto* left = new QVBoxLayout;
  left->addWidget(FldList, 1);
  for (QPushButton* b : {AddFields, AddFirm, AddFromDate, AddToDate, AddConstant})
    left->addWidget(b);
  left->addWidget(position);
  auto* pictureRow = new QHBoxLayout;
  pictureRow->addWidget(new QLabel(QStringLiteral("Бланка"), this));
  pictureRow->addWidget(Picture, 1);
  pictureRow->addWidget(pictureButton);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LoadButton);
  buttons->addWidget(SaveButton);
  buttons->addStretch();
  buttons->addWidget(ExitButton);
  auto* right = new QVBoxLayout;
  right->addWidget(Grid, 1);
  right->addLayout(pictureRow);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);

  SF = new Legacy::TStoreForm(this);
  SF->SaveOptions = 1u << Legacy::soForm;
  // closeEvent stores the form under the same operator number and state name, so each operator
  // gets back their own window state.
  SF->LoadByName(CallContext().OperatorNumber, FormStateName());

  // The caller's field source goes first, then the description's result table. With neither, the
  // field list stays empty, but placeholders and constants can still be added.
  DataSet* source = fields ? fields : (description_ ? description_->ResultTable() : nullptr);
  if (source)
    for (int i = 0; i < source->fieldCount(); ++i) {
      const Field* f = source->field(i);
      if (!f->visible)
        continue;
      auto* item = new QListWidgetItem(f->displayLabel(), FldList);
      // The list shows the label, but the row needs the field's name, so the name travels with the
      // item for AddSelectedFields.
      item->setData(Qt::UserRole, f->fieldName());
    }
  if (description_) {
    layout_ = NoEndPrintLayout::FromTunes(description_->Tunes);
    // Remembers how many rows the Tunes hold now; ToTunes needs this number later to remove the
    // keys of rows that have since gone.
    oldRowCount_ = int(layout_.rows.size());
  }
  Picture->setText(layout_.picture);
  fillGrid();

  connect(FldList, &QListWidget::itemSelectionChanged, this, [this] {
    AddFields->setText(FldList->selectedItems().size() >= 2 ? QStringLiteral("Избраните полета")
                                                             : QStringLiteral("Избраното поле"));
  });
  connect(FldList, &QListWidget::itemDoubleClicked, this, &TNoEndPrintEdit::AddSelectedFields);
  connect(AddFields, &QPushButton::clicked, this, &TNoEndPrintEdit::AddSelectedFields);
  connect(AddFirm, &QPushButton::clicked, this, [this] { AddPlaceholder(0); });
  connect(AddFromDate, &QPushButton::clicked, this, [this] { AddPlaceholder(1); });
  connect(AddToDate, &QPushButton::clicked, this, [this] { AddPlaceholder(2); });
  connect(AddConstant, &QPushButton::clicked, this, &TNoEndPrintEdit::AddConstantRow);
  connect(LoadButton, &QPushButton::clicked, this, &TNoEndPrintEdit::LoadSettings);
  connect(SaveButton, &QPushButton::clicked, this, &TNoEndPrintEdit::SaveSettings);
  connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
  // textEdited comes from typing only, not from setText, so the button below has to set changed_
  // itself, and filling the box from the layout does not count as a change.
  connect(Picture, &QLineEdit::textEdited, this, [this] { changed_ = true; });
  connect(pictureButton, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, QString(), Picture->text());
    if (!name.isEmpty()) {
      Picture->setText(name);
      changed_ = true;
    }
  });
  // The signal also comes when fillGrid puts in the cells; filling_ tells those from the user's
  // typing.
  connect(Grid, &QTableWidget::cellChanged, this, [this] {
    if (!filling_)
      changed_ = true;
  });
  // The position is given in the viewport's coordinates, so it is mapped from the viewport and not
  // from the grid, whose headers would shift the menu.
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Настройка на полето"), this, &TNoEndPrintEdit::EditRow);
    menu.addAction(QStringLiteral("Общи настройки на листа"), this, &TNoEndPrintEdit::EditPage);
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
}

void TNoEndPrintEdit::fillGrid()
{
  // Kept on during the whole fill, so that showing the layout does not mark it as changed.
  filling_ = true;
  Grid->setRowCount(int(layout_.rows.size()));
  for (int r = 0; r < layout_.rows.size(); ++r) {
    const NoEndPrintRow& row = layout_.rows[r];
    for (int c = 0; c < 5; ++c) {
      auto* cell = new QTableWidgetItem(row.value(kColumns[c]));
      // The first cell can be edited only in constant rows, where the label is the printed text
      // or, for a date placeholder, carries the format in brackets. In a field row it only names
      // the field, so it is locked.
      if (c == 0 && !(row.flags() & NoEndPrintRow::Constant))
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
      // The grid takes ownership of the new cell and deletes the one it replaces.
      Grid->setItem(r, c, cell);
    }
  }
  filling_ = false;
}

void TNoEndPrintEdit::takeGrid()
{
  // Bounded by both counts, so a grid and a layout of different length cannot lead outside either.
  // The seven columns not shown, such as field name, font and flags, stay as they are in layout_.
  for (int r = 0; r < Grid->rowCount() && r < layout_.rows.size(); ++r)
    for (int c = 0; c < 5; ++c)
      if (const QTableWidgetItem* cell = Grid->item(r, c))
        layout_.rows[r].setValue(kColumns[c], cell->text());
}

void TNoEndPrintEdit::insertRow(const NoEndPrintRow& row)
{
  // fillGrid below rewrites every cell from layout_, so anything typed since the last fill would
  // be lost without this.
  takeGrid();
  int at = int(layout_.rows.size());
  // With row 2 current the new row becomes row 2 and the old one moves to 3. Without a current
  // row, as in an empty grid, the row goes to the end even when this choice is on.
  if (BeforeCurrent->isChecked() && Grid->currentRow() >= 0)
    at = Grid->currentRow();
  layout_.rows.insert(at, row);
  fillGrid();
  Grid->setCurrentCell(at, 0);
  changed_ = true;
}

void TNoEndPrintEdit::AddSelectedFields()
{
  for (const QListWidgetItem* item : FldList->selectedItems()) {
    // The flags stay empty and read as 0, so the print takes the value from the record and not
    // from the label. Position and box count are empty too, and with a box count of 0 the row gets
    // no boxes until the user enters one.
    NoEndPrintRow row;
    row.setValue(NoEndPrintRow::FldDisplayLabel, item->text());
    row.setValue(NoEndPrintRow::FldName, item->data(Qt::UserRole).toString());
    insertRow(row);
  }
}

void TNoEndPrintEdit::AddPlaceholder(int which)
{
  // Both lists are indexed by the number the buttons pass: 0 firm, 1 from date, 2 to date. The
  // texts in braces must match those the print compares with in BuildLabelRows.
  static const QStringList labels = {QStringLiteral("Име на фирма"), QStringLiteral("От дата [dd.mm.yyyy]"),
                                     QStringLiteral("До дата [dd.mm.yyyy]")};
  static const QStringList fields = {QStringLiteral("{QorFirmName}"), QStringLiteral("{QorFromDate}"),
                                     QStringLiteral("{QorToDate}")};
  NoEndPrintRow row;
  row.setValue(NoEndPrintRow::FldDisplayLabel, labels.value(which));
  row.setValue(NoEndPrintRow::FldName, fields.value(which));
  // Needed because no field bears the placeholder's name: with the flag, stored as "8",
  // FillLabelRows prints the prepared text; without it the lookup would find nothing and leave the
  // boxes empty.
  row.setValue(NoEndPrintRow::Tunes, QString::number(NoEndPrintRow::Constant));
  insertRow(row);
}

void TNoEndPrintEdit::AddConstantRow()
{
  // Label and field name start empty. The flag makes the label cell editable, and the user types
  // the text to print there.
  NoEndPrintRow row;
  row.setValue(NoEndPrintRow::Tunes, QString::number(NoEndPrintRow::Constant));
  insertRow(row);
}

void TNoEndPrintEdit::EditRow()
{
  // Brings typed cells into layout_ before the row is read; the fillGrid at the end would
  // otherwise overwrite them.
  takeGrid();
  const int r = Grid->currentRow();
  // No current row, as when the menu is opened on an empty grid, ends here without a dialog.
  if (r < 0 || r >= layout_.rows.size())
    return;
  // A reference into the list, so the values set below go straight into layout_; rows must not be
  // inserted or removed while it is in use.
  NoEndPrintRow& row = layout_.rows[r];
  TPaperTunes dialog(this, false);
  // A row without a font of its own leaves the dialog's initial font showing.
  if (!row.value(NoEndPrintRow::FontName).isEmpty())
    dialog.FontName->setCurrentFont(QFont(row.value(NoEndPrintRow::FontName)));
  dialog.FontSize->setValue(wholeNumber(row.value(NoEndPrintRow::FontSize)));
  dialog.SetFontStyle(styleBits(row.value(NoEndPrintRow::FontStyle)));
  dialog.SetTextFlags(row.flags());
  dialog.FirstText->setText(row.value(NoEndPrintRow::FirstText));
  dialog.SecondText->setText(row.value(NoEndPrintRow::SecondText));
  // Setting the controls above can already mark the dialog as changed. Cleared here, the mark
  // tells only of the user's own edits, and accepting an untouched dialog leaves the row alone.
  dialog.changed = false;
  if (dialog.exec() != QDialog::Accepted || !dialog.changed)
    return;
  row.setValue(NoEndPrintRow::FontName, dialog.FontName->currentFont().family());
  // A size of 0 is stored as empty, and the print then uses the page font's size.
  row.setValue(NoEndPrintRow::FontSize, numberText(dialog.FontSize->value()));
  row.setValue(NoEndPrintRow::FontStyle, styleText(dialog.GetFontStyle()));
  row.setValue(NoEndPrintRow::Tunes, QString::number(dialog.GetTextFlags()));
  row.setValue(NoEndPrintRow::FirstText, dialog.FirstText->text());
  row.setValue(NoEndPrintRow::SecondText, dialog.SecondText->text());
  fillGrid();
  // Puts the selection back on the edited row after the grid has been filled again.
  Grid->setCurrentCell(r, 0);
  changed_ = true;
}

void TNoEndPrintEdit::EditPage()
{
  TPaperTunes dialog(this, true);
  if (!layout_.pageFont.isEmpty())
    dialog.FontName->setCurrentFont(QFont(layout_.pageFont));
  dialog.FontSize->setValue(wholeNumber(layout_.pageFontSize));
  dialog.SetFontStyle(styleBits(layout_.pageFontStyle));
  // The six numbers go in as width, height, top, bottom, left, right. The targets list below must
  // keep the same order, since GetPaper's values are matched to it by position alone.
  dialog.SetPaper({wholeNumber(layout_.pageWidth), wholeNumber(layout_.pageHeight), wholeNumber(layout_.pageTop),
                   wholeNumber(layout_.pageBottom), wholeNumber(layout_.pageLeft), wholeNumber(layout_.pageRight)});
  if (dialog.exec() == QDialog::Accepted && dialog.changed) {
    layout_.pageFont = dialog.FontName->currentFont().family();
    layout_.pageFontSize = numberText(dialog.FontSize->value());
    layout_.pageFontStyle = styleText(dialog.GetFontStyle());
    const std::array<int, 6> paper = dialog.GetPaper();
    QString* targets[] = {&layout_.pageWidth,  &layout_.pageHeight, &layout_.pageTop,
                          &layout_.pageBottom, &layout_.pageLeft,   &layout_.pageRight};
    // A measure of 0 is stored as an empty text, so printing keeps its default for it, such as 10
    // mm for a margin.
    for (std::size_t i = 0; i < 6; ++i)
      *targets[i] = numberText(paper[i]);
  }
  // Filling the dialog already counts as a change.
  changed_ = dialog.changed;
}

bool TNoEndPrintEdit::LoadSettings()
{
  const QString folder = CallContext().DefinitionsFolder;
  // The flag given to the chooser tells the two uses apart: false for opening a file, true in
  // SaveSettings.
  const QString name = NoEndPrintFileChooserHook()
                           ? NoEndPrintFileChooserHook()(this, false, folder)
                           : QFileDialog::getOpenFileName(this, QString(), folder,
                                                          QStringLiteral("No End Print Files (*.nep)"));
  if (name.isEmpty())
    return false;
  takeGrid();
  // Asked only when there are rows to lose; any answer other than yes leaves the layout as it is.
  if (!layout_.rows.isEmpty() &&
      MessageDlgQor(QStringLiteral("Досегашните настройки ще бъдат загубени! Сигурни ли сте?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return false;
  // Starts as a copy of the current layout because FromFileLines takes the default paper flag from
  // the layout it is given. Reading into the copy also keeps the current rows when the file turns
  // out to be unusable.
  NoEndPrintLayout read = layout_;
  // Both other results, -1 for a file that cannot be opened and 0 for one without a layout, show
  // the same message.
  if (NoEndPrintLayout::LoadFile(name, read) != 1) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не съдържа описание на непрекъснат печат!").arg(name), mtError, mbOK,
                  0);
    return false;
  }
  layout_ = read;
  Picture->setText(layout_.picture);
  fillGrid();
  // Loading changes only the window; the report gets the new layout when the definition is saved.
  // oldRowCount_ is left alone, as it counts the rows still in the Tunes: with 5 there and 2 in
  // the file, all 5 are cleared on saving.
  changed_ = true;
  return true;
}

bool TNoEndPrintEdit::SaveSettings()
{
  const QString folder = CallContext().DefinitionsFolder;
  QString name = NoEndPrintFileChooserHook()
                     ? NoEndPrintFileChooserHook()(this, true, folder)
                     : QFileDialog::getSaveFileName(this, QString(), folder,
                                                    QStringLiteral("No End Print Files (*.nep)"));
  if (name.isEmpty())
    return false;
  // "forma" becomes "forma.NEP", while a name with any extension, such as "forma.txt", is used as
  // given.
  if (QFileInfo(name).suffix().isEmpty())
    name += QStringLiteral(".NEP");
  takeGrid();
  // The edit box holds the current path, and layout_.picture may be older until this copy.
  layout_.picture = Picture->text();
  // The file is replaced whole, so a failed write keeps the old one.
  if (!layout_.SaveFile(name)) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не може да бъде модифициран!").arg(name) + QLatin1Char('\n') +
                      QStringLiteral("Записа не е осъществен!"),
                  mtError, mbOK, 0);
    return false;
  }
  // changed_ is not cleared, because a settings file does not replace saving into the report;
  // closing the window still does that.
  return true;
}

void TNoEndPrintEdit::SaveToDefinition()
{
  // Both targets below are written from layout_, so the typed cells and the picture's path are
  // collected first.
  takeGrid();
  layout_.picture = Picture->text();
  if (description_)
    layout_.ToTunes(description_->Tunes, oldRowCount_);
  TDmM* dm = CallContext().DataModule;
  // The stored definition is touched only when a data module exists and its data set is open with
  // at least one record; otherwise just the description in memory is updated.
  if (dm && dm->spr() && dm->spr()->active() && dm->spr()->recordCount() > 0) {
    // ToTunes works on a copy of the stored lines, and the two loops below then carry the
    // difference over: first the keys that are gone, then the values of those that remain.
    TSprTunes current;
    current.Tunes = dm->tunes();
    layout_.ToTunes(current, oldRowCount_);
    for (const QString& line : dm->tunes()) {
      const QString key = line.section(QLatin1Char('='), 0, 0);
      // Only the layout's own keys are considered, in any letter case, so the report's other
      // settings are left alone. The prefix also matches the older row keys, such as
      // "NoEndPrintRow0_5", which ToTunes has removed from the copy.
      if (key.startsWith(QLatin1String("NoEndPrint"), Qt::CaseInsensitive) && !current.HasValue(key))
        dm->DeleteTune(key);
    }
    for (const QString& line : current.Tunes) {
      const QString key = line.section(QLatin1Char('='), 0, 0);
      if (key.startsWith(QLatin1String("NoEndPrint"), Qt::CaseInsensitive))
        dm->SetTune(key, current.GetValue(key));
    }
  }
  // Set only now, since both ToTunes calls above needed the earlier count. A second save then
  // clears by the rows just written.
  oldRowCount_ = int(layout_.rows.size());
  changed_ = false;
}

void TNoEndPrintEdit::closeEvent(QCloseEvent* event)
{
  // Also needed when nothing is saved below, as it leaves layout_ in step with the grid.
  takeGrid();
  // Changes are saved without a question, and an unchanged layout writes nothing to the report.
  if (changed_)
    SaveToDefinition();
  // The window's state is stored on every close, whether or not the layout was changed.
  SF->SaveByName(CallContext().OperatorNumber, FormStateName());
  QDialog::closeEvent(event);
}
