/*
 * Edits one tab of a tabulated text through plain controls for its geometry and an in-memory table
 * with one row for each value. SetData clamps a TTabData and spreads it over both, and Data
 * collects them back. A row with an empty FontName has no font of its own, and the font button and
 * the font commands go by that rule. The font commands fix their target rows as bookmarks, visit
 * them one by one and then return to the row that was current. The general font comes from the
 * owner dialog, which must therefore outlive the calls made here.
 */
#include "PrintTabFrameU.h"

#include "DataSource.h"
#include "DescriptionCodes.h"
#include "DesignerChoosers.h"
#include "DesignerContext.h"
#include "ElementFontDialog.h"
#include "ElementTexts.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "PrintTabTextAtrU.h"
#include "QorDBGrid.h"
#include "QorTranslatePanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Internal::PrintTabFrameUImpl {

// The minimum is 0 for the printed positions and 1 for the editor ones. The range is set before
// the value because QSpinBox clamps to the range in force, 0 to 99 at first: a start of 150 would
// otherwise become 99.
QSpinBox* newSpin(QWidget* parent, const char* name, int minimum, int value)
{
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(minimum, TTabData::MaxValue);
  s->setValue(value);
  return s;
}

// Does nothing outside Edit and Insert, so callers can use it in any state before they move the
// cursor or read the rows.
void postIfEditing(DataSet& ds)
{
  if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
    ds.post();
}

} // namespace Internal::PrintTabFrameUImpl

// The order matters: the grid needs the source, the menu needs the grid, and the closing
// memValuesAfterScroll needs the table, the font button and owner_. The frame has no parent until
// the owner adds it to its stack.
TPrintTabFrame::TPrintTabFrame(TPrintTabTextAtr* owner)
    : QWidget(nullptr), memValues(std::make_unique<MemDataSet>()), owner_(owner)
{
  using Internal::PrintTabFrameUImpl::newSpin;
  setObjectName(QStringLiteral("PrintTabFrame"));
  TDesignerContext& designer = owner->Designer();
  sePos = newSpin(this, "sePos", 0, GetDefaultBeginX(designer));
  seWidth = newSpin(this, "seWidth", 0, GetDefaultWidth(designer));
  sePosEditor = newSpin(this, "sePosEditor", 1, 1);
  seWidthEditor = newSpin(this, "seWidthEditor", 1, 1);
  cbAlign = new QComboBox(this);
  cbAlign->setObjectName(QStringLiteral("cbAlign"));
  cbAlign->addItems(AlignWords());
  cbTextTransformType = new QComboBox(this);
  cbTextTransformType->setObjectName(QStringLiteral("cbTextTransformType"));
  cbTextTransformType->addItems(TextTransformCaptions());

  // A value's text is never cut: its field is far longer than any value.
  memValues->addField(QStringLiteral("Text"), FieldType::WideString, 32767)
      ->setDisplayLabel(QStringLiteral("Стойности"));
  // The font columns belong to each row but stay hidden, so the user sees only the text. FontColor
  // is text that holds the colour as a decimal number, which lets an empty one mean "no colour
  // given".
  memValues->addField(QStringLiteral("FontName"), FieldType::WideString, 60)->visible = false;
  memValues->addField(QStringLiteral("FontSize"), FieldType::Integer)->visible = false;
  memValues->addField(QStringLiteral("FontColor"), FieldType::WideString, 10)->visible = false;
  for (const char* style : {"Bold", "Italic", "Underline", "Strikeout"})
    memValues->addField(QString::fromLatin1(style), FieldType::Boolean)->visible = false;
  memValues->open();
  source_ = std::make_unique<DataSource>(memValues.get());
  grid = new TQorDBGrid(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->SetDataSource(source_.get());
  GridColumn column;
  column.fieldName = QStringLiteral("Text");
  grid->SetColumns({column});
  // Marking several rows lets one font command change them together; affectedRows reads the marks.
  grid->SetNewMultiSelect(true);

  btnFont = new QPushButton(QStringLiteral("Избор на шрифт"), this);
  btnFont->setObjectName(QStringLiteral("btnFont"));
  btnFont->setAutoDefault(false);
  FontDialog = new TElementFontDialog(this);
  pnlTranslate = NewTranslatePanel(this, [this] { return TranslatedText(); });

  auto* printed = new QFormLayout;
  printed->addRow(QStringLiteral("Започва от"), sePos);
  printed->addRow(QStringLiteral("Ширина"), seWidth);
  printed->addRow(QStringLiteral("Подрваняване"), cbAlign);
  printed->addRow(QStringLiteral("Трансформация на текст"), cbTextTransformType);
  auto* editor = new QGroupBox(QStringLiteral("Редактор (символи)"), this);
  auto* editorForm = new QFormLayout(editor);
  editorForm->addRow(QStringLiteral("Започва от"), sePosEditor);
  editorForm->addRow(QStringLiteral("Ширина"), seWidthEditor);
  auto* top = new QHBoxLayout;
  top->addLayout(printed);
  top->addWidget(editor);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnFont);
  bottom->addStretch();
  bottom->addWidget(pnlTranslate);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid, 1);
  layout->addLayout(bottom);

  TElementMenuOptions options;
  options.withXMLTransformation = false;
  options.decodeSelectionBlanks = false;
  PopupMenu = BuildElementTextMenu(designer, grid, options);
  PopupMenu->addSeparator();
  NDefaultFont = PopupMenu->addAction(QStringLiteral("Шрифт по подразбиране"));
  NDefaultFont->setObjectName(QStringLiteral("NDefaultFont"));
  connect(NDefaultFont, &QAction::triggered, this, &TPrintTabFrame::DefaultFontClick);
  connect(btnFont, &QPushButton::clicked, this, &TPrintTabFrame::btnFontClick);
  // Moving to another row refreshes the font button. Code that changes the current row's font
  // without moving calls memValuesAfterScroll itself.
  connect(source_.get(), &DataSource::scrolled, this, &TPrintTabFrame::memValuesAfterScroll);
  connect(grid, &QAbstractItemView::doubleClicked, this, [this] { memValues->edit(); });
  memValuesAfterScroll();
}

