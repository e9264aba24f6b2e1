#pragma once
// The quick word filter of the legacy grid and pick list.
//
// FilterWords: the text trimmed, upper-cased and split at blanks (a run of
// blanks separates once); none for a text of blanks. WordsMatch: every word
// occurs somewhere in the record's text (substring, any order); no words
// accept everything.
//
// TGridFilter: the borderless window "Филтър" with one edit that filters a
// grid as the user types. It closes on Esc or when deactivated, frees itself
// and clears the global reference GridFilter; the filter stays in force.

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLineEdit;

namespace Legacy {

class TQorDBGrid;

QStringList FilterWords(const QString& text);
bool WordsMatch(const QStringList& words, const QString& recordText);

class TGridFilter : public QWidget {
  Q_OBJECT
public:
  explicit TGridFilter(TQorDBGrid* grid);
  QLineEdit* Edit() const { return edit_; }

private:
  QPointer<TQorDBGrid> grid_;
  QLineEdit* edit_;
};

extern QPointer<TGridFilter> GridFilter;

// Creates the window for the grid (application-owned) and shows it non-modally.
TGridFilter* ShowGridFilter(TQorDBGrid* grid);

} // namespace Legacy
