#include "DescPrintU.h"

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
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::DescPrintUImpl {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kMaroon(128, 0, 0);

bool opensCode(QChar a, QChar b)
{
  return b == QLatin1Char('.') && (a == QLatin1Char('F') || a == QLatin1Char('P') || a == QLatin1Char('C'));
}

bool closesCode(QChar a, QChar b)
{
  return a == QLatin1Char('.') && (b == QLatin1Char('F') || b == QLatin1Char('P') || b == QLatin1Char('C'));
}

// The pictures of the image list: a coloured tile with the picture number.
QIcon elementIcon(int index)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor::fromHsv((index * 37) % 360, 110, 235));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(index));
  return QIcon(pixmap);
}

} // namespace Internal::DescPrintUImpl

using namespace Internal::DescPrintUImpl;

QList<QColor> DescriptionHighlightColours(const QString& text, int start, int end)
{
  end = std::min<int>(end, static_cast<int>(text.size()));
  QList<QColor> colours;
  if (start >= end)
    return colours;
  colours.reserve(end - start);
  bool inTag = false;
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
    const QChar next = i + 1 < static_cast<int>(text.size()) ? text.at(i + 1) : QChar();
    if (c == QLatin1Char('<'))
      inTag = true;
    if (inTag) {
      if (c == QLatin1Char('"')) {
        inQuote = !inQuote;
        colours << (inQuote ? (colours.isEmpty() ? kRed : colours.last()) : kRed);
      } else {
        colours << (inQuote ? kGreen : kRed);
      }
      if (c == QLatin1Char('>') && !inQuote)
        inTag = false;
      ++i;
    } else if (!inCode && opensCode(c, next)) {
      inCode = true;
      colours << kMaroon;
      if (i + 1 < end)
        colours << kMaroon;
      i += 2;
    } else if (inCode) {
      colours << kMaroon;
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

QStringList ColumnWidthLines(const QTreeWidget* list)
{
  QStringList lines;
  for (int i = 0; i < list->columnCount(); ++i)
    lines << QStringLiteral("Col%1=%2").arg(i).arg(list->columnWidth(i));
  return lines;
}

void ApplyColumnWidthLines(QTreeWidget* list, const QStringList& lines)
{
  for (int i = 0; i < list->columnCount(); ++i) {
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

TDescPrint::TDescPrint(QWidget* owner, DataSet* master, DataSet* params, const TNamedTables& namedTables,
                       TQorSaveCallback saveCallback, bool isDetail, const QString& addParams)
    : QDialog(owner), TDescPrintModel(master, params, namedTables, std::move(saveCallback), isDetail, addParams)
{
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
  toolButton("btnBlank", QStringLiteral("Визуализация в бланка"), 0);
  toolButton("btnEditor", QStringLiteral("Визуализация в редактор"), 1);
  toolButton("sbRunBlank", QStringLiteral("Изпълнение на бланката според настройките"), 2);
  toolButton("btnSave", QStringLiteral("Запис във файл"), 3);
  toolButton("btnLoad", QStringLiteral("Зареждане от файл"), 16);
  toolButton("btnRTF", QStringLiteral("Запис в RTF"), 20)->setVisible(false);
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
  RichEdit1->setReadOnly(true);
  RichEdit1->setTabChangesFocus(false);
  RichEdit1->setFocusPolicy(Qt::ClickFocus);
  RichEdit1->installEventFilter(this);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(RichEdit1);
  auto* status = new QStatusBar;
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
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
  splitter->setChildrenCollapsible(false);
  TntListView1->setMinimumWidth(70);
  splitter->setSizes({281, 1020 - 281});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(splitter, 1);

  PopupMenu1 = new QMenu(this);
  N6 = PopupMenu1->addAction(QStringLiteral("Допустима редакция"));
  N6->setCheckable(true);
  N5 = PopupMenu1->addAction(QStringLiteral("Опресни листата"));
  N8 = PopupMenu1->addAction(QStringLiteral("Търсене"));
  N8->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  addAction(N8);
  PopupMenu1->addSeparator();
  NHighlight = PopupMenu1->addAction(QStringLiteral("Highlight"));
  NHighlight->setCheckable(true);
  RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RichEdit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(RichEdit1->mapToGlobal(at)); });
  connect(N6, &QAction::toggled, this, [this](bool on) { RichEdit1->setReadOnly(!on); });
  connect(N5, &QAction::triggered, this, [this] {
    try {
      RefreshListFromText();
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  });
  connect(N8, &QAction::triggered, this, &TDescPrint::OpenSearch);
  connect(NHighlight, &QAction::toggled, this, [this](bool on) {
    if (on)
      HighlightAll();
  });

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
    UpdateStatus();
  });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
  connect(btnRoot, &QToolButton::clicked, this, &TDescPrint::EditRootSettings);
  UpdateStatus();
}

TDescPrint::~TDescPrint() = default;

QString TDescPrint::ViewText() const
{
  return RichEdit1->toPlainText();
}

void TDescPrint::SetViewText(const QString& text)
{
  RichEdit1->setPlainText(text);
  RichEdit1->moveCursor(QTextCursor::Start);
  modified = true;
  UpdateStatus();
}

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
  panels[0]->setText(
      QStringLiteral("Линия: %1   Колона: %2").arg(cursor.blockNumber() + 1, 3).arg(cursor.positionInBlock() + 1, 3));
  panels[1]->setText(insertMode ? QStringLiteral("Вмъкване") : QStringLiteral("Върху текст"));
  panels[2]->setText(modified ? QStringLiteral("Модифициран") : QString());
  BitBtn1->setEnabled(modified);
}

