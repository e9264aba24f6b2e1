/*
 * Translates an old edit mask once, in the constructor, into the line edit's mask and a parallel
 * list that marks each shown place as literal or typed. Apply hands the translated mask to an
 * edit; TextToStore walks the text the edit shows against that list to build the stored text. Both
 * rely on the same numbering of places, so the list gains an entry only for a character that takes
 * up a place.
 */
#include "QorEditMask.h"

#include <QLineEdit>

namespace Internal::QorEditMaskImpl {

// Characters the line edit's mask syntax reads as mask characters; as
// literals of an old mask they are escaped.
bool specialInInputMask(QChar c)
{
  return QStringLiteral("AaNnXx90DdHhBb#><![]{}\\").contains(c);
}

} // namespace Internal::QorEditMaskImpl

using namespace Internal::QorEditMaskImpl;

TQorEditMask::TQorEditMask(const QString& editMask)
{
  if (editMask.isEmpty())
    return;
  // The mask part ends at the first ";" that is not escaped.
  int end = -1;
  for (int i = 0; i < editMask.size(); ++i) {
    if (editMask.at(i) == QLatin1Char('\\')) {
      ++i;
      continue;
    }
    if (editMask.at(i) == QLatin1Char(';')) {
      end = i;
      break;
    }
  }
  const QString mask = end < 0 ? editMask : editMask.left(end);
  if (end >= 0) {
    const QStringList rest = editMask.mid(end + 1).split(QLatin1Char(';'));
    if (!rest.isEmpty() && !rest.at(0).isEmpty())
      saveLiterals_ = rest.at(0) != QStringLiteral("0");
    if (rest.size() > 1 && !rest.at(1).isEmpty())
      blank_ = rest.at(1).at(0);
  }
  QString out;
  for (int i = 0; i < mask.size(); ++i) {
    const QChar c = mask.at(i);
    // Case switches go straight to out without an entry, since they take up no place. For
    // "!99:99:99;1;0" out becomes "00:00:00", and literal_ is true at 2 and 5.
    const auto place = [&](const char* qt, bool literal) {
      out += QLatin1String(qt);
      literal_.push_back(literal);
    };
    switch (c.unicode()) {
    // The two syntaxes use 0 and 9 the other way round: the line edit's 9 demands a digit, its 0
    // leaves it optional.
    case '0': place("9", false); break;
    case '9': place("0", false); break;
    case '#': place("#", false); break;
    case 'L': place("A", false); break;
    case 'l': place("a", false); break;
    case 'A': place("N", false); break;
    case 'a': place("n", false); break;
    case 'C': place("X", false); break;
    case 'c': place("x", false); break;
    case '!':
    case '_':
      break;
    case '>':
      if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('<')) {
        out += QLatin1Char('!');
        ++i;
      } else {
        out += QLatin1Char('>');
      }
      break;
    case '<':
      if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
        out += QLatin1Char('!');
        ++i;
      } else {
        out += QLatin1Char('<');
      }
      break;
    case '\\':
      if (i + 1 < mask.size()) {
        ++i;
        const QChar lit = mask.at(i);
        if (specialInInputMask(lit))
          out += QLatin1Char('\\');
        out += lit;
        literal_.push_back(true);
      }
      break;
    default:
      if (specialInInputMask(c))
        out += QLatin1Char('\\');
      out += c;
      literal_.push_back(true);
    }
  }
  // A mask without places, such as "!", leaves inputMask_ empty, so TextToStore returns its text
  // unchanged.
  if (!literal_.empty())
    inputMask_ = out + QStringLiteral("; ");
}

QString TQorEditMask::TextToStore(const QString& displayText) const
{
  if (IsEmpty())
    return displayText;
  QString out;
  bool typed = false;
  for (std::size_t i = 0; i < literal_.size(); ++i) {
    // Places past the end of a short text count as blank. With the mask "!99:99:99;1;0", "12:3 :
    // " is stored as "12:30:00".
    const QChar c = int(i) < displayText.size() ? displayText.at(int(i)) : QLatin1Char(' ');
    if (literal_[i]) {
      if (saveLiterals_)
        out += c;
      continue;
    }
    if (c == QLatin1Char(' ')) {
      out += blank_;
    } else {
      out += c;
      typed = true;
    }
  }
  return typed ? out : QString();
}

void TQorEditMask::Apply(QLineEdit& edit) const { edit.setInputMask(inputMask_); }
