/*
 * Puts a modal Qt window over the description model: a list of elements beside the description
 * text, with menus and buttons that act on both. A list command usually runs an element dialog
 * that returns XML text, hands that text to the model, has the model rebuild the description into
 * the view, then selects the affected rows. The tree shows the model's items row for row, so a row
 * number serves as an index into either. Text typed by hand reaches the list when the list is
 * refreshed from it. The whole-description runs and the file export read the view's text, while
 * the one-element preview is put together from root tags and element text. Errors are caught in
 * the command handlers and shown as messages.
 */
#include "DescPrintU.h"

#include "AddParamsU.h"
#include "DataElements.h"
#include "DescImportAndExport.h"
#include "DetailBlank.h"
#include "ElementTexts.h"
#include "ExportFuncU.h"
#include "GlobalVariablesU.h"
#include "PrintBlankTemplateU.h"
#include "PrintBlobFileOperationU.h"
#include "PrintCommentU.h"
#include "PrintDetailU.h"
#include "PrintDocFuncs.h"
#include "PrintFixTableU.h"
#include "PrintImageAtrU.h"
#include "PrintLineU.h"
#include "PrintNewPageAtrU.h"
#include "PrintPositionArtU.h"
#include "PrintShapeAtrU.h"
#include "PrintStart.h"
#include "PrintTabTextAtrU.h"
#include "PrintTableAtr.h"
#include "PrintTableOuterDataU.h"
#include "PrintTextBoxAtrU.h"
#include "PrintTransposeRowU.h"
#include "PrintUserParamAtrU.h"
#include "PrintUserTableU.h"
#include "PrintValues.h"
#include "QorDialogs.h"
#include "QorXmlNode.h"
#include "SetTextTemplatesU.h"
#include "TextTemplates.h"
#include "BlankAddParams.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMouseEvent>
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LumenoModule.h"
#include "PrintRootAtrU.h"
#include "StoreForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::DescPrintUImpl {

// Red marks tag characters, green the quoted attribute values, blue the text between tags and
// maroon the field codes inside that text.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kMaroon(128, 0, 0);

// A code starts with F, P or C followed by a dot and ends with a dot followed by one of these
// letters, so "F.Name.F" is one code. The two letters are not compared with each other.
bool opensCode(QChar a, QChar b)
{
  return b == QLatin1Char('.') && (a == QLatin1Char('F') || a == QLatin1Char('P') || a == QLatin1Char('C'));
}

// The mirror image of opensCode: here the dot comes first.
bool closesCode(QChar a, QChar b)
{
  return a == QLatin1Char('.') && (b == QLatin1Char('F') || b == QLatin1Char('P') || b == QLatin1Char('C'));
}

// The pictures of the image list: a coloured tile with the picture number.
QIcon elementIcon(int index)
{
  QPixmap pixmap(16, 16);
  // Steps of 37 degrees keep neighbouring numbers apart in hue, and the remainder wraps them round
  // the circle: picture 10 gets 370 % 360 = 10.
  pixmap.fill(QColor::fromHsv((index * 37) % 360, 110, 235));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(index));
  return QIcon(pixmap);
}

// An element dialog that reads and writes its element as XML text: loaded
// from the text when there is one, its confirm button captioned, the new
// text after OK (empty after cancel).
template <class Dialog>
QString runXmlDialog(Dialog& dialog, const QString& text, const QString& confirm)
{
  // A new element has no text, so the load is skipped and the dialog keeps what its constructor
  // and the caller have set.
  if (!text.isEmpty())
    dialog.LoadFromXML(text);
  dialog.btnAdd->setText(confirm);
  return dialog.exec() == QDialog::Accepted ? dialog.SaveToXML() : QString();
}

} // namespace Internal::DescPrintUImpl

using namespace Internal::DescPrintUImpl;

// Returns one colour per character of the range, so entry k belongs to text position start + k,
// and ColourStretch relies on that. Whether start lies inside a tag is worked out from the text
// before it, but quotes and codes are taken as closed there, so a range should begin outside both.
QList<QColor> DescriptionHighlightColours(const QString& text, int start, int end)
{
  // An end past the text is cut back, and an empty or reversed range gives an empty list.
  end = std::min<int>(end, static_cast<int>(text.size()));
  QList<QColor> colours;
  if (start >= end)
    return colours;
  colours.reserve(end - start);
  bool inTag = false;
  // The nearest bracket before start decides: "<" means start is inside a tag, ">" or no bracket
  // means it is outside. In "<a b" with start 3 the scan reaches "<" at 0, so the range begins in
  // a tag.
  for (int i = start - 1; i >= 0; --i) {
    if (text.at(i) == QLatin1Char('<') || text.at(i) == QLatin1Char('>')) {
      inTag = text.at(i) == QLatin1Char('<');
      break;
    }
  }
  bool inQuote = false;
  bool inCode = false;
  int i = start;
  while (i < end) {
    const QChar c = text.at(i);
    // Looks past end where the text goes on, so a code whose letter is the last character of the
    // range is still recognised.
    const QChar next = i + 1 < static_cast<int>(text.size()) ? text.at(i + 1) : QChar();
    // Set before the colour is chosen, so that the bracket itself is already red. The tag branch
    // comes before the code branches, which is why a code inside an attribute value is green and
    // not maroon.
    if (c == QLatin1Char('<'))
      inTag = true;
    if (inTag) {
      if (c == QLatin1Char('"')) {
        inQuote = !inQuote;
        // An opening quote takes the colour of the character before it, or red at the start of the
        // range; a closing quote is red.
        colours << (inQuote ? (colours.isEmpty() ? kRed : colours.last()) : kRed);
      } else {
        colours << (inQuote ? kGreen : kRed);
      }
      // A ">" inside a quoted value does not end the tag.
      if (c == QLatin1Char('>') && !inQuote)
        inTag = false;
      ++i;
    } else if (!inCode && opensCode(c, next)) {
      inCode = true;
      colours << kMaroon;
      // The second character of the pair gets a colour only when it lies in the range, otherwise
      // the list would be longer than end - start.
      if (i + 1 < end)
        colours << kMaroon;
      // Both characters are consumed together. In "F.Field.F" a step of one would land on the dot,
      // and ".F" would close the code at once.
      i += 2;
    } else if (inCode) {
      colours << kMaroon;
      // The closing pair still belongs to the code: all eight characters of "F.Name.F" come out
      // maroon.
      if (closesCode(c, next)) {
        inCode = false;
        if (i + 1 < end)
          colours << kMaroon;
        i += 2;
      } else {
        ++i;
      }
    } else {
      colours << kBlue;
      ++i;
    }
  }
  return colours;
}

