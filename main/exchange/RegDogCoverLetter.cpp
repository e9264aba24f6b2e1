/*
 * Produces the one-letter document that accompanies a batch of notifications and shows it in a
 * preview. Loading and layout are separate: LoadRegDogLetterData reads the employer and the batch
 * counts into a plain structure, and MakeRegDogCoverLetter draws from that structure without
 * touching the database. The layout is a single pass down the page, where y is the running
 * position and each block first advances it and then prints. PrintRegDogCoverLetter ties both to
 * the preview window.
 */
#include "RegDogCoverLetter.h"

#include "DataModules.h"
#include "GlobalUClock.h"
#include "DosPrintSetting.h"
#include "ReportPreview.h"
#include "SqlHelpers.h"

#include <QSqlQuery>

RegDogLetterData LoadRegDogLetterData(int exportNo)
{
  const QSqlDatabase db = CompanyDatabase();
  RegDogLetterData d;
  // Values are read by position below, so a change in the column order must be made in both
  // places. Without an employer row the texts keep their defaults and the letter is still made.
  QSqlQuery e = ExecSql(db, QStringLiteral("select \"Upravitel\", \"Bulstat\", \"NMes\", \"PKod\", \"Ulica\", \"UlNomer\", "
                                           "\"Tel\", \"E_mail\", \"TPnaDravo\", \"PredstName\", \"EmpName\", \"EmpEGN\" "
                                           "from \"Employer\" limit 1"));
  if (e.next()) {
    d.upravitel = e.value(0).toString();
    d.bulstat = e.value(1).toString();
    d.nmes = e.value(2).toString();
    d.pkod = e.value(3).toString();
    d.address = e.value(4).toString() + QLatin1Char(' ') + e.value(5).toString();
    d.tel = e.value(6).toString();
    d.email = e.value(7).toString();
    d.tpnaDravo = e.value(8).toString();
    d.predstName = e.value(9).toString();
    d.empName = e.value(10).toString();
    d.empEgn = e.value(11).toString();
  }
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select \"CodCorrection\", count(*) from \"RegDog\" where \"ExportNo\" = ? "
                                       "group by \"CodCorrection\""),
                        {exportNo});
  while (q.next()) {
    // A null code would turn into 0 through toInt() and replace the count of regular
    // notifications, so it is skipped. Codes other than 0, 1 and 2 are not counted either.
    if (q.value(0).isNull()) {
      continue;
    }
    switch (q.value(0).toInt()) {
    case 0: d.regular = q.value(1).toInt(); break;
    case 1: d.corrections = q.value(1).toInt(); break;
    case 2: d.deletions = q.value(1).toInt(); break;
    default: break;
    }
  }
  // The letter carries the day it is made, not a date stored with the batch.
  d.date = QorToday();
  return d;
}

