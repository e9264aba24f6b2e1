/*
 * Turns typed text into upper-case words, tests records against them and offers a small window for
 * typing. Each change of the edit goes straight to the grid's SetFilterText, as long as the grid
 * still exists. The window deletes itself on closing, which resets the global pointer.
 */
#include "GridFilter.h"

#include "LegacyQorDBGrid.h"
#include "SumaU.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace Legacy {

QPointer<TGridFilter> GridFilter;

QStringList FilterWords(const QString& text)
{
  return text.trimmed().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool WordsMatch(const QStringList& words, const QString& recordText)
{
  for (const QString& w : words) {
    // The search is case-sensitive and the words are upper-case, so the record text must be
    // upper-case too.
    if (!recordText.contains(w)) {
      return false;
    }
  }
  return true;
}

TGridFilter::TGridFilter(TQorDBGrid* grid) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), grid_(grid)
{
  setObjectName(QStringLiteral("GridFilter"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QHBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Филтър"), this);
  label->setObjectName(QStringLiteral("Label1"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  // Set before textChanged is connected, so opening the window does not filter again.
  edit_->setText(grid ? grid->FilterText() : QString());
  layout->addWidget(label);
  layout->addWidget(edit_);
  new TPopupAutoClose(this, edit_);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (grid_) {
      grid_->SetFilterText(text);
    }
  });
  resize(260, sizeHint().height());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
}

TGridFilter* ShowGridFilter(TQorDBGrid* grid)
{
  GridFilter = new TGridFilter(grid);
  GridFilter->show();
  return GridFilter;
}

} // namespace Legacy