// Gives one line per column, such as "Col0=150", in the form ApplyColumnWidthLines reads back.
QStringList ColumnWidthLines(const QTreeWidget* list)
{
  QStringList lines;
  for (int i = 0; i < list->columnCount(); ++i)
    lines << QStringLiteral("Col%1=%2").arg(i).arg(list->columnWidth(i));
  return lines;
}

// Sets the widths column by column and stops at the first one whose line is missing, not a number
// or negative. With "Col0=200" alone, column 0 changes and the columns after it keep their width.
void ApplyColumnWidthLines(QTreeWidget* list, const QStringList& lines)
{
  for (int i = 0; i < list->columnCount(); ++i) {
    // The equals sign is part of the prefix, so the search for column 1 does not match a line for
    // "Col10".
    const QString prefix = QStringLiteral("Col%1=").arg(i);
    const auto line =
        std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(prefix); });
    if (line == lines.cend())
      return;
    bool ok = false;
    const int width = line->mid(prefix.size()).trimmed().toInt(&ok);
    if (!ok || width < 0)
      return;
    list->setColumnWidth(i, width);
  }
}

// The model base is constructed first, so Caption() and IsDetail() can be used here. The body
// creates the widgets before the connections and the element menu that use them; the description
// itself arrives later through Open.
TDescPrint::TDescPrint(QWidget* owner, DataSet* master, DataSet* params, const TNamedTables& namedTables,
                       TQorSaveCallback saveCallback, bool isDetail, const QString& addParams)
    : QDialog(owner), TDescPrintModel(master, params, namedTables, std::move(saveCallback), isDetail, addParams)
{
  // DesignerWindow() hands this pointer out to whoever works through the designer context; it is
  // null until this line.
  window_ = this;
  setObjectName(QStringLiteral("DescPrint"));
  setWindowTitle(Caption());
  setModal(true);
  resize(1020, 700);

  auto* tools = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("Съхрани"));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  tools->addWidget(BitBtn1);
  const auto toolButton = [&](const char* name, const QString& hint, int image) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(elementIcon(image));
    button->setAutoRaise(true);
    tools->addWidget(button);
    return button;
  };
  btnBlank = toolButton("btnBlank", QStringLiteral("Визуализация в бланка"), 0);
  btnEditor = toolButton("btnEditor", QStringLiteral("Визуализация в редактор"), 1);
  sbRunBlank = toolButton("sbRunBlank", QStringLiteral("Изпълнение на бланката според настройките"), 2);
  btnSave = toolButton("btnSave", QStringLiteral("Запис във файл"), 3);
  btnLoad = toolButton("btnLoad", QStringLiteral("Зареждане от файл"), 16);
  btnRTF = toolButton("btnRTF", QStringLiteral("Запис в RTF"), 20);
  // Stays hidden until the mouse moves over the tool panel with Ctrl and Shift held (see
  // eventFilter); an RTF run hides it again.
  btnRTF->setVisible(false);
  btnRoot = toolButton("btnRoot", QStringLiteral("Общи настройки"), 24);
  tools->addStretch();
  btnExit = new QPushButton(QStringLiteral("Изход"));
  btnExit->setObjectName(QStringLiteral("btnExit"));
  tools->addWidget(btnExit);

  TntListView1 = new QTreeWidget;
  TntListView1->setObjectName(QStringLiteral("TntListView1"));
  TntListView1->setHeaderLabels({QStringLiteral("Име"), QStringLiteral("Тип")});
  TntListView1->setRootIsDecorated(false);
  TntListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TntListView1->setColumnWidth(0, 150);
  TntListView1->header()->setStretchLastSection(true);

  RichEdit1 = new QPlainTextEdit;
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  QFont viewFont(QStringLiteral("Courier New"));
  viewFont.setPixelSize(13);
  RichEdit1->setFont(viewFont);
  QPalette palette = RichEdit1->palette();
  palette.setColor(QPalette::Text, QColor(0, 0, 128));
  RichEdit1->setPalette(palette);
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The text opens read-only; the checkable N6 entry of the popup menu switches editing on and
  // off.
  RichEdit1->setReadOnly(true);
  RichEdit1->setTabChangesFocus(false);
  RichEdit1->setFocusPolicy(Qt::ClickFocus);
  // The filter catches the Insert key, notes typing by hand and recolours while typing.
  RichEdit1->installEventFilter(this);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(RichEdit1);
  auto* status = new QStatusBar;
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  // UpdateStatus writes to these panels by position and does nothing while there are fewer than
  // four, so keep their number and order in step with it.
  for (const int width : {150, 100, 100, 50}) {
    auto* panel = new QLabel;
    panel->setFixedWidth(width);
    status->addWidget(panel);
    panels << panel;
  }
  rightLayout->addWidget(status);

  splitter = new QSplitter;
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(TntListView1);
  splitter->addWidget(right);
  // Neither side can be dragged shut; the list also keeps the minimum width of 70 set below.
  splitter->setChildrenCollapsible(false);
  TntListView1->setMinimumWidth(70);
  // 281 pixels for the list and the other 739 of the 1020 the window starts with for the text.
  splitter->setSizes({281, 1020 - 281});

  toolPanel = new QWidget;
  toolPanel->setObjectName(QStringLiteral("toolPanel"));
  toolPanel->setLayout(tools);
  // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter would
  // not see the Ctrl+Shift move that reveals btnRTF.
  toolPanel->setMouseTracking(true);
  toolPanel->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(toolPanel);
  layout->addWidget(splitter, 1);

  PopupMenu1 = new QMenu(this);
  N6 = PopupMenu1->addAction(QStringLiteral("Допустима редакция"));
  N6->setCheckable(true);
  N5 = PopupMenu1->addAction(QStringLiteral("Опресни листата"));
  N8 = PopupMenu1->addAction(QStringLiteral("Търсене"));
  N8->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  // Added to the window as well as to the popup menu, so that Ctrl+F works while the menu is
  // closed.
  addAction(N8);
  PopupMenu1->addSeparator();
  NHighlight = PopupMenu1->addAction(QStringLiteral("Highlight"));
  NHighlight->setCheckable(true);
  RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RichEdit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(RichEdit1->mapToGlobal(at)); });
  connect(N6, &QAction::toggled, this, [this](bool on) { RichEdit1->setReadOnly(!on); });
  connect(N5, &QAction::triggered, this, [this] {
    // Qt does not support exceptions leaving a slot, so the parser's message is caught and shown
    // here.
    try {
      RefreshListFromText();
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  });
  connect(N8, &QAction::triggered, this, &TDescPrint::OpenSearch);
  // Switching it on colours the whole text at once. Switching it off just stops further colouring;
  // colours already laid down are not removed here.
  connect(NHighlight, &QAction::toggled, this, [this](bool on) {
    if (on)
      HighlightAll();
  });

  // Changing character formats also fires textChanged. ColourStretch sets the "colouring" property
  // for that time, so that colouring alone does not mark the description as modified.
  connect(RichEdit1, &QPlainTextEdit::textChanged, this, [this] {
    if (!RichEdit1->property("colouring").toBool()) {
      modified = true;
      UpdateStatus();
    }
  });
  connect(RichEdit1, &QPlainTextEdit::cursorPositionChanged, this, &TDescPrint::UpdateStatus);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    try {
      Store();
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
    // Runs after success and after an error, so the save button and the status panel follow the
    // current value of modified.
    UpdateStatus();
  });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
  connect(btnRoot, &QToolButton::clicked, this, &TDescPrint::EditRootSettings);
  connect(btnBlank, &QToolButton::clicked, this, [this] { RunDescription(TDesignerRun::Blank); });
  connect(btnEditor, &QToolButton::clicked, this, [this] { RunDescription(TDesignerRun::Editor); });
  connect(sbRunBlank, &QToolButton::clicked, this, [this] { RunDescription(TDesignerRun::Settings); });
  connect(btnRTF, &QToolButton::clicked, this, [this] { RunDescription(TDesignerRun::Rtf); });
  connect(btnSave, &QToolButton::clicked, this, &TDescPrint::SaveToFile);
  connect(btnLoad, &QToolButton::clicked, this, &TDescPrint::LoadFromFile);
  BuildElementMenu();
  UpdateStatus();
}

