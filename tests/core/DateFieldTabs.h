#pragma once
// Tab through the date fields of a window that start empty, as a user types
// them: a date typed in each of the spellings users type, then Tab, leaves the
// field at once with the date taken; a text the field refuses leaves it too,
// with a message naming that field's own caption.

#include "GlobalVariablesU.h"
#include "QorDateTimePicker.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace DateFieldTabs {

// Every empty, editable date field of window; bringForward shows the page of
// a field (a tab of its own) before it is typed into. The clock is the
// caller's: "1.3.26" is read in the hundred years from fifty before today.
inline void expectTabLeavesEachEmptyDateField(QWidget& window,
                                              const std::function<void(QWidget*)>& bringForward = {})
{
  const bool quiet = QuietProcessing;
  int empty = 0;
  for (TQorDateTimePicker* date : window.findChildren<TQorDateTimePicker*>()) {
    if (date->Date().isValid() || date->isReadOnly() || !date->AllowsNoDate())
      continue;
    ++empty;
    SCOPED_TRACE(date->objectName().toStdString() + " \"" + date->Caption().toStdString() + "\"");
    EXPECT_FALSE(date->Caption().isEmpty()) << "a refusal names the field";
    const struct {
      const char* typed;
      QDate taken; // invalid: refused
    } typings[] = {{"15022026", QDate(2026, 2, 15)}, {"1.3.26", QDate(2026, 3, 1)}, {"31.02.2026", QDate()}};
    for (const auto& t : typings) {
      SCOPED_TRACE(t.typed);
      date->SetDate(QDate());
      if (bringForward)
        bringForward(date);
      window.show();
      QApplication::setActiveWindow(&window);
      QApplication::processEvents();
      date->setFocus(Qt::TabFocusReason);
      QuietProcessing = true; // the refusal is collected, not shown
      QuietProcessingMessage.clear();
      QTest::keyClicks(date, QString::fromLatin1(t.typed));
      QTest::keyClick(date, Qt::Key_Tab);
      QApplication::processEvents();
      EXPECT_FALSE(date->hasFocus()) << "one Tab leaves the field";
      EXPECT_FALSE(date->IsTyping());
      EXPECT_EQ(date->Date(), t.taken);
      const QString said = QuietProcessingMessage;
      if (t.taken.isValid())
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
      else
        EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" не е валидна дата за поле \"%2\".")
                                      .arg(QString::fromLatin1(t.typed), date->Caption())))
            << said.toStdString();
    }
    date->SetDate(QDate());
  }
  EXPECT_GT(empty, 0) << "no empty date field in " << window.metaObject()->className();
  QuietProcessing = quiet;
  QuietProcessingMessage.clear();
}

// A date typed into field that no calendar has (31.02.2026) is refused with
// a message naming caption, the field's own.
inline void expectRefusalNamesField(TQorDateTimePicker* date, const QString& caption)
{
  SCOPED_TRACE(caption.toStdString());
  const bool quiet = QuietProcessing;
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  EXPECT_EQ(date->Caption(), caption);
  date->setEnabled(true);
  date->setFocus();
  QTest::keyClicks(date, QStringLiteral("31.02.2026"));
  EXPECT_FALSE(date->TakeTypedText());
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("\"31.02.2026\" не е валидна дата за поле \"%1\".").arg(caption));
  QuietProcessing = quiet;
  QuietProcessingMessage.clear();
}

} // namespace DateFieldTabs