// The grid is a child widget, so the QWidget base destroys it only after the members source_ and
// memValues are gone. Detaching it here keeps it from reaching a deleted source.
TPrintTabFrame::~TPrintTabFrame()
{
  grid->SetDataSource(nullptr);
}

void TPrintTabFrame::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  grid->FitColumnsToClientWidth();
}

// Reading has side effects: a row being edited is posted, and the cursor walks the whole table
// before it returns. A caller that wants the edit to go on must reopen it, as TranslatedText does.
TTabData TPrintTabFrame::Data()
{
  Internal::PrintTabFrameUImpl::postIfEditing(*memValues);
  TTabData d;
  d.pos = sePos->value();
  d.width = seWidth->value();
  d.posEditor = sePosEditor->value();
  d.widthEditor = seWidthEditor->value();
  d.align = cbAlign->currentIndex();
  d.textTransformType = cbTextTransformType->currentIndex();
  // Taken after the post and before the walk, which leaves the cursor past the last row. A null
  // bookmark means there is no row to return to.
  const Bookmark current = memValues->bookmark();
  for (memValues->first(); !memValues->eof(); memValues->next()) {
    TTabValue v;
    v.text = memValues->fieldByName(QStringLiteral("Text"))->asString();
    v.fontName = memValues->fieldByName(QStringLiteral("FontName"))->asString();
    v.fontSize = memValues->fieldByName(QStringLiteral("FontSize"))->asInteger();
    v.fontColor = memValues->fieldByName(QStringLiteral("FontColor"))->asString();
    v.bold = memValues->fieldByName(QStringLiteral("Bold"))->asBoolean();
    v.italic = memValues->fieldByName(QStringLiteral("Italic"))->asBoolean();
    v.underline = memValues->fieldByName(QStringLiteral("Underline"))->asBoolean();
    v.strikeout = memValues->fieldByName(QStringLiteral("Strikeout"))->asBoolean();
    d.values.append(v);
  }
  if (!current.isNull())
    memValues->gotoBookmark(current);
  return d;
}