TDescPrint::~TDescPrint() = default;

// The text widget holds the description in place of the model's viewText_ member, so text typed by
// hand is seen at once by everything that reads ViewText().
QString TDescPrint::ViewText() const
{
  return RichEdit1->toPlainText();
}

// Each replacement of the text counts as a change. A caller that wants the window unmodified
// afterwards must reset the flag and then call UpdateStatus.
void TDescPrint::SetViewText(const QString& text)
{
  RichEdit1->setPlainText(text);
  RichEdit1->moveCursor(QTextCursor::Start);
  modified = true;
  UpdateStatus();
}

// Rebuilds the tree with one row per item in the same order, which is what lets a tree row index
// Items(). Clearing the tree also drops the selection, so commands select their rows again
// afterwards.
void TDescPrint::ListChanged()
{
  TntListView1->setUpdatesEnabled(false);
  TntListView1->clear();
  for (const auto& item : Items()) {
    auto* row = new QTreeWidgetItem(TntListView1, {item->name, item->typeName});
    if (item->imageIndex >= 0)
      row->setIcon(0, elementIcon(item->imageIndex));
  }
  TntListView1->setUpdatesEnabled(true);
}

void TDescPrint::UpdateStatus()
{
  if (panels.size() < 4)
    return;
  const QTextCursor cursor = RichEdit1->textCursor();
  // Qt counts blocks and positions from 0, the status shows them from 1; the second argument pads
  // the number to three places.
  panels[0]->setText(
      QStringLiteral("Линия: %1   Колона: %2").arg(cursor.blockNumber() + 1, 3).arg(cursor.positionInBlock() + 1, 3));
  panels[1]->setText(insertMode ? QStringLiteral("Вмъкване") : QStringLiteral("Върху текст"));
  panels[2]->setText(modified ? QStringLiteral("Модифициран") : QString());
  // Saving is offered only while there is something to save.
  BitBtn1->setEnabled(modified);
}

// Colours the text from start up to, but not including, end; does nothing while highlighting is
// off. Neighbouring characters of one colour are formatted as a single run to keep the number of
// format changes low.
void TDescPrint::ColourStretch(int start, int end)
{
  if (!NHighlight->isChecked())
    return;
  const QString text = ViewText();
  const QList<QColor> colours = DescriptionHighlightColours(text, start, end);
  // Must be set before the first format change and cleared after the last. If it stayed set, later
  // typing would no longer mark the description as modified.
  RichEdit1->setProperty("colouring", true);
  RichEdit1->setUpdatesEnabled(false);
  const QTextCursor saved = RichEdit1->textCursor();
  QTextCursor cursor(RichEdit1->document());
  // The edit block joins the format changes into one undo step and one change notice.
  cursor.beginEditBlock();
  int runStart = 0;
  // Runs one step past the last colour to close the final run. For red, red, blue, i = 2 formats
  // characters 0-1 and i = 3 formats character 2; the size test comes first, so at(3) is not read.
  // An empty list skips the loop.
  for (int i = 1; i <= colours.size(); ++i) {
    if (i == colours.size() || colours.at(i) != colours.at(runStart)) {
      cursor.setPosition(start + runStart);
      cursor.setPosition(start + i, QTextCursor::KeepAnchor);
      QTextCharFormat format;
      format.setForeground(colours.at(runStart));
      cursor.mergeCharFormat(format);
      runStart = i;
    }
  }
  cursor.endEditBlock();
  RichEdit1->setTextCursor(saved);
  RichEdit1->setUpdatesEnabled(true);
  RichEdit1->setProperty("colouring", false);
}

// Depends on NHighlight being checked, because ColourStretch returns at once otherwise.
void TDescPrint::HighlightAll()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ColourStretch(0, static_cast<int>(ViewText().size()));
  QApplication::restoreOverrideCursor();
}