QorPageDocument MakeRegDogCoverLetter(const RegDogLetterData& d)
{
  QorPageCanvas c;
  c.setMargins(10, 10, 10, 10);
  const double left = 10;
  const double valueX = 95;
  double y = 22;
  c.setFont(QStringLiteral("Times New Roman"), 14);
  c.setBold(true);
  c.gotoXY(0, y);
  c.printCenter(QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО"), 105);
  c.setFont(QStringLiteral("Times New Roman"), 10);
  y += 6;
  c.gotoXY(0, y);
  c.printCenter(QStringLiteral("(Подаване на уведомление по чл. 62, ал.5 от Кодекса на труда)"), 105);
  y += 5;
  c.gotoXY(0, y);
  c.printRight(QStringLiteral("Приложение №2 към чл. 2, ал.1"), 200);
  y += 10;
  // Prints at the current height, so setY must come first. It clears bold before the caption,
  // which also ends the bold left on by the title, and leaves it off for the code after it.
  const auto row = [&](const QString& caption, const QString& value) {
    c.setBold(false);
    c.printLeft(caption, left);
    c.setBold(true);
    c.printLeft(value, valueX);
    c.setBold(false);
  };
  // Two caption and value couples on one line. Each value starts 2 after the measured end of its
  // caption instead of in a fixed column. Bold is not cleared at the start, so it must be off on
  // entry, as row leaves it.
  const auto pair = [&](const QString& caption1, const QString& value1, const QString& caption2,
                        const QString& value2) {
    c.printLeft(caption1, left);
    c.setBold(true);
    c.printLeft(value1, left + c.textWidth(caption1) + 2);
    c.setBold(false);
    c.printLeft(caption2, 110);
    c.setBold(true);
    c.printLeft(value2, 110 + c.textWidth(caption2) + 2);
    c.setBold(false);
  };
  c.setY(y);
  row(QStringLiteral("Работодател :"), d.upravitel);
  c.setY(y += 6);
  // This caption is too long to share a line with the value column at 95, so the value is printed
  // alone 5 lower, with an empty caption.
  row(QStringLiteral("ЕИК по БУЛСТАТ / ЕИК по ЗТРРЮЛНЦ / Служебен № от регистъра на НАП :"), QString());
  c.setY(y += 5);
  row(QString(), d.bulstat);
  c.setY(y += 6);
  pair(QStringLiteral("Населено място :"), d.nmes, QStringLiteral("Пощенски код :"), d.pkod);
  c.setY(y += 6);
  row(QStringLiteral("Адрес за кореспонденция :"), d.address);
  c.setY(y += 6);
  pair(QStringLiteral("Телефон :"), d.tel, QStringLiteral("Ел. адрес (e-mail) :"), d.email);
  c.setY(y += 6);
  row(QStringLiteral("Адрес по чл.8 от ДОПК :"), d.tpnaDravo);
  c.setY(y += 6);
  row(QStringLiteral("Представлявано от :"), d.predstName);
  y += 12;
  c.setY(y);
  c.setBold(true);
  c.printLeft(QStringLiteral("Предоставяната информация е за :"), left);
  c.setBold(false);
  // Listed in printed order, since the loop numbers them from 1. The last count is a constant 0,
  // as the loaded data holds only the three counts above it.
  const QList<std::pair<int, QString>> counts = {
      {d.regular, QStringLiteral("Брой уведомления (записи) - редовни")},
      {d.corrections, QStringLiteral("Брой уведомления (записи) - корекции")},
      {d.deletions, QStringLiteral("Брой уведомления (записи) - заличаване")},
      {0, QStringLiteral("Брой уведомления по приложение № 5 за брой лица")},
  };
  int n = 1;
  for (const auto& [count, caption] : counts) {
    // The heading stands at 96, so the four lines fall at 103, 110, 117 and 124. Counts end at a
    // common right edge of 40, which lines up their last digits, and captions start at 45.
    c.setY(y += 7);
    c.printLeft(QString::number(n++) + QLatin1Char('.'), left + 5);
    c.setBold(true);
    c.printRight(QString::number(count), left + 30);
    c.setBold(false);
    c.printLeft(caption, left + 35);
  }
  y += 12;
  c.setY(y);
  row(QStringLiteral("Данни за упълномощеното лице:"), d.empName);
  c.setY(y += 6);
  row(QStringLiteral("ЕГН / ЛН / ЛНЧ / Служебен № от регистъра на НАП:"), d.empEgn);
  y += 14;
  c.setY(y);
  pair(QStringLiteral("Дата :"), d.date.toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("Подпис : "),
       QStringLiteral("......................................................."));
  c.setY(y += 5);
  c.printLeft(QStringLiteral("(представляващ работодателя)"), 130);
  y += 14;
  // Style and size are set before the wrapping below, because textWidth has to measure with the
  // font that prints.
  c.setItalic(true);
  c.setFontSize(9);
  const QStringList note = {
      QStringLiteral("    Забележка. Придружителното писмо се изготвя в два екземпляра, освен когато уведомленията се "
                     "изпращат по Интернет."),
      QStringLiteral("    Националната агенция за приходите обработва личните данни, съдържащи се в уведомленията, "
                     "при спазване на законодателството за защита на личните данни и само за целите, за които са "
                     "предоставени."),
      QStringLiteral("    Политиката на агенцията за защита на личните данни е публикувана на интернет страницата "
                     "на агенцията; допълнителна информация се получава от нейния информационен център."),
  };
  for (const QString& paragraph : note) {
    // Lines of the paragraph within the page width.
    QStringList words = paragraph.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    QString line;
    for (const QString& w : words) {
      const QString next = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
      // Greedy wrapping: the word that would take the line past 185 starts the next one. The empty
      // check lets a single word wider than 185 stand alone without printing a blank line before
      // it.
      if (!line.isEmpty() && c.textWidth(next) > 185) {
        c.setY(y += 4.5);
        c.printLeft(line, left);
        line = w;
      } else {
        line = next;
      }
    }
    // The loop prints a line only when the next word overflows it, so the last line of the
    // paragraph is still pending here.
    if (!line.isEmpty()) {
      c.setY(y += 4.5);
      c.printLeft(line, left);
    }
    y += 2;
  }
  return c.document();
}

void PrintRegDogCoverLetter(int exportNo)
{
  const QorPageDocument letter = MakeRegDogCoverLetter(LoadRegDogLetterData(exportNo));
  TReportPreview view(letter, QStringLiteral("Придружително писмо"));
  // Applied before exec(), which is modal and returns only when the preview is closed.
  UseOperatorDosPrint(view);
  view.setWindowTitle(QStringLiteral("Печат на придружително писмо"));
  view.exec();
}