// Replaces everything in the frame. Clamp needs a copy because the caller's data is const.
void TPrintTabFrame::SetData(const TTabData& data)
{
  TTabData d = data;
  d.Clamp();
  sePos->setValue(d.pos);
  seWidth->setValue(d.width);
  sePosEditor->setValue(d.posEditor);
  seWidthEditor->setValue(d.widthEditor);
  cbAlign->setCurrentIndex(d.align);
  cbTextTransformType->setCurrentIndex(d.textTransformType);
  // An unposted row belongs to the old values, so it is dropped instead of being stored just
  // before the table is emptied.
  if (memValues->state() != DataSetState::Browse)
    memValues->cancel();
  memValues->emptyTable();
  for (const TTabValue& v : d.values) {
    memValues->append();
    memValues->fieldByName(QStringLiteral("Text"))->setAsString(v.text);
    // Without a face the other font fields stay unset and the row follows the general font; a size
    // or colour that comes without a face is ignored.
    if (!v.fontName.isEmpty()) {
      memValues->fieldByName(QStringLiteral("FontName"))->setAsString(v.fontName);
      memValues->fieldByName(QStringLiteral("FontSize"))->setAsInteger(v.fontSize);
      memValues->fieldByName(QStringLiteral("FontColor"))->setAsString(v.fontColor);
      memValues->fieldByName(QStringLiteral("Bold"))->setAsBoolean(v.bold);
      memValues->fieldByName(QStringLiteral("Italic"))->setAsBoolean(v.italic);
      memValues->fieldByName(QStringLiteral("Underline"))->setAsBoolean(v.underline);
      memValues->fieldByName(QStringLiteral("Strikeout"))->setAsBoolean(v.strikeout);
    }
    memValues->post();
  }
  // The appends leave the last row current, so the cursor goes back to the top. The direct refresh
  // also covers a tab without values, where there is no row to move to.
  memValues->first();
  memValuesAfterScroll();
}

void TPrintTabFrame::memValuesAfterScroll()
{
  // An empty table in Browse has no current row to read, so it counts as having no face. In Insert
  // there is a row under way, and its fields are read even if the table is otherwise empty.
  const QString face = memValues->isEmpty() && memValues->state() == DataSetState::Browse
                           ? QString()
                           : memValues->fieldByName(QStringLiteral("FontName"))->asString();
  if (face.isEmpty()) {
    ShowFontOnButton(btnFont, owner_->GeneralFont(), owner_->GeneralFontColor());
    return;
  }
  QFont font(face, memValues->fieldByName(QStringLiteral("FontSize"))->asInteger());
  font.setBold(memValues->fieldByName(QStringLiteral("Bold"))->asBoolean());
  font.setItalic(memValues->fieldByName(QStringLiteral("Italic"))->asBoolean());
  font.setUnderline(memValues->fieldByName(QStringLiteral("Underline"))->asBoolean());
  font.setStrikeOut(memValues->fieldByName(QStringLiteral("Strikeout"))->asBoolean());
  const QString color = memValues->fieldByName(QStringLiteral("FontColor"))->asString();
  // The text "255" gives the colour 255; an empty or non-numeric text leaves ok false, and the
  // general colour is shown with the row's own face.
  bool ok = false;
  const TColor value = color.toInt(&ok);
  ShowFontOnButton(btnFont, font, ok ? value : owner_->GeneralFontColor());
}

// A single mark does not count: with only row 2 marked and row 5 current, the result is row 5.
// From two marks on the current row no longer matters: with rows 2 and 3 marked and row 5 current,
// the result is rows 2 and 3.
QList<Bookmark> TPrintTabFrame::affectedRows() const
{
  QList<Bookmark> rows;
  if (memValues->isEmpty())
    return rows;
  const BookmarkList* marks = grid->SelectedRows();
  if (marks && marks->count() > 1) {
    for (int i = 0; i < marks->count(); ++i)
      rows << marks->at(i);
  } else {
    rows << memValues->bookmark();
  }
  return rows;
}

// Starts the dialog from the button's font, so it relies on memValuesAfterScroll having kept the
// button in step with the current row.
void TPrintTabFrame::btnFontClick()
{
  QFont font = btnFont->font();
  TColor color = owner_->GeneralFontColor();
  // A QFont carries no colour, so the colour is read from the row, and only when the row has a
  // face of its own and its FontColor is a number.
  if (!memValues->isEmpty() && !memValues->fieldByName(QStringLiteral("FontName"))->asString().isEmpty()) {
    bool ok = false;
    const TColor rowColor = memValues->fieldByName(QStringLiteral("FontColor"))->asString().toInt(&ok);
    if (ok)
      color = rowColor;
  }
  if (FontDialog->Choose(font, color))
    ApplyFontToRows(font, color);
}

