/*
 * Lets the user write a filter in which fields appear as {caption}, and gives it back with their
 * real names. FilterTextToDisplay and FilterTextFromDisplay translate between the two forms, and
 * both carry text in single quotes over unchanged. The dialog passes them the fields in its list,
 * so SetFilterText and FilterText work from the same pairs of name and caption. Operator buttons,
 * a double click on a field and ChooseValue insert their text through InsertText.
 */
#include "FilterChU.h"

#include "DataSet.h"
#include "FilterConstChU.h"
#include "QorDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::FilterChUImpl {

// A piece of the text being converted; a fixed piece is never searched again.
struct Piece {
  QString text;
  bool fixed;
};

// The end (one past the closing quote) of the quoted text opening at `at`;
// a quote inside is doubled. An unclosed quote runs to the end.
qsizetype endOfQuoted(const QString& text, qsizetype at)
{
  // For 'O''Brien' x opening at 0, the pair at 2 and 3 is stepped over, the quote at 9 closes, and
  // the result is 10.
  qsizetype e = at + 1;
  while (e < text.size()) {
    if (text[e] != u'\'') {
      ++e;
      continue;
    }
    if (e + 1 < text.size() && text[e + 1] == u'\'') {
      e += 2;
      continue;
    }
    return e + 1;
  }
  return e;
}

// The text cut into quoted texts (fixed, quotes included) and the rest.
std::vector<Piece> splitQuoted(const QString& text)
{
  std::vector<Piece> pieces;
  qsizetype start = 0;
  // Name = 'x' AND gives the free piece "Name = ", the fixed piece "'x'" and the free piece "
  // AND". Joined in order, the pieces are the input again.
  for (qsizetype i = text.indexOf(u'\''); i >= 0; i = text.indexOf(u'\'', start)) {
    if (i > start)
      pieces.push_back({text.mid(start, i - start), false});
    start = endOfQuoted(text, i);
    pieces.push_back({text.mid(i, start - i), true});
  }
  if (start < text.size())
    pieces.push_back({text.mid(start), false});
  return pieces;
}

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Tells whether a name can stand in a filter without brackets: letters, digits and underscores,
// not starting with a digit.
bool plainWord(const QString& name)
{
  if (name.isEmpty() || name[0].isDigit())
    return false;
  return std::all_of(name.begin(), name.end(), wordChar);
}

// The next occurrence of a field's token at or after `from` that stands as a
// whole word (a plain name inside a longer word or keyword is not the field).
qsizetype nextToken(const QString& text, const QString& token, qsizetype from)
{
  // A token in brackets marks its own ends, so only plain names need the check of their
  // neighbours. The token must not be empty.
  const bool word = token.front() != u'[';
  // In "FirstName = Name" the token Name is first met at 5, refused because a letter stands before
  // it, and then found at 12.
  for (qsizetype at = text.indexOf(token, from); at >= 0; at = text.indexOf(token, at + 1)) {
    const qsizetype end = at + token.size();
    if (!word || ((at == 0 || !wordChar(text[at - 1])) && (end >= text.size() || !wordChar(text[end]))))
      return at;
  }
  return -1;
}

} // namespace Internal::FilterChUImpl

using namespace Internal::FilterChUImpl;

// City stays City, while First Name becomes [First Name] and 2nd becomes [2nd].
QString FilterFieldToken(const QString& fieldName)
{
  return plainWord(fieldName) ? fieldName : QLatin1Char('[') + fieldName + QLatin1Char(']');
}