// Serves three widgets: the tool panel, the viewport of the list and the text view. Returning true
// ends the event here; whatever is not handled goes on to QDialog.
bool TDescPrint::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == toolPanel && event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    if ((move->modifiers() & Qt::ControlModifier) && (move->modifiers() & Qt::ShiftModifier))
      btnRTF->setVisible(true);
  }
  if (watched == TntListView1->viewport() && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (drop->source() == TntListView1) {
      QTreeWidgetItem* target = TntListView1->itemAt(drop->position().toPoint());
      // The model does the move and the tree is filled from it again. With a move action the view
      // would afterwards remove the dragged rows itself, taking rows out of the rebuilt tree.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      // A drop below the last row hits no item and passes -1, which moves the rows to the end.
      DropSelection(target ? TntListView1->indexOfTopLevelItem(target) : -1);
    } else {
      // Drops from elsewhere are refused, since only rows of this list can be moved by the model.
      drop->ignore();
    }
    return true;
  }
  if (watched == RichEdit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert) {
      insertMode = !insertMode;
      // insertMode and the widget's overwrite mode are opposites and have to change together.
      RichEdit1->setOverwriteMode(!insertMode);
      UpdateStatus();
      return true;
    }
    if (N6->isChecked()) {
      // Characters from code 32 up are printable. Backspace, Tab and Enter produce control codes
      // below 32, so they are named by key.
      const bool typed = (!key->text().isEmpty() && key->text().at(0).unicode() >= 32) ||
                         key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                         key->key() == Qt::Key_Enter;
      if (typed)
        handEdited = true;
      // These characters can open or close a tag, a value or a code, so the colours are worked out
      // again after each of them; other keys skip that work.
      if (NHighlight->isChecked() && key->text().size() == 1 &&
          QStringLiteral(" \"<>CFP").contains(key->text().at(0))) {
        // The key has to be in the text before it can be coloured, so it is sent to the widget
        // from here. The filter is taken off meanwhile, otherwise the sent event would come
        // straight back to this method.
        RichEdit1->removeEventFilter(this);
        QApplication::sendEvent(RichEdit1, event);
        RichEdit1->installEventFilter(this);
        const int caret = RichEdit1->textCursor().position();
        const QString text = ViewText();
        // Walks back from the typed character to the nearest bracket before it, so the stretch
        // starts outside any quoted value. After typing the last quote of <a b="1" the caret is 8,
        // from stops at 1 and characters 0 to 7 are coloured.
        int from = caret - 1;
        while (from > 0 && text.at(from - 1) != QLatin1Char('<') && text.at(from - 1) != QLatin1Char('>'))
          --from;
        ColourStretch(std::max(0, from - 1), caret);
        // The widget has already handled the key; passing it on would enter the character twice.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Looks forward from the caret or the end of the selection, so searching again moves on to the
// next match. It does not wrap to the beginning; when nothing is found it says so and leaves the
// caret where it was.
bool TDescPrint::SearchText(const QString& what, bool matchCase, bool wholeWord)
{
  QTextDocument::FindFlags flags;
  if (matchCase)
    flags |= QTextDocument::FindCaseSensitively;
  if (wholeWord)
    flags |= QTextDocument::FindWholeWords;
  QTextCursor from = RichEdit1->textCursor();
  from.setPosition(from.selectionEnd());
  const QTextCursor found = RichEdit1->document()->find(what, from, flags);
  if (found.isNull()) {
    MessageDlgQor(QStringLiteral("\"%1\" не е намерен").arg(what), mtInformation, mbOK, 0);
    return false;
  }
  RichEdit1->setFocus();
  RichEdit1->setTextCursor(found);
  return true;
}

void TDescPrint::OpenSearch()
{
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Търсене"));
  auto* form = new QFormLayout(&dialog);
  auto* what = new QLineEdit(RichEdit1->textCursor().selectedText());
  auto* matchCase = new QCheckBox(QStringLiteral("Съвпадение на малки/главни букви"));
  auto* wholeWord = new QCheckBox(QStringLiteral("Само цели думи"));
  form->addRow(QStringLiteral("Текст:"), what);
  form->addRow(matchCase);
  form->addRow(wholeWord);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Търси"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  form->addRow(buttons);
  // The search button does not close the dialog, so it can be pressed repeatedly to step through
  // the matches. An empty search text is ignored.
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (!what->text().isEmpty())
      SearchText(what->text(), matchCase->isChecked(), wholeWord->isChecked());
  });
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.exec();
}

void TDescPrint::EditRootSettings()
{
  TPrintRootAtr dialog(this, this);
  dialog.btnOk->setText(QStringLiteral("Промени"));
  // The dialog is loaded from a copy that gets the paper names filled in; the real settings change
  // only through StoreTo after OK.
  TPrintRootSettings copy = RootSettings();
  copy.FillPaperNames();
  // Settings that carry a paper name but no index are matched by name, so that the dialog can show
  // the paper.
  if (copy.paperIndex < 0 && !RootSettings().PaperName().isEmpty())
    copy.paperIndex = copy.FindPaperIndex(RootSettings().PaperName());
  dialog.LoadFrom(copy);
  dialog.SetDetail(IsDetail());
  dialog.pages->setCurrentIndex(0);
  if (dialog.exec() == QDialog::Accepted) {
    dialog.StoreTo(RootSettings());
    // StartTag() and EndTag() return stored text, so the tags have to be prepared from the new
    // settings before the description is rebuilt.
    RootSettings().PrepareRootTags();
    ChooseFieldCategories();
  }
  RebuildText();
}

// Closing through the window frame or btnExit arrives here. QDialog's own handler would go through
// reject(); deciding here instead asks the close question once.
void TDescPrint::closeEvent(QCloseEvent* event)
{
  if (CloseQuery())
    event->accept();
  else
    event->ignore();
}

// Escape comes in this way without a close event, so the question has to be asked here too.
void TDescPrint::reject()
{
  if (CloseQuery())
    QDialog::reject();
}