void TDescPrint::ColourStretch(int start, int end)
{
  if (!NHighlight->isChecked())
    return;
  const QString text = ViewText();
  const QList<QColor> colours = DescriptionHighlightColours(text, start, end);
  RichEdit1->setProperty("colouring", true);
  RichEdit1->setUpdatesEnabled(false);
  const QTextCursor saved = RichEdit1->textCursor();
  QTextCursor cursor(RichEdit1->document());
  cursor.beginEditBlock();
  int runStart = 0;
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

void TDescPrint::HighlightAll()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ColourStretch(0, static_cast<int>(ViewText().size()));
  QApplication::restoreOverrideCursor();
}

bool TDescPrint::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == RichEdit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert) {
      insertMode = !insertMode;
      RichEdit1->setOverwriteMode(!insertMode);
      UpdateStatus();
      return true;
    }
    if (N6->isChecked()) {
      const bool typed = (!key->text().isEmpty() && key->text().at(0).unicode() >= 32) ||
                         key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                         key->key() == Qt::Key_Enter;
      if (typed)
        handEdited = true;
      if (NHighlight->isChecked() && key->text().size() == 1 &&
          QStringLiteral(" \"<>CFP").contains(key->text().at(0))) {
        RichEdit1->removeEventFilter(this);
        QApplication::sendEvent(RichEdit1, event);
        RichEdit1->installEventFilter(this);
        const int caret = RichEdit1->textCursor().position();
        const QString text = ViewText();
        int from = caret - 1;
        while (from > 0 && text.at(from - 1) != QLatin1Char('<') && text.at(from - 1) != QLatin1Char('>'))
          --from;
        ColourStretch(std::max(0, from - 1), caret);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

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
  TPrintRootSettings copy = RootSettings();
  copy.FillPaperNames();
  if (copy.paperIndex < 0 && !RootSettings().PaperName().isEmpty())
    copy.paperIndex = copy.FindPaperIndex(RootSettings().PaperName());
  dialog.LoadFrom(copy);
  dialog.SetDetail(IsDetail());
  dialog.pages->setCurrentIndex(0);
  if (dialog.exec() != QDialog::Accepted)
    return;
  dialog.StoreTo(RootSettings());
  RootSettings().PrepareRootTags();
  RebuildText();
}

void TDescPrint::closeEvent(QCloseEvent* event)
{
  if (CloseQuery())
    event->accept();
  else
    event->ignore();
}

void TDescPrint::reject()
{
  if (CloseQuery())
    QDialog::reject();
}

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
  window.UpdateStatus();
  TStoreForm* store = nullptr;
  if (LumenoHaveConnection()) {
    store = new TStoreForm(&window);
    store->SaveOptions = TSaveOptions{soForm, soSplitters};
    store->OnLoad = [&window](QStringList& lines) { ApplyColumnWidthLines(window.TntListView1, lines); };
    store->OnSave = [&window](QStringList& lines) { lines << ColumnWidthLines(window.TntListView1); };
    store->Load(OperatorID);
  }
  window.exec();
  if (store)
    store->Save(OperatorID);
}