QString FilterTextToDisplay(const QString& text, const QList<TFilterFieldCaption>& fields)
{
  // Holds pointers into fields, so sorting copies no entries. Nameless fields are left out, as
  // their token would be an empty pair of brackets.
  std::vector<const TFilterFieldCaption*> order;
  for (const TFilterFieldCaption& f : fields)
    if (!f.FieldName.isEmpty())
      order.push_back(&f);
  // Longest name first, so that "FirstName" is taken whole before "Name".
  std::stable_sort(order.begin(), order.end(), [](const TFilterFieldCaption* a, const TFilterFieldCaption* b) {
    return FilterFieldToken(a->FieldName).size() > FilterFieldToken(b->FieldName).size();
  });
  std::vector<Piece> pieces = splitQuoted(text);
  for (const TFilterFieldCaption* f : order) {
    const QString token = FilterFieldToken(f->FieldName);
    const QString shown = QLatin1Char('{') + f->Caption + QLatin1Char('}');
    std::vector<Piece> next;
    for (const Piece& p : pieces) {
      // Quoted texts and captions already placed are skipped. If FirstName has the caption Name,
      // its {Name} must not be taken for a field called Name in a later round.
      if (p.fixed) {
        next.push_back(p);
        continue;
      }
      qsizetype from = 0;
      // Searches the whole piece from an offset, not a cut-off remainder, so that nextToken still
      // sees the character before a hit.
      for (qsizetype at = nextToken(p.text, token, 0); at >= 0; at = nextToken(p.text, token, from)) {
        if (at > from)
          next.push_back({p.text.mid(from, at - from), false});
        next.push_back({shown, true});
        from = at + token.size();
      }
      if (from < p.text.size())
        next.push_back({p.text.mid(from), false});
    }
    pieces = std::move(next);
  }
  QString result;
  for (const Piece& p : pieces)
    result += p.text;
  return result;
}

// Reads the trimmed text once from left to right. With a field CITY captioned Town, {Town} = 'x'
// becomes CITY = 'x'.
QString FilterTextFromDisplay(const QString& text, const QList<TFilterFieldCaption>& fields)
{
  const QString t = text.trimmed();
  QString result;
  qsizetype i = 0;
  while (i < t.size()) {
    if (t[i] == u'\'') { // a quoted text goes over unchanged
      const qsizetype e = endOfQuoted(t, i);
      result += t.mid(i, e - i);
      i = e;
      continue;
    }
    if (t[i] != u'{') {
      result += t[i++];
      continue;
    }
    const qsizetype close = t.indexOf(u'}', i + 1);
    if (close < 0) {
      result += t.mid(i); // a brace never closed: the rest as typed
      break;
    }
    const QString caption = t.mid(i + 1, close - i - 1);
    // Captions are compared without regard to case, and the first match in the list wins.
    const auto hit = std::find_if(fields.begin(), fields.end(), [&](const TFilterFieldCaption& f) {
      return f.Caption.compare(caption, Qt::CaseInsensitive) == 0;
    });
    // An unknown caption stays as typed, braces included.
    result += hit != fields.end() ? FilterFieldToken(hit->FieldName) : t.mid(i, close - i + 1);
    i = close + 1;
  }
  return result;
}