// Blocks until the designer is closed. A description that cannot be opened is reported and the
// window is not shown. Results reach the caller through saveCallback, not through a return value.
void ShowDescriptionDesigner(DataSet* master, DataSet* params, const QString& description,
                             const TNamedTables& namedTables, const TQorSaveCallback& saveCallback, bool isDetail,
                             const QString& addParams)
{
  TDescPrint window(QApplication::activeWindow(), master, params, namedTables, saveCallback, isDetail, addParams);
  try {
    window.Open(description);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  // Open clears modified after the text has been set, so the status and the save button are
  // brought up to date here.
  window.UpdateStatus();
  TStoreForm* store = nullptr;
  // Window layout and column widths are kept per operator and need the connection; without one,
  // store stays null and the window uses its default sizes.
  if (LumenoHaveConnection()) {
    // Owned by the window. The handlers below refer to the window, which outlives its child.
    store = new TStoreForm(&window);
    store->SaveOptions = TSaveOptions{soForm, soSplitters};
    store->OnLoad = [&window](QStringList& lines) { ApplyColumnWidthLines(window.TntListView1, lines); };
    store->OnSave = [&window](QStringList& lines) { lines << ColumnWidthLines(window.TntListView1); };
    store->Load(OperatorID);
  }
  window.exec();
  // The window object still exists after exec() returns, so its final column widths can be read.
  if (store)
    store->Save(OperatorID);
}

namespace Internal::DescPrintUImpl {

// Disables the window's controls for a run and enables them again, also
// after an error.
class RunGuard {
public:
  explicit RunGuard(TDescPrint& window) : window_(window)
  {
    for (QWidget* w : {static_cast<QWidget*>(window.toolPanel), static_cast<QWidget*>(window.splitter)})
      w->setEnabled(false);
  }
  ~RunGuard()
  {
    for (QWidget* w : {static_cast<QWidget*>(window_.toolPanel), static_cast<QWidget*>(window_.splitter)})
      w->setEnabled(true);
  }

private:
  TDescPrint& window_;
};

// Parses the element text anew on each call and returns one attribute; text that gives no node
// returns an empty string.
QString attributeOf(const QString& text, const char* name)
{
  const std::unique_ptr<QorXmlNode> node = ParseElementText(text);
  return node ? node->attribute(QString::fromLatin1(name)) : QString();
}

} // namespace Internal::DescPrintUImpl

// Finds an entry by the object name given in BuildElementMenu. UpdateMenu uses the result
// unchecked, so a name changed in one of the two places must be changed in the other.
QAction* TDescPrint::MenuAction(const QString& name) const
{
  return PopupMenuNew->findChild<QAction*>(name);
}

// Builds the menu of the list and connects its entries, then sets up the list's own mouse,
// selection and drag handling. The list must exist before this is called.
void TDescPrint::BuildElementMenu()
{
  PopupMenuNew = new QMenu(this);
  PopupMenuNew->setObjectName(QStringLiteral("PopupMenuNew"));
  const auto add = [this](QMenu* menu, const char* name, const QString& caption, int image) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // Puts the entries of the submenu directly under the popup as well, where MenuAction looks
    // them up by name.
    action->setParent(PopupMenuNew);
    if (image >= 0)
      action->setIcon(elementIcon(image));
    return action;
  };
  QMenu* newMenu = PopupMenuNew->addMenu(elementIcon(3), QStringLiteral("Нов"));
  newMenu->menuAction()->setObjectName(QStringLiteral("New"));
  newMenu->menuAction()->setParent(PopupMenuNew);
  // typeIdx is captured by value because the entry is triggered long after this call has returned.
  const auto addNew = [&](const char* name, const QString& caption, int image, int typeIdx) {
    connect(add(newMenu, name, caption, image), &QAction::triggered, this, [this, typeIdx] { NewElement(typeIdx); });
  };
  // The last number is the type that RunElementDialog switches on, the one before it the picture.
  // The number in the name is independent of both: New_7 adds type 9.
  addNew("New_1", QStringLiteral("Блоков текст"), 4, 1);
  addNew("New_2", QStringLiteral("Табулиран текст"), 5, 2);
  addNew("New_3", QStringLiteral("Таблица"), 7, 3);
  addNew("New_7", QStringLiteral("Форма"), 11, 9);
  addNew("New_6", QStringLiteral("Картина"), 10, 6);
  addNew("New_4", QStringLiteral("Линия"), 8, 4);
  addNew("New_5", QStringLiteral("Страница"), 9, 5);
  newMenu->addSeparator();
  addNew("NDetBlank", QStringLiteral("Детайлна бланка"), 13, 12);
  addNew("N7", QStringLiteral("Дефиниция на таблица"), 6, 11);
  addNew("NFixTable", QStringLiteral("Фиксирана таблица"), 21, 15);
  addNew("N13", QStringLiteral("Транспониране на реда"), 19, 14);
  addNew("NTableOuterData", QStringLiteral("Таблица (външен източник)"), 22, 16);
  addNew("NBlobFileOperation", QStringLiteral("Операция с поле(blob)/Файл"), 18, 13);
  newMenu->addSeparator();
  addNew("NBlankTemplate", QStringLiteral("Макет"), 23, 17);
  connect(add(newMenu, "NBlankTemplateItems", QStringLiteral("Елементи от Макет"), 24), &QAction::triggered, this,
          &TDescPrint::AddBlankTemplateElements);
  newMenu->addSeparator();
  addNew("New_9", QStringLiteral("Запазване на позиция"), 14, 8);
  addNew("New_8", QStringLiteral("Преминаване на позиция"), 15, 7);
  addNew("N2", QStringLiteral("Потребителска променлива"), 17, 10);
  newMenu->addSeparator();
  addNew("N9", QStringLiteral("Коментар"), 12, 0);
  connect(add(PopupMenuNew, "NNewCopy", QStringLiteral("Нов - копие"), 20), &QAction::triggered, this,
          [this] { EditElement(true); });
  PopupMenuNew->addSeparator();
  connect(add(PopupMenuNew, "M_1", QStringLiteral("Редакция"), 0), &QAction::triggered, this,
          [this] { EditElement(false); });
  QAction* remove = add(PopupMenuNew, "M_2", QStringLiteral("Изтриване"), 1);
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  // Together with adding the action to the list, this limits the Delete key to the time the list
  // has the focus, so that Delete in the text view does not remove elements.
  remove->setShortcutContext(Qt::WidgetShortcut);
  TntListView1->addAction(remove);
  connect(remove, &QAction::triggered, this, &TDescPrint::DeleteElements);
  connect(add(PopupMenuNew, "N1", QStringLiteral("Преглед"), 2), &QAction::triggered, this, &TDescPrint::N1Click);
  PopupMenuNew->addSeparator();
  connect(add(PopupMenuNew, "NCopy", QStringLiteral("Копирай"), 25), &QAction::triggered, this,
          &TDescPrint::CopyElementsToClipboard);
  connect(add(PopupMenuNew, "NPaste", QStringLiteral("Постави"), 26), &QAction::triggered, this,
          &TDescPrint::PasteElementsFromClipboard);
  PopupMenuNew->addSeparator();
  connect(add(PopupMenuNew, "N11", QStringLiteral("Текстови шаблони"), -1), &QAction::triggered, this,
          &TDescPrint::EditTextTemplates);
  connect(add(PopupMenuNew, "NAddParams", QStringLiteral("Допълнителни параметри"), -1), &QAction::triggered, this,
          &TDescPrint::EditAddParams);
  PopupMenuNew->addSeparator();
  connect(add(PopupMenuNew, "M1", QStringLiteral("Общи настройки"), 16), &QAction::triggered, this,
          &TDescPrint::EditRootSettings);
  connect(PopupMenuNew, &QMenu::aboutToShow, this, &TDescPrint::UpdateMenu);
  TntListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TntListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateMenu();
    PopupMenuNew->popup(TntListView1->viewport()->mapToGlobal(at));
  });
  connect(TntListView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditElement(false); });
  // The Delete shortcut works without the menu being opened, so the enabled states have to follow
  // the selection itself.
  connect(TntListView1, &QTreeWidget::itemSelectionChanged, this, &TDescPrint::UpdateMenu);
  TntListView1->setDragEnabled(true);
  TntListView1->setAcceptDrops(true);
  TntListView1->setDragDropMode(QAbstractItemView::InternalMove);
  // Drops on an item view arrive at its viewport, so the filter is installed there and not on the
  // tree.
  TntListView1->viewport()->installEventFilter(this);
  UpdateMenu();
}