// A row being edited is posted before the bookmarks are taken, so its typed text is kept and the
// loop is free to move the cursor.
void TPrintTabFrame::ApplyFontToRows(const QFont& font, TColor color)
{
  Internal::PrintTabFrameUImpl::postIfEditing(*memValues);
  const QList<Bookmark> rows = affectedRows();
  const Bookmark current = memValues->bookmark();
  for (const Bookmark& row : rows) {
    // A row that cannot be reached is skipped; otherwise the edit would land on whichever row is
    // current.
    if (!memValues->gotoBookmark(row))
      continue;
    memValues->edit();
    memValues->fieldByName(QStringLiteral("FontName"))->setAsString(font.family());
    // Stored in points, the unit in which memValuesAfterScroll builds the QFont again.
    memValues->fieldByName(QStringLiteral("FontSize"))->setAsInteger(font.pointSize());
    memValues->fieldByName(QStringLiteral("FontColor"))->setAsString(QString::number(color));
    memValues->fieldByName(QStringLiteral("Bold"))->setAsBoolean(font.bold());
    memValues->fieldByName(QStringLiteral("Italic"))->setAsBoolean(font.italic());
    memValues->fieldByName(QStringLiteral("Underline"))->setAsBoolean(font.underline());
    memValues->fieldByName(QStringLiteral("Strikeout"))->setAsBoolean(font.strikeOut());
    memValues->post();
  }
  if (!current.isNull())
    memValues->gotoBookmark(current);
  // The cursor may end on the row where it began, so the button is refreshed directly and does not
  // depend on a scroll signal.
  memValuesAfterScroll();
}

// Goes over the rows twice: the first pass only looks for a font of its own, the second clears the
// fields. Rows that already follow the general font thus raise no question.
void TPrintTabFrame::DefaultFontClick()
{
  Internal::PrintTabFrameUImpl::postIfEditing(*memValues);
  const QList<Bookmark> rows = affectedRows();
  const Bookmark current = memValues->bookmark();
  bool ownFont = false;
  for (const Bookmark& row : rows)
    if (memValues->gotoBookmark(row) && !memValues->fieldByName(QStringLiteral("FontName"))->asString().isEmpty())
      ownFont = true;
  if (ownFont && MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да възстановите шрифт по подразбиране?"),
                               mtConfirmation, mbYes | mbNo, 0) != mrYes) {
    memValues->gotoBookmark(current);
    return;
  }
  for (const Bookmark& row : rows) {
    if (!memValues->gotoBookmark(row))
      continue;
    memValues->edit();
    // The empty FontName alone hands the row back to the general font; the other fields are
    // cleared with it so that no old size, colour or style stays behind.
    for (const char* name : {"FontName", "FontSize", "FontColor", "Bold", "Italic", "Underline", "Strikeout"})
      memValues->fieldByName(QString::fromLatin1(name))->clear();
    memValues->post();
  }
  if (!current.isNull())
    memValues->gotoBookmark(current);
  memValuesAfterScroll();
}

// Nothing here posts the row: the text stays part of the running edit until Data or a font command
// stores it, and SetData discards it.
void TPrintTabFrame::InsertText(const QString& text)
{
  // A tab without values gets its first one.
  memValues->edit();
  // Without a current cell (an empty grid) the value is the one column's.
  if (!InsertTextAtCaret(grid, text))
    memValues->fieldByName(QStringLiteral("Text"))->setAsString(text);
}

QString TPrintTabFrame::TranslatedText()
{
  // Noted before the call of Data, which posts the row and so ends the edit.
  const bool editing = memValues->state() == DataSetState::Edit || memValues->state() == DataSetState::Insert;
  QStringList texts;
  for (const TTabValue& v : Data().values)
    texts << v.text;
  // The row that was being edited is edited on.
  if (editing)
    memValues->edit();
  return TranslateDescriptionCodes(owner_->Designer(), texts.join(QStringLiteral("\r\n")));
}
