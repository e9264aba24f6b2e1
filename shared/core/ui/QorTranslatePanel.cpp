/*
 * Translates formula text into readable Bulgarian, offers the language's keywords in a submenu and
 * drives the small panel that displays a translation. TranslateFormula cuts the text at
 * delimiters, renders each word through the keyword table and then the caller's names, and copies
 * the delimiters between them. The panel does not translate anything itself: it asks its
 * OnGetTranslatedText handler on entry for the hint and again on a click for the window. While
 * hovered it changes the application-wide tooltip font, which must be restored on leaving or
 * destruction.
 */
#include "QorTranslatePanel.h"

#include "TextMemoFormsU.h"

#include "QorStringFuncU.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <climits>

namespace Internal::QorTranslatePanel {

// The caption is what the menu shows, the text is what gets inserted. Both are UTF-8 and need
// fromUtf8.
struct PrivWord {
  const char* caption;
  const char* text;
};

// The position is the tag: tag t uses entry t - 1. Inserting or reordering entries changes what
// existing tags mean, and the bound 14 is repeated in FormulaPrivWordOfTag and in the menu loop.
const PrivWord PrivWords[14] = {
    {"Result := (Резултат)", "Result := "},
    {"Round() (Закръгление)", "Round()"},
    {"Abs() (Абсолютна стойност)", "Abs()"},
    {"DD() (Ден)", "DD()"},
    {"MM() (Месец)", "MM()"},
    {"YY() (Година)", "YY()"},
    {"if (ако)", "if"},
    {"then (тогава)", "then"},
    {"else (иначе)", "else"},
    {"and (и)", "and"},
    {"or (или)", "or"},
    {"Now(0) (Текущи дата и час)", "Now(0)"},
    {"Now(1) (Текуща дата)", "Now(1)"},
    {"Now(2) (Текущ час)", "Now(2)"},
};

struct Keyword {
  const char* word;
  const char* rendering;
};

const Keyword Keywords[] = {
    {"DD", "Ден"},      {"MM", "Месец"},   {"YY", "Година"}, {"ABS", "Абсолютна стойност"},
    {"ROUND", "Закръгление"}, {"RESULT", "Резултат"}, {"IF", "ако"}, {"THEN", "тогава"},
    {"ELSE", "иначе"},  {"AND", "и"},      {"OR", "или"},    {"NOW", "Текуща дата и/или час"},
};

// The period is not in this set, so a dotted name such as "A.B" stays one word and is looked up
// whole.
bool isDelimiter(QChar c) { return QStringView(u"\r #'()*+,-/:;<=>^|").contains(c); }

QString trimmedWord(QStringView word)
{
  qsizetype a = 0, b = word.size();
  while (a < b && word[a].unicode() <= 32)
    ++a;
  while (b > a && word[b - 1].unicode() <= 32)
    --b;
  return word.mid(a, b - a).toString();
}

// Keywords win over names, so a field called "mm" is still rendered as the keyword. Among the
// names the first match counts, and a line without "=" is skipped. Only the first "=" splits, so
// "A=B=C" gives the caption "B=C"; an empty caption leaves the word as it is.
QString renderWord(const QString& word, const QStringList& names)
{
  for (const Keyword& k : Keywords)
    if (word.compare(QLatin1String(k.word), Qt::CaseInsensitive) == 0)
      return QString::fromUtf8(k.rendering);
  for (const QString& line : names) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0 && QStringView(line).left(eq).compare(word, Qt::CaseInsensitive) == 0) {
      const QString caption = line.mid(eq + 1);
      return caption.isEmpty() ? word : caption;
    }
  }
  return word;
}

} // namespace Internal::QorTranslatePanel

namespace TranslatePanelInternal = Internal::QorTranslatePanel;

// With the name line "X=Дата", "Result := DD(X)" becomes "Резултат = Ден(Дата)": the words are
// replaced, ":=" shrinks to "=", and spaces and brackets are copied. Each round consumes at least
// one delimiter, so the loop ends, and the last word is rendered before the return.
QString TranslateFormula(const QString& text, const QStringList& names)
{
  QString result;
  qsizetype pos = 0;
  const qsizetype n = text.size();
  for (;;) {
    qsizetype end = pos;
    while (end < n && !TranslatePanelInternal::isDelimiter(text.at(end)))
      ++end;
    const QString word = TranslatePanelInternal::trimmedWord(QStringView(text).mid(pos, end - pos));
    if (!word.isEmpty())
      result += TranslatePanelInternal::renderWord(word, names);
    if (end >= n)
      return result;
    const QChar d = text.at(end);
    // The pair is copied as a unit. Otherwise the line feed would open the next word and be
    // trimmed away.
    if (d == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n')) {
      result += QLatin1String("\r\n");
      pos = end + 2;
    } else if (d == QLatin1Char(':') && end + 1 < n && text.at(end + 1) == QLatin1Char('=')) {
      result += QLatin1Char('=');
      pos = end + 2;
    } else {
      result += d;
      pos = end + 1;
    }
  }
}