// Commands on several rows need any selection, a copy needs exactly one row, and the preview looks
// at the topmost selected row.
void TDescPrint::UpdateMenu()
{
  const QList<int> rows = SelectedRows();
  MenuAction(QStringLiteral("NAddParams"))->setEnabled(!IsDetail());
  MenuAction(QStringLiteral("NCopy"))->setEnabled(!rows.isEmpty());
  MenuAction(QStringLiteral("NNewCopy"))->setEnabled(rows.size() == 1);
  MenuAction(QStringLiteral("M_1"))->setEnabled(!rows.isEmpty());
  MenuAction(QStringLiteral("M_2"))->setEnabled(!rows.isEmpty());
  MenuAction(QStringLiteral("N1"))->setEnabled(!rows.isEmpty() && CanPreview(rows.first()));
}

// The rows come out in ascending order whatever the order of clicking, so the first one is the
// topmost.
QList<int> TDescPrint::SelectedRows() const
{
  QList<int> rows;
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i)
    if (TntListView1->topLevelItem(i)->isSelected())
      rows << i;
  return rows;
}

// Replaces the selection with these rows; numbers without a row are skipped. The first row also
// becomes the current one.
void TDescPrint::SelectRows(const QList<int>& rows)
{
  TntListView1->clearSelection();
  for (const int row : rows)
    if (QTreeWidgetItem* item = TntListView1->topLevelItem(row))
      item->setSelected(true);
  if (!rows.isEmpty())
    if (QTreeWidgetItem* item = TntListView1->topLevelItem(rows.first()))
      TntListView1->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

// Runs the dialog for one element type and returns the complete new element text; an empty result
// means that nothing is to be added or changed. Text is empty for a new element, filled for an
// edit or a copy. A copy is loaded like an edit but confirmed with the caption for adding.
QString TDescPrint::RunElementDialog(int typeIdx, const QString& text, bool editing, bool copy)
{
  const QString confirm = editing ? QStringLiteral("Промени") : QStringLiteral("Добави");
  const auto accepted = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  switch (typeIdx) {
  case 0: {
    TPrintComment dialog(this, editing);
    dialog.LoadFromComment(text);
    // A comment left empty is dropped when it is new; an edit or a copy goes on to CommentText
    // even then.
    if (!accepted(dialog) || (!editing && !copy && dialog.Memo->toPlainText().isEmpty()))
      return QString();
    return dialog.CommentText();
  }
  case 1: {
    TPrintTextBoxAtr dialog(*this);
    if (text.isEmpty())
      dialog.SetElementFont(RootFont(), clWindowText);
    else
      dialog.LoadFromXML(text);
    dialog.btnAdd->setText(confirm);
    if (!accepted(dialog))
      return QString();
    // The element text is collected into ElementXML by this call, so it has to come before the
    // return.
    dialog.SaveToXML();
    return dialog.ElementXML;
  }
  case 2: {
    TPrintTabTextAtr dialog(*this);
    if (text.isEmpty()) {
      dialog.SetGeneralFont(RootFont(), clWindowText);
      dialog.N1Click();
    }
    return runXmlDialog(dialog, text, confirm);
  }
  case 3: {
    TPrintTableAtr dialog(*this, this);
    dialog.SetNamedTables(NamedTables());
    dialog.SetTableFont(RootFont(), 0);
    if (!text.isEmpty()) {
      // An existing element keeps its additional settings as loaded.
      dialog.SetDefaultsApplied(true);
      dialog.LoadFromXML(text);
    }
    dialog.btnAdd->setText(confirm);
    // Confirming without a chosen table counts as a cancel.
    if (!accepted(dialog) || !dialog.Model().TableChosen())
      return QString();
    return dialog.SaveToXML();
  }
  case 4: {
    TPrintLine dialog(this);
    if (!text.isEmpty())
      dialog.SetValues(attributeOf(text, "ObjectName").isEmpty() ? QStringLiteral("Нова линия")
                                                                 : attributeOf(text, "ObjectName"),
                       attributeOf(text, "ShowInCopies"), PrintKindIndex(attributeOf(text, "PrintKind")));
    dialog.btnAdd->setText(confirm);
    return accepted(dialog) ? dialog.ElementText() : QString();
  }
  case 5: {
    TPrintNewPageAtr dialog(*this);
    if (!text.isEmpty())
      dialog.LoadFromXML(text);
    dialog.btnAdd->setText(confirm);
    if (!accepted(dialog))
      return QString();
    dialog.SaveToXML();
    return dialog.ElementXML;
  }
  case 6: {
    TPrintImageAtr dialog(*this);
    // The position names are read from the view, so those in text typed by hand but not yet taken
    // into the list are offered as well.
    dialog.PositionNames = GetBookMarkNames(ViewText());
    dialog.FieldDataSet = MasterDataSet();
    return runXmlDialog(dialog, text, confirm);
  }
  case 7: {
    QString name = text.isEmpty() ? QStringLiteral("Преминаване на позиция") : attributeOf(text, "ObjectName");
    QString copies = attributeOf(text, "ShowInCopies");
    int kind = text.isEmpty() ? 2 : PrintKindIndex(attributeOf(text, "PrintKind"));
    const QString position = ChoosePosition(name, copies, kind, attributeOf(text, "NewPosition"),
                                            GetBookMarkNames(ViewText()), confirm, this);
    // Without a position there is no element to write, whatever was entered for the other values.
    return position.isEmpty() ? QString() : NewPositionElementText(name, position, copies, kind);
  }
  case 8: {
    TPrintSavePosition dialog(this);
    if (!text.isEmpty())
      dialog.SetValues(attributeOf(text, "NameBookMark").isEmpty() ? QStringLiteral("Запазена позиция")
                                                                   : attributeOf(text, "NameBookMark"),
                       attributeOf(text, "ShowInCopies"), PrintKindIndex(attributeOf(text, "PrintKind")));
    return accepted(dialog) ? dialog.ElementText() : QString();
  }
  case 9: {
    TPrintShapeAtr dialog(*this);
    dialog.PositionNames = GetBookMarkNames(ViewText());
    return runXmlDialog(dialog, text, confirm);
  }
  case 10: {
    TPrintUserParamAtr dialog(*this);
    return runXmlDialog(dialog, text, confirm);
  }
  case 11: {
    TUserTable table;
    if (!text.isEmpty())
      table.LoadFromXML(text);
    TPrintUserTable dialog(*this, table, NamedTableNames(), editing);
    // The dialog was given this table to work on, so the text is taken from the table and not from
    // the dialog.
    return accepted(dialog) ? table.SaveToXML() : QString();
  }
  case 12: {
    TPrintContext context;
    context.master = MasterDataSet();
    context.params = ParamsDataSet();
    TDetailBlank element(context);
    // Points to the model's own list and not to a copy, so the element sees the tables the
    // designer currently has.
    element.tables = NamedTablesList();
    if (!text.isEmpty())
      element.LoadFromXML(text);
    // The two root tags together form a description without any elements, which carries the root
    // settings into the detail dialog.
    TPrintDetail dialog(this, element, NamedTableNames(), StartTag() + EndTag(), editing);
    if (!accepted(dialog))
      return QString();
    dialog.SaveToElement();
    return element.SaveToXML();
  }
  case 13: {
    TPrintBlobFileOperation dialog(*this);
    return runXmlDialog(dialog, text, confirm);
  }
  case 14: {
    TTransposeRowElement element;
    if (!text.isEmpty())
      element.LoadFromXML(text);
    TPrintTransposeRow dialog(this, editing);
    dialog.FillTransposeCategories(FieldCategoriesXML());
    dialog.LoadFrom(element);
    return accepted(dialog) ? dialog.Element().ToXML() : QString();
  }
  case 15: {
    TPrintFixTable dialog(*this, editing);
    if (!text.isEmpty())
      dialog.LoadFromXML(text);
    return accepted(dialog) ? dialog.SaveToXML() : QString();
  }
  case 16: {
    TPrintTableOuterData dialog(*this, editing);
    if (!text.isEmpty())
      dialog.LoadFromXML(text);
    return accepted(dialog) ? dialog.SaveToXML() : QString();
  }
  case 17: {
    TBlankTemplateElement element;
    if (!text.isEmpty())
      element.LoadFromXML(text);
    TPrintBlankTemplate dialog(this);
    dialog.setWindowTitle(editing ? QStringLiteral("Редакция на Макет") : QStringLiteral("Добавяне на Макет"));
    dialog.btnAdd->setText(confirm);
    dialog.LoadFromElement(element);
    if (!accepted(dialog))
      return QString();
    dialog.SaveToElement(element);
    // A template confirmed without a name gets the default one.
    if (element.objectName.isEmpty())
      element.objectName = TBlankTemplateElement::DefaultName();
    return element.ToXML();
  }
  default:
    return QString();
  }
}

// Inserts behind the first selected row, or at the end, and selects the new element. A null
// caption keeps the name the model read from the element; an empty string that is not null would
// replace it.
void TDescPrint::PlaceNew(const QString& text, const QString& typeName, const QString& caption)
{
  const int row = InsertElementText(InsertionRow(SelectedRows()), text, typeName);
  // The model dropped the text, so the list is unchanged and there is nothing to rebuild.
  if (row < 0)
    return;
  if (!caption.isNull())
    SetItemName(row, caption);
  RebuildText();
  SelectRows({row});
}

void TDescPrint::NewElement(int typeIdx)
{
  try {
    const QString text = RunElementDialog(typeIdx, QString(), false, false);
    if (text.isEmpty())
      return;
    if (typeIdx == 0)
      PlaceNew(text, QString(), CommentCaption(text.mid(4, text.size() - 7)));
    else
      PlaceNew(text, typeIdx == 10 ? QStringLiteral("Потребителска проемнлива") : QString());
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Edits the topmost selected element, or adds a changed copy of it. A copy is placed like a new
// element and leaves the original alone; an edit replaces the element in its row.
void TDescPrint::EditElement(bool copy)
{
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty() || (copy && rows.size() != 1))
    return;
  const int row = rows.first();
  const int typeIdx = Items().at(static_cast<std::size_t>(row))->typeIdx;
  try {
    const QString text = RunElementDialog(typeIdx, ElementTextAt(row), !copy, copy);
    if (text.isEmpty())
      return;
    const QString comment = typeIdx == 0 ? text.mid(4, text.size() - 7) : QString();
    if (copy) {
      PlaceNew(text, typeIdx == 10 ? QStringLiteral("Потребителска проемнлива") : QString(),
               typeIdx == 0 ? CommentCaption(comment) : QString());
      return;
    }
    ReplaceElementText(row, text);
    if (typeIdx == 0)
      SetItemName(row, comment.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0));
    RebuildText();
    SelectRows({row});
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TDescPrint::DeleteElements()
{
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да изтриете компонента/ компонените?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // DeleteItems rebuilds the text itself, so no RebuildText follows.
  DeleteItems(rows);
}

void TDescPrint::DropSelection(int beforeRow)
{
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty())
    return;
  // MoveItems returns where the rows ended up. Moving rows 0 and 1 of four before row 3 gives the
  // order 2, 0, 1, 3 and selects rows 1 and 2.
  SelectRows(MoveItems(rows, beforeRow));
}

void TDescPrint::CopyElementsToClipboard()
{
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty())
    return;
  try {
    // CopyElements raises when a comment is among the rows. That happens before setText is called,
    // so the clipboard keeps its old content.
    QApplication::clipboard()->setText(CopyElements(rows));
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TDescPrint::PasteElementsFromClipboard()
{
  try {
    // The model rebuilds the text when something was added. Clipboard text of another kind adds
    // nothing and shows no message.
    const QList<int> added =
        PasteElements(QApplication::clipboard()->text(), InsertionRow(SelectedRows()));
    if (!added.isEmpty())
      SelectRows(added);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Copies the typed elements of a chosen template into the list as separate items. When
// chooseBlankTemplate or blankTemplateDescription is set, it takes the place of the choice dialog
// or of the stored description.
void TDescPrint::AddBlankTemplateElements()
{
  try {
    int id = 0;
    const bool chosen = chooseBlankTemplate ? chooseBlankTemplate(id) : ExpOneChoiceBlankTemplate(id);
    if (!chosen)
      return;
    const QString description = blankTemplateDescription ? blankTemplateDescription(id)
                                                          : BlankTemplateDescription(PackAdoConnection, id);
    if (description.trimmed().isEmpty())
      return;
    const std::unique_ptr<QorXmlNode> root = ParseElementText(description);
    if (!root)
      return;
    int row = InsertionRow(SelectedRows());
    QList<int> added;
    for (int i = 0; i < root->childCount(); ++i) {
      const QorXmlNode& node = *root->child(i);
      // Comments and elements without a positive type are left out; a type that is not a number
      // reads as 0 and is left out too.
      if (!node.isElement() || node.attribute(QStringLiteral("ObjectTypeIdx")).trimmed().toInt() <= 0)
        continue;
      const int inserted = InsertElementText(row, node.toString());
      if (inserted >= 0) {
        added << inserted;
        // Moves on behind each inserted element to keep the template's order: starting at row 3,
        // two elements land in rows 3 and 4. An element the model drops does not move the
        // position.
        row = inserted + 1;
      }
    }
    if (added.isEmpty())
      return;
    // InsertElementText does not rebuild, so one rebuild covers all the added elements.
    RebuildText();
    SelectRows(added);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TDescPrint::N1Click()
{
  const QList<int> rows = SelectedRows();
  if (!rows.isEmpty())
    RunPreview(PreviewDescription(rows.first()));
}

// Lets an element dialog preview text that is not in the list yet; the root tags around it make it
// a complete description.
void TDescPrint::PreviewElement(const QString& elementText)
{
  RunPreview(StartTag() + elementText + EndTag());
}

// Runs a description made of a single element. The table definitions from the rest of the list are
// not in it, so the run gets the complete NamedTables(), including the tables made from elements.
void TDescPrint::RunPreview(const QString& description)
{
  const QString addParams = PrepareBlankAddParamsText(BlankName(), FieldCategoriesXML(), false);
  try {
    // Declared inside the try block, so the controls are enabled again before the handler shows
    // its message.
    RunGuard guard(*this);
    // A runner, when set, takes the place of the real print run.
    if (runner) {
      runner(TDesignerRun::Element, description, NamedTables(), addParams);
      return;
    }
    TPrintStart run(MasterDataSet(), ParamsDataSet(), NamedTables(), description, addParams);
    run.RunReport(RootSettings().showInd, true);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Runs the whole text as it stands in the view, including typing not yet taken into the list.
void TDescPrint::RunDescription(TDesignerRun kind)
{
  const QString text = ViewText();
  const QString addParams = PrepareBlankAddParamsText(BlankName(), FieldCategoriesXML(), false);
  // An RTF run gets the complete table list, the other kinds just the caller's entries. With two
  // tables from the caller and one from an element, that is three against two.
  const TNamedTables tables = kind == TDesignerRun::Rtf ? NamedTables() : OwnNamedTables();
  if (kind == TDesignerRun::Rtf)
    btnRTF->setVisible(false);
  try {
    RunGuard guard(*this);
    if (runner) {
      runner(kind, text, tables, addParams);
      return;
    }
    // This kind goes through StartPrintRun; the others create a TPrintStart and choose its output
    // themselves.
    if (kind == TDesignerRun::Settings) {
      StartPrintRun(MasterDataSet(), ParamsDataSet(), text, tables, addParams);
      return;
    }
    TPrintStart run(MasterDataSet(), ParamsDataSet(), tables, text, addParams);
    if (kind == TDesignerRun::Editor)
      run.RunEditor();
    else if (kind == TDesignerRun::Rtf)
      run.SaveToRtf();
    else
      run.RunReport(RootSettings().showInd, true);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Exports the view's text to a file. askFileName, when set, replaces the file dialog, and an empty
// name means the user cancelled.
void TDescPrint::SaveToFile()
{
  const QString proposed = BlankName().isEmpty() ? QString() : QStringLiteral("Бланка - ") + BlankName();
  QString fileName;
  if (askFileName) {
    fileName = askFileName(true, proposed);
  } else {
    TQorSaveDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("XML (*.xml)"), QStringLiteral("All (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (!proposed.isEmpty())
      dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      fileName = dialog.selectedFiles().first();
  }
  if (fileName.isEmpty())
    return;
  QString transfer;
  try {
    transfer = TDescImportAndExport(MasterDataSet(), ParamsDataSet(), ViewText(), NamedTables()).GetDescForExport();
  } catch (const std::exception&) {
    // An export that fails leaves no text, which leads to the same message as a failed write.
    transfer.clear();
  }
  // The file is touched only when there is text to write. WriteFileReplacing returns an empty
  // string on success, and the encoding named in the declaration has to match toUtf8().
  const bool saved =
      !transfer.isEmpty() &&
      WriteFileReplacing(fileName, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
                                       transfer.toUtf8())
          .isEmpty();
  if (saved)
    MessageDlgQor(QStringLiteral("Описанието на бланката е записано успешно!"), mtInformation, mbOK, 0);
  else
    MessageDlgQor(QStringLiteral("Неуспешен запис във файл!"), mtError, mbOK, 0);
}

// Replaces the whole description with one from a file. A file that cannot be opened, parsed or
// imported leaves the description empty and gives one common message before anything in the
// designer has changed.
void TDescPrint::LoadFromFile()
{
  QString fileName;
  if (askFileName) {
    fileName = askFileName(false, QString());
  } else {
    TQorOpenDialog dialog(this);
    dialog.setNameFilters({QStringLiteral("XML (*.xml)"), QStringLiteral("All (*.*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      fileName = dialog.selectedFiles().first();
  }
  if (fileName.isEmpty())
    return;
  QString description;
  try {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
      QString error;
      // Comments are items of the element list, so they must survive the parsing.
      const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(file.readAll(), &error, QorXmlNode::Comments::Keep);
      if (root)
        description = TDescImportAndExport(MasterDataSet(), ParamsDataSet(), root->toString(), NamedTables())
                          .GetDescForImport();
    }
  } catch (const std::exception&) {
    description.clear();
  }
  if (description.isEmpty()) {
    MessageDlgQor(QStringLiteral("Неуспешно зареждане от файл!"), mtError, mbOK, 0);
    return;
  }
  if (MessageDlgQor(QStringLiteral("Описанието от посочения файл ще препокрие текущото описание!\n"
                                   "Сигурни ли сте, че желаете да продължите?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  try {
    // The view and the list are set from the same text, so that they agree after the load.
    SetViewText(description);
    BuildListFromText(description);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  MessageDlgQor(QStringLiteral("Описанието на бланката е заредено успешно!"), mtInformation, mbOK, 0);
}

void TDescPrint::EditTextTemplates()
{
  TSetTextTemplates dialog(this);
  try {
    LoadTextTemplates(dialog.memAll, TextTemplatesXML());
    // Shows the templates just loaded into memAll, so it has to follow LoadTextTemplates.
    dialog.FillFromTable();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  if (dialog.exec() != QDialog::Accepted)
    return;
  // This stores the new text in the model; the rebuild that follows writes it into the description
  // behind the elements.
  SetTextTemplatesXML(dialog.SaveToXML());
  RebuildText();
}

// A detail description has no additional parameters of its own to edit; the menu entry is disabled
// for it, and the check here covers any other call.
void TDescPrint::EditAddParams()
{
  if (IsDetail())
    return;
  TAddParams dialog(this);
  try {
    dialog.LoadFromXML(AddParamsXML());
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  if (dialog.exec() != QDialog::Accepted)
    return;
  try {
    // Also rebuilds the parameter data set, which can fail on the new text. The error is shown and
    // the description is still rebuilt below.
    SetAddParamsXML(dialog.AddParamsText);
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при зареждане на допълнителни параметри!"),
                 QString::fromUtf8(e.what()));
  }
  RebuildText();
}