// Strings and date-times are put in quotes with inner quotes doubled, so O'Brien becomes
// 'O''Brien', the form endOfQuoted reads. Other types go in as their bare text.
QString FilterValueText(const Field& field)
{
  const QString text = field.asString();
  if (!isStringType(field.dataType()) && !isDateTimeType(field.dataType()))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TFilterCh::TFilterCh(DataSet* dataSet, QWidget* parent) : QDialog(parent), ds_(dataSet)
{
  setObjectName(QStringLiteral("FilterCh"));
  setWindowTitle(QStringLiteral("Генериране на филтър"));
  resize(595, 396);
  auto* main = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  main->addLayout(body, 1);

  auto* left = new QVBoxLayout;
  auto* fieldsLabel = new QLabel(QStringLiteral("Полета"), this);
  lbFields = new QListWidget(this);
  lbFields->setObjectName(QStringLiteral("lbFields"));
  fieldsLabel->setBuddy(lbFields);
  left->addWidget(fieldsLabel);
  left->addWidget(lbFields, 1);
  body->addLayout(left, 2);
  // Without a data set the list stays empty, and ChooseValue then returns false.
  if (ds_) {
    for (int i = 0; i < ds_->fieldCount(); ++i) {
      const Field* f = ds_->field(i);
      // A field left out here is not translated either: its name shows in Memo as written.
      if (!f->visible)
        continue;
      auto* item = new QListWidgetItem(f->displayLabel(), lbFields);
      // This is the index in the data set, which differs from the row once an invisible field was
      // skipped.
      item->setData(Qt::UserRole, i);
      item->setData(Qt::UserRole + 1, f->fieldName());
    }
  }
  if (lbFields->count() > 0)
    lbFields->setCurrentRow(0);

  auto* right = new QVBoxLayout;
  auto* palette = new QGridLayout;
  static const char* const operators[] = {"=", ">", "<", "<>", ">=", "<=", "(", ")",
                                          "AND", "OR", "NOT", "NULL", "IN", "IS"};
  int n = 0;
  for (const char* op : operators) {
    auto* b = new QPushButton(QString::fromLatin1(op), this);
    b->setAutoDefault(false);
    // Clicking an operator leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    // Seven buttons to a row: "(" is number 6 and ends the first row, ")" is number 7 and starts
    // the second.
    palette->addWidget(b, n / 7, n % 7);
    OperatorButtons.append(b);
    connect(b, &QPushButton::clicked, this, [this, text = b->text()] { InsertText(text + QLatin1Char(' ')); });
    ++n;
  }
  right->addLayout(palette);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setFont(QFont(QStringLiteral("Courier New")));
  right->addWidget(Memo, 1);
  body->addLayout(right, 3);

  auto* buttons = new QHBoxLayout;
  btnChoose = new QPushButton(QStringLiteral("Избор"), this);
  btnChoose->setObjectName(QStringLiteral("btnChoose"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton* b : {btnChoose, btnCancel})
    b->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(btnChoose);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnChoose, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnChoose);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  FieldsPopup = new QMenu(this);
  actChooseValue = FieldsPopup->addAction(QStringLiteral("Избор на стойност"));
  connect(actChooseValue, &QAction::triggered, this, [this] { ChooseValue(); });
  lbFields->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lbFields, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    actChooseValue->setEnabled(lbFields->currentItem() != nullptr);
    FieldsPopup->popup(lbFields->viewport()->mapToGlobal(pos));
  });
  // Inserts the caption in braces, the form that FilterText turns back into the field's name.
  connect(lbFields, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { InsertText(QLatin1Char('{') + item->text() + QStringLiteral("} ")); });
}

// Built from the list at each call, with the item's text as caption, so it follows what the user
// sees.
QList<TFilterFieldCaption> TFilterCh::Fields() const
{
  QList<TFilterFieldCaption> fields;
  for (int i = 0; i < lbFields->count(); ++i)
    fields.append({FieldData(lbFields->item(i)).FieldName, lbFields->item(i)->text()});
  return fields;
}

TFilterFieldData TFilterCh::FieldData(const QListWidgetItem* item) const
{
  if (!item)
    return {};
  return {item->data(Qt::UserRole).toInt(), item->data(Qt::UserRole + 1).toString()};
}

void TFilterCh::SetFilterText(const QString& text) { Memo->setPlainText(FilterTextToDisplay(text, Fields())); }

QString TFilterCh::FilterText() const { return FilterTextFromDisplay(Memo->toPlainText(), Fields()); }

// Replaces the selected text in Memo, if there is some, and returns the focus there so that typing
// can go on.
void TFilterCh::InsertText(const QString& text)
{
  Memo->insertPlainText(text);
  Memo->setFocus();
}

// On each false return Memo is left as it was: no data set, no usable field, a cancelled picker or
// one without a value.
bool TFilterCh::ChooseValue()
{
  const TFilterFieldData data = FieldData(lbFields->currentItem());
  // Checked before the index reaches field(), as the current item may be null and the field count
  // may have changed since the list was filled.
  if (!ds_ || data.Index < 0 || data.Index >= ds_->fieldCount())
    return false;
  TFilterConstCh picker(ds_, ds_->field(data.Index), this);
  if (picker.exec() != QDialog::Accepted || !picker.HasValue())
    return false;
  InsertText(picker.ValueText() + QLatin1Char(' '));
  return true;
}