QString FormulaPrivWordOfTag(int tag)
{
  return tag >= 1 && tag <= 14 ? QString::fromUtf8(TranslatePanelInternal::PrivWords[tag - 1].text) : QString();
}

void FillFormulaPrivWordsInPopUpMenu(QMenu* menu, int tag, int index, const QString& itemName)
{
  if (!menu)
    return;
  auto* sub = new QMenu(QStringLiteral("Служебни думи"), menu);
  QAction* item = sub->menuAction();
  item->setData(tag);
  if (!itemName.isEmpty())
    item->setObjectName(itemName);
  // The list is taken before the insertion, so the index refers to the menu's earlier entries. A
  // negative index or one past the end appends.
  const QList<QAction*> existing = menu->actions();
  if (index >= 0 && index < existing.size())
    menu->insertAction(existing.at(index), item);
  else
    menu->addAction(item);
  for (int t = 1; t <= 14; ++t) {
    auto* a = new QAction(QString::fromUtf8(TranslatePanelInternal::PrivWords[t - 1].caption), menu);
    a->setData(t);
    // The target control is looked up when the item is triggered, not when the menu is built. The
    // menu is also the connection's context, so the captured pointer is not used after the menu is
    // gone.
    QObject::connect(a, &QAction::triggered, menu,
                     [menu, t] { InsertTextInControl(PopupComponent(menu), FormulaPrivWordOfTag(t)); });
    sub->addAction(a);
  }
}

TQorTranslatePanel::TQorTranslatePanel(QWidget* owner)
    : QFrame(owner)
    , caption_(QStringLiteral("превод"))
{
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Plain);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
  p.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
  setPalette(p);
  resize(47, 15);
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPointSize(8);
  setFont(f);
}

// A panel destroyed under the mouse may get no leave event, and the changed font would then remain
// for all tooltips.
TQorTranslatePanel::~TQorTranslatePanel()
{
  if (hintSaved_)
    QToolTip::setFont(savedHintFont_);
}

void TQorTranslatePanel::SetCaption(const QString& caption)
{
  caption_ = caption;
  update();
}

// The text is requested afresh instead of reusing the hint, so the window shows the state at the
// time of the click.
void TQorTranslatePanel::Click()
{
  emit clicked();
  if (!OnGetTranslatedText)
    return;
  QString text;
  OnGetTranslatedText(this, text);
  if (text.isEmpty())
    return;
  emit showTranslatedText(text);
  ShowTranslatedFormulaInForm(text);
}

void ShowTranslatedFormulaInForm(const QString& text) { ShowTextForm(text); }

void TQorTranslatePanel::enterEvent(QEnterEvent* event)
{
  QFrame::enterEvent(event);
  if (!OnGetTranslatedText)
    return;
  // While the mouse is over the panel the hint uses a fixed-pitch font, so
  // that the lines of a rendered formula stay aligned, and stays until the
  // mouse leaves.
  if (!hintSaved_) {
    savedHintFont_ = QToolTip::font();
    hintSaved_ = true;
  }
  QFont mono(QStringLiteral("Courier New"));
  mono.setPointSize(10);
  QToolTip::setFont(mono);
  setToolTipDuration(INT_MAX);
  QString text;
  OnGetTranslatedText(this, text);
  setToolTip(text);
}

void TQorTranslatePanel::leaveEvent(QEvent* event)
{
  QFrame::leaveEvent(event);
  if (hintSaved_) {
    QToolTip::setFont(savedHintFont_);
    hintSaved_ = false;
  }
}

void TQorTranslatePanel::mouseReleaseEvent(QMouseEvent* event)
{
  QFrame::mouseReleaseEvent(event);
  // Releasing outside the panel cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Click();
}

void TQorTranslatePanel::paintEvent(QPaintEvent* event)
{
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}
