#pragma once
// Steps a user takes on a data grid: a cell's editor opened, a column title
// dragged; and a shown window that frees itself when it closes.

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace TestSupport {

// A new window of the form, shown and active; it frees itself on close.
template <class Form> QPointer<Form> shownWindow()
{
  auto* form = new Form;
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  QApplication::setActiveWindow(form);
  return form;
}

// Opens the cell's editor in the view, focused; the widget that has the focus then.
inline QWidget* openCellEditor(QAbstractItemView& view, const QModelIndex& cell)
{
  view.setFocus();
  view.setCurrentIndex(cell);
  view.edit(cell);
  QApplication::processEvents();
  return QApplication::focusWidget();
}

// Types a text key by key into whatever has the focus at each key, as a
// user types (a grid's first key opens its cell's editor), Cyrillic included.
inline void typeKeys(const QString& text)
{
  for (const QChar ch : text) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
      return;
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  QApplication::processEvents();
}

// A key pressed where the focus is (Tab, Enter, Esc).
inline void pressKey(Qt::Key key)
{
  if (QWidget* focus = QApplication::focusWidget())
    QTest::keyClick(focus, key);
  QApplication::processEvents();
}

// A user typing along a row of a grid: the cell made current, the first
// text typed (its first key opens the cell's editor), Tab, the second text,
// Enter.
inline void typeAlongRow(QAbstractItemView& view, const QModelIndex& cell, const QString& first, const QString& second)
{
  view.setFocus();
  view.setCurrentIndex(cell);
  typeKeys(first);
  pressKey(Qt::Key_Tab);
  typeKeys(second);
  pressKey(Qt::Key_Return);
}

// A column title dragged with the mouse, as a user drags it: pressed on the
// title of shown column From, moved in steps and let go over the far end of
// column To (both on screen).
inline void dragTitle(QHeaderView& header, int from, int to)
{
  const QPoint start(header.sectionViewportPosition(from) + header.sectionSize(from) / 2, header.height() / 2);
  const int farEnd = to > from ? header.sectionSize(to) - 2 : 2;
  const QPoint end(header.sectionViewportPosition(to) + farEnd, header.height() / 2);
  QTest::mousePress(header.viewport(), Qt::LeftButton, {}, start);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    const QPoint at = start + (end - start) * i / steps;
    QMouseEvent move(QEvent::MouseMove, at, header.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header.viewport(), &move);
  }
  QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, end);
  QApplication::processEvents();
}

} // namespace TestSupport
